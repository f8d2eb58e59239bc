// The rules of the mail path that need no server: address lists as callers hold them,
// the settings read from the configuration record, and the compose window's choices.

#include "data/data_module.h"
#include "list_company.h"
#include "mail/address_book.h"
#include "mail/address_list.h"
#include "mail/compose_rules.h"
#include "mail/outgoing_mail.h"
#include "mail/smtp_settings.h"
#include "result_assert.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace velmora::mail;

// Each case feeds one text to parseAddressList. An invalid text must make the Result fail, and a
// valid one must yield the listed addresses in order.
TEST(AddressList, EntriesSplitOnSemicolonsOnly)
{
    struct Case {
        const char* list;
        QStringList addresses; // empty with `valid` false: an error
        bool valid;
    };
    const Case cases[] = {
        {"ana@example.com;luis@example.com", {u"ana@example.com"_s, u"luis@example.com"_s}, true},
        // The blank after ";" is not part of the address the server gets.
        {"ana@example.com; luis@example.com;", {u"ana@example.com"_s, u"luis@example.com"_s}, true},
        {"Ana Pérez <ana@example.com>; \"Núñez, Luis\" <luis@example.com>", {u"ana@example.com"_s, u"luis@example.com"_s}, true},
        {"", {}, true},
        // Blanks and commas do not separate: such a text is one entry and not an address.
        {"ana@example.com luis@example.com", {}, false},
        {"ana@example.com, luis@example.com", {}, false},
        {"Email", {}, false},
        {"ana@", {}, false},
        {"ana@example.com\r\nBcc: x@example.com", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const Result<QList<Mailbox>> parsed = parseAddressList(QString::fromUtf8(c.list));
        // Validity must match exactly. For an invalid text nothing more is checked.
        ASSERT_EQ(parsed.ok(), c.valid);
        if (!c.valid)
            continue;
        QStringList addresses;
        // Only the address part is compared, so display names such as «Ana Pérez» must be parsed
        // off but are not checked here.
        for (const Mailbox& box : *parsed)
            addresses << box.address;
        EXPECT_EQ(addresses, c.addresses);
    }
}

TEST(AddressList, AddressBookPicksLeaveBareAddresses)
{
    // A pick from the address book is the address followed by the name in parentheses. Without a
    // name it is the bare address.
    EXPECT_EQ(addressBookEntry(QStringLiteral("Ana Pérez"), QStringLiteral("ana@example.com")),
              QStringLiteral("ana@example.com (Ana Pérez)"));
    EXPECT_EQ(addressBookEntry(QString(), QStringLiteral("ana@example.com")), QStringLiteral("ana@example.com"));
    // The parenthesised name comes off each ";"-separated entry, an entry without one stays as it
    // is, and no blank is left beside a separator.
    EXPECT_EQ(stripAddressBookNames(QStringLiteral("ana@example.com (Ana Pérez);luis@example.com (Luis);eva@example.com")),
              QStringLiteral("ana@example.com;luis@example.com;eva@example.com"));
}

TEST(AddressList, AddressBookComesFromCustomersAndSuppliers)
{
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    company.exec(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('1', 'Ana Pérez', 'ana@example.com')"));
    // A customer with a NULL Email gives no entry: the expected book has only the two rows that
    // have an address.
    company.exec(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('2', 'Sin correo', NULL)"));
    company.exec(QStringLiteral("INSERT INTO PROVEEDORES (ID_PROVEEDORES, Nombre, Email) VALUES ('1', 'Papelería', 'pap@example.com')"));
    // The book is read through the data module's own query text sSQLEmail, and each entry has the
    // form addressBookEntry produces.
    const Result<QStringList> book = loadAddressBook(company.db(), company.dm.sSQLEmail);
    ASSERT_OK(book);
    EXPECT_EQ(*book, (QStringList{u"ana@example.com (Ana Pérez)"_s, u"pap@example.com (Papelería)"_s}));
}

TEST(SmtpSettingsRecord, SecurityModesAndIncompleteSettings)
{
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    // Every SMTP field is posted once. The loop below changes only SMTPTLS, so each case shows how
    // that one value maps to a security mode.
    Configuration& cfg = company.dm.QueryConfiguracion();
    ASSERT_OK(cfg.post({{u"SMTPServidor"_s, u"smtp.example.com"_s}, {u"SMTPPuerto"_s, 587}, {u"SMTPEmail"_s, u"facturas@example.com"_s},
                        {u"SMTPNombre"_s, u"Velmora"_s}, {u"SMTPUsuario"_s, u"facturas"_s}, {u"SMTPPassword"_s, u"clave"_s},
                        {u"SMTPEmailCC"_s, u"copia@example.com"_s}, {u"SMTPPrioridadAlta"_s, true}}));
    struct Case {
        const char* tls;
        std::optional<SmtpSecurity> security; // nothing: refused
    };
    // "ssl" in lower case is still a secure connection: a setting the user meant as
    // encrypted never goes out as plain text, and an unknown value is refused.
    const Case cases[] = {{"", SmtpSecurity::None},          {"SSL", SmtpSecurity::Implicit},
                          {"ssl", SmtpSecurity::Implicit},   {"TLS", SmtpSecurity::StartTls},
                          {" tls ", SmtpSecurity::StartTls}, {"STARTTLS", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tls);
        ASSERT_OK(cfg.post({{u"SMTPTLS"_s, QString::fromUtf8(c.tls)}}));
        const Result<SmtpSettings> s = smtpSettings(cfg);
        // A refused value must fail the whole read rather than fall back to some mode.
        ASSERT_EQ(s.ok(), c.security.has_value());
        if (!s.ok())
            continue;
        EXPECT_EQ(s->security, *c.security);
        EXPECT_EQ(s->password, QStringLiteral("clave"));
        // The outgoing mail takes its copy address, priority and sender name from the settings:
        // SMTPPrioridadAlta true becomes MailPriority::High.
        const OutgoingMail mail = OutgoingMail::fromSettings(*s);
        EXPECT_EQ(mail.cc, QStringLiteral("copia@example.com"));
        EXPECT_EQ(mail.priority, MailPriority::High);
        EXPECT_EQ(mail.fromName, QStringLiteral("Velmora"));
    }
    // Security is emptied back to None first, so the blank server is the only problem and the
    // error is the incomplete-settings one.
    ASSERT_OK(cfg.post({{u"SMTPTLS"_s, u""_s}, {u"SMTPServidor"_s, u""_s}}));
    const Result<SmtpSettings> noServer = smtpSettings(cfg);
    ASSERT_FALSE(noServer.ok());
    EXPECT_EQ(noServer.error().text, QStringLiteral("Debe especificar email, servidor y puerto en la configuración email."));
}

TEST(ComposeRules, BodyKindsAndTheUtf8Meta)
{
    // "<html>" is found whatever its case. A fragment such as "<p>x</p>" has none and opens as
    // text.
    EXPECT_TRUE(opensAsHtml(QStringLiteral("<Html><body>x</body></Html>")));
    EXPECT_FALSE(opensAsHtml(QStringLiteral("<p>x</p>")));
    // A body without <html> opens as plain text and still goes out as HTML with "</".
    EXPECT_TRUE(sendsAsHtml(QStringLiteral("<p>x</p>")));
    // Angle brackets alone do not make HTML: "5 < 7 > 3" has no "</", so it goes out as text.
    EXPECT_FALSE(sendsAsHtml(QStringLiteral("5 < 7 > 3")));
    // Every META element is replaced by one declaring UTF-8: the old charset one and the unrelated
    // name=x one alike. Two META elements go in and two identical UTF-8 ones come out, each with
    // content before http-equiv.
    EXPECT_EQ(withUtf8Meta(QStringLiteral("<html><head><META http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">"
                                          "<META name=x content=y></head></html>")),
              QStringLiteral("<html><head><META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>"
                             "<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type></head></html>"));
    // Attachment paths are held in one ";"-joined text. The first path is added without a
    // separator, and a blank inside a path is kept.
    EXPECT_EQ(appendAttachment(QString(), QStringLiteral("/a.pdf")), QStringLiteral("/a.pdf"));
    EXPECT_EQ(appendAttachment(QStringLiteral("/a.pdf"), QStringLiteral("/b c.pdf")), QStringLiteral("/a.pdf;/b c.pdf"));
}
