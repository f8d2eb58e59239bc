/*
 * Builds the named editor items once and keeps them in a hash by case-folded name, beside a list
 * of the names in insertion order. Each item holds its kind, alignment, display format and number
 * rules. Numbers go through compose, which rounds to maxDecimals, trims trailing zeros down to
 * minDecimals, groups thousands with "." and writes decimals after ",". formatNumber adds grouping
 * and the suffix for display, while editNumberText leaves both out. parseNumber reads typed text
 * back and rounds it with qRound to the same maxDecimals.
 */
#include "forms/edit_repository.h"

#include "data/banking/decimal_round.h"
#include "data/localization/shown_text.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace velmora::forms {

namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

QString moneyFormat(int decimals)
{
    // With 2 decimals the part is ",0.00" and the whole format is ",0.00 €;-,0.00 €": the positive
    // section, then the negative section after ";".
    const QString part = decimals > 0 ? QStringLiteral(",0.") + QString(decimals, QLatin1Char('0'))
                                      : QStringLiteral(",0");
    return part + QStringLiteral(" €;-") + part + QStringLiteral(" €");
}

// Digits of |value| rounded to `decimals`, as integer and fraction parts.
void splitDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    // The sign is dropped here, and compose puts it back only when a non-zero digit remains.
    // QString::number always writes "." as the decimal mark, so the split looks for a point.
    const double rounded = std::fabs(qRound(value, decimals));
    const QString fixed = QString::number(rounded, 'f', decimals);
    const int point = int(fixed.indexOf(QLatin1Char('.')));
    intPart = point < 0 ? fixed : fixed.left(point);
    fracPart = point < 0 ? QString() : fixed.mid(point + 1);
}

QString compose(const NumberFormat& f, double value, bool thousands, bool suffix, int minDecimals)
{
    QString ip, fp;
    splitDigits(value, f.maxDecimals, ip, fp);
    // For qFloat (min 0, max 6), 2.5 comes out as "2,500000" and trims to "2,5". qMoney keeps
    // "2,50" because its min equals its max.
    while (fp.size() > minDecimals && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    if (thousands)
        for (int i = int(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char('.'));
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char(',') + fp;
    // A value that rounds to zero, such as -0.004 with 2 decimals giving "0,00", is shown without
    // a minus.
    const bool zero = !std::any_of(out.begin(), out.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    if (value < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    if (suffix)
        out += f.suffix;
    return out;
}

} // namespace

EditRepository::EditRepository()
{
    auto plain = [this](const char* name, EditorKind kind) {
        RepositoryItem i;
        i.name = QString::fromLatin1(name);
        i.kind = kind;
        add(i);
    };
    auto number = [this](const char* name, EditorKind kind, Qt::Alignment align, const QString& format,
                         NumberFormat nf) {
        RepositoryItem i;
        i.name = QString::fromLatin1(name);
        i.kind = kind;
        i.alignment = align;
        i.displayFormat = format;
        i.number = nf;
        add(i);
    };
    plain("qText", EditorKind::Text);
    plain("qMemo", EditorKind::Memo);
    plain("qMemoPopup", EditorKind::MemoPopup);
    plain("qRTF", EditorKind::RichText);
    plain("qRTFPopup", EditorKind::RichTextPopup);
    // The braces give minDecimals, maxDecimals, thousands and suffix in that order: qFloat shows
    // up to 6 decimals, with no grouping and no suffix.
    number("qFloat", EditorKind::Currency, kRight, QStringLiteral("0.######"), {0, 6, false, {}});
    number("qInt", EditorKind::Currency, kRight, QStringLiteral("0"), {0, 0, false, {}});
    number("qPercent2d", EditorKind::Currency, kRight, QStringLiteral("#0.## %"), {0, 2, false, QStringLiteral(" %")});
    number("qMoney", EditorKind::Currency, kRight, moneyFormat(2), {2, 2, true, QStringLiteral(" €")});
    number("qMoneyTotal", EditorKind::Currency, kRight, moneyFormat(2), {2, 2, true, QStringLiteral(" €")});
    // qCalcMoney is aligned left, unlike the other numbers, and keeps up to 4 decimals, grouped
    // and without a suffix.
    number("qCalcMoney", EditorKind::Calculator, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("#,##0.####"),
           {0, 4, true, {}});
    plain("qDate", EditorKind::Date);
    {
        // The same item is added twice with a new name and kind. add takes it by value, so both
        // copies keep postImmediately and nullShownUnchecked.
        RepositoryItem i;
        i.name = QStringLiteral("qCheckBox");
        i.kind = EditorKind::CheckBox;
        i.postImmediately = true;
        i.nullShownUnchecked = true;
        add(i);
        i.name = QStringLiteral("qToggle");
        i.kind = EditorKind::Toggle;
        add(i);
    }
    {
        // The two combo kinds post on change but leave nullShownUnchecked false.
        RepositoryItem i;
        i.name = QStringLiteral("qComboBox");
        i.kind = EditorKind::ComboBox;
        i.postImmediately = true;
        add(i);
        i.name = QStringLiteral("qLookupComboBox");
        i.kind = EditorKind::LookupComboBox;
        add(i);
    }
    plain("qButtonEdit", EditorKind::ButtonEdit);
    plain("qImage", EditorKind::Image);
    plain("qMail", EditorKind::Mail);
    plain("qLink", EditorKind::Link);
}

EditRepository& EditRepository::shared()
{
    // A function-local static is built on first use, and C++11 makes that initialisation
    // thread-safe.
    static EditRepository repository;
    return repository;
}

void EditRepository::add(RepositoryItem item)
{
    m_order.append(item.name);
    // The hash key is folded so that lookups ignore case, while m_order keeps each name as written
    // for names().
    m_items.insert(item.name.toCaseFolded(), std::move(item));
}

const RepositoryItem* EditRepository::item(const QString& name) const
{
    auto it = m_items.constFind(name.toCaseFolded());
    return it == m_items.cend() ? nullptr : &it.value();
}

void EditRepository::setMoneyDecimals(const QString& name, int decimals)
{
    auto it = m_items.find(name.toCaseFolded());
    if (it == m_items.end())
        return;
    // After clamping, min and max are set equal, so the item always shows exactly that many
    // decimals.
    decimals = qBound(0, decimals, 10);
    it->number.minDecimals = decimals;
    it->number.maxDecimals = decimals;
    // Only the named item changes, so qMoney and qMoneyTotal each need their own call.
    it->displayFormat = moneyFormat(decimals);
}

QString formatNumber(const NumberFormat& format, double value)
{
    return compose(format, value, format.thousands, true, format.minDecimals);
}

QString editNumberText(const NumberFormat& format, double value)
{
    return compose(format, value, false, false, format.minDecimals);
}

Result<QVariant> parseNumber(const NumberFormat& format, const QString& text)
{
    QString t = text;
    // The suffix is trimmed before removal, so " €" strips every "€" in the text. The euro sign,
    // percent sign and both non-breaking spaces are removed anyway for items without a suffix.
    if (!format.suffix.isEmpty())
        t.replace(format.suffix.trimmed(), QString());
    t.remove(QChar(0x20AC));
    t.remove(QLatin1Char('%'));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t = t.trimmed();
    t.remove(QLatin1Char(' '));
    // Text left empty after stripping, such as " € ", reads as null rather than as an error.
    if (t.isEmpty())
        return QVariant();
    const Error bad(VTEXT("%1 no es un número válido."), {text.trimmed()});

    bool negative = false;
    // Only one leading sign is taken. A second sign, or a sign inside the number, fails the digit
    // check.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    QString intPart, fracPart;
    const int commas = int(t.count(QLatin1Char(',')));
    const int points = int(t.count(QLatin1Char('.')));
    if (commas > 1)
        return bad;
    // With a comma present, the comma is the decimal mark and every point is grouping: "1.234,56"
    // gives 1234 and 56. The position of the points is not checked, so "12.34,5" reads as 1234,5.
    if (commas == 1) {
        const int at = int(t.indexOf(QLatin1Char(',')));
        intPart = t.left(at);
        fracPart = t.mid(at + 1);
        intPart.remove(QLatin1Char('.'));
    } else if (points == 1) {
        const int at = int(t.indexOf(QLatin1Char('.')));
        intPart = t.left(at);
        fracPart = t.mid(at + 1);
    } else {
        // Two or more points with no comma are all grouping: "1.234.567" gives 1234567.
        intPart = t;
        intPart.remove(QLatin1Char('.'));
    }
    // A lone comma or point, or a lone sign, leaves both parts empty and fails.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return bad;
    for (const QString* part : {&intPart, &fracPart})
        for (QChar c : *part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return bad;
    // Leading zeros are dropped before the digits are counted, so a long run of zeros before a 1
    // still passes the 15-digit limit.
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    // Beyond 15 digits a double no longer holds every unit exactly.
    if (intPart.size() > 15)
        return Error(VTEXT("%1 es demasiado grande."), {text.trimmed()});
    const QString normal = (intPart.isEmpty() ? QStringLiteral("0") : intPart)
                           + (fracPart.isEmpty() ? QString() : QLatin1Char('.') + fracPart);
    bool ok = false;
    double v = normal.toDouble(&ok);
    if (!ok)
        return bad;
    // The value is rounded to the item's maxDecimals, so qInt drops every decimal and qMoney keeps
    // two, matching what the editor shows.
    v = qRound(negative ? -v : v, format.maxDecimals);
    // -0.0 compares equal to 0, so this assignment replaces it with +0 and the shown text never
    // gets a sign.
    if (v == 0)
        v = 0;  // no "-0"
    return QVariant(v);
}

QString formatRepositoryValue(const RepositoryItem& item, const QVariant& value)
{
    // Both invalid and null variants give empty text.
    if (!value.isValid() || value.isNull())
        return {};
    if (item.numeric()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A numeric item holding text that does not convert to a number shows that text unchanged.
        return ok ? formatNumber(item.number, d) : value.toString();
    }
    switch (item.kind) {
    case EditorKind::Date: {
        // Date-times show only their date. A value that converts to no valid date falls back to
        // its own text.
        const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
    }
    case EditorKind::CheckBox:
    case EditorKind::Toggle:
        return value.toBool() ? VTEXT("Sí") : VTEXT("No");
    default:
        return value.toString();
    }
}

} // namespace velmora::forms
