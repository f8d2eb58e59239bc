#include "data/banking/bank_text.h"
#include "data/banking/iban.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Example IBANs of the IBAN registry, one per country, some with letters in the BBAN.
const char* const kValidIbans[] = {
    "ES9121000418450200051332", "DE89370400440532013000", "GB29NWBK60161331926819",
    "FR1420041010050500013M02606", "IT60X0542811101000000123456", "NL91ABNA0417164300",
    "BE68539007547034", "AT611904300234573201", "CH9300762011623852957",
    "PT50000201231234567890154", "SE4550000000058398257466", "NO9386011117947",
    "PL61109010140000071219812874", "IE29AIBK93115212345678", "MT84MALT011000012345MTLCAST001S",
    "SA0380000000608010167519", "ES0700120345030000067890",
};

QString q(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(Mod97, RemainderOfLongNumbersAndConversionErrors)
{
    EXPECT_EQ(Mod97(QString()).value(), 0);
    EXPECT_EQ(Mod97(q("97")).value(), 0);
    EXPECT_EQ(Mod97(q("96")).value(), 96);
    // 40 digits: far beyond 64 bits, still exact digit by digit
    EXPECT_EQ(Mod97(q("1234567890123456789012345678901234567890")).value(), 28);
    for (const char* bad : {"12A4", "12 4", "-12", "１２"})
        EXPECT_FALSE(Mod97(q(bad)).ok()) << bad;
}

TEST(qValidateIBAN, RegistryExamplesPassAndEveryChangedDigitFails)
{
    for (const char* iban : kValidIbans) {
        const QString valid = q(iban);
        Result<bool> r = qValidateIBAN(valid);
        ASSERT_TRUE(r.ok()) << iban;
        EXPECT_TRUE(r.value()) << iban;
        // ISO 7064 MOD 97-10 catches every single changed digit.
        for (qsizetype i = 2; i < valid.size(); ++i) {
            if (!valid[i].isDigit())
                continue;
            QString changed = valid;
            changed[i] = QChar(u'0' + (valid[i].unicode() - u'0' + 1) % 10);
            EXPECT_FALSE(qValidateIBAN(changed).value()) << qPrintable(changed);
        }
    }
}

TEST(qValidateIBAN, SeparatorsAreIgnoredOtherCharactersAreErrors)
{
    EXPECT_TRUE(qValidateIBAN(q("ES91 2100 0418 4502 0005 1332")).value());
    EXPECT_TRUE(qValidateIBAN(q("ES91-2100.0418/4502*0005 1332")).value());
    EXPECT_FALSE(qValidateIBAN(q("ES92 2100 0418 4502 0005 1332")).value());
    // two digits swapped
    EXPECT_FALSE(qValidateIBAN(q("ES91 2100 0418 4502 0005 1323")).value());
    EXPECT_FALSE(qValidateIBAN(QString()).value());
    // lower case and other characters reach Mod97 and are reported, not taken as false
    EXPECT_FALSE(qValidateIBAN(q("es91 2100 0418 4502 0005 1332")).ok());
    EXPECT_FALSE(qValidateIBAN(q("ES91_2100_0418_4502_0005_1332")).ok());
}

TEST(qSEPAIBAN, BuildsSpanishIbansAndKeepsIbans)
{
    struct Case {
        const char* account;
        const char* country;
        const char* iban;
    };
    const Case cases[] = {
        {"2100-0418-45-0200051332", "ES", "ES9121000418450200051332"},
        {"2100 0418 45 0200051332", "ES", "ES9121000418450200051332"},
        {"0012-0345-03-0000067890", "ES", "ES0700120345030000067890"}, // check below 10
        {"ES91 2100 0418 4502 0005 1332", "ES", "ES9121000418450200051332"}, // already an IBAN
        {"DE89370400440532013000", "ES", "DE89370400440532013000"},
    };
    for (const Case& c : cases) {
        Result<QString> r = qSEPAIBAN(q(c.account), q(c.country));
        ASSERT_TRUE(r.ok()) << c.account;
        EXPECT_EQ(r.value(), q(c.iban)) << c.account;
        EXPECT_TRUE(qValidateIBAN(r.value()).value()) << c.account;
    }
    EXPECT_FALSE(qSEPAIBAN(q("2100-0418-45-020005133x"), q("ES")).ok());
}

TEST(qSEPABIC, CreditorIdentifier)
{
    EXPECT_EQ(qSEPABIC(q("B12345678"), q("ES"), q("000")).value(), q("ES97000B12345678"));
    EXPECT_EQ(qSEPABIC(q("B-12.345.678"), q("ES"), q("001")).value(), q("ES97001B12345678"));
    // The business code is outside the check: the same check digits for any suffix.
    EXPECT_EQ(qSEPABIC(q("B12345678"), q("ES"), q("ZZZ")).value().mid(2, 2), q("97"));
    // The identifier is a valid ISO 7064 number once the suffix is left out.
    const QString id = qSEPABIC(q("X1234567L"), q("ES"), q("000")).value();
    EXPECT_TRUE(qValidateIBAN(id.left(4) + id.mid(7)).value()) << qPrintable(id);
    // Too long for a 64-bit integer, or letters Mod97 cannot read: conversion errors.
    EXPECT_FALSE(qSEPABIC(q("B1234567890123456"), q("ES"), q("000")).ok());
    EXPECT_FALSE(qSEPABIC(q("b12345678"), q("ES"), q("000")).ok());
}

TEST(RemoveEspecialChars, OnlyTheAccountSeparatorsGo)
{
    EXPECT_EQ(RemoveEspecialChars(q("ES91 2100.0418-45/02*00")), q("ES9121000418450200"));
    EXPECT_EQ(RemoveEspecialChars(q("a_b\tc")), q("a_b\tc"));
}

TEST(RemoveSpanishChars, TableOfReplacements)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Peña & Cía <S.L.>", "Pena &amp; Cia &lt;S.L.&gt;"},
        {"ÑÇçÁÉÍÓÚáéíóúàèìòùÀÈÌÒÙ", "NCcAEIOUaeiouaeiouAEIOU"},
        {"1ª planta, 2º", "1. planta, 2."},
        {"a*b", "ab"},
        {"\"O'Neill\"", "&quot;O&apos;Neill&quot;"},
        {"&amp;", "&amp;amp;"}, // an entity typed by the user is text, escaped once
        {"Müller €", "Müller €"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveSpanishChars(q(c.in)), q(c.out)) << c.in;
}

TEST(qSEPALen, FirstCharacters)
{
    EXPECT_EQ(qSEPALen(q("ABCDEF"), 3), q("ABC"));
    EXPECT_EQ(qSEPALen(q("ABCDEF"), 70), q("ABCDEF"));
    EXPECT_EQ(qSEPALen(q("ABCDEF"), 0), QString());
    EXPECT_EQ(qSEPALen(q("ABCDEF"), -1), QString());
}

TEST(RemoveTag, EachMatchReplacesItsFirstOccurrenceIgnoringCase)
{
    EXPECT_EQ(RemoveTag(q("Cita <b>urgente</B> hoy"), q("</?b>"), QString()).value(), q("Cita urgente hoy"));
    EXPECT_EQ(RemoveTag(q("[Nombre] y [NOMBRE]"), q("\\[nombre\\]"), q("Ana")).value(), q("Ana y Ana"));
    // The match text is searched again from the start of the working text: the
    // earlier, differently cased occurrence is the one replaced.
    EXPECT_EQ(RemoveTag(q("ab AB"), q("AB$"), q("x")).value(), q("x AB"));
    EXPECT_EQ(RemoveTag(q("abc"), q("x*"), q("-")).value(), q("abc"));
    EXPECT_FALSE(RemoveTag(q("abc"), q("(unclosed"), q("-")).ok());
}
