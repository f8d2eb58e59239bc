/*
 * Converts field values between their stored QVariant form and text, integers, floats, booleans
 * and date-times. Parsing and formatting follow one process-wide FormatSettings for separators,
 * date and time formats and the true/false texts. Dates are stored as QDateTime and also map to
 * serial numbers: whole days since kZeroDate plus the elapsed fraction of the day. textToStored
 * parses typed text and coerceValue maps an arbitrary variant into a field's stored form, sending
 * text for non-text fields through textToStored. The storedTo* readers turn null into 0, false or
 * the zero date instead of failing.
 */
#include "data/recordset/value_conversion.h"

#include "data/localization/shown_text.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>

namespace velmora::recordset {

namespace {

FormatSettings& settingsStore()
{
    // A single static instance; setFormatSettings overwrites it, and every later conversion reads
    // the new values.
    static FormatSettings s;
    return s;
}

// Day zero of the serial numbers: its midnight is 0.0 and the next midnight is 1.0.
const QDate kZeroDate(1899, 12, 30);

Error notInteger(const QString& text)
{
    return Error(VTEXT("'%1' no es un valor entero válido."), {text});
}
Error notFloat(const QString& text)
{
    return Error(VTEXT("'%1' no es un valor numérico válido."), {text});
}
Error notDate(const QString& text)
{
    return Error(VTEXT("'%1' no es una fecha y hora válida."), {text});
}
Error notBoolean(const QString& text, const QString& field)
{
    return Error(VTEXT("'%1' no es un valor lógico válido para el campo '%2'."), {text, field});
}
Error cannotAccess(const FieldDef& def, const QString& as)
{
    return Error(VTEXT("No se puede acceder al campo '%1' como %2."), {def.name, as});
}

std::optional<qint64> parseInteger(const QString& text)
{
    bool ok = false;
    // Fails on decimals, separators and values outside the qint64 range; surrounding spaces are
    // allowed.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        return v;
    return std::nullopt;
}

std::optional<double> parseFloat(const QString& text)
{
    const FormatSettings& fs = formatSettings();
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Thousand separators are accepted only when they differ from the decimal one.
    if (fs.thousandSeparator != fs.decimalSeparator && t.contains(fs.decimalSeparator))
        t.remove(fs.thousandSeparator);
    t.replace(fs.decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Non-finite results are refused like unparsable text.
    if (ok && std::isfinite(v))
        return v;
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& text, FieldKind kind)
{
    const FormatSettings& fs = formatSettings();
    const QString t = text.trimmed();
    if (kind == FieldKind::Time) {
        // Formats are tried in order and the first valid time wins; the result is placed on the
        // zero date so it matches how Time fields are stored.
        for (const QString& f : {fs.longTimeFormat, QStringLiteral("hh:mm:ss"), QStringLiteral("hh:mm"),
                                 QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")}) {
            const QTime time = QTime::fromString(t, f);
            if (time.isValid())
                return QDateTime(kZeroDate, time);
        }
        return std::nullopt;
    }
    const QStringList dateFormats{fs.shortDateFormat, QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")};
    const QStringList timeFormats{fs.longTimeFormat, QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")};
    // Each date format is tried alone and then with each time format, so "5/3/2024 14:30" is
    // matched by d/M/yyyy followed by h:mm.
    for (const QString& df : dateFormats) {
        const QDate d = QDate::fromString(t, df);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
        for (const QString& tf : timeFormats) {
            const QDateTime dt = QDateTime::fromString(t, df + QLatin1Char(' ') + tf);
            if (dt.isValid())
                return dt;
        }
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    // ISO text is tried last; rebuilding the result from its date and time keeps the written clock
    // time and drops any offset.
    if (iso.isValid())
        return QDateTime(iso.date(), iso.time());
    return std::nullopt;
}

// Variant to integer rounds halves to even, as the platform's Round does.
qint64 roundToInteger(double v)
{
    // nearbyint follows the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives
    // 4.
    return qint64(std::nearbyint(v));
}

QDateTime normalizeDate(const QDateTime& dt, FieldKind kind)
{
    // A Date keeps midnight and a Time moves to the zero date, so values of one kind compare equal
    // whenever they show the same.
    if (kind == FieldKind::Date)
        return QDateTime(dt.date(), QTime(0, 0));
    if (kind == FieldKind::Time)
        return QDateTime(kZeroDate, dt.time());
    return dt;
}

} // namespace

const FormatSettings& formatSettings()
{
    return settingsStore();
}

void setFormatSettings(const FormatSettings& settings)
{
    settingsStore() = settings;
}

double toDateSerial(const QDateTime& value)
{
    // 1900-01-01 12:00 gives days 2 and fraction 0.5, so 2.5; 1899-12-29 06:00 gives days -1 and
    // fraction 0.25, so -1.25.
    const qint64 days = kZeroDate.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the zero date the fraction still counts forward from midnight.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromDateSerial(double serial)
{
    const double whole = std::trunc(serial);
    const double fraction = std::fabs(serial - whole);
    // The fraction's size is used, so -1.25 gives day -1 at 06:00; rounding can reach a whole day,
    // which then moves one day away from zero.
    qint64 ms = std::llround(fraction * 86400000.0);
    qint64 days = qint64(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += serial >= 0 ? 1 : -1;
    }
    return QDateTime(kZeroDate.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString floatToText(double value)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints "0.3"; 1e20 prints
    // "1e+20", which becomes "1E+20".
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // FloatToStr writes exponents as E+NN only past 15 digits; keep Qt's form
        // but with the platform's capital E.
        s.replace(QLatin1Char('e'), QLatin1Char('E'));
    }
    // With ',' as the decimal separator, 3.5 prints "3,5".
    s.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return s;
}

QString storedToText(const QVariant& stored, FieldKind kind)
{
    // Null reads as empty text for every kind.
    if (!stored.isValid() || stored.isNull())
        return {};
    const FormatSettings& fs = formatSettings();
    switch (kind) {
    case FieldKind::Float:
    case FieldKind::Currency:
        return floatToText(stored.toDouble());
    case FieldKind::Boolean:
        return stored.toBool() ? fs.trueText : fs.falseText;
    case FieldKind::Date:
        return stored.toDateTime().date().toString(fs.shortDateFormat);
    case FieldKind::Time:
        return stored.toDateTime().time().toString(fs.longTimeFormat);
    case FieldKind::DateTime: {
        const QDateTime dt = stored.toDateTime();
        QString s = dt.date().toString(fs.shortDateFormat);
        // DateTimeToStr leaves out a midnight time.
        if (dt.time().msecsSinceStartOfDay() != 0)
            s += QLatin1Char(' ') + dt.time().toString(fs.longTimeFormat);
        return s;
    }
    case FieldKind::Blob:
        // Latin-1 maps each byte to one character, matching the Latin-1 encoding textToStored uses
        // for Blob.
        return QString::fromLatin1(stored.toByteArray());
    case FieldKind::Nested:
        return {};
    default:
        return stored.toString();
    }
}

Result<qint64> storedToInteger(const QVariant& stored, const FieldDef& def)
{
    // Null reads as 0 rather than an error.
    if (!stored.isValid() || stored.isNull())
        return qint64(0);
    switch (def.kind) {
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        return stored.toLongLong();
    case FieldKind::Float:
    case FieldKind::Currency:
        // Halves round to even, so 2.5 reads as 2.
        return roundToInteger(stored.toDouble());
    case FieldKind::Boolean:
        return qint64(stored.toBool() ? 1 : 0);
    case FieldKind::String:
    case FieldKind::Memo: {
        if (auto v = parseInteger(stored.toString()))
            return *v;
        // Text must be a whole number; "12.5" fails here, though it would read as 12.5 through
        // storedToFloat.
        return notInteger(stored.toString());
    }
    default:
        return cannotAccess(def, QStringLiteral("Integer"));
    }
}

Result<double> storedToFloat(const QVariant& stored, const FieldDef& def)
{
    if (!stored.isValid() || stored.isNull())
        return 0.0;
    switch (def.kind) {
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        return double(stored.toLongLong());
    case FieldKind::Float:
    case FieldKind::Currency:
        return stored.toDouble();
    case FieldKind::Boolean:
        return stored.toBool() ? 1.0 : 0.0;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        // Dates read as their serial number, for example 1899-12-31 12:00 as 1.5.
        return toDateSerial(stored.toDateTime());
    case FieldKind::String:
    case FieldKind::Memo: {
        if (auto v = parseFloat(stored.toString()))
            return *v;
        return notFloat(stored.toString());
    }
    default:
        return cannotAccess(def, QStringLiteral("Float"));
    }
}

Result<bool> storedToBoolean(const QVariant& stored, const FieldDef& def)
{
    if (!stored.isValid() || stored.isNull())
        return false;
    switch (def.kind) {
    case FieldKind::Boolean:
        return stored.toBool();
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        return stored.toLongLong() != 0;
    case FieldKind::Float:
    case FieldKind::Currency:
        return stored.toDouble() != 0.0;
    case FieldKind::String:
    case FieldKind::Memo: {
        // A text reads as true when it starts with T or Y, like the string field's AsBoolean.
        const QString s = stored.toString();
        // "Yes" and "true" read true, while "1", "on" and empty text read false.
        return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
    }
    default:
        return cannotAccess(def, QStringLiteral("Boolean"));
    }
}

Result<QDateTime> storedToDateTime(const QVariant& stored, const FieldDef& def)
{
    // Null reads as midnight of the zero date, which is serial 0.
    if (!stored.isValid() || stored.isNull())
        return QDateTime(kZeroDate, QTime(0, 0));
    switch (def.kind) {
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return stored.toDateTime();
    case FieldKind::Float:
    case FieldKind::Currency:
        return fromDateSerial(stored.toDouble());
    case FieldKind::String:
    case FieldKind::Memo: {
        // Text is parsed as a full date-time and not normalized to any date kind.
        if (auto v = parseDateTime(stored.toString(), FieldKind::DateTime))
            return *v;
        return notDate(stored.toString());
    }
    default:
        return cannotAccess(def, QStringLiteral("DateTime"));
    }
}

Error textTooLong(const QString& field, int width, int length)
{
    return Error(VTEXT("%1 admite como máximo %2 caracteres y el valor escrito tiene %3; no se ha guardado."),
                 {field, QString::number(width), QString::number(length)});
}

Status checkTextWidth(const FieldDef& def, const QVariant& value)
{
    // Only String fields with a positive size are limited; Memo fields, unsized fields and nulls
    // always pass.
    if (def.kind != FieldKind::String || def.size <= 0 || !value.isValid() || value.isNull())
        return {};
    // The length counts UTF-16 code units, so a character outside the basic plane counts as two.
    const qsizetype length = value.toString().size();
    if (length > def.size)
        return textTooLong(def.name, def.size, int(length));
    return {};
}

Result<QVariant> textToStored(const QString& text, const FieldDef& def)
{
    switch (def.kind) {
    case FieldKind::String:
        // The same width rule as checkTextWidth, applied before the value is stored.
        if (def.size > 0 && text.size() > def.size)
            return textTooLong(def.name, def.size, int(text.size()));
        return QVariant(text);
    case FieldKind::Memo:
        return QVariant(text);
    case FieldKind::Blob:
        return QVariant(text.toLatin1());
    case FieldKind::Nested:
        return cannotAccess(def, QStringLiteral("String"));
    default:
        break;
    }
    // For every other kind an empty text clears the field.
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (def.kind) {
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        if (auto v = parseInteger(text))
            return QVariant(qlonglong(*v));
        return notInteger(text);
    case FieldKind::Float:
    case FieldKind::Currency:
        if (auto v = parseFloat(text))
            return QVariant(*v);
        return notFloat(text);
    case FieldKind::Boolean: {
        const FormatSettings& fs = formatSettings();
        const QString t = text.trimmed();
        // Any prefix of the true text matches regardless of case, so with "True" both "t" and "TR"
        // read true; true is tested first, so a prefix shared by both texts reads true.
        if (fs.trueText.startsWith(t, Qt::CaseInsensitive) || t == QLatin1String("1"))
            return QVariant(true);
        if (fs.falseText.startsWith(t, Qt::CaseInsensitive) || t == QLatin1String("0"))
            return QVariant(false);
        return notBoolean(text, def.name);
    }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        // The parsed value is normalized to the field's kind, so a Date field typed with a time
        // keeps only the date.
        if (auto v = parseDateTime(text, def.kind))
            return QVariant(normalizeDate(*v, def.kind));
        return notDate(text);
    default:
        return cannotAccess(def, QStringLiteral("String"));
    }
}

Result<QVariant> coerceValue(const QVariant& value, const FieldDef& def)
{
    // Null or invalid input clears the field whatever the kind.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int type = value.metaType().id();
    const bool isText = type == QMetaType::QString || type == QMetaType::QChar;
    // Text into a non-text field is parsed exactly as typed text is.
    if (isText && def.kind != FieldKind::Memo && def.kind != FieldKind::String)
        return textToStored(value.toString(), def);

    switch (def.kind) {
    case FieldKind::String:
    case FieldKind::Memo: {
        QString s;
        switch (type) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Numbers, booleans and dates are formatted with the current settings, and the width
            // check in textToStored applies to the result.
            s = floatToText(value.toDouble());
            break;
        case QMetaType::Bool:
            s = storedToText(value, FieldKind::Boolean);
            break;
        case QMetaType::QDateTime:
            s = storedToText(value, FieldKind::DateTime);
            break;
        case QMetaType::QDate:
            s = storedToText(QDateTime(value.toDate(), QTime(0, 0)), FieldKind::Date);
            break;
        case QMetaType::QByteArray:
            // Byte arrays are decoded as UTF-8 here, while a Blob's own text uses Latin-1.
            s = QString::fromUtf8(value.toByteArray());
            break;
        default:
            s = value.toString();
        }
        return textToStored(s, def);
    }
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        switch (type) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            if (!std::isfinite(d))
                return notInteger(value.toString());
            // Non-finite doubles are refused before rounding; 2.5 stores 2.
            return QVariant(qlonglong(roundToInteger(d)));
        }
        case QMetaType::Bool:
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        default: {
            bool ok = false;
            // Types QVariant cannot turn into an integer, such as QDateTime, fail with the integer
            // error.
            const qlonglong v = value.toLongLong(&ok);
            if (!ok)
                return notInteger(value.toString());
            return QVariant(v);
        }
        }
    case FieldKind::Float:
    case FieldKind::Currency: {
        // Date-times go into number fields as serials, so 1900-01-01 12:00 stores 2.5.
        if (type == QMetaType::QDateTime)
            return QVariant(toDateSerial(value.toDateTime()));
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return notFloat(value.toString());
        return QVariant(d);
    }
    case FieldKind::Boolean:
        if (type == QMetaType::Bool)
            return value;
        // Any nonzero number is true, including 0.5.
        if (type == QMetaType::Double || type == QMetaType::Float)
            return QVariant(value.toDouble() != 0.0);
        {
            bool ok = false;
            const qlonglong v = value.toLongLong(&ok);
            if (!ok)
                return notBoolean(value.toString(), def.name);
            return QVariant(v != 0);
        }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        switch (type) {
        case QMetaType::QDateTime:
            return QVariant(normalizeDate(value.toDateTime(), def.kind));
        case QMetaType::QDate:
            return QVariant(normalizeDate(QDateTime(value.toDate(), QTime(0, 0)), def.kind));
        case QMetaType::QTime:
            return QVariant(normalizeDate(QDateTime(kZeroDate, value.toTime()), def.kind));
        default: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                return notDate(value.toString());
            // Numbers are read as serials, so 1.5 becomes 1899-12-31 12:00 before it is normalized
            // to the field's kind.
            return QVariant(normalizeDate(fromDateSerial(d), def.kind));
        }
        }
    case FieldKind::Blob:
        if (type == QMetaType::QByteArray)
            return value;
        // Other values go into a Blob as the UTF-8 bytes of their text.
        return QVariant(value.toString().toUtf8());
    case FieldKind::Nested:
        return cannotAccess(def, QStringLiteral("Variant"));
    }
    // Reached only for a kind that none of the cases above names; the field then becomes null.
    return QVariant();
}

} // namespace velmora::recordset
