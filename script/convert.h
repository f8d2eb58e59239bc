#pragma once
// Conversions between the kinds a Value can hold, following Delphi's Variant rules
// (Unassigned reads as 0 or '', Null refuses to become a number or a text, a
// Boolean True is -1 as a number, strings are parsed with the locale's separators),
// and the number texts every text function shares.

#include "script/format_settings.h"
#include "script/value.h"

namespace velmora::script {

QString kindName(const Value& v); // "Null", "UnicodeString"... as the cast errors name them

int64_t toInt(const Value& v, const FormatSettings& fs);
double toDouble(const Value& v, const FormatSettings& fs);
int64_t toCurrencyRaw(const Value& v, const FormatSettings& fs);
bool toBool(const Value& v, const FormatSettings& fs);
QString toStr(const Value& v, const FormatSettings& fs);   // assignment to a String
QString varToStr(const Value& v, const FormatSettings& fs); // VarToStr: Null gives ''
double toDate(const Value& v, const FormatSettings& fs);
char16_t toChar(const Value& v, const FormatSettings& fs);

// Round half to even, as Round() and the variant casts do.
int64_t bankersRound(double x);
int64_t currencyFromDouble(double x);
double currencyToDouble(int64_t raw) ;

// Number texts. Precision 15 significant digits, as Delphi formats a Double.
QString floatToStr(double v, const FormatSettings& fs);
QString currToStr(int64_t raw, const FormatSettings& fs);
bool strToFloat(const QString& s, const FormatSettings& fs, double* out);
// Val of Pascal: 0 when the whole text is the number, otherwise the position of
// the first character that is not part of it. Integers take a sign and the $, 0x
// (hexadecimal), % (binary) and & (octal) prefixes; reals use '.' whatever the
// locale. Leading blanks are skipped, trailing ones are not.
int valInteger(const QString& s, int64_t* out);
int valReal(const QString& s, double* out);
bool strToInt(const QString& s, int64_t* out); // the whole text as valInteger reads it
// Fixed notation with `decimals` decimals, half away from zero on the decimal digits;
// `thousands` groups the integer part.
QString fixedText(double v, int decimals, bool thousands, const FormatSettings& fs);
QString exponentText(double v, int precision, int expDigits, const FormatSettings& fs);
QString formatFloat(const QString& format, double v, const FormatSettings& fs);
QString currencyText(double v, int decimals, const FormatSettings& fs);

} // namespace velmora::script
