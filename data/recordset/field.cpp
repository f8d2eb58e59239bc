/*
 * Implements Field as a view onto one column index of its RecordSet: properties come from the
 * record set's FieldDef at that index, and values are read and written through the record set's
 * active value, so a Field holds no value of its own. Text output defers to the OnGetText hook
 * when set. The file also implements the display-format languages: formatFloat picks a positive,
 * negative or zero section and renders it with decimal string rounding, and formatDateTime walks a
 * date pattern run by run.
 */
#include "data/recordset/field.h"

#include "data/recordset/record_set.h"
#include "data/recordset/value_conversion.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace velmora::recordset {

const FieldDef& Field::def() const
{
    // The definition is looked up on every call rather than cached, so changes the record set
    // makes to its definitions show through at once.
    return m_set->fieldDefs()[size_t(m_index)];
}

const QString& Field::fieldName() const
{
    return def().name;
}

FieldKind Field::kind() const
{
    return def().kind;
}

int Field::size() const
{
    return def().size;
}

bool Field::required() const
{
    return def().required;
}

void Field::setRequired(bool on)
{
    // Writes into the record set's own FieldDef through const_cast, so every reader of that
    // definition sees the change, not only this Field.
    const_cast<FieldDef&>(def()).required = on;
}

bool Field::readOnly() const
{
    return def().readOnly;
}

void Field::setReadOnly(bool on)
{
    const_cast<FieldDef&>(def()).readOnly = on;
}

bool Field::inKey() const
{
    return def().inKey;
}

void Field::setInKey(bool on)
{
    const_cast<FieldDef&>(def()).inKey = on;
}

bool Field::isNull() const
{
    return m_set->activeValue(m_index).isNull();
}

QVariant Field::value() const
{
    return m_set->activeValue(m_index);
}

QString Field::asString() const
{
    if (m_onGetText)
        return m_onGetText(*this, false);
    return storedToText(value(), kind());
}

Result<qint64> Field::asInteger() const
{
    return storedToInteger(value(), def());
}

Result<double> Field::asFloat() const
{
    return storedToFloat(value(), def());
}

Result<bool> Field::asBoolean() const
{
    return storedToBoolean(value(), def());
}

Result<QDateTime> Field::asDateTime() const
{
    return storedToDateTime(value(), def());
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    // Byte arrays go out unchanged; anything else becomes the UTF-8 of asString, which passes
    // through the OnGetText hook when one is set.
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

QVariant Field::oldValue() const
{
    const Row* row = m_set->currentRow();
    // An inserted record has no baseline, so its old value is null without a lookup; a row missing
    // from the baseline store is null too.
    if (!row || m_set->state() == DataSetState::Insert)
        return {};
    const Row* base = m_set->store()->baselineRow(row->id);
    return base ? base->values.value(m_index) : QVariant();
}

Status Field::setValue(const QVariant& value)
{
    return m_set->setActiveValue(m_index, value);
}

Status Field::setAsString(const QString& text)
{
    // The text is parsed against this field's definition first; a parse error is returned and
    // nothing is written.
    Result<QVariant> v = textToStored(text, def());
    if (!v)
        return v.error();
    return m_set->setActiveValue(m_index, *v);
}

Status Field::setAsInteger(qint64 value)
{
    return m_set->setActiveValue(m_index, QVariant(qlonglong(value)));
}

Status Field::setAsFloat(double value)
{
    return m_set->setActiveValue(m_index, QVariant(value));
}

Status Field::setAsBoolean(bool value)
{
    return m_set->setActiveValue(m_index, QVariant(value));
}

Status Field::setAsDateTime(const QDateTime& value)
{
    return m_set->setActiveValue(m_index, QVariant(value));
}

Status Field::clear()
{
    return m_set->setActiveValue(m_index, QVariant());
}

RecordSet* Field::nestedDataSet() const
{
    return m_set->nestedDataSet(m_index);
}

QString Field::displayText() const
{
    if (m_onGetText)
        return m_onGetText(*this, true);
    const QVariant v = value();
    if (v.isNull())
        return {};
    // A display format applies only to numeric and date kinds; any other kind falls through to the
    // plain stored text.
    if (!m_displayFormat.isEmpty()) {
        if (isNumericKind(kind()))
            return formatFloat(m_displayFormat, v.toDouble());
        if (isDateKind(kind()))
            return formatDateTime(m_displayFormat, v.toDateTime());
    }
    return storedToText(v, kind());
}

// ---------------------------------------------------------------- FormatFloat

namespace {

// Splits at ';' outside quotes.
QStringList splitSections(const QString& pattern)
{
    // Starts with one empty section so a pattern without ';' yields one section. Quote characters
    // stay in the sections for formatSection, and a ';' inside quotes does not split:
    // "0.00;(0.00);'cero'" gives three sections.
    QStringList out{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out.append(QString());
            continue;
        }
        out.last().append(c);
    }
    return out;
}

// |value| rounded half away from zero to `decimals` places, working on its 15
// significant decimal digits so that 2.675 rounds to 2.68 as written.
void decimalDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    // Fourteen decimals in scientific form give 15 significant digits: 2.675 becomes
    // "2.67500000000000e+00", so digits is "267500000000000" and exp is 0.
    const QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde±x
    const int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    int exp = e.mid(ePos + 1).toInt();
    // Place the decimal point: digits[0..exp] are the integer part.
    int intLen = exp + 1;
    // Values below 0.1 get leading zeros so that digits line up with the point: 0.004 has exp -3,
    // two zeros are prepended and the integer part is empty.
    if (intLen < 0) {
        digits = QString(-intLen, QLatin1Char('0')) + digits;
        intLen = 0;
    }
    const int keep = intLen + decimals;
    if (keep < digits.size()) {
        // Example: 2.675 to 2 places keeps "267"; the next digit is 5, so it becomes "268", split
        // into "2" and "68".
        const bool up = keep >= 0 && digits.at(keep) >= QLatin1Char('5');
        digits.truncate(std::max(keep, 0));
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++intLen;
            }
        }
    }
    while (digits.size() < intLen + decimals)
        digits.append(QLatin1Char('0'));
    intPart = digits.left(intLen);
    fracPart = digits.mid(intLen, decimals);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    // A zero integer part comes back empty so that '#' prints nothing; formatSection pads it back
    // with '0' placeholders.
    if (intPart == QLatin1String("0"))
        intPart.clear();
}

// A first pass reads the placeholder layout, skipping quoted text; a second pass copies the
// section, putting the number in place of the span from the first to the last placeholder.
QString formatSection(const QString& section, double value, bool withSign)
{
    int firstPh = -1, lastPh = -1, point = -1;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = false;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
            // Before the point minInt counts '0's; after it maxDec counts every placeholder and
            // minDec marks the last '0', so "0.0#" keeps one to two decimals.
            if (point < 0) {
                if (c == QLatin1Char('0'))
                    ++minInt;
            } else {
                ++maxDec;
                if (c == QLatin1Char('0'))
                    minDec = maxDec;
            }
        } else if (c == QLatin1Char('.') && point < 0 && firstPh >= 0) {
            // Only a '.' after a placeholder is the decimal point; one before any placeholder
            // stays literal text.
            point = i;
            lastPh = std::max(lastPh, i);
        } else if (c == QLatin1Char(',') && point < 0) {
            // A comma anywhere before the decimal point asks for grouping (",0.00 €"
            // as much as "#,##0.00") and is not printed itself.
            thousands = true;
        }
    }
    const FormatSettings& fs = formatSettings();
    QString number;
    if (firstPh >= 0) {
        QString ip, fp;
        decimalDigits(value, maxDec, ip, fp);
        // Zeros beyond the last '0' placeholder are dropped: under "0.0#" 1.5 prints one decimal
        // and 1.25 two.
        while (fp.size() > minDec && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
        while (ip.size() < minInt)
            ip.prepend(QLatin1Char('0'));
        if (thousands) {
            // Separators go every three digits from the right and never before the first digit:
            // 1234567 gets two, after 1 and after 1234.
            for (int i = ip.size() - 3; i > 0; i -= 3)
                ip.insert(i, fs.thousandSeparator);
        }
        number = ip;
        if (!fp.isEmpty())
            number += fs.decimalSeparator + fp;
        // An empty integer and fraction still print as 0, as 0.3 does under "#".
        if (number.isEmpty())
            number = QStringLiteral("0");
        // The sign is left off when every printed digit is zero, so -0.001 under "0.00" does not
        // show a minus.
        const bool isZero = !std::any_of(number.begin(), number.end(),
                                         [](QChar ch) { return ch.isDigit() && ch != QLatin1Char('0'); });
        if (withSign && value < 0 && !isZero)
            number.prepend(QLatin1Char('-'));
    }
    QString out;
    quote = QChar();
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out.append(c);
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // The number is written once, at the first placeholder; the rest of the span, grouping
        // commas and the point included, is swallowed.
        if (firstPh >= 0 && i >= firstPh && i <= lastPh) {
            if (i == firstPh)
                out.append(number);
            continue;
        }
        // Commas before the point outside the span only request grouping; in a section without
        // placeholders they print as text.
        if (c == QLatin1Char(',') && firstPh >= 0 && (point < 0 || i < point))
            continue;
        out.append(c);
    }
    return out;
}

} // namespace

QString formatFloat(const QString& pattern, double value)
{
    if (pattern.isEmpty())
        return floatToText(value);
    const QStringList sections = splitSections(pattern);
    // The negative section gets the magnitude without a sign, since the section shows negativity
    // itself; an empty second section leaves negatives to the first section with '-'.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(sections[1], -value, false);
    if (sections.size() >= 3 && !sections[2].isEmpty()) {
        QString ip, fp;
        // The zero section is chosen when no non-zero digit shows at 15 decimals, whatever the
        // decimals of the first section.
        decimalDigits(value, 15, ip, fp);
        if (ip.isEmpty() && !fp.contains(QRegularExpression(QStringLiteral("[1-9]"))))
            return formatSection(sections[2], 0.0, false);
    }
    return formatSection(sections[0], value, true);
}

// ---------------------------------------------------------------- FormatDateTime

QString formatDateTime(const QString& pattern, const QDateTime& value)
{
    // Month and day names are always Spanish, whatever the system locale.
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    // Length of the run of the same letter from i, ignoring case.
    auto count = [&](int i, QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed quote takes the rest of the pattern as literal text.
            const int end = pattern.indexOf(c, i + 1);
            const int stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const int n = count(i, lc);
        if (lc == QLatin1Char('y')) {
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'))
                          : QString::number(d.year());
        } else if (lc == QLatin1Char('m') && lastWasHour && n <= 2) {
            // 'm' is minutes only right after an hour and at most two long: in "hh:mm" the ':'
            // goes through the literal branch, which skips the lastWasHour update, so mm is
            // minutes; in "hh/mm" the '/' resets it and mm is the month.
            out += QStringLiteral("%1").arg(t.minute(), n, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('m')) {
            // Four or more give the full month name, three the short name, one or two the number
            // padded to that width.
            if (n >= 4)
                out += spanish.monthName(d.month());
            else if (n == 3)
                out += spanish.monthName(d.month(), QLocale::ShortFormat);
            else
                out += QStringLiteral("%1").arg(d.month(), n, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('d')) {
            if (n >= 4)
                out += spanish.dayName(d.dayOfWeek());
            else if (n == 3)
                out += spanish.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += QStringLiteral("%1").arg(d.day(), n, 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('h')) {
            // Hours, minutes and seconds pad to at most two digits; a single letter prints without
            // a leading zero.
            out += QStringLiteral("%1").arg(t.hour(), std::min(n, 2), 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('n')) {
            out += QStringLiteral("%1").arg(t.minute(), std::min(n, 2), 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('s')) {
            out += QStringLiteral("%1").arg(t.second(), std::min(n, 2), 10, QLatin1Char('0'));
        } else if (lc == QLatin1Char('z')) {
            // Three or more z's give three-digit milliseconds; fewer print them unpadded.
            out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
        } else if (lc == QLatin1Char('c') && n == 1) {
            out += storedToText(value, FieldKind::DateTime);
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('/');
        } else {
            // Any other run, letters included, is copied as is; the continue skips the lastWasHour
            // update.
            out += pattern.mid(i, n > 0 ? n : 1);
            i += n > 0 ? n : 1;
            continue;
        }
        if (lc != QLatin1Char(':') && lc != QLatin1Char(' '))
            lastWasHour = lc == QLatin1Char('h');
        i += n > 0 ? n : 1;
    }
    return out;
}

} // namespace velmora::recordset
