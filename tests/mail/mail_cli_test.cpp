// velmora-cli mail: one message through a company's SMTP settings.

#include "smtp_server.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::SmtpServer;
using namespace Qt::StringLiterals;

namespace {

// Exit code and UTF-8 decoded streams of one velmora-cli run, as cli() returns them.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built velmora-cli with args and waits up to 120 s. A non-empty caFile reaches the
// program through VELMORA_SMTP_CAFILE, so that run trusts the test server's authority. Otherwise
// the inherited environment is used unchanged.
CliRun cli(const QStringList& args, const QString& caFile = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!caFile.isEmpty())
        env.insert(QStringLiteral("VELMORA_SMTP_CAFILE"), caFile);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORA_CLI), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(MailCli, SendsThroughTheCompanySettingsAndReportsRefusals)
{
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    QTemporaryDir dir;
    const QString company = dir.filePath(QStringLiteral("empresa"));
    // A fresh company in the temporary folder, whose configuration record the mail settings below
    // are written into.
    ASSERT_EQ(cli({u"init"_s, company}).code, 0);
    // Points the company's SMTP settings at the local STARTTLS server with the test account and
    // the given password. It does this through the CLI's own sql command, so each later mail run
    // reads the settings from the database.
    const auto configure = [&](const QString& password) {
        const CliRun r = cli({u"sql"_s, company,
                           QStringLiteral("UPDATE configuracion SET SMTPNativo = false, SMTPServidor = '127.0.0.1', "
                                          "SMTPPuerto = %1, SMTPTLS = 'TLS', SMTPUsuario = '%2', SMTPPassword = '%3', "
                                          "SMTPEmail = 'facturas@velmora.test', SMTPNombre = 'Velmora'")
                               .arg(server.port(SmtpServer::Kind::StartTls))
                               .arg(server.user(), password)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    };
    configure(server.password());
    const QString attachment = dir.filePath(QStringLiteral("nota.txt"));
    QFile f(attachment);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hola\n");
    f.close();

    // Two recipients joined by ";" and a subject with "ñ". The server must see one message whose
    // To header lists both, comma-separated.
    CliRun r = cli({u"mail"_s, company, u"--to"_s, u"ana@example.com;luis@example.com"_s, u"--subject"_s, u"Factura año 2026"_s, u"--body"_s,
                 u"Adjunta."_s, u"--attach"_s, attachment},
                server.caFile());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("sent\n"));
    ASSERT_EQ(server.received().size(), 1);
    const QJsonObject got = server.received().first();
    EXPECT_EQ(velmora::test::header(got, QStringLiteral("subject")), QStringList{u"Factura año 2026"_s});
    EXPECT_EQ(velmora::test::header(got, QStringLiteral("to")), QStringList{u"ana@example.com, luis@example.com"_s});

    // The server's refusal reaches the user; the password never does.
    configure(QStringLiteral("mala-clave-99"));
    // The CA file is still passed, so this failure comes from the login and not from TLS.
    r = cli({u"mail"_s, company, u"--to"_s, u"ana@example.com"_s, u"--subject"_s, u"x"_s, u"--body"_s, u"y"_s}, server.caFile());
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QLatin1String("535"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("mala-clave-99")));
    // Without the test authority the server's certificate is not trusted.
    configure(server.password());
    // No CA file argument, so VELMORA_SMTP_CAFILE is not set. The received count staying at 1
    // shows that nothing got through.
    r = cli({u"mail"_s, company, u"--to"_s, u"ana@example.com"_s, u"--subject"_s, u"x"_s, u"--body"_s, u"y"_s});
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(server.received().size(), 1);

    // --body is left out, so the CLI refuses before connecting and prints its usage line.
    r = cli({u"mail"_s, company, u"--to"_s, u"ana@example.com"_s, u"--subject"_s, u"x"_s});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("usage: mail"))) << r.err.toStdString();
}
