// Runtime library as tables: an expression and the text it gives (VarToStr with
// the Spanish defaults), or the error it raises.

#include "script/qscript.h"

#include <gtest/gtest.h>

using namespace velmora::script;

namespace {

// Wraps the expression in VarToStr inside Write so every result becomes text under the global
// environment's settings; a compile or run failure returns "<error>" and hands back the message.
QString evalText(const QString& expr, QString* error = nullptr)
{
    Interpreter in(TQScript::globalEnvironment());
    QString out;
    in.setOutput([&out](const QString& t) { out += t; });
    const QString src = QStringLiteral("begin Write(VarToStr(%1)); end.").arg(expr);
    if (in.compile(src) != ScriptResult::Ok || in.run() != ScriptResult::Ok) {
        if (error)
            *error = in.lastError().message;
        return QStringLiteral("<error>");
    }
    return out;
}

// One table row: the expression and the exact text it must print.
struct Case {
    const char* expr;
    const char* expected;
};

class Rtl : public ::testing::TestWithParam<Case> {};

TEST_P(Rtl, Evaluates)
{
    QString error;
    EXPECT_EQ(evalText(QString::fromUtf8(GetParam().expr), &error).toStdString(), GetParam().expected)
        << GetParam().expr << " " << error.toStdString();
}

// Worth tracing: Copy from index 0 acts like index 1; UpperCase changes only ASCII letters while
// AnsiUpperCase changes all; StrToIntDef rejects a trailing space although StrToInt accepts a
// leading one; Round rounds halves to even, so 0 + 2 + 0 = 2; qRound rounds halves away from zero
// (2.345 to 2,35) while RoundTo gives 1,23; FormatFloat drops the sign of a value that rounds to
// zero; a Sunday gives DayOfWeek 1.
const Case kCases[] = {
    // texts
    {"Copy('abcdef', 0, 2)", "ab"},
    {"Copy('abcdef', 3)", "cdef"},
    {"Pos('', 'abc')", "0"},
    {"Pos('b', 'abcb', 3)", "4"},
    {"UpperCase('ñandú')", "ñANDú"},
    {"AnsiUpperCase('ñandú')", "ÑANDÚ"},
    {"Trim(#9' x '#13#10)", "x"},
    {"StringReplace('aaa', 'a', 'bb', [rfReplaceAll])", "bbbbbb"},
    {"QuotedStr('')", "''"},
    {"IntToStr(-9223372036854775807 - 1)", "-9223372036854775808"},
    {"StrToInt('$1F') + StrToInt(' 12')", "43"},
    {"StrToIntDef('12 ', -1)", "-1"},
    {"LastDelimiter('.', 'a.b.c')", "4"},
    {"ExtractFileName('C:\\datos\\f.fs')", "f.fs"},
    {"ExtractFileExt('informe.fr3')", ".fr3"},
    {"ChangeFileExt('a/b.txt', '.pdf')", "a/b.pdf"},
    {"BoolToStr(True, True) + BoolToStr(False)", "True0"},
    // numbers (Spanish separators)
    {"StrToFloat('1234,5')", "1234,5"},
    {"FloatToStr(123456789012345678)", "1,23456789012346E17"},
    {"FloatToStr(-0.5)", "-0,5"},
    {"FormatFloat('0.00', -0.001)", "0,00"},
    {"FormatFloat('#,##0', 1234567.89)", "1.234.568"},
    {"FormatFloat('0.0E+00', 12345)", "1,2E+04"},
    {"FormatFloat('', 2.5)", "2,5"},
    {"FormatFloat('#.##', 0.5)", ",5"},
    {"Format('%8.3f|', [3.14159])", "   3,142|"},
    {"Format('%-6d|%3d', [12, 12345])", "12    |12345"},
    {"Format('%1:s %0:s', ['a', 'b'])", "b a"},
    {"Format('%*d', [5, 42])", "   42"},
    {"Format('%.1n', [-1234567.25])", "-1.234.567,3"},
    {"Format('%g', [0.5])", "0,5"},
    {"Round(0.5) + Round(1.5) + Round(-0.5)", "2"},
    {"Trunc(9.99)", "9"},
    {"Frac(-2.25)", "-0,25"},
    {"Int(-2.75)", "-2"},
    {"Power(2, 10)", "1024"},
    {"Sqrt(2) * Sqrt(2) = 2", "False"},
    {"Abs(-3) + Abs(-1.5)", "4,5"},
    {"7 / 2", "3,5"},
    {"CurrToStr(StrToCurr('0,1') * 3)", "0,3"},
    {"RoundTo(1.2345, -2)", "1,23"},
    {"qRound(2.345, 2)", "2,35"},
    {"qRound(-1.005, 2)", "-1,01"},
    // variants
    {"VarToStr(Null) + 'x'", "x"},
    {"'3' * 2", "6"},
    {"VarType(1.5)", "5"},
    {"Unassigned = 0", "True"},
    {"Null = Null", "True"},
    {"IfThen(1 > 2, 'a', 'b')", "b"},
    // dates
    {"FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 2, 29) + 1)", "2024-03-01"},
    {"FormatDateTime('d mmm yyyy', StrToDate('1/2/24'))", "1 feb 2024"},
    {"FormatDateTime('hh:nn:ss.zzz', EncodeTime(23, 59, 58, 7))", "23:59:58.007"},
    {"FormatDateTime('h:nn am/pm', EncodeTime(15, 4, 0, 0))", "3:04 pm"},
    {"DateToStr(EndOfTheMonth(EncodeDate(2023, 2, 10)))", "28/02/2023"},
    {"DateTimeToStr(EncodeDate(2024, 1, 2) + EncodeTime(10, 0, 0, 0))", "02/01/2024 10:00:00"},
    {"DayOfWeek(EncodeDate(2024, 6, 2))", "1"},
    {"YearOf(IncYear(EncodeDate(2024, 2, 29)))", "2025"},
};

// Runs every row of kCases as its own test.
INSTANTIATE_TEST_SUITE_P(Library, Rtl, ::testing::ValuesIn(kCases));

struct ErrorCase {
    const char* expr;
    const char* message;
};

class RtlErrors : public ::testing::TestWithParam<ErrorCase> {};

// Both the "<error>" marker and the exact message must match.
TEST_P(RtlErrors, RaisesDelphisMessage)
{
    QString error;
    EXPECT_EQ(evalText(QString::fromUtf8(GetParam().expr), &error).toStdString(), "<error>");
    EXPECT_EQ(error.toStdString(), GetParam().message);
}

// With the comma as decimal separator '1.5' is not a float; 1 / 0 and Sqrt(-1) raise different
// messages; a Format argument list that is too short or of the wrong type fails with the format
// text quoted.
const ErrorCase kErrors[] = {
    {"StrToInt('12a')", "'12a' is not a valid integer value"},
    {"StrToFloat('1.5')", "'1.5' is not a valid floating point value"},
    {"StrToDate('31/02/2024')", "'31/02/2024' is not a valid date"},
    {"EncodeDate(2023, 2, 29)", "Invalid argument to date encode"},
    {"IntToStr(Null)", "Could not convert variant of type (Null) into type (Int64)"},
    {"Format('%d', [1.5])", "Format '%d' invalid or incompatible with argument"},
    {"Format('%s %s', ['a'])", "Format '%s %s' invalid or incompatible with argument"},
    {"1 / 0", "Floating point division by zero"},
    {"Sqrt(-1)", "Invalid floating point operation"},
};

// Runs every row of kErrors as its own test.
INSTANTIATE_TEST_SUITE_P(Library, RtlErrors, ::testing::ValuesIn(kErrors));

} // namespace
