#include "data/numbering/next_index.h"
#include "data/numbering/serie.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Case {
    const char* current;
    const char* next;
};

} // namespace

TEST(qGetNextIndex, PadsToWidthAndNeverCuts)
{
    struct Padded {
        const char* current;
        int digits;
        const char* next;
    };
    const Padded cases[] = {
        {"000041", 6, "000042"}, {"0999", 4, "1000"},   {"9999", 4, "10000"},
        {"7", 3, "008"},         {"41", 0, "42"},        {"", 6, ""},
        {"-5", 3, "-04"},        {"-1", 0, "0"},         {"9223372036854775806", 0, "9223372036854775807"},
    };
    for (const Padded& c : cases) {
        Result<QString> r = qGetNextIndex(QString::fromUtf8(c.current), c.digits);
        ASSERT_TRUE(r.ok()) << c.current;
        EXPECT_EQ(r.value(), QString::fromUtf8(c.next)) << c.current;
    }
}

TEST(qGetNextIndex, NotANumberOrPastInt64IsAConversionError)
{
    for (const char* bad : {"12a", " 12", "1.5", "9223372036854775807", "99999999999999999999", "--1"}) {
        Result<QString> r = qGetNextIndex(QString::fromUtf8(bad), 0);
        EXPECT_FALSE(r.ok()) << bad;
    }
}

TEST(qGetNextStringIndex, WorkedExamplesAndOpenCases)
{
    const Case cases[] = {
        // digits only: width kept when padded, free growth otherwise
        {"41", "42"}, {"000041", "000042"}, {"999", "1000"}, {"0999", "1000"}, {"0", "1"}, {"09", "10"},
        // mixed keys: every digit is one number, non-digits stay in place
        {"16F00041", "16F00042"}, {"A-099", "A-100"}, {"P7B9", "P8B0"}, {"16F00099", "16F00100"},
        // the digit part grows: the new digit goes where the first digit was
        {"A99", "A100"}, {"P9B9", "P10B0"}, {"X-9-9", "X-10-0"}, {"9A", "10A"},
        // no digit at all: a 1 is appended
        {"ABC", "ABC1"}, {"-", "-1"},
        {"", ""},
        // Unicode digits are not digits of the key
        {"A٣", "A٣1"},
    };
    for (const Case& c : cases) {
        Result<QString> r = qGetNextStringIndex(QString::fromUtf8(c.current));
        ASSERT_TRUE(r.ok()) << c.current;
        EXPECT_EQ(r.value(), QString::fromUtf8(c.next)) << c.current;
    }
}

TEST(qGetNextStringIndex, DigitPartTooLongForInt64IsAnError)
{
    EXPECT_FALSE(qGetNextStringIndex(QStringLiteral("99999999999999999999")).ok());
    EXPECT_FALSE(qGetNextStringIndex(QStringLiteral("A99999999999999999999")).ok());
    // 19 digits with leading zeros still fit
    EXPECT_EQ(qGetNextStringIndex(QStringLiteral("A0000000000000000001")).value(),
              QStringLiteral("A0000000000000000002"));
}

TEST(GetSerie, LastContainedLineWins)
{
    struct SerieCase {
        const char* memo;
        const char* key;
        const char* serie;
    };
    const SerieCase cases[] = {
        {"A\nB\nAB", "16AB00003", "AB"},
        {"A\nB\nAB", "16B00007", "B"},
        {"AB\nA", "16AB00003", "A"},       // order of the lines decides, not length
        {"A\r\nB\r\n", "16B00007", "B"},   // CR LF lines, empty last line never matches
        {"\n\n", "16B00007", ""},
        {"X\nY", "16B00007", ""},
        {"", "16A00001", ""},
        {"a", "16A00001", ""},             // case-sensitive
    };
    for (const SerieCase& c : cases)
        EXPECT_EQ(GetSerie(QString::fromUtf8(c.memo), QString::fromUtf8(c.key)), QString::fromUtf8(c.serie))
            << c.memo << " / " << c.key;
}
