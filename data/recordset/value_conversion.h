#pragma once
// The conversions behind Field's AsString/AsInteger/AsFloat/AsBoolean/AsDateTime and
// Value, following the client dataset's rules: text is parsed with the format
// settings in force, an empty text clears a non-text field, a null reads as '', 0,
// false or the zero date, and a text that does not parse is an Error.

#include "data/recordset/field_def.h"
#include "data/result.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace velmora::recordset {

// Decimal separator and date/time shapes used when fields are read or written as
// text. One set for the whole program, as the platform's global format settings.
// The default is the Spanish one (',' and dd/MM/yyyy); start-up may install the
// system's. Date and time formats use Qt's pattern letters.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    QString trueText = QStringLiteral("True");
    QString falseText = QStringLiteral("False");
};
const FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

// TDateTime as a number: days since 1899-12-30, the time as the fraction.
double toDateSerial(const QDateTime& value);
QDateTime fromDateSerial(double serial);

// A value of any type turned into what a field of that kind stores (QString,
// qlonglong, double, bool, QDateTime, QByteArray) or an invalid QVariant for null.
Result<QVariant> coerceValue(const QVariant& value, const FieldDef& def);

// A stored value read as each type.
QString storedToText(const QVariant& stored, FieldKind kind);
Result<qint64> storedToInteger(const QVariant& stored, const FieldDef& def);
Result<double> storedToFloat(const QVariant& stored, const FieldDef& def);
Result<bool> storedToBoolean(const QVariant& stored, const FieldDef& def);
Result<QDateTime> storedToDateTime(const QVariant& stored, const FieldDef& def);

// Text written into a field of that kind (AsString := ...). A text longer than the
// declared width of a text field is refused (textTooLong), never cut: SQLite would
// keep it whole and PostgreSQL refuse it, and neither is what the user typed.
Result<QVariant> textToStored(const QString& text, const FieldDef& def);

// A value for a text field of `width` characters that has `length`. The field's name
// is the first argument, so that a window may put the caption the user knows instead.
Error textTooLong(const QString& field, int width, int length);
// The width check alone: Ok for anything but a text longer than a sized text field.
Status checkTextWidth(const FieldDef& def, const QVariant& value);

// Float as FloatToStr writes it: up to 15 significant digits, the decimal separator
// of the settings, no exponent for ordinary magnitudes.
QString floatToText(double value);

} // namespace velmora::recordset
