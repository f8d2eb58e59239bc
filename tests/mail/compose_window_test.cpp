// The compose window under the offscreen platform, and the program's mail operation
// (the sender main() installs) from SendEmail to what the SMTP server receives.

#include "data/services/send_email.h"
#include "fake_program.h"
#include "list_company.h"
#include "mail/ui/compose_ribbon.h"
#include "mail/ui/form_html_main.h"
#include "mail/ui/interactive_mail.h"
#include "on_modal.h"
#include "result_assert.h"
#include "smtp_server.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::mail;
using namespace velmora::mail::ui;
using namespace Qt::StringLiterals;
using velmora::test::SmtpServer;

namespace {

// Creates the process-wide QApplication on the first call. Web engine settings are applied inside
// the initialiser so they take effect before the application exists.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "compose_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // The environment variables are set before QApplication is constructed so the web engine
        // sees them at start. AA_ShareOpenGLContexts must also be set before that point, as Qt
        // WebEngine requires.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(argc, argv);
    }();
    return *a;
}

// A company whose mail settings point at `server`'s STARTTLS port.
void useServer(test::ListCompany& company, const SmtpServer& server, const QString& password)
{
    // Points the variable named kCaFileVariable at the server's CA file, so the STARTTLS handshake
    // with the local server can be verified.
    qputenv(kCaFileVariable, server.caFile().toLocal8Bit());
    // SMTPNativo false selects SMTP rather than the desktop mail client. The CC address and high
    // priority set here are what the send test expects to find in the window. Confirmation starts
    // off, so only the user's toggle turns it on.
    ASSERT_OK(company.dm.QueryConfiguracion().post(
        {{u"SMTPNativo"_s, false}, {u"SMTPServidor"_s, u"127.0.0.1"_s}, {u"SMTPPuerto"_s, server.port(SmtpServer::Kind::StartTls)},
         {u"SMTPTLS"_s, u"TLS"_s}, {u"SMTPUsuario"_s, server.user()}, {u"SMTPPassword"_s, password},
         {u"SMTPEmail"_s, u"facturas@velmora.test"_s}, {u"SMTPNombre"_s, u"Velmora"_s},
         {u"SMTPEmailCC"_s, u"copia@example.com"_s}, {u"SMTPPrioridadAlta"_s, true}, {u"SMTPConfirmacion"_s, false}}));
}

} // namespace

TEST(ComposeWindow, MetaCharsetSourceViewAndImportance)
{
    app();
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    TFormHTMLMain window(company.dm);
    window.show();
    window.SetEditorMode(true);
    // A body that declares another charset still shows its accents: the editor gets UTF-8.
    window.SetHTML(u"<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>"
                   "<body><p id=\"p\">Señor Muñoz</p></body></html>"_s);
    // The read-back must have the declared charset replaced by utf-8, with the accents intact.
    QString html = window.GetHTML();
    EXPECT_TRUE(html.contains(u"Señor Muñoz"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"charset=utf-8"_s)) << html.toStdString();
    EXPECT_FALSE(html.contains(u"windows-1252"_s));

    // The editor is editable and its commands run.
    window.activateWindow();
    window.WebBrowser->setFocus();
    window.ExecuteHTMLCommand(u"SelectAll"_s);
    // The wait lets the page process SelectAll before Bold is run.
    QTest::qWait(200);
    window.ExecuteHTMLCommand(u"Bold"_s);
    EXPECT_TRUE(window.GetHTMLCommandState(u"Bold"_s));
    // Either markup form for bold is accepted.
    EXPECT_TRUE(window.GetHTML().contains(u"<b>"_s) || window.GetHTML().contains(u"font-weight"_s));

    // "Código HTML": an edit there that never goes back to "Inicio" is not what is sent.
    ComposeRibbon* ribbon = window.ribbon();
    ribbon->setCurrentWidget(ribbon->sourceTab());
    // The design editor is disabled while the source tab is current, so only one view can be
    // edited at a time.
    EXPECT_FALSE(window.WebBrowser->isEnabled());
    EXPECT_TRUE(window.cxMemoHTML->toPlainText().contains(u"Señor Muñoz"_s));
    window.cxMemoHTML->setPlainText(u"<html><body><p>Editado</p></body></html>"_s);
    // While the source tab is showing, composedMail still takes the body from the design editor,
    // so the unapplied source edit is not sent.
    const QString sent = window.composedMail().body;
    EXPECT_TRUE(sent.contains(u"Señor Muñoz"_s));
    EXPECT_FALSE(sent.contains(u"Editado"_s));
    // Going back loads the edited source into the editor.
    ribbon->setCurrentWidget(ribbon->designTab());
    EXPECT_TRUE(window.WebBrowser->isEnabled());
    EXPECT_TRUE(window.GetHTML().contains(u"Editado"_s));

    // The importance toggles: either, or neither, never both; they decide the message's priority.
    QAction* high = window.dxBarButtonImportanciaAlta;
    QAction* low = window.dxBarButtonImportanciaBaja;
    // The two toggles act as an optional pair. High, then low, leaves only low checked; high again
    // takes over; a second press of high clears both and gives Normal priority.
    const struct {
        QAction* trigger;
        bool high, low;
        MailPriority priority;
    } steps[] = {{high, true, false, MailPriority::High},
                 {low, false, true, MailPriority::Low},
                 {high, true, false, MailPriority::High},
                 {high, false, false, MailPriority::Normal}};
    for (const auto& step : steps) {
        step.trigger->trigger();
        EXPECT_EQ(high->isChecked(), step.high);
        EXPECT_EQ(low->isChecked(), step.low);
        EXPECT_EQ(window.composedMail().priority, step.priority);
    }
    window.close();
}

TEST(ComposeWindow, PlainTextModeAndAddressBookPicks)
{
    app();
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    TFormHTMLMain window(company.dm);
    window.show();
    // Plain mode hides the design tab, labels the source tab "Inicio" and disables printing.
    window.SetEditorMode(false);
    EXPECT_FALSE(window.ribbon()->isTabVisible(window.ribbon()->indexOf(window.ribbon()->designTab())));
    EXPECT_EQ(window.ribbon()->tabText(window.ribbon()->indexOf(window.ribbon()->sourceTab())), u"Inicio"_s);
    EXPECT_FALSE(window.action(u"ActionImprimir"_s)->isEnabled());
    window.cxMemoHTML->setPlainText(u"Hola,\n<sin marcas>"_s);

    // Address-book entries carry a name in parentheses; the second one has nested parentheses.
    window.SetEmailsData({u"ana@example.com (Ana Pérez)"_s, u"luis@example.com (Luis (hijo))"_s});
    // The caller's recipient stays until the user picks.
    window.EditPara->setEditText(u"eva@example.com"_s);
    // Replacing the book keeps the recipient text already typed.
    window.SetEmailsData({u"ana@example.com (Ana Pérez)"_s});
    EXPECT_EQ(window.EditPara->currentText(), u"eva@example.com"_s);
    // A pick from the drop-down, then a second recipient typed and completed.
    window.EditPara->setCurrentIndex(0);
    EXPECT_EQ(window.EditPara->currentText(), u"ana@example.com (Ana Pérez)"_s);
    window.EditPara->setEditText(window.EditPara->currentText() + u"; luis@example.com (Luis)"_s);
    window.EditCC->setCurrentIndex(0);
    const OutgoingMail mail = window.composedMail();
    EXPECT_EQ(mail.to, u"ana@example.com; luis@example.com"_s);
    EXPECT_EQ(mail.cc, u"ana@example.com"_s);
    // In plain mode the body is sent exactly as typed, with angle brackets left unescaped.
    EXPECT_EQ(mail.body, u"Hola,\n<sin marcas>"_s);
    window.close();
}

TEST(ProgramMail, SendEmailGoesThroughTheComposeWindowOverSmtp)
{
    app();
    SmtpServer server;
    ASSERT_TRUE(server.started()) << server.startError().toStdString();
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    // One client row, so the window's address book ends up with one entry (bookSize 1).
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('1', 'Ana Pérez', 'ana@example.com')"_s);
    useServer(company, server, server.password());
    // From here on, SendEmail goes through the compose window using this company's settings.
    installProgramMailSender(company.dm);
    const Configuration& cfg = company.dm.QueryConfiguracion();

    // Closing the window sends nothing.
    test::onModal<TFormHTMLMain>([](TFormHTMLMain* w) { w->reject(); });
    EXPECT_OK(SendEmail(cfg, u"ana@example.com"_s, u"Nada"_s, u"x"_s, {}));
    EXPECT_TRUE(server.received().isEmpty());

    // "Enviar": the window filled from the caller and the settings, sent as the user left it.
    QString seenCc;
    bool seenHigh = false;
    int bookSize = 0;
    // The window's state is read before anything is changed, to check what the caller and the
    // settings filled in.
    test::onModal<TFormHTMLMain>([&](TFormHTMLMain* w) {
        seenCc = w->EditCC->currentText();
        seenHigh = w->dxBarButtonImportanciaAlta->isChecked();
        bookSize = w->EditPara->count();
        w->EditPara->setCurrentIndex(0); // the address-book pick
        // Confirmar turns the read receipt on even though SMTPConfirmacion is false; this is what
        // produces the disposition-notification-to header checked below.
        w->dxBarButtonConfirmar->trigger();
        w->ButtonEnviar->click();
    });
    // The recipient argument is replaced by the address-book pick, so the server sees the client's
    // address. The attachment is this test's own source file.
    EXPECT_OK(SendEmail(cfg, u"Email"_s, u"Factura 26F00007 de junio"_s, u"<html><body><p>Adjunta su <b>factura</b>.</p></body></html>"_s,
                        {QStringLiteral(VELMORA_SOURCE_DIR "/tests/mail/compose_window_test.cpp")}));
    EXPECT_EQ(seenCc, u"copia@example.com"_s);
    EXPECT_TRUE(seenHigh);
    EXPECT_EQ(bookSize, 1);
    QList<QJsonObject> got = server.received();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(test::header(got[0], u"to"_s), QStringList{u"ana@example.com"_s});
    EXPECT_EQ(test::header(got[0], u"cc"_s), QStringList{u"copia@example.com"_s});
    // Priority 1 comes from the high-importance toggle, which the SMTPPrioridadAlta setting had
    // checked.
    EXPECT_EQ(test::header(got[0], u"x-priority"_s), QStringList{u"1"_s});
    EXPECT_EQ(test::header(got[0], u"disposition-notification-to"_s), QStringList{u"facturas@velmora.test"_s});
    EXPECT_TRUE(test::partText(got[0], u"text/html"_s).contains(u"<b>factura</b>"_s));

    // A refused password: the window stays with the server's words; giving up returns them.
    useServer(company, server, u"clave-incorrecta"_s);
    QString banner;
    bool stayedOpen = false;
    test::onModal<TFormHTMLMain>([&](TFormHTMLMain* w) {
        // A refused send leaves the window open with a banner instead of closing it.
        w->ButtonEnviar->click();
        stayedOpen = w->isVisible();
        banner = w->failureBanner()->text();
        w->reject();
    });
    const Status refused = SendEmail(cfg, u"ana@example.com"_s, u"x"_s, u"y"_s, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(stayedOpen);
    // 535 is the SMTP reply for failed authentication. The banner quotes the server's reply but
    // never the password.
    EXPECT_TRUE(banner.contains(u"535"_s)) << banner.toStdString();
    EXPECT_FALSE(banner.contains(u"clave-incorrecta"_s));
    EXPECT_TRUE(refused.error().message().contains(u"535"_s));
    // Still 1: the refused attempt delivered nothing.
    EXPECT_EQ(server.received().size(), 1);
    // Clears the installed sender, so later tests do not send through this company's window.
    setMailSender({});
}

TEST(ProgramMail, NativeSettingHandsTheMessageToTheMailClient)
{
    app();
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    // SMTPNativo true hands the message to the desktop mail client instead of SMTP.
    ASSERT_OK(company.dm.QueryConfiguracion().post({{u"SMTPNativo"_s, true}, {u"SMTPEmailCC"_s, u"copia@example.com"_s}}));
    installProgramMailSender(company.dm);
    // xdgEmail records each command line it is called with; the CC address must appear in the
    // single call.
    test::FakeProgram xdgEmail(u"xdg-email"_s);
    EXPECT_OK(SendEmail(company.dm.QueryConfiguracion(), u"ana@example.com"_s, u"Asunto"_s, u"Cuerpo"_s, {}));
    ASSERT_EQ(xdgEmail.calls().size(), 1);
    EXPECT_TRUE(xdgEmail.calls().first().contains(u"copia@example.com"_s));
    setMailSender({});
}
