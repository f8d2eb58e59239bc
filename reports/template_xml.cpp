/*
 * Reads and writes report templates as XML. parseTemplate hands the bytes to a Reader, which walks
 * the <report> root and then its <page>, <query> and <band> children in any order, along with each
 * band's objects, to build a ReportTemplate. It stops at the first error and reports that error's
 * line and column. Every element's attributes pass through an Attributes helper that rejects
 * unknown names and badly formed values. After the whole document is parsed, checkLinks verifies
 * the bands' cross-references and that band names are unique. templateToXml writes the same
 * structure back, leaving out many attributes when they hold the reader's default, and
 * loadTemplate and saveTemplate add file access around both directions.
 */
#include "reports/template_xml.h"

#include "data/localization/shown_text.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace velmora::reports {
namespace {

// Reads one element's attributes, remembering the first bad value; every attribute
// must be known, so that a misspelt one is reported rather than silently ignored.
class Attributes {
public:
    // The constructor checks every attribute name against `known` at once and records only the
    // first unknown one, so `<text lft="3">` fails before any value is read. Callers check error()
    // only after reading all their values, so parsing carries on with fallbacks until then.
    Attributes(const QXmlStreamReader& xml, QStringList known)
        : m_xml(xml), m_attrs(xml.attributes()), m_known(std::move(known))
    {
        for (const QXmlStreamAttribute& a : m_attrs)
            if (!m_known.contains(a.name().toString()) && !m_error)
                fail(VTEXT("Atributo desconocido «%1» en <%2>."), {a.name().toString(), xml.name().toString()});
    }

    bool has(const char* name) const { return m_attrs.hasAttribute(QLatin1String(name)); }
    // Returns the raw value without trimming. The typed readers below trim before parsing, but
    // names, texts and expressions keep any surrounding spaces.
    QString text(const char* name, const QString& fallback = {}) const
    {
        return has(name) ? m_attrs.value(QLatin1String(name)).toString() : fallback;
    }
    // An absent attribute silently gives the fallback. A present value that does not parse, or
    // that is infinite or NaN, records an error and also returns the fallback, so the field stays
    // usable until the caller checks error(). For example, " 12.5 " reads as 12.5, while "12,5"
    // fails.
    double number(const char* name, double fallback)
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = text(name).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            fail(VTEXT("Valor numérico no válido «%1» en el atributo %2."), {text(name), QLatin1String(name)});
            return fallback;
        }
        return v;
    }
    // toInt rejects fractional text, so rowCount="2.0" is an error rather than 2.
    int integer(const char* name, int fallback)
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const int v = text(name).trimmed().toInt(&ok);
        if (!ok) {
            fail(VTEXT("Valor numérico no válido «%1» en el atributo %2."), {text(name), QLatin1String(name)});
            return fallback;
        }
        return v;
    }
    // The accepted words are compared after trimming and lowercasing, so "Yes", " TRUE " and "0"
    // are all valid. Any other word, such as "on", records an error and returns the fallback.
    bool flag(const char* name, bool fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            return false;
        fail(VTEXT("Valor lógico no válido «%1» en el atributo %2."), {text(name), QLatin1String(name)});
        return fallback;
    }
    // An empty value or "none" in any case means no color and yields an invalid QColor, which is
    // also how colorText writes an absent color. Any other text must parse with
    // QColor::fromString, for example "#336699". On failure, the invalid color is returned along
    // with the recorded error.
    QColor color(const char* name, const QColor& fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed();
        if (v.isEmpty() || v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            return QColor();
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(VTEXT("Color no válido «%1» en el atributo %2."), {v, QLatin1String(name)});
        return c;
    }
    // Matches the trimmed value against the listed names, ignoring case, and returns the value
    // paired with the first match. For string choices, the stored value is the spelling from the
    // list, so kind="QR" stores "qr" and the writer emits it that way.
    template <class E>
    E choice(const char* name, E fallback, std::initializer_list<std::pair<const char*, E>> values)
    {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed();
        for (const auto& [n, e] : values)
            if (v.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return e;
        fail(VTEXT("Valor no válido «%1» en el atributo %2."), {v, QLatin1String(name)});
        return fallback;
    }

    // Keeps only the first failure. Its position is wherever the reader stands when fail is
    // called, and Attributes never advances the reader, so every failure for one element points at
    // the same place.
    void fail(const QString& text, const QStringList& args)
    {
        if (!m_error)
            m_error = Error::at(text, int(m_xml.lineNumber()), int(m_xml.columnNumber()), args);
    }
    const std::optional<Error>& error() const { return m_error; }

private:
    // A reference to the Reader's stream, so an Attributes object must not outlive the reader it
    // was built from.
    const QXmlStreamReader& m_xml;
    QXmlStreamAttributes m_attrs;
    QStringList m_known;
    std::optional<Error> m_error;
};

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QLatin1String(n);
    return out;
}

// Attribute groups shared by several object elements. Each element's allowed list is the sum of
// the groups it uses plus its own names, so `<line>` accepts the geometry attributes but rejects
// "fill" and "font".
const QStringList kGeometry = names({"name", "left", "top", "width", "height", "visible", "visibleWhen"});
const QStringList kFrameFill = names({"frame", "frameColor", "frameWidth", "fill"});
const QStringList kFont = names({"font", "size", "bold", "italic", "underline", "color"});

// The starting frame is taken by value. If "frame" is absent, its sides stay as passed in: all
// four for <rect>, the object's current frame otherwise. If "frame" is present, all sides are
// cleared and then set word by word: "top bottom" gives exactly two sides, "none" gives none, and
// "none left" gives only left.
Frame readFrame(Attributes& a, Frame frame)
{
    if (a.has("frame")) {
        frame.left = frame.top = frame.right = frame.bottom = false;
        const QStringList sides = a.text("frame").toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& s : sides) {
            if (s == QLatin1String("all"))
                frame.left = frame.top = frame.right = frame.bottom = true;
            else if (s == QLatin1String("left"))
                frame.left = true;
            else if (s == QLatin1String("top"))
                frame.top = true;
            else if (s == QLatin1String("right"))
                frame.right = true;
            else if (s == QLatin1String("bottom"))
                frame.bottom = true;
            else if (s != QLatin1String("none"))
                a.fail(VTEXT("Valor no válido «%1» en el atributo %2."), {s, QStringLiteral("frame")});
        }
    }
    frame.color = a.color("frameColor", frame.color);
    // frameWidth is read even when no side is drawn, and it is not range-checked here.
    frame.width = a.number("frameWidth", frame.width);
    return frame;
}

// o.kind must already be set before this call, because the negative-size test depends on it.
// Position and size default to 0, and visibility defaults to true.
void readGeometry(Attributes& a, ReportObject& o)
{
    o.name = a.text("name");
    o.left = a.number("left", 0);
    o.top = a.number("top", 0);
    o.width = a.number("width", 0);
    o.height = a.number("height", 0);
    o.visible = a.flag("visible", true);
    o.visibleWhen = a.text("visibleWhen");
    // As written, a negative width fails for every kind, and a negative height fails for every
    // kind except Line.
    if (o.width < 0 || o.height < 0 && o.kind != ObjectKind::Line)
        a.fail(VTEXT("Medidas negativas en el objeto «%1»."), {o.name});
}

// Family and size keep the values already in `f` when they are absent. Bold, italic, underline and
// color are reset to false and black instead, which are exactly the values writeFont leaves out.
// The size check, which accepts values above 0 and up to 400, also applies to a kept size.
void readFont(Attributes& a, FontSpec& f)
{
    f.family = a.text("font", f.family);
    f.size = a.number("size", f.size);
    if (f.size <= 0 || f.size > 400)
        a.fail(VTEXT("Valor numérico no válido «%1» en el atributo %2."), {a.text("size"), QStringLiteral("size")});
    f.bold = a.flag("bold", false);
    f.italic = a.flag("italic", false);
    f.underline = a.flag("underline", false);
    f.color = a.color("color", Qt::black);
}

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_xml(data) {}

    // The root must be <report> with version 1, and an absent version counts as 1. Queries and
    // bands are appended in document order, and a later <page> overwrites values set by an earlier
    // one.
    Result<ReportTemplate> read()
    {
        ReportTemplate report;
        if (!m_xml.readNextStartElement())
            return xmlError(VTEXT("El informe está vacío o no es XML."));
        if (m_xml.name() != QLatin1String("report"))
            return here(VTEXT("Se esperaba el elemento <report>."), {});
        {
            Attributes a(m_xml, names({"version", "name", "author", "description"}));
            report.name = a.text("name");
            report.author = a.text("author");
            report.description = a.text("description");
            // A version that is not a number has already failed inside integer(), which returned
            // 1. The !a.error() test therefore keeps that first message, so only a well-formed
            // number other than 1 gets the "unsupported version" message.
            if (a.integer("version", 1) != 1 && !a.error())
                a.fail(VTEXT("Versión de informe no admitida: %1."), {a.text("version")});
            if (a.error())
                return *a.error();
        }
        // readNextStartElement returns false at </report>, which ends the loop, or on a stream
        // error, which is checked just after the loop.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page")) {
                Attributes a(m_xml, names({"width", "height", "orientation", "marginLeft", "marginTop",
                                           "marginRight", "marginBottom"}));
                PageSetup& p = report.page;
                p.width = a.number("width", p.width);
                p.height = a.number("height", p.height);
                // When orientation is absent it falls back to portrait, not to the current
                // p.landscape.
                p.landscape = a.choice<bool>("orientation", false, {{"portrait", false}, {"landscape", true}});
                p.marginLeft = a.number("marginLeft", p.marginLeft);
                p.marginTop = a.number("marginTop", p.marginTop);
                p.marginRight = a.number("marginRight", p.marginRight);
                p.marginBottom = a.number("marginBottom", p.marginBottom);
                // The size checks run only if every page attribute parsed, so a malformed number
                // is reported as itself rather than as a bad page. Widths or heights under 20, a
                // non-positive printable width, and a printable height of 10 or less are rejected.
                if (!a.error() && (p.width < 20 || p.height < 20 || p.printableWidth() <= 0 || p.printableHeight() <= 10))
                    a.fail(VTEXT("El tamaño de página o los márgenes no son válidos."), {});
                if (a.error())
                    return *a.error();
                // Any children of <page> are skipped without being checked.
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == QLatin1String("query")) {
                Result<ReportQuery> q = readQuery();
                if (!q)
                    return q.error();
                report.queries.push_back(std::move(*q));
            } else if (m_xml.name() == QLatin1String("band")) {
                Result<Band> band = readBand();
                if (!band)
                    return band.error();
                report.bands.push_back(std::move(*band));
            } else {
                return here(VTEXT("Elemento desconocido <%1>."), {m_xml.name().toString()});
            }
        }
        if (m_xml.hasError())
            return xmlError(m_xml.errorString());
        // Anything after </report> other than whitespace and comments is an error too.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return here(VTEXT("Contenido después de </report>."), {});
        }
        // A premature-end error at this point is not treated as a failure, but any other stream
        // error still is.
        if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return xmlError(m_xml.errorString());
        // Links are checked only after the whole document is read, so a band may name a data band
        // that appears later in the file.
        if (Status s = checkLinks(report); !s)
            return s.error();
        return report;
    }

private:
    Error here(const QString& text, const QStringList& args) const
    {
        return Error::at(text, int(m_xml.lineNumber()), int(m_xml.columnNumber()), args);
    }
    // The stream's own message goes into detail, while the user-facing text carries the line and
    // column.
    Error xmlError(const QString& detail) const
    {
        Error e = here(VTEXT("El informe no es un XML válido (línea %1, columna %2)."),
                       {QString::number(m_xml.lineNumber()), QString::number(m_xml.columnNumber())});
        e.detail = detail;
        return e;
    }

    // The SQL can be written as text directly inside <query>, as one or more <sql> elements, or
    // both. All pieces are joined in document order and trimmed at the end. For example, `<query
    // name="q"> SELECT 1 <param name="a" value="x"/></query>` yields sql "SELECT 1" and one
    // parameter.
    Result<ReportQuery> readQuery()
    {
        ReportQuery q;
        {
            Attributes a(m_xml, names({"name"}));
            q.name = a.text("name");
            if (!a.error() && q.name.trimmed().isEmpty())
                a.fail(VTEXT("La consulta no tiene nombre."), {});
            if (a.error())
                return *a.error();
        }
        // The loop stops at the first end element it meets. That element is </query>, because
        // <sql> and <param> are consumed whole by readElementText and skipCurrentElement.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isCharacters()) {
                q.sql += m_xml.text();
            } else if (m_xml.isStartElement()) {
                if (m_xml.name() == QLatin1String("sql")) {
                    q.sql += m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                } else if (m_xml.name() == QLatin1String("param")) {
                    Attributes a(m_xml, names({"name", "value"}));
                    const QString n = a.text("name"), v = a.text("value");
                    if (!a.error() && n.trimmed().isEmpty())
                        a.fail(VTEXT("Parámetro sin nombre en la consulta «%1»."), {q.name});
                    if (a.error())
                        return *a.error();
                    // The parameter name is stored trimmed and the value exactly as written.
                    // Repeated names are all kept, in order.
                    q.params.emplace_back(n.trimmed(), v);
                    m_xml.skipCurrentElement();
                } else {
                    return here(VTEXT("Elemento desconocido <%1>."), {m_xml.name().toString()});
                }
            } else if (m_xml.isEndElement()) {
                break;
            }
        }
        if (m_xml.hasError())
            return xmlError(m_xml.errorString());
        q.sql = q.sql.trimmed();
        if (q.sql.isEmpty())
            return here(VTEXT("La consulta «%1» está vacía."), {q.name});
        return q;
    }

    // The band type must be a name bandTypeFromName accepts. Height must lie in 0..2000 and
    // rowCount in 0..100000, and both ranges are checked only if every attribute parsed. The data
    // and master references are stored as text here and resolved later by checkLinks.
    Result<Band> readBand()
    {
        Band band;
        {
            Attributes a(m_xml, names({"type", "name", "height", "dataset", "data", "master", "condition", "rowCount",
                                       "stretch", "keepTogether", "startNewPage", "reprintOnNewPage",
                                       "printOnFirstPage"}));
            if (!bandTypeFromName(a.text("type"), &band.type))
                a.fail(VTEXT("Tipo de banda desconocido «%1»."), {a.text("type")});
            band.name = a.text("name");
            band.height = a.number("height", 0);
            band.dataset = a.text("dataset");
            band.data = a.text("data");
            band.master = a.text("master");
            band.condition = a.text("condition");
            band.rowCount = a.integer("rowCount", 1);
            band.stretch = a.flag("stretch", false);
            band.keepTogether = a.flag("keepTogether", false);
            band.startNewPage = a.flag("startNewPage", false);
            band.reprintOnNewPage = a.flag("reprintOnNewPage", false);
            band.printOnFirstPage = a.flag("printOnFirstPage", true);
            if (!a.error() && (band.height < 0 || band.height > 2000))
                a.fail(VTEXT("Altura de banda no válida en «%1»."), {band.name});
            if (!a.error() && (band.rowCount < 0 || band.rowCount > 100000))
                a.fail(VTEXT("Valor numérico no válido «%1» en el atributo %2."), {a.text("rowCount"), QStringLiteral("rowCount")});
            if (a.error())
                return *a.error();
        }
        // Each child element is one object. readObject consumes it through its end tag, so the
        // next call starts after it, and </band> ends the loop.
        while (m_xml.readNextStartElement()) {
            Result<ReportObject> object = readObject();
            if (!object)
                return object.error();
            band.objects.push_back(std::move(*object));
        }
        if (m_xml.hasError())
            return xmlError(m_xml.errorString());
        return band;
    }

    // Dispatches on the element name, and each kind has its own list of allowed attributes.
    // Attributes are validated before the element's content is consumed, so attribute errors carry
    // the start tag's position.
    Result<ReportObject> readObject()
    {
        ReportObject o;
        const QString element = m_xml.name().toString();
        if (element == QLatin1String("text")) {
            o.kind = ObjectKind::Text;
            Attributes a(m_xml, kGeometry + kFrameFill + kFont +
                                    names({"align", "valign", "wordWrap", "stretch", "hideZero", "format", "formatKind",
                                           "padding"}));
            readGeometry(a, o);
            readFont(a, o.font);
            o.frame = readFrame(a, o.frame);
            o.fill = a.color("fill", QColor());
            o.align = a.choice<HAlign>("align", HAlign::Left, {{"left", HAlign::Left}, {"center", HAlign::Center},
                                                               {"right", HAlign::Right}, {"justify", HAlign::Justify}});
            o.valign = a.choice<VAlign>("valign", VAlign::Top,
                                        {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
            o.wordWrap = a.flag("wordWrap", true);
            o.stretch = a.flag("stretch", false);
            o.hideZero = a.flag("hideZero", false);
            o.format = a.text("format");
            o.formatKind = a.choice<FormatKind>("formatKind", FormatKind::Auto,
                                                {{"auto", FormatKind::Auto}, {"number", FormatKind::Number},
                                                 {"date", FormatKind::Date}, {"money", FormatKind::Money},
                                                 {"moneyTotal", FormatKind::MoneyTotal}});
            // When padding is absent, it keeps the value the ReportObject already holds.
            o.padding = a.number("padding", o.padding);
            if (a.error())
                return *a.error();
            // The element's text becomes the object's text. A child element inside <text> raises a
            // stream error, which is caught by the hasError check below.
            o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        } else if (element == QLatin1String("picture")) {
            o.kind = ObjectKind::Picture;
            Attributes a(m_xml, kGeometry + kFrameFill + names({"field", "file", "keepAspect"}));
            readGeometry(a, o);
            o.frame = readFrame(a, o.frame);
            o.fill = a.color("fill", QColor());
            o.field = a.text("field");
            o.file = a.text("file");
            o.keepAspect = a.flag("keepAspect", true);
            if (a.error())
                return *a.error();
            m_xml.skipCurrentElement();
        } else if (element == QLatin1String("line")) {
            o.kind = ObjectKind::Line;
            Attributes a(m_xml, kGeometry + names({"color", "lineWidth"}));
            readGeometry(a, o);
            o.lineColor = a.color("color", Qt::black);
            o.lineWidth = a.number("lineWidth", 0.2);
            if (a.error())
                return *a.error();
            m_xml.skipCurrentElement();
        } else if (element == QLatin1String("rect")) {
            o.kind = ObjectKind::Rect;
            Attributes a(m_xml, kGeometry + kFrameFill);
            readGeometry(a, o);
            Frame all;
            all.left = all.top = all.right = all.bottom = true;
            // A rectangle is framed on all four sides unless "frame" says otherwise. Texts,
            // pictures and charts instead start from the object's default frame.
            o.frame = readFrame(a, all);
            o.fill = a.color("fill", QColor());
            if (a.error())
                return *a.error();
            m_xml.skipCurrentElement();
        } else if (element == QLatin1String("barcode")) {
            o.kind = ObjectKind::Barcode;
            Attributes a(m_xml, kGeometry + kFont + names({"kind", "showText"}));
            readGeometry(a, o);
            readFont(a, o.font);
            o.barcodeKind = a.choice<QString>("kind", QStringLiteral("code128"),
                                              {{"code128", QStringLiteral("code128")}, {"qr", QStringLiteral("qr")}});
            // Read after kind, so the default follows the kind just parsed: true for code128 and
            // false for qr.
            o.showText = a.flag("showText", o.barcodeKind == QLatin1String("code128"));
            if (a.error())
                return *a.error();
            o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        } else if (element == QLatin1String("chart")) {
            o.kind = ObjectKind::Chart;
            Attributes a(m_xml, kGeometry + kFont + kFrameFill + names({"kind", "dataset", "category", "value", "title"}));
            readGeometry(a, o);
            readFont(a, o.font);
            o.frame = readFrame(a, o.frame);
            o.fill = a.color("fill", QColor());
            o.chartKind = a.choice<QString>("kind", QStringLiteral("bar"),
                                            {{"bar", QStringLiteral("bar")}, {"line", QStringLiteral("line")}});
            o.dataset = a.text("dataset");
            o.category = a.text("category");
            o.value = a.text("value");
            o.title = a.text("title");
            // A chart without dataset or value is rejected, while category and title may be left
            // empty.
            if (!a.error() && (o.dataset.isEmpty() || o.value.isEmpty()))
                a.fail(VTEXT("El gráfico «%1» necesita los atributos dataset y value."), {o.name});
            if (a.error())
                return *a.error();
            m_xml.skipCurrentElement();
        } else {
            return here(VTEXT("Elemento desconocido <%1>."), {element});
        }
        // Catches stream errors raised while reading or skipping the element's content.
        if (m_xml.hasError())
            return xmlError(m_xml.errorString());
        return o;
    }

    // The first pass checks references. Header, footer, group header and group footer bands must
    // name a MasterData or DetailData band in "data". A DetailData band must name such a band in
    // "master", and a group header needs a non-blank condition. The second pass requires band
    // names to be unique ignoring case, so "Datos" and "datos" clash; unnamed bands are not
    // compared.
    Status checkLinks(const ReportTemplate& report) const
    {
        for (const Band& b : report.bands) {
            auto dataBand = [&](const QString& name) {
                // A name that finds no band fails the check, and so does a band of any other type.
                const Band* d = report.band(name);
                return d && (d->type == BandType::MasterData || d->type == BandType::DetailData);
            };
            const bool needsData = b.type == BandType::Header || b.type == BandType::Footer ||
                                   b.type == BandType::GroupHeader || b.type == BandType::GroupFooter;
            if (needsData && !dataBand(b.data))
                return Error(VTEXT("La banda «%1» no indica una banda de datos válida en «data»."), {b.name});
            if (b.type == BandType::DetailData && !dataBand(b.master))
                return Error(VTEXT("La banda «%1» no indica una banda maestra válida en «master»."), {b.name});
            if (b.type == BandType::GroupHeader && b.condition.trimmed().isEmpty())
                return Error(VTEXT("La banda «%1» no tiene condición de grupo."), {b.name});
        }
        QSet<QString> seen;
        for (const Band& b : report.bands) {
            if (b.name.isEmpty())
                continue;
            if (seen.contains(b.name.toLower()))
                return Error(VTEXT("El nombre de banda «%1» está repetido."), {b.name});
            seen.insert(b.name.toLower());
        }
        return Status::success();
    }

    QXmlStreamReader m_xml;
};

// Writes up to ten significant digits without trailing zeros: 12.5 gives "12.5", 210 gives "210",
// and 1.0/3 gives "0.3333333333".
QString num(double v) { return QString::number(v, 'g', 10); }

// Position and size are always written. Name, visible and visibleWhen are written only when they
// differ from the reader's defaults: empty, true and empty.
void writeGeometry(QXmlStreamWriter& w, const ReportObject& o)
{
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("left"), num(o.left));
    w.writeAttribute(QStringLiteral("top"), num(o.top));
    w.writeAttribute(QStringLiteral("width"), num(o.width));
    w.writeAttribute(QStringLiteral("height"), num(o.height));
    if (!o.visible)
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
    if (!o.visibleWhen.isEmpty())
        w.writeAttribute(QStringLiteral("visibleWhen"), o.visibleWhen);
}

// Fully opaque colors are written as #rrggbb and translucent ones as #aarrggbb. An invalid color
// is written as "none", which Attributes::color reads back as an invalid color.
QString colorText(const QColor& c) { return c.isValid() ? c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QStringLiteral("none"); }

// Family and size are always written. The style flags are written only when true, and the color
// only when it is not black, matching the values readFont resets to.
void writeFont(QXmlStreamWriter& w, const FontSpec& f)
{
    w.writeAttribute(QStringLiteral("font"), f.family);
    w.writeAttribute(QStringLiteral("size"), num(f.size));
    if (f.bold) w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    if (f.italic) w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
    if (f.underline) w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
    if (f.color != QColor(Qt::black)) w.writeAttribute(QStringLiteral("color"), colorText(f.color));
}

// "frame" is written even when it is "none", because <rect> reads a missing frame as all four
// sides. Color and width are written only when some side is drawn.
void writeFrameFill(QXmlStreamWriter& w, const ReportObject& o)
{
    QStringList sides;
    if (o.frame.left) sides << QStringLiteral("left");
    if (o.frame.top) sides << QStringLiteral("top");
    if (o.frame.right) sides << QStringLiteral("right");
    if (o.frame.bottom) sides << QStringLiteral("bottom");
    w.writeAttribute(QStringLiteral("frame"), sides.isEmpty() ? QStringLiteral("none") : sides.join(QLatin1Char(' ')));
    if (o.frame.any()) {
        w.writeAttribute(QStringLiteral("frameColor"), colorText(o.frame.color));
        w.writeAttribute(QStringLiteral("frameWidth"), num(o.frame.width));
    }
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), colorText(o.fill));
}

const char* alignName(HAlign a)
{
    switch (a) {
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
    case HAlign::Justify: return "justify";
    }
    return "left";
}

const char* valignName(VAlign a)
{
    switch (a) {
    case VAlign::Top: return "top";
    case VAlign::Center: return "center";
    case VAlign::Bottom: return "bottom";
    }
    return "top";
}

const char* formatKindName(FormatKind k)
{
    switch (k) {
    case FormatKind::Auto: return "auto";
    case FormatKind::Number: return "number";
    case FormatKind::Date: return "date";
    case FormatKind::Money: return "money";
    case FormatKind::MoneyTotal: return "moneyTotal";
    }
    return "auto";
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    // Writes the flag unconditionally. It is used for wordWrap, keepAspect and showText, whose
    // reader defaults are true or depend on the barcode kind, and for stretch and hideZero only
    // when they are set.
    const auto flag = [&](const char* n, bool v) { w.writeAttribute(QLatin1String(n), v ? QStringLiteral("true") : QStringLiteral("false")); };
    switch (o.kind) {
    case ObjectKind::Text:
        w.writeStartElement(QStringLiteral("text"));
        writeGeometry(w, o);
        writeFont(w, o.font);
        writeFrameFill(w, o);
        w.writeAttribute(QStringLiteral("align"), QLatin1String(alignName(o.align)));
        w.writeAttribute(QStringLiteral("valign"), QLatin1String(valignName(o.valign)));
        flag("wordWrap", o.wordWrap);
        if (o.stretch) flag("stretch", true);
        if (o.hideZero) flag("hideZero", true);
        if (!o.format.isEmpty()) w.writeAttribute(QStringLiteral("format"), o.format);
        if (o.formatKind != FormatKind::Auto) w.writeAttribute(QStringLiteral("formatKind"), QLatin1String(formatKindName(o.formatKind)));
        w.writeAttribute(QStringLiteral("padding"), num(o.padding));
        // The text is written as character data, escaped by the writer, and readElementText
        // returns it unchanged.
        w.writeCharacters(o.text);
        w.writeEndElement();
        break;
    case ObjectKind::Picture:
        w.writeStartElement(QStringLiteral("picture"));
        writeGeometry(w, o);
        writeFrameFill(w, o);
        if (!o.field.isEmpty()) w.writeAttribute(QStringLiteral("field"), o.field);
        if (!o.file.isEmpty()) w.writeAttribute(QStringLiteral("file"), o.file);
        flag("keepAspect", o.keepAspect);
        w.writeEndElement();
        break;
    case ObjectKind::Line:
        w.writeStartElement(QStringLiteral("line"));
        writeGeometry(w, o);
        w.writeAttribute(QStringLiteral("color"), colorText(o.lineColor));
        w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
        w.writeEndElement();
        break;
    case ObjectKind::Rect:
        w.writeStartElement(QStringLiteral("rect"));
        writeGeometry(w, o);
        writeFrameFill(w, o);
        w.writeEndElement();
        break;
    case ObjectKind::Barcode:
        w.writeStartElement(QStringLiteral("barcode"));
        writeGeometry(w, o);
        writeFont(w, o.font);
        w.writeAttribute(QStringLiteral("kind"), o.barcodeKind);
        flag("showText", o.showText);
        w.writeCharacters(o.text);
        w.writeEndElement();
        break;
    case ObjectKind::Chart:
        w.writeStartElement(QStringLiteral("chart"));
        writeGeometry(w, o);
        writeFont(w, o.font);
        writeFrameFill(w, o);
        w.writeAttribute(QStringLiteral("kind"), o.chartKind);
        w.writeAttribute(QStringLiteral("dataset"), o.dataset);
        if (!o.category.isEmpty()) w.writeAttribute(QStringLiteral("category"), o.category);
        w.writeAttribute(QStringLiteral("value"), o.value);
        if (!o.title.isEmpty()) w.writeAttribute(QStringLiteral("title"), o.title);
        w.writeEndElement();
        break;
    }
}

} // namespace

Result<ReportTemplate> parseTemplate(const QByteArray& xml)
{
    return Reader(xml).read();
}

// An open failure carries the file's error string. A parse failure keeps its message and position,
// and the path is prefixed to its detail, or becomes the detail when there was none.
Result<ReportTemplate> loadTemplate(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede abrir el informe %1."), {path}, f.errorString());
    Result<ReportTemplate> r = parseTemplate(f.readAll());
    if (!r) {
        Error e = r.error();
        e.detail = e.detail.isEmpty() ? path : path + QStringLiteral(": ") + e.detail;
        return e;
    }
    return r;
}

// Writes version 1 and then the elements in a fixed order: page, then queries, then bands. Author
// is always written, even when empty.
QByteArray templateToXml(const ReportTemplate& report)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!report.name.isEmpty()) w.writeAttribute(QStringLiteral("name"), report.name);
    w.writeAttribute(QStringLiteral("author"), report.author);
    if (!report.description.isEmpty()) w.writeAttribute(QStringLiteral("description"), report.description);
    const PageSetup& p = report.page;
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(p.width));
    w.writeAttribute(QStringLiteral("height"), num(p.height));
    w.writeAttribute(QStringLiteral("orientation"), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("marginLeft"), num(p.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), num(p.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), num(p.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), num(p.marginBottom));
    w.writeEndElement();
    for (const ReportQuery& q : report.queries) {
        w.writeStartElement(QStringLiteral("query"));
        w.writeAttribute(QStringLiteral("name"), q.name);
        // The SQL goes into a <sql> element, one of the forms readQuery accepts, and the
        // parameters follow as empty <param> elements.
        w.writeTextElement(QStringLiteral("sql"), q.sql);
        for (const auto& [n, v] : q.params) {
            w.writeEmptyElement(QStringLiteral("param"));
            w.writeAttribute(QStringLiteral("name"), n);
            w.writeAttribute(QStringLiteral("value"), v);
        }
        w.writeEndElement();
    }
    for (const Band& b : report.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        if (!b.name.isEmpty()) w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataset.isEmpty()) w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.data.isEmpty()) w.writeAttribute(QStringLiteral("data"), b.data);
        if (!b.master.isEmpty()) w.writeAttribute(QStringLiteral("master"), b.master);
        if (!b.condition.isEmpty()) w.writeAttribute(QStringLiteral("condition"), b.condition);
        if (b.rowCount != 1) w.writeAttribute(QStringLiteral("rowCount"), QString::number(b.rowCount));
        // Writes a band flag only when it differs from the default readBand uses for that flag.
        const auto flag = [&](const char* n, bool v, bool def) {
            if (v != def) w.writeAttribute(QLatin1String(n), v ? QStringLiteral("true") : QStringLiteral("false"));
        };
        flag("stretch", b.stretch, false);
        flag("keepTogether", b.keepTogether, false);
        flag("startNewPage", b.startNewPage, false);
        flag("reprintOnNewPage", b.reprintOnNewPage, false);
        flag("printOnFirstPage", b.printOnFirstPage, true);
        for (const ReportObject& o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

Status saveTemplate(const ReportTemplate& report, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit. A failed save
    // therefore leaves any existing file untouched, and a failed write shows up as a commit
    // failure.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Error(VTEXT("No se puede guardar el informe %1."), {path}, f.errorString());
    f.write(templateToXml(report));
    if (!f.commit())
        return Error(VTEXT("No se puede guardar el informe %1."), {path}, f.errorString());
    return Status::success();
}

} // namespace velmora::reports
