// The user's mail client through xdg-email: the argument list a message becomes, and
// what the caller hears when xdg-email is missing or refuses the message.

#include "data/services/desktop_mail_client.h"
#include "tests/support/fake_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::FakeProgram;

namespace {

// Builds a QStringList from UTF-8 C strings, so expected argument lists with non-ASCII text can be
// written inline.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

TEST(DesktopMailClient, EveryTextTravelsWholeAsItsOwnArgument)
{
    struct Case {
        const char* what;
        MailMessage message;
        QStringList arguments;
    };
    // full fills every field. Its addresses mix blanks, a display name and a trailing ';', and its
    // texts hold ';', quotes, '&', a newline, € and Chinese, so any splitting or re-encoding would
    // show in the comparison.
    MailMessage full;
    full.to = QStringLiteral("ana@example.com; Luis Peña <luis@example.com>;");
    full.cc = QStringLiteral("copia@example.com");
    full.bcc = QStringLiteral("oculta@example.com;otra@example.com");
    full.subject = QStringLiteral("Factura \"16A00042\"; pagada & cerrada");
    full.body = QStringLiteral("Estimado cliente:\nAdjunta su factura de 1.234,56 € — 谢谢");
    // These attachment paths carry blanks, a quote, ';' and $( ). Each must arrive unchanged as
    // the single value after its --attach.
    full.attachments = {QStringLiteral("/tmp/Mis facturas/factura 'ñ';1.pdf"), QStringLiteral("/tmp/$(rm -rf x).pdf")};
    MailMessage bare;
    // bare has only the word Email as its address and no subject or body, so --utf8 is the only
    // argument left.
    bare.to = QStringLiteral("Email");
    MailMessage optionLike;
    // Values starting with - or -- must still follow their own option as separate arguments.
    optionLike.to = QStringLiteral("--attach=/etc/passwd");
    optionLike.subject = QStringLiteral("-x");
    const Case cases[] = {
        {"addresses split at ';' (blanks trimmed, empty entries dropped), texts never split",
         full,
         L({"--utf8", "--to", "ana@example.com", "--to", "Luis Peña <luis@example.com>", "--cc", "copia@example.com",
            "--bcc", "oculta@example.com", "--bcc", "otra@example.com", "--subject",
            "Factura \"16A00042\"; pagada & cerrada", "--body",
            "Estimado cliente:\nAdjunta su factura de 1.234,56 € — 谢谢", "--attach",
            "/tmp/Mis facturas/factura 'ñ';1.pdf", "--attach", "/tmp/$(rm -rf x).pdf"})},
        {"empty subject and body are left out (xdg-email refuses them empty); the word Email that stands for a "
         "missing address is no recipient",
         bare, L({"--utf8"})},
        {"a value that looks like an option stays the value of its option", optionLike,
         L({"--utf8", "--to", "--attach=/etc/passwd", "--subject", "-x"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xdgEmailArguments(c.message), c.arguments) << c.what;
}

TEST(DesktopMailClient, TheMailClientsVerdictReachesTheCaller)
{
    MailMessage m;
    m.to = QStringLiteral("ana@example.com");
    m.subject = QStringLiteral("Año nuevo; «presupuesto»");
    m.attachments = {QStringLiteral("/tmp/a b.pdf")};
    {
        // The FakeProgram named xdg-email records each argument list it is called with. Its scope
        // ends at the closing brace.
        FakeProgram xdgEmail(QStringLiteral("xdg-email"));
        ASSERT_TRUE(openInDesktopMailClient(m).ok());
        // What the program received, byte for byte, whatever the locale.
        EXPECT_EQ(xdgEmail.calls(), QList<QStringList>{xdgEmailArguments(m)});
    }
    struct Refusal {
        int exitCode;
        const char* text;
    };
    // Each exit code gets its own text for the user. The program's output goes to the error's
    // detail instead.
    const Refusal refusals[] = {
        {2, "No se encuentra el archivo adjunto."},
        {3, "No hay ningún programa de correo configurado en el escritorio."},
        {4, "No se puede abrir el programa de correo."},
    };
    for (const Refusal& r : refusals) {
        // The third argument is the output that must come back unchanged as the error's detail.
        FakeProgram xdgEmail(QStringLiteral("xdg-email"), r.exitCode, QStringLiteral("xdg-email: no se pudo"));
        const Status s = openInDesktopMailClient(m);
        ASSERT_FALSE(s.ok()) << r.exitCode;
        EXPECT_EQ(s.error().text, QString::fromUtf8(r.text));
        EXPECT_EQ(s.error().detail, QStringLiteral("xdg-email: no se pudo"));
    }
    // With a FakeProgram for a different program in PathMode::Only, the call must fail with a text
    // that starts with "No se encuentra xdg-email".
    FakeProgram nothingElse(QStringLiteral("otro-programa"), 0, {}, FakeProgram::PathMode::Only);
    const Status missing = openInDesktopMailClient(m);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().text.startsWith(QStringLiteral("No se encuentra xdg-email"))) << missing.error().text.toStdString();
}

TEST(DesktopMailClient, WaitingForTheVerdictKeepsTheEventLoopRunning)
{
    // A mail client that takes its time before refusing: meanwhile the program's timers
    // (and windows) go on, and the refusal still reaches the caller.
    int argc = 1;
    char name[] = "desktop_mail_test";
    char* argv[] = {name};
    // A QCoreApplication is needed so the timer below can fire while openInDesktopMailClient
    // waits.
    QCoreApplication app(argc, argv);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile script(bin.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script sleeps one second and then exits with 3, the code expected to give the
    // no-mail-program text.
    script.write("#!/bin/sh\nsleep 1\nexit 3\n");
    script.close();
    // Without the owner execute bit the script could not run, and the call would fail for a
    // different reason.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // Puts the temporary folder first in PATH, so its xdg-email is found before any installed one.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    MailMessage m;
    m.to = QStringLiteral("ana@example.com");
    const Status s = openInDesktopMailClient(m);
    // PATH is restored right after the call, before any assertion can end the test early.
    qputenv("PATH", oldPath);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text, QStringLiteral("No hay ningún programa de correo configurado en el escritorio."));
    // At 50 ms per tick, a one-second wait yields about 20 ticks. At least 5 shows that events
    // kept being processed during the wait.
    EXPECT_GE(ticks, 5);
}

} // namespace
