#pragma once
// Operators on Values with Delphi's Variant rules: Null propagates through
// arithmetic, two texts concatenate, a text meeting a number is read as a number,
// Integer op Integer stays Integer, Currency stays exact.

#include "script/format_settings.h"
#include "script/value.h"

namespace velmora::script {

Value opAdd(const Value& a, const Value& b, const FormatSettings& fs);
Value opSub(const Value& a, const Value& b, const FormatSettings& fs);
Value opMul(const Value& a, const Value& b, const FormatSettings& fs);
Value opDivide(const Value& a, const Value& b, const FormatSettings& fs);
Value opIntDiv(const Value& a, const Value& b, const FormatSettings& fs);
Value opMod(const Value& a, const Value& b, const FormatSettings& fs);
Value opShl(const Value& a, const Value& b, const FormatSettings& fs);
Value opShr(const Value& a, const Value& b, const FormatSettings& fs);
Value opBitAnd(const Value& a, const Value& b, const FormatSettings& fs);
Value opBitOr(const Value& a, const Value& b, const FormatSettings& fs);
Value opXor(const Value& a, const Value& b, const FormatSettings& fs);
Value opNeg(const Value& a, const FormatSettings& fs);
Value opNot(const Value& a, const FormatSettings& fs);

// Ordering: -1, 0, 1; 2 when the values cannot be ordered (Null against a value).
int opCompare(const Value& a, const Value& b, const FormatSettings& fs);
bool opEqual(const Value& a, const Value& b, const FormatSettings& fs);
bool opIn(const Value& elem, const Value& set, const FormatSettings& fs);
int ordinalOf(const Value& v, const FormatSettings& fs); // set element number 0..255

} // namespace velmora::script
