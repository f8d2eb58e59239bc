// Mail over SMTP against real local servers: what a server receives when the program
// sends, one connection serving many messages, and the failures a user must see
// (with the server's or libcurl's words, never the password, and nothing sent).

#include "mail/mime_message.h"
#include "mail/smtp_session.h"
#include "result_assert.h"
#include "smtp_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace velmora::mail;
using velmora::test::SmtpServer;

namespace {

// Turns a JSON array of strings, such as a received message's rcpt_tos, into a list. A value that
// is not an array gives an empty list.
QStringList strings(const QJsonValue& array)
{
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
}

// Writes bytes to name inside dir and returns the full path. A failed open is reported as a test
// failure, but the path is still returned. The QFile closes, and its bytes are flushed, when f is
// destroyed at return.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(SmtpDelivery, OneConnectionCarriesPlainHtmlAndAttachedMessagesAsBuilt)
{
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    QTemporaryDir files;
    QByteArray pdf("%PDF-1.4\n");
    // i * 7 % 256 passes through all 256 byte values every 256 steps, because 7 and 256 share no
    // factor. The attachment therefore carries bytes that are not text, and the hash check below
    // shows they arrive unchanged.
    for (int i = 0; i < 4000; ++i)
        pdf.append(char(i * 7 % 256));
    const QString invoice = writeFile(files, QStringLiteral("Factura 26F00007 año.pdf"), pdf);
    const QString notes = writeFile(files, QStringLiteral("notas.txt"), "línea 1\n");

    // One settings value feeds the session and every message, so all three messages share the
    // server and the sender.
    SmtpSettings settings = server.settings(SmtpServer::Kind::StartTls);
    // The comma and the ampersand in the display name force quoting in the From header, as checked
    // below.
    settings.fromName = QStringLiteral("Peña & Cía, S.L.");
    // The session stays open across the three sends. connectionsOpened counts how many connections
    // it has made.
    SmtpSession session(settings);

    OutgoingMail plain = OutgoingMail::fromSettings(settings);
    // A blank after ";" and a display name with non-ASCII letters. The envelope gets only the
    // addresses, and the To header keeps the name.
    plain.to = QStringLiteral("ana@example.com; Luis Núñez <luis@example.com>");
    plain.cc = QStringLiteral("copia@example.com");
    plain.bcc = QStringLiteral("oculta@example.com");
    plain.subject = QStringLiteral("Factura nº 7 — «junio»");
    // Lines that start with a dot, a lone one among them, must not end the message.
    plain.body = QStringLiteral("Estimado cliente:\nAdjuntamos su factura. 5 < 7 y 7 > 5.\n.\n..y sigue");
    plain.priority = MailPriority::High;
    // A read receipt adds a disposition-notification-to header carrying the sender's address. High
    // priority shows as X-Priority 1.
    plain.readReceipt = true;
    ASSERT_OK(session.send(plain));

    OutgoingMail html = OutgoingMail::fromSettings(settings);
    html.to = QStringLiteral("ana@example.com");
    html.subject = QStringLiteral("HTML");
    html.body = QStringLiteral("<html><head><title>Título oculto</title><style>p{color:red}</style></head><body><p>Hola <b>Ana</b>,</p><p>adiós</p></body></html>");
    ASSERT_OK(session.send(html));

    OutgoingMail attached = OutgoingMail::fromSettings(settings);
    attached.to = QStringLiteral("ana@example.com");
    attached.subject = QStringLiteral("Adjuntos");
    attached.body = QStringLiteral("Dos archivos.");
    attached.attachments = {invoice, notes};
    ASSERT_OK(session.send(attached));
    session.close();
    // A single opened connection shows that the three messages did not reconnect.
    EXPECT_EQ(session.connectionsOpened(), 1);

    const QList<QJsonObject> got = server.received();
    ASSERT_EQ(got.size(), 3);
    for (const QJsonObject& m : got) {
        // Every message went over TLS, logged in as the test user and had the settings' sender as
        // envelope sender.
        EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
        EXPECT_EQ(m.value(QStringLiteral("login")).toString(), server.user());
        EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("facturas@velmora.test"));
    }
    // Each message has its own envelope: the first one's copies never reach the others.
    EXPECT_EQ(strings(got[0].value(QStringLiteral("rcpt_tos"))),
              (QStringList{u"ana@example.com"_s, u"luis@example.com"_s, u"copia@example.com"_s, u"oculta@example.com"_s}));
    EXPECT_EQ(strings(got[1].value(QStringLiteral("rcpt_tos"))), QStringList{u"ana@example.com"_s});
    EXPECT_EQ(strings(got[2].value(QStringLiteral("rcpt_tos"))), QStringList{u"ana@example.com"_s});

    const QJsonObject& first = got[0];
    EXPECT_EQ(test::header(first, QStringLiteral("subject")), QStringList{plain.subject});
    EXPECT_EQ(test::header(first, QStringLiteral("from")), QStringList{u"\"Peña & Cía, S.L.\" <facturas@velmora.test>"_s});
    EXPECT_EQ(test::header(first, QStringLiteral("to")), QStringList{u"ana@example.com, Luis Núñez <luis@example.com>"_s});
    EXPECT_EQ(test::header(first, QStringLiteral("cc")), QStringList{u"copia@example.com"_s});
    // Bcc recipients are in the envelope only: there is no bcc header, and the address appears
    // nowhere in the raw header text.
    EXPECT_TRUE(test::header(first, QStringLiteral("bcc")).isEmpty());
    EXPECT_FALSE(first.value(QStringLiteral("raw_headers")).toString().contains(QLatin1String("oculta")));
    EXPECT_EQ(test::header(first, QStringLiteral("x-priority")), QStringList{u"1"_s});
    EXPECT_EQ(test::header(first, QStringLiteral("disposition-notification-to")), QStringList{u"facturas@velmora.test"_s});
    // The decoded body, with CRLF turned back to LF and trimmed, must equal the original exactly,
    // the dot lines included.
    EXPECT_EQ(test::partText(first, QStringLiteral("text/plain")).replace(u"\r\n"_s, u"\n"_s).trimmed(), plain.body);
    EXPECT_TRUE(test::partText(first, QStringLiteral("text/html")).isEmpty());

    // An HTML body carries a plain-text alternative without markup.
    const QJsonObject& second = got[1];
    // The test server's settings set neither priority nor read receipt, so messages built from
    // them carry neither header.
    EXPECT_TRUE(test::header(second, QStringLiteral("x-priority")).isEmpty());
    EXPECT_TRUE(test::header(second, QStringLiteral("disposition-notification-to")).isEmpty());
    const QJsonArray parts = second.value(QStringLiteral("parts")).toArray();
    // The first part listed is the multipart/alternative container, followed by its two text
    // parts.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("multipart/alternative"));
    EXPECT_EQ(test::partText(second, QStringLiteral("text/html")).trimmed(), html.body);
    const QString alternative = test::partText(second, QStringLiteral("text/plain"));
    EXPECT_TRUE(alternative.contains(QLatin1String("Hola Ana,"))) << alternative.toStdString();
    EXPECT_TRUE(alternative.contains(u"adiós"_s));
    EXPECT_FALSE(alternative.contains(QLatin1Char('<')));
    // The text alternative keeps the visible words but drops the tags and the contents of title
    // and style.
    EXPECT_FALSE(alternative.contains(QLatin1String("oculto")) || alternative.contains(QLatin1String("color")));

    // Attachments arrive byte for byte under their own names.
    QStringList names;
    // Only parts whose disposition is attachment are gathered, in message order.
    QStringList hashes;
    for (const QJsonValue& p : got[2].value(QStringLiteral("parts")).toArray())
        if (p.toObject().value(QStringLiteral("disposition")).toString() == QLatin1String("attachment")) {
            names << p.toObject().value(QStringLiteral("filename")).toString();
            hashes << p.toObject().value(QStringLiteral("sha256")).toString();
        }
    EXPECT_EQ(names, (QStringList{u"Factura 26F00007 año.pdf"_s, u"notas.txt"_s}));
    // The server reports a SHA-256 of each decoded attachment. Equal hashes mean the bytes arrived
    // unchanged.
    EXPECT_EQ(hashes, (QStringList{QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()),
                                   QString::fromLatin1(QCryptographicHash::hash(QByteArray("línea 1\n"), QCryptographicHash::Sha256).toHex())}));
}

TEST(SmtpDelivery, ImplicitTlsAndServersWithoutAuthentication)
{
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    // Each kind goes through sendMail, which sends one message without a session held by the
    // caller.
    for (const SmtpServer::Kind kind : {SmtpServer::Kind::Implicit, SmtpServer::Kind::Plain}) {
        const SmtpSettings settings = server.settings(kind);
        OutgoingMail mail = OutgoingMail::fromSettings(settings);
        mail.to = QStringLiteral("ana@example.com");
        mail.subject = QStringLiteral("Hola");
        mail.body = QStringLiteral("Cuerpo");
        EXPECT_OK(sendMail(settings, mail));
    }
    const QList<QJsonObject> got = server.received();
    ASSERT_EQ(got.size(), 2);
    // Messages are read back in file-name order, which here follows the sending order: implicit
    // first, then plain.
    EXPECT_EQ(got[0].value(QStringLiteral("server")).toString(), QStringLiteral("implicit"));
    EXPECT_EQ(got[0].value(QStringLiteral("login")).toString(), server.user());
    // No user name: the message goes without AUTH.
    EXPECT_EQ(got[1].value(QStringLiteral("server")).toString(), QStringLiteral("plain"));
    // settings(Plain) sets no user, so no login is recorded.
    EXPECT_TRUE(got[1].value(QStringLiteral("login")).isNull());
}

TEST(SmtpDelivery, FailuresAreReportedWithTheServersWordsAndNothingIsSent)
{
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    struct Case {
        const char* name;
        SmtpSettings settings;
        const char* to;
        const char* detail; // part of the reason the user reads
    };
    SmtpSettings wrongPassword = server.settings(SmtpServer::Kind::StartTls);
    wrongPassword.password = QStringLiteral("contraseña-mala-1234");
    SmtpSettings noStartTls = server.settings(SmtpServer::Kind::Plain);
    // The plain server with STARTTLS demanded: the send must fail instead of going on unencrypted.
    noStartTls.security = SmtpSecurity::StartTls;
    SmtpSettings untrusted = server.settings(SmtpServer::Kind::Implicit);
    untrusted.caFile.clear(); // the system's authorities: none of them signed the test server's certificate
    SmtpSettings closedPort = server.settings(SmtpServer::Kind::Plain);
    // Nothing listens on port 1 of loopback, so the connection itself fails.
    closedPort.port = 1;
    // Each detail is a substring of the reported reason. "onnect" matches whatever case the first
    // letter of "connect" has.
    const Case cases[] = {
        {"wrong password", wrongPassword, "ana@example.com", "535"},
        {"certificate for another host", server.settings(SmtpServer::Kind::WrongHost), "ana@example.com", "host name"},
        {"certificate of an unknown authority", untrusted, "ana@example.com", "certificate"},
        {"STARTTLS not offered", noStartTls, "ana@example.com", "STARTTLS"},
        {"recipient refused", server.settings(SmtpServer::Kind::StartTls), "rechazo@example.com", "550 5.1.1"},
        {"nobody listening", closedPort, "ana@example.com", "onnect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = OutgoingMail::fromSettings(c.settings);
        mail.to = QString::fromUtf8(c.to);
        mail.subject = QStringLiteral("No debe llegar");
        mail.body = QStringLiteral("x");
        const Status sent = sendMail(c.settings, mail);
        ASSERT_FALSE(sent.ok());
        const QString text = sent.error().message();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.detail))) << text.toStdString();
        // The Plain-based cases, noStartTls and closedPort, carry no password, so only the other
        // four check that the password stays out of the reason.
        EXPECT_FALSE(text.contains(c.settings.password.isEmpty() ? QStringLiteral("\x01") : c.settings.password))
            << text.toStdString();
    }
    // Not one of the six cases delivered anything, the refused recipient included.
    EXPECT_TRUE(server.received().isEmpty());
}

TEST(SmtpDelivery, ASessionGoesOnAfterAMessageFails)
{
    // A batch: one refused document does not stop the ones after it.
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    const SmtpSettings settings = server.settings(SmtpServer::Kind::StartTls);
    SmtpSession session(settings);
    QList<bool> results;
    // The empty entry makes a message with no recipients, which fails without reaching the server.
    for (const char* to : {"uno@example.com", "rechazo@example.com", "", "tres@example.com"}) {
        OutgoingMail mail = OutgoingMail::fromSettings(settings);
        mail.to = QString::fromUtf8(to);
        mail.subject = QStringLiteral("Factura");
        mail.body = QStringLiteral("x");
        // Results are collected without stopping, so a failed send must leave the session usable
        // for the next one.
        results << session.send(mail).ok();
    }
    EXPECT_EQ(results, (QList<bool>{true, false, false, true}));
    // The refusal is reset on the same connection: it does not cost a new one.
    EXPECT_EQ(session.connectionsOpened(), 1);
    QStringList delivered;
    for (const QJsonObject& m : server.received())
        delivered << strings(m.value(QStringLiteral("rcpt_tos")));
    // Only the accepted messages reached the server, and in sending order.
    EXPECT_EQ(delivered, (QStringList{u"uno@example.com"_s, u"tres@example.com"_s}));
}

TEST(SmtpDelivery, AConnectionTheServerClosedMeanwhileIsOpenedAgain)
{
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    const SmtpSettings settings = server.settings(SmtpServer::Kind::StartTls);
    SmtpSession session(settings);
    for (const char* to : {"cierre@example.com", "dos@example.com"}) {
        OutgoingMail mail = OutgoingMail::fromSettings(settings);
        mail.to = QString::fromUtf8(to);
        mail.subject = QStringLiteral("Factura");
        mail.body = QStringLiteral("x");
        EXPECT_OK(session.send(mail));
        QThread::msleep(500); // the server closes the first connection meanwhile
    }
    // The second send finds the first connection gone and opens a new one, hence two.
    EXPECT_EQ(session.connectionsOpened(), 2);
    EXPECT_EQ(server.received().size(), 2);
}

// prepareMail checks recipients and attachments before any connection is made. Each case must fail
// with exactly the given text.
TEST(MimeMessage, RefusesBadInputBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* to;
        const char* attachment;
        const char* error;
    };
    const Case cases[] = {
        // The lists' default recipient, left for the user to replace.
        {"placeholder recipient", "Email", "", "La dirección de correo «%1» no es válida."},
        {"two addresses without ;", "ana@example.com luis@example.com", "", "La dirección de correo «%1» no es válida."},
        {"no recipient", " ; ", "", "El correo no tiene destinatarios."},
        {"missing attachment", "ana@example.com", "no-existe.pdf", "No se puede leer el archivo adjunto %1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the sender and the case's recipient and attachment are set, so the refusal can come
        // only from them.
        OutgoingMail mail;
        mail.fromAddress = QStringLiteral("facturas@velmora.test");
        mail.to = QString::fromUtf8(c.to);
        // An empty attachment name leaves the list empty. Otherwise the path names a file that was
        // never created.
        if (*c.attachment)
            mail.attachments = {dir.filePath(QString::fromUtf8(c.attachment))};
        const Result<PreparedMail> prepared = prepareMail(mail);
        ASSERT_FALSE(prepared.ok());
        // The error's text is the message pattern with its %1 still in it: the offending value is
        // not part of text.
        EXPECT_EQ(prepared.error().text, QString::fromUtf8(c.error));
    }
}

TEST(MimeMessage, LineBreaksInSubjectAndNamesNeverMakeHeaders)
{
    OutgoingMail mail;
    mail.fromAddress = QStringLiteral("facturas@velmora.test");
    // CR and LF in the sender name and the subject try to open new header lines (Bcc, X-Otro).
    mail.fromName = QStringLiteral("Velmora\r\nBcc: espia@example.com");
    mail.to = QStringLiteral("ana@example.com");
    mail.subject = QStringLiteral("Factura\r\nBcc: espia@example.com\nX-Otro: 1");
    mail.body = QStringLiteral("x");
    const Result<PreparedMail> prepared = prepareMail(mail);
    ASSERT_OK(prepared);
    // The header block is everything before the first empty line.
    const QByteArray headers = prepared->data.left(prepared->data.indexOf("\r\n\r\n"));
    // No header line may start with an injected header name, whichever line ending split it off.
    for (const QByteArray& line : headers.split('\n'))
        EXPECT_FALSE(line.startsWith("Bcc:") || line.startsWith("X-Otro:")) << headers.toStdString();
    // The injected Bcc does not reach the envelope either: the To address is the only recipient.
    EXPECT_EQ(prepared->recipients, QStringList{u"ana@example.com"_s});
}
