/*
 * Presents report objects, bands and page setup to a property editor as lists of named string
 * values, and writes edited strings back. Each getter lists only the properties that kind has,
 * formatting values with num, flag, colorText and the fixed choice lists. Each setter first checks
 * that the name appears in that list, then parses the string with toNumber, toFlag, toColor,
 * toChoice or setFrame and assigns only when parsing succeeds, so a rejected value leaves the
 * target unchanged. Failures go through badValue, which reports both the property name and the
 * rejected text.
 */
#include "reports/ui/designer/properties_model.h"

#include "data/localization/shown_text.h"

#include <QColor>

#include <cmath>

namespace velmora::reports::ui {
namespace {

QString num(double v)
{
    // Uses up to ten significant digits with no trailing zeros: 12.5 shows as "12.5" and 3 as "3".
    return QString::number(v, 'g', 10);
}

QString flag(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString colorText(const QColor& c)
{
    // An invalid colour, meaning none, shows as an empty string. toColor reads an empty string
    // back as invalid only where allowNone is set.
    return c.isValid() ? c.name() : QString();
}

Property prop(const char* name, PropertyKind kind, QString value, QStringList choices = {})
{
    return Property{QString::fromLatin1(name), kind, std::move(value), std::move(choices)};
}

Error badValue(const QString& name, const QString& value)
{
    return Error(VTEXT("Valor no válido «%1» en la propiedad %2."), {value, name});
}

Result<double> toNumber(const QString& name, const QString& value, double min, double max)
{
    QString t = value.trimmed();
    // A comma is accepted as the decimal point, so "12,5" reads as 12.5. A value with both
    // separators, such as "1,234.5", becomes "1.234.5" and is rejected.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Not-a-number, infinities and values outside [min, max] all become a badValue error naming
    // the original, untrimmed text.
    if (!ok || !std::isfinite(v) || v < min || v > max)
        return badValue(name, value);
    return v;
}

Result<bool> toFlag(const QString& name, const QString& value)
{
    // Trimmed and case-insensitive: "TRUE" and " 1 " are accepted, while "yes" is rejected.
    const QString t = value.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return badValue(name, value);
}

// Empty gives an invalid colour (no fill) only when `allowNone`.
Result<QColor> toColor(const QString& name, const QString& value, bool allowNone)
{
    const QString t = value.trimmed();
    // Both an empty string and "none" in any case mean no colour; the caller decides whether that
    // is allowed.
    if (t.isEmpty() || t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        if (allowNone)
            return QColor();
        return badValue(name, value);
    }
    // Anything else must parse as a QColor, for example a colour name or a #rrggbb string.
    const QColor c = QColor::fromString(t);
    if (!c.isValid())
        return badValue(name, value);
    return c;
}

// Returns the position of the first choice matching the trimmed value, ignoring case. Callers
// convert that position into their enum or string.
Result<int> toChoice(const QString& name, const QString& value, const QStringList& choices)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return badValue(name, value);
}

// List positions double as enum values: the getters index these lists with int(o.align) and
// similar, and the setters cast the index back, so the order must follow the enums.
const QStringList kHAlign{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"), QStringLiteral("justify")};
const QStringList kVAlign{QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")};
const QStringList kFormatKinds{QStringLiteral("auto"), QStringLiteral("number"), QStringLiteral("date"),
                               QStringLiteral("money"), QStringLiteral("moneyTotal")};
const QStringList kBarcodeKinds{QStringLiteral("code128"), QStringLiteral("qr")};
const QStringList kChartKinds{QStringLiteral("bar"), QStringLiteral("line")};
const QStringList kOrientations{QStringLiteral("portrait"), QStringLiteral("landscape")};

QString frameText(const Frame& f)
{
    // All four sides collapse to "all" and no sides give "none". Otherwise the sides are listed in
    // left, top, right, bottom order, for example "left bottom".
    if (f.left && f.top && f.right && f.bottom)
        return QStringLiteral("all");
    QStringList sides;
    if (f.left) sides << QStringLiteral("left");
    if (f.top) sides << QStringLiteral("top");
    if (f.right) sides << QStringLiteral("right");
    if (f.bottom) sides << QStringLiteral("bottom");
    return sides.isEmpty() ? QStringLiteral("none") : sides.join(QLatin1Char(' '));
}

Status setFrame(Frame& frame, const QString& name, const QString& value)
{
    // Works on a copy with every side cleared, so the value replaces the whole set: "top" alone
    // leaves only the top side. Colour and width are kept. An empty string clears all sides.
    Frame f = frame;
    f.left = f.top = f.right = f.bottom = false;
    for (const QString& s : value.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (s == QLatin1String("all"))
            f.left = f.top = f.right = f.bottom = true;
        else if (s == QLatin1String("none"))
            continue;
        else if (s == QLatin1String("left"))
            f.left = true;
        else if (s == QLatin1String("top"))
            f.top = true;
        else if (s == QLatin1String("right"))
            f.right = true;
        else if (s == QLatin1String("bottom"))
            f.bottom = true;
        else
            return badValue(name, value);
    }
    frame = f;
    return Status::success();
}

// Shared by text, barcode and chart objects.
void addFont(std::vector<Property>& out, const FontSpec& f)
{
    out.push_back(prop("font", PropertyKind::Text, f.family));
    out.push_back(prop("size", PropertyKind::Number, num(f.size)));
    out.push_back(prop("bold", PropertyKind::Flag, flag(f.bold)));
    out.push_back(prop("italic", PropertyKind::Flag, flag(f.italic)));
    out.push_back(prop("underline", PropertyKind::Flag, flag(f.underline)));
    out.push_back(prop("color", PropertyKind::Color, colorText(f.color)));
}

void addFrame(std::vector<Property>& out, const ReportObject& o)
{
    out.push_back(prop("frame", PropertyKind::Text, frameText(o.frame)));
    out.push_back(prop("frameColor", PropertyKind::Color, colorText(o.frame.color)));
    out.push_back(prop("frameWidth", PropertyKind::Number, num(o.frame.width)));
    out.push_back(prop("fill", PropertyKind::Color, colorText(o.fill)));
}

// Upper bound, in millimetres, for positions, sizes, band heights and page dimensions.
constexpr double kMaxMm = 10000;

} // namespace

// Lists the common geometry and visibility entries first, then the entries for the object's kind.
// The list also decides which names setObjectProperty accepts.
std::vector<Property> objectProperties(const ReportObject& o)
{
    std::vector<Property> out;
    out.push_back(prop("name", PropertyKind::Text, o.name));
    out.push_back(prop("left", PropertyKind::Number, num(o.left)));
    out.push_back(prop("top", PropertyKind::Number, num(o.top)));
    out.push_back(prop("width", PropertyKind::Number, num(o.width)));
    out.push_back(prop("height", PropertyKind::Number, num(o.height)));
    out.push_back(prop("visible", PropertyKind::Flag, flag(o.visible)));
    out.push_back(prop("visibleWhen", PropertyKind::Expression, o.visibleWhen));
    switch (o.kind) {
    case ObjectKind::Text:
        out.push_back(prop("text", PropertyKind::Content, o.text));
        addFont(out, o.font);
        out.push_back(prop("align", PropertyKind::Choice, kHAlign[int(o.align)], kHAlign));
        out.push_back(prop("valign", PropertyKind::Choice, kVAlign[int(o.valign)], kVAlign));
        out.push_back(prop("wordWrap", PropertyKind::Flag, flag(o.wordWrap)));
        out.push_back(prop("stretch", PropertyKind::Flag, flag(o.stretch)));
        out.push_back(prop("hideZero", PropertyKind::Flag, flag(o.hideZero)));
        out.push_back(prop("format", PropertyKind::Text, o.format));
        out.push_back(prop("formatKind", PropertyKind::Choice, kFormatKinds[int(o.formatKind)], kFormatKinds));
        out.push_back(prop("padding", PropertyKind::Number, num(o.padding)));
        addFrame(out, o);
        break;
    case ObjectKind::Rect:
        addFrame(out, o);
        break;
    case ObjectKind::Line:
        out.push_back(prop("color", PropertyKind::Color, colorText(o.lineColor)));
        out.push_back(prop("lineWidth", PropertyKind::Number, num(o.lineWidth)));
        break;
    case ObjectKind::Picture:
        out.push_back(prop("field", PropertyKind::Text, o.field));
        out.push_back(prop("file", PropertyKind::Text, o.file));
        out.push_back(prop("keepAspect", PropertyKind::Flag, flag(o.keepAspect)));
        addFrame(out, o);
        break;
    case ObjectKind::Barcode:
        out.push_back(prop("text", PropertyKind::Content, o.text));
        // The stored barcodeKind string is shown as it is, even when it is not one of the listed
        // choices.
        out.push_back(prop("kind", PropertyKind::Choice, o.barcodeKind, kBarcodeKinds));
        out.push_back(prop("showText", PropertyKind::Flag, flag(o.showText)));
        addFont(out, o.font);
        break;
    case ObjectKind::Chart:
        out.push_back(prop("kind", PropertyKind::Choice, o.chartKind, kChartKinds));
        out.push_back(prop("dataset", PropertyKind::Text, o.dataset));
        out.push_back(prop("category", PropertyKind::Expression, o.category));
        out.push_back(prop("value", PropertyKind::Expression, o.value));
        out.push_back(prop("title", PropertyKind::Text, o.title));
        addFont(out, o.font);
        addFrame(out, o);
        break;
    }
    return out;
}

Status setObjectProperty(ReportObject& o, const QString& name, const QString& value)
{
    // Only the names the object lists can be set: a text has no "field".
    bool listed = false;
    // Rebuilding the list here rejects names the kind lacks, such as "field" on a text object,
    // before any setter below runs.
    for (const Property& p : objectProperties(o))
        listed = listed || p.name == name;
    if (!listed)
        return Error(VTEXT("La propiedad %1 no existe."), {name});

    // A line runs from (left, top) by (width, height): it may go up or left.
    const double minSize = o.kind == ObjectKind::Line ? -kMaxMm : 0;
    const auto number = [&](double* target, double min, double max) -> Status {
        Result<double> v = toNumber(name, value, min, max);
        if (!v)
            return v.error();
        *target = *v;
        return Status::success();
    };
    const auto boolean = [&](bool* target) -> Status {
        Result<bool> v = toFlag(name, value);
        if (!v)
            return v.error();
        *target = *v;
        return Status::success();
    };
    const auto color = [&](QColor* target, bool allowNone) -> Status {
        Result<QColor> v = toColor(name, value, allowNone);
        if (!v)
            return v.error();
        *target = *v;
        return Status::success();
    };
    // apply runs only with a validated index into choices.
    const auto choice = [&](const QStringList& choices, auto apply) -> Status {
        Result<int> v = toChoice(name, value, choices);
        if (!v)
            return v.error();
        apply(*v);
        return Status::success();
    };

    // The name is trimmed but not checked for uniqueness.
    if (name == QLatin1String("name")) { o.name = value.trimmed(); return Status::success(); }
    if (name == QLatin1String("left")) return number(&o.left, -kMaxMm, kMaxMm);
    if (name == QLatin1String("top")) return number(&o.top, -kMaxMm, kMaxMm);
    if (name == QLatin1String("width")) return number(&o.width, minSize, kMaxMm);
    if (name == QLatin1String("height")) return number(&o.height, minSize, kMaxMm);
    if (name == QLatin1String("visible")) return boolean(&o.visible);
    if (name == QLatin1String("visibleWhen")) { o.visibleWhen = value; return Status::success(); }
    if (name == QLatin1String("text")) { o.text = value; return Status::success(); }
    if (name == QLatin1String("font")) {
        if (value.trimmed().isEmpty())
            return badValue(name, value);
        o.font.family = value.trimmed();
        return Status::success();
    }
    // Font size must lie between 1 and 500.
    if (name == QLatin1String("size")) return number(&o.font.size, 1, 500);
    if (name == QLatin1String("bold")) return boolean(&o.font.bold);
    if (name == QLatin1String("italic")) return boolean(&o.font.italic);
    if (name == QLatin1String("underline")) return boolean(&o.font.underline);
    // "color" is shared: lines write lineColor and every other kind writes the font colour.
    // Neither accepts none.
    if (name == QLatin1String("color"))
        return o.kind == ObjectKind::Line ? color(&o.lineColor, false) : color(&o.font.color, false);
    if (name == QLatin1String("align")) return choice(kHAlign, [&](int i) { o.align = HAlign(i); });
    if (name == QLatin1String("valign")) return choice(kVAlign, [&](int i) { o.valign = VAlign(i); });
    if (name == QLatin1String("wordWrap")) return boolean(&o.wordWrap);
    if (name == QLatin1String("stretch")) return boolean(&o.stretch);
    if (name == QLatin1String("hideZero")) return boolean(&o.hideZero);
    if (name == QLatin1String("format")) { o.format = value; return Status::success(); }
    if (name == QLatin1String("formatKind")) return choice(kFormatKinds, [&](int i) { o.formatKind = FormatKind(i); });
    if (name == QLatin1String("padding")) return number(&o.padding, 0, 100);
    if (name == QLatin1String("frame")) return setFrame(o.frame, name, value);
    if (name == QLatin1String("frameColor")) return color(&o.frame.color, false);
    if (name == QLatin1String("frameWidth")) return number(&o.frame.width, 0, 50);
    // Fill is the only colour that may be cleared to none.
    if (name == QLatin1String("fill")) return color(&o.fill, true);
    if (name == QLatin1String("lineWidth")) return number(&o.lineWidth, 0, 50);
    if (name == QLatin1String("field")) { o.field = value.trimmed(); return Status::success(); }
    if (name == QLatin1String("file")) { o.file = value.trimmed(); return Status::success(); }
    if (name == QLatin1String("keepAspect")) return boolean(&o.keepAspect);
    if (name == QLatin1String("showText")) return boolean(&o.showText);
    if (name == QLatin1String("kind")) {
        if (o.kind == ObjectKind::Barcode)
            return choice(kBarcodeKinds, [&](int i) { o.barcodeKind = kBarcodeKinds[i]; });
        return choice(kChartKinds, [&](int i) { o.chartKind = kChartKinds[i]; });
    }
    // A chart needs its dataset and value: the template reader refuses it without them.
    if (name == QLatin1String("dataset")) {
        if (value.trimmed().isEmpty())
            return badValue(name, value);
        o.dataset = value.trimmed();
        return Status::success();
    }
    if (name == QLatin1String("category")) { o.category = value; return Status::success(); }
    if (name == QLatin1String("value")) {
        if (value.trimmed().isEmpty())
            return badValue(name, value);
        o.value = value;
        return Status::success();
    }
    if (name == QLatin1String("title")) { o.title = value; return Status::success(); }
    return Error(VTEXT("La propiedad %1 no existe."), {name});
}

namespace {

// Data bands carry a dataset, row count and keep-together flag. Header, footer and group bands
// instead name the data band they belong to.
bool isDataBand(BandType t)
{
    return t == BandType::MasterData || t == BandType::DetailData;
}

bool belongsToData(BandType t)
{
    return t == BandType::Header || t == BandType::Footer || t == BandType::GroupHeader || t == BandType::GroupFooter;
}

} // namespace

// "type" is listed for display only; setBandProperty refuses to set it.
std::vector<Property> bandProperties(const Band& b)
{
    std::vector<Property> out;
    out.push_back(prop("type", PropertyKind::Text, bandTypeName(b.type)));
    out.push_back(prop("name", PropertyKind::Text, b.name));
    out.push_back(prop("height", PropertyKind::Number, num(b.height)));
    if (isDataBand(b.type)) {
        out.push_back(prop("dataset", PropertyKind::Text, b.dataset));
        out.push_back(prop("rowCount", PropertyKind::Number, QString::number(b.rowCount)));
        out.push_back(prop("keepTogether", PropertyKind::Flag, flag(b.keepTogether)));
    }
    if (b.type == BandType::DetailData)
        out.push_back(prop("master", PropertyKind::Text, b.master));
    if (belongsToData(b.type))
        out.push_back(prop("data", PropertyKind::Text, b.data));
    if (b.type == BandType::GroupHeader)
        out.push_back(prop("condition", PropertyKind::Expression, b.condition));
    if (b.type == BandType::Header || b.type == BandType::GroupHeader)
        out.push_back(prop("reprintOnNewPage", PropertyKind::Flag, flag(b.reprintOnNewPage)));
    if (b.type == BandType::PageHeader || b.type == BandType::PageFooter)
        out.push_back(prop("printOnFirstPage", PropertyKind::Flag, flag(b.printOnFirstPage)));
    out.push_back(prop("stretch", PropertyKind::Flag, flag(b.stretch)));
    out.push_back(prop("startNewPage", PropertyKind::Flag, flag(b.startNewPage)));
    return out;
}

Status setBandProperty(ReportTemplate& report, int index, const QString& name, const QString& value)
{
    // An out-of-range band index is rejected before any other check.
    if (index < 0 || index >= int(report.bands.size()))
        return Error(VTEXT("La banda no existe."));
    Band& b = report.bands[size_t(index)];
    bool listed = false;
    for (const Property& p : bandProperties(b))
        listed = listed || (p.name == name && p.name != QLatin1String("type"));
    if (!listed)
        return Error(VTEXT("La propiedad %1 no existe."), {name});
    const auto boolean = [&](bool* target) -> Status {
        Result<bool> v = toFlag(name, value);
        if (!v)
            return v.error();
        *target = *v;
        return Status::success();
    };
    if (name == QLatin1String("name")) {
        const QString newName = value.trimmed();
        // A band name must be non-empty, contain no spaces and differ, ignoring case, from every
        // other band's name.
        if (newName.isEmpty() || newName.contains(QLatin1Char(' ')))
            return badValue(name, value);
        for (int i = 0; i < int(report.bands.size()); ++i)
            if (i != index && report.bands[size_t(i)].name.compare(newName, Qt::CaseInsensitive) == 0)
                return Error(VTEXT("Ya existe una banda con el nombre %1."), {newName});
        // The rename cascades: any band whose data or master referred to the old name, in any
        // case, now refers to the new one. For example, renaming "Master" to "Items" changes a
        // detail band's master "master" to "Items". An empty old name is skipped, so blank
        // references are left alone.
        const QString old = b.name;
        for (Band& other : report.bands) {
            if (!old.isEmpty() && other.data.compare(old, Qt::CaseInsensitive) == 0)
                other.data = newName;
            if (!old.isEmpty() && other.master.compare(old, Qt::CaseInsensitive) == 0)
                other.master = newName;
        }
        b.name = newName;
        return Status::success();
    }
    if (name == QLatin1String("height")) {
        Result<double> v = toNumber(name, value, 0, kMaxMm);
        if (!v)
            return v.error();
        b.height = *v;
        return Status::success();
    }
    if (name == QLatin1String("rowCount")) {
        Result<double> v = toNumber(name, value, 0, 100000);
        // Whole numbers only: "3.5" is rejected, while "3,0" reads as 3.
        if (!v || *v != std::floor(*v))
            return badValue(name, value);
        b.rowCount = int(*v);
        return Status::success();
    }
    // Dataset, master and data references are trimmed but not resolved against the template here.
    if (name == QLatin1String("dataset")) { b.dataset = value.trimmed(); return Status::success(); }
    if (name == QLatin1String("master")) { b.master = value.trimmed(); return Status::success(); }
    if (name == QLatin1String("data")) { b.data = value.trimmed(); return Status::success(); }
    if (name == QLatin1String("condition")) { b.condition = value; return Status::success(); }
    if (name == QLatin1String("keepTogether")) return boolean(&b.keepTogether);
    if (name == QLatin1String("reprintOnNewPage")) return boolean(&b.reprintOnNewPage);
    if (name == QLatin1String("printOnFirstPage")) return boolean(&b.printOnFirstPage);
    if (name == QLatin1String("stretch")) return boolean(&b.stretch);
    if (name == QLatin1String("startNewPage")) return boolean(&b.startNewPage);
    return Error(VTEXT("La propiedad %1 no existe."), {name});
}

const std::vector<PaperSize>& paperSizes()
{
    // Each entry gives width, then height, in millimetres, in portrait orientation.
    static const std::vector<PaperSize> sizes{
        {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
    };
    return sizes;
}

namespace {

QStringList paperNames()
{
    QStringList out;
    for (const PaperSize& p : paperSizes())
        out << QString::fromLatin1(p.name);
    out << QStringLiteral("custom");
    return out;
}

QString paperName(const PageSetup& page)
{
    // Matches within 0.05 mm, so 215.9 × 279.4 reads as "Letter". The same size with width and
    // height swapped does not match and shows "custom".
    for (const PaperSize& p : paperSizes())
        if (std::abs(p.width - page.width) < 0.05 && std::abs(p.height - page.height) < 0.05)
            return QString::fromLatin1(p.name);
    return QStringLiteral("custom");
}

} // namespace

std::vector<Property> reportProperties(const ReportTemplate& r)
{
    std::vector<Property> out;
    out.push_back(prop("name", PropertyKind::Text, r.name));
    out.push_back(prop("author", PropertyKind::Text, r.author));
    out.push_back(prop("description", PropertyKind::Text, r.description));
    out.push_back(prop("paper", PropertyKind::Choice, paperName(r.page), paperNames()));
    out.push_back(prop("width", PropertyKind::Number, num(r.page.width)));
    out.push_back(prop("height", PropertyKind::Number, num(r.page.height)));
    out.push_back(prop("orientation", PropertyKind::Choice, kOrientations[r.page.landscape ? 1 : 0], kOrientations));
    out.push_back(prop("marginLeft", PropertyKind::Number, num(r.page.marginLeft)));
    out.push_back(prop("marginTop", PropertyKind::Number, num(r.page.marginTop)));
    out.push_back(prop("marginRight", PropertyKind::Number, num(r.page.marginRight)));
    out.push_back(prop("marginBottom", PropertyKind::Number, num(r.page.marginBottom)));
    return out;
}

Status setReportProperty(ReportTemplate& r, const QString& name, const QString& value)
{
    // Edits a copy so that the printable-area check below can still reject the change; r.page
    // stays untouched on every failure.
    PageSetup page = r.page;
    const auto number = [&](double* target, double min) -> Status {
        Result<double> v = toNumber(name, value, min, kMaxMm);
        if (!v)
            return v.error();
        *target = *v;
        return Status::success();
    };
    Status s = Status::success();
    // Name and description are kept exactly as typed; only the author is trimmed.
    if (name == QLatin1String("name")) { r.name = value; return s; }
    if (name == QLatin1String("author")) { r.author = value.trimmed(); return s; }
    if (name == QLatin1String("description")) { r.description = value; return s; }
    if (name == QLatin1String("paper")) {
        // "custom" keeps the current size and matches only in this exact case, whereas paper names
        // below match in any case.
        if (value == QLatin1String("custom"))
            return s;
        bool found = false;
        for (const PaperSize& p : paperSizes())
            if (value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
                page.width = p.width;
                page.height = p.height;
                found = true;
            }
        if (!found)
            return badValue(name, value);
    } else if (name == QLatin1String("orientation")) {
        Result<int> v = toChoice(name, value, kOrientations);
        if (!v)
            return v.error();
        // Only the flag changes; width and height are not swapped here.
        page.landscape = *v == 1;
    } else if (name == QLatin1String("width")) s = number(&page.width, 10);
    else if (name == QLatin1String("height")) s = number(&page.height, 10);
    else if (name == QLatin1String("marginLeft")) s = number(&page.marginLeft, 0);
    else if (name == QLatin1String("marginTop")) s = number(&page.marginTop, 0);
    else if (name == QLatin1String("marginRight")) s = number(&page.marginRight, 0);
    else if (name == QLatin1String("marginBottom")) s = number(&page.marginBottom, 0);
    else
        return Error(VTEXT("La propiedad %1 no existe."), {name});
    // A parse error from the number branches returns here, before the page check.
    if (!s)
        return s;
    // Margins that leave no printable area would make every page overflow at once.
    if (page.printableWidth() < 10 || page.printableHeight() < 10)
        return badValue(name, value);
    // Committed only after the whole modified page passes the printable-area check.
    r.page = page;
    return Status::success();
}

} // namespace velmora::reports::ui
