// Typed variables meet values of other kinds: a Variant stored into a typed
// variable converts (or fails) at the store, and the typed arithmetic that reads the
// variable afterwards raises the same errors as the Variant operators do.

#include "script/qscript.h"

#include <gtest/gtest.h>

using namespace velmora::script;

namespace {

struct Case {
    const char* name;
    const char* program;
    // The "error: " prefix is added by the test body when the run fails.
    const char* expected; // output, or "error: " and the message
};

class TypedSlots : public ::testing::TestWithParam<Case> {};

// Compilation must succeed for every program, so each conversion error comes from the store or the
// arithmetic at run time.
TEST_P(TypedSlots, RunsAsTheVariantRulesSay)
{
    Interpreter in(TQScript::globalEnvironment());
    QString out;
    in.setOutput([&out](const QString& t) { out += t; });
    ASSERT_EQ(in.compile(QString::fromUtf8(GetParam().program)), ScriptResult::Ok) << in.lastError().text().toStdString();
    // A run error replaces any output already written with "error: " and the message.
    if (in.run() != ScriptResult::Ok)
        out = QStringLiteral("error: ") + in.lastError().message;
    EXPECT_EQ(out.toStdString(), GetParam().expected);
}

// '2,5' converts with the comma separator to 2.5, and 2.5 * 2 + 1 is written as "6.0" with a point
// by Write's width form; 2.5 stored into an Integer becomes 2, so 2 + 1 = 3; Null cannot become a
// Double; 0 / 0 and 1 / 0 raise different messages; an unset dynamic array has no element 0.
const Case kCases[] = {
    {"VariantTextIntoDouble", "var v: Variant; d: Double; begin v := '2,5'; d := v; d := d * 2 + 1; Write(d:0:1); end.", "6.0"},
    {"VariantDoubleIntoInteger", "var v: Variant; i: Integer; begin v := 2.5; i := v; i := i + 1; Write(i); end.", "3"},
    {"VariantNullIntoDouble", "var v: Variant; d: Double; begin v := Null; d := v; d := d + 1; Write(d); end.",
     "error: Could not convert variant of type (Null) into type (Double)"},
    {"VariantIntoArrayElement",
     "var v: Variant; a: array of Integer; begin SetLength(a, 2); v := '41'; a[1] := v; a[0] := a[1] + 1; Write(a[0]); end.",
     "42"},
    {"RealDivisionByZero", "var x, y: Double; begin x := 1; y := 0; x := x / y; end.", "error: Floating point division by zero"},
    {"ZeroByZero", "var x, y: Double; begin x := 0; y := 0; x := x / y; end.", "error: Invalid floating point operation"},
    {"IntegerDivisionByZero", "var i, j: Integer; begin i := 1; j := 0; i := i div j; end.", "error: Division by zero"},
    {"ModuloByZero", "var i, j: Integer; begin i := 1; j := 0; i := i mod j; end.", "error: Division by zero"},
    {"ElementOutOfRange", "var a: array of Integer; i: Integer; begin SetLength(a, 2); i := 2; a[i] := a[i - 1]; end.",
     "error: Range check error"},
    {"NilArrayElement", "var a: array of Double; i: Integer; x: Double; begin i := 0; x := a[i] + 1; end.",
     "error: Range check error"},
};

// Names each instance after its case so a failure shows which program broke.
INSTANTIATE_TEST_SUITE_P(Script, TypedSlots, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
