/*
 * Converts between a RecordSet's field definitions, rows and parameters and an XML DATAPACKET,
 * which holds METADATA (FIELDS and PARAMS) and ROWDATA. Writing compares the store's rows with its
 * baseline and tags each row with RowState bits. Reading, done by PacketReader over a
 * QXmlStreamReader, rebuilds both rows and baseline from those bits, so pending changes survive a
 * round trip. Field names that are not valid XML names are escaped as _xHHHH_, and rows match
 * either spelling when read. PacketReader keeps only its first error, and every reading loop stops
 * once it is set.
 */
#include "data/recordset/data_packet.h"

#include "data/localization/shown_text.h"
#include "data/recordset/record_set.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace velmora::recordset {

namespace {

// Bounds the recursion of readFields and readRows. A depth above 32 is an error, so at most 33
// levels are accepted.
constexpr int kMaxNesting = 32;

// Bits of the RowState attribute. A changed row is written twice: its baseline values with 1, then
// its present values with 8. An unchanged row carries no attribute.
enum RowStateBits { kOriginal = 1, kDeleted = 2, kInserted = 4, kModified = 8 };

// The first character may only be an underscore or a letter. Later characters may also be digits,
// '-' or '.'. A colon never passes.
bool validNameChar(QChar c, bool first)
{
    if (c == QLatin1Char('_') || c.isLetter())
        return true;
    if (first)
        return false;
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool isValidXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Any surrogate unit makes the name invalid, so characters outside the BMP are always escaped
    // by encodeXmlName.
    for (int i = 0; i < name.size(); ++i)
        if (!validNameChar(name.at(i), i == 0) || name.at(i).isSurrogate())
            return false;
    return true;
}

// Characters XML 1.0 cannot carry at all are dropped from written text.
QString xmlSafe(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const ushort u = c.unicode();
        // A surrogate pair in the right order is copied whole. A lone surrogate falls through to
        // the next test and is dropped.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(s.at(++i));
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Of the C0 controls, only tab, LF and CR are kept.
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD)
            continue;
        out.append(c);
    }
    return out;
}

QString trueFalse(bool b)
{
    return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// ---------------------------------------------------------------- writing

void writeFieldDefs(QXmlStreamWriter& w, const FieldDefs& defs)
{
    // Emits one FIELD per definition, recursing into nested definitions. The type and SUBTYPE
    // pairs written here are the ones readFields maps back, e.g. Currency as r8 with SUBTYPE
    // Money.
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef& d : defs) {
        w.writeStartElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), xmlSafe(d.name));
        QString type, subtype;
        int width = 0;
        switch (d.kind) {
        // Only strings carry a WIDTH, and a String of size 0 writes none.
        case FieldKind::String: type = QStringLiteral("string"); width = d.size; break;
        // Memo and Blob share bin.hex and are told apart by SUBTYPE, Text or Binary.
        case FieldKind::Memo: type = QStringLiteral("bin.hex"); subtype = QStringLiteral("Text"); break;
        case FieldKind::Integer: type = QStringLiteral("i4"); break;
        case FieldKind::LargeInt: type = QStringLiteral("i8"); break;
        // AutoInc is written as i4 with SUBTYPE Autoinc, which readFields turns back into AutoInc.
        case FieldKind::AutoInc: type = QStringLiteral("i4"); subtype = QStringLiteral("Autoinc"); break;
        case FieldKind::Float: type = QStringLiteral("r8"); break;
        case FieldKind::Currency: type = QStringLiteral("r8"); subtype = QStringLiteral("Money"); break;
        case FieldKind::Boolean: type = QStringLiteral("boolean"); break;
        case FieldKind::Date: type = QStringLiteral("date"); break;
        case FieldKind::Time: type = QStringLiteral("time"); break;
        case FieldKind::DateTime: type = QStringLiteral("dateTime"); break;
        case FieldKind::Blob: type = QStringLiteral("bin.hex"); subtype = QStringLiteral("Binary"); break;
        case FieldKind::Nested: type = QStringLiteral("nested"); break;
        }
        w.writeAttribute(QStringLiteral("fieldtype"), type);
        if (d.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (d.readOnly)
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (!subtype.isEmpty())
            w.writeAttribute(QStringLiteral("SUBTYPE"), subtype);
        if (width > 0)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(width));
        // A nested field holds its detail definitions inside itself, followed by an empty PARAMS.
        if (d.kind == FieldKind::Nested) {
            writeFieldDefs(w, d.nested);
            w.writeEmptyElement(QStringLiteral("PARAMS"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Produces the text forms parseValue reads back. Dates are yyyyMMdd, times are hh:mm:ss followed
// directly by three millisecond digits with no separator, and a DateTime joins the two with 'T'.
QString valueText(const QVariant& v, FieldKind kind)
{
    switch (kind) {
    case FieldKind::String:
    case FieldKind::Memo:
        return xmlSafe(v.toString());
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        return QString::number(v.toLongLong());
    case FieldKind::Float:
    case FieldKind::Currency:
        // Shortest text that reads back as the same double.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldKind::Boolean:
        return trueFalse(v.toBool());
    case FieldKind::Date:
        return v.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    case FieldKind::Time:
        return v.toDateTime().time().toString(QStringLiteral("hh:mm:sszzz"));
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T')
               + dt.time().toString(QStringLiteral("hh:mm:sszzz"));
    }
    case FieldKind::Blob:
        // Base64, which parseValue decodes.
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldKind::Nested:
        // Nested values become child elements in writeRow, not attributes.
        return {};
    }
    return {};
}

void writeRows(QXmlStreamWriter& w, const FieldDefs& defs, const RecordStore& store, const QString& rowTag);

void writeRow(QXmlStreamWriter& w, const FieldDefs& defs, const Row& row, int rowState, const QString& rowTag,
              bool withNested)
{
    w.writeStartElement(rowTag);
    if (rowState)
        w.writeAttribute(QStringLiteral("RowState"), QString::number(rowState));
    for (size_t i = 0; i < defs.size(); ++i) {
        const QVariant& v = row.values.value(int(i));
        // Null or invalid values write no attribute, so on reading that field keeps the value
        // store.newRow gave the row.
        if (defs[i].kind == FieldKind::Nested || !v.isValid() || v.isNull())
            continue;
        w.writeAttribute(encodeXmlName(defs[i].name), valueText(v, defs[i].kind));
    }
    // withNested is false only for the RowState 1 copy of a changed row. Its details are written
    // once, under the RowState 8 row, and readRows gives them to both.
    if (withNested) {
        for (size_t i = 0; i < defs.size(); ++i) {
            // The size check covers rows whose nested list is shorter than defs.
            if (defs[i].kind != FieldKind::Nested || i >= row.nested.size() || !row.nested[i])
                continue;
            const QString tag = encodeXmlName(defs[i].name);
            w.writeStartElement(tag);
            // Detail rows are tagged ROW plus the encoded field name. readRows takes any child
            // element as a row, whatever its tag.
            writeRows(w, defs[i].nested, *row.nested[i], QStringLiteral("ROW") + tag);
            w.writeEndElement();
        }
    }
    w.writeEndElement();
}

// Example: baseline A, B, C and rows A, C', D, where C is changed and D is new. This writes A (no
// state), B (2), C (1), C' (8), D (4).
void writeRows(QXmlStreamWriter& w, const FieldDefs& defs, const RecordStore& store, const QString& rowTag)
{
    // Deleted rows are written where they stood among the rows that remain, so that
    // cancelling the changes after reading gives the first order back.
    QSet<qint64> present;
    for (const Row& r : store.rows)
        present.insert(r.id);
    QHash<qint64, int> baseIndex;
    for (int i = 0; i < store.baseline.size(); ++i)
        baseIndex.insert(store.baseline[i].id, i);
    int bi = 0;
    // Writes, as deleted, the baseline rows before position upTo whose ids no longer appear among
    // the rows.
    auto flushDeleted = [&](int upTo) {
        for (; bi < upTo; ++bi) {
            const Row& b = store.baseline[bi];
            if (!present.contains(b.id))
                writeRow(w, defs, b, kDeleted, rowTag, true);
        }
    };
    for (const Row& r : store.rows) {
        const auto it = baseIndex.constFind(r.id);
        // A row unknown to the baseline is inserted and is written where it stands among the rows.
        if (it == baseIndex.constEnd()) {
            writeRow(w, defs, r, kInserted, rowTag, true);
            continue;
        }
        flushDeleted(*it);
        // std::max keeps bi from moving back when rows were reordered, so no baseline row is
        // visited twice.
        bi = std::max(bi, *it + 1);
        const Row& base = store.baseline[*it];
        // Only values are compared. Changes inside detail lines show up in the RowState of the
        // detail rows themselves.
        if (base.values == r.values) {
            writeRow(w, defs, r, 0, rowTag, true);
        } else {
            writeRow(w, defs, base, kOriginal, rowTag, false);
            writeRow(w, defs, r, kModified, rowTag, true);
        }
    }
    // Deleted rows after the last surviving row.
    flushDeleted(store.baseline.size());
}

// ---------------------------------------------------------------- reading

class PacketReader {
public:
    explicit PacketReader(const QString& xml) : m_x(xml) {}

    // The root must be DATAPACKET in any case. METADATA must come before ROWDATA, and other
    // children are skipped. A packet without METADATA fails even when it has no rows.
    Result<DataPacket> read()
    {
        DataPacket packet;
        // The store exists before parsing, so a packet without ROWDATA still gives an empty store.
        packet.store = std::make_shared<RecordStore>();
        if (!nextStart())
            return fail(VTEXT("El texto no contiene un paquete de datos XML."));
        if (m_x.name().compare(QLatin1String("DATAPACKET"), Qt::CaseInsensitive) != 0)
            return fail(VTEXT("El texto no contiene un paquete de datos XML."));
        bool haveMeta = false;
        bool haveRows = false;
        while (nextChild()) {
            const QString n = m_x.name().toString().toUpper();
            if (n == QLatin1String("METADATA")) {
                if (!readMetadata(packet))
                    return m_error;
                haveMeta = true;
            } else if (n == QLatin1String("ROWDATA")) {
                if (!haveMeta)
                    return fail(VTEXT("El paquete de datos XML no describe sus campos."));
                if (!readRows(packet.defs, *packet.store, 0))
                    return m_error;
                haveRows = true;
            } else {
                m_x.skipCurrentElement();
            }
        }
        // nextChild returns false both at the end and after a failure, so the failure is checked
        // first.
        if (m_failed)
            return m_error;
        if (m_x.hasError())
            return xmlError();
        if (!haveMeta)
            return fail(VTEXT("El paquete de datos XML no describe sus campos."));
        // Rows are optional; only the metadata is required.
        Q_UNUSED(haveRows);
        // Anything after the root element must still be well formed.
        while (!m_x.atEnd())
            m_x.readNext();
        if (m_x.hasError())
            return xmlError();
        return packet;
    }

private:
    // Only the first error is kept, placed at the reader's line and column at that moment. Later
    // calls return that same error, so callers deeper in the recursion can call fail freely.
    Error fail(const QString& text, QStringList args = {})
    {
        if (!m_failed) {
            m_failed = true;
            m_error = Error::at(text, int(m_x.lineNumber()), int(m_x.columnNumber()), std::move(args));
        }
        return m_error;
    }
    Error xmlError()
    {
        return fail(VTEXT("El paquete de datos XML no es válido: %1"), {m_x.errorString()});
    }

    // Moves to the next start element anywhere; false at the end or on error.
    bool nextStart()
    {
        while (!m_x.atEnd()) {
            m_x.readNext();
            if (m_x.isStartElement())
                return true;
        }
        if (m_x.hasError())
            xmlError();
        return false;
    }
    // Moves to the next child start element of the current element; false at its end.
    bool nextChild()
    {
        // Once a failure is recorded, every loop built on nextChild ends.
        if (m_failed)
            return false;
        // At the current element's end tag this returns false and leaves the reader there, so each
        // caller's loop ends at its own level.
        if (m_x.readNextStartElement())
            return true;
        if (m_x.hasError())
            xmlError();
        return false;
    }

    // FIELDS is required and PARAMS is optional. A second FIELDS adds to the same list, where a
    // repeated name is an error.
    bool readMetadata(DataPacket& packet)
    {
        bool haveFields = false;
        while (nextChild()) {
            const QString n = m_x.name().toString().toUpper();
            if (n == QLatin1String("FIELDS")) {
                if (!readFields(packet.defs, 0))
                    return false;
                haveFields = true;
            } else if (n == QLatin1String("PARAMS")) {
                if (!readParams(packet.params))
                    return false;
            } else {
                m_x.skipCurrentElement();
            }
        }
        if (m_failed)
            return false;
        if (!haveFields) {
            fail(VTEXT("El paquete de datos XML no describe sus campos."));
            return false;
        }
        return true;
    }

    // Attributes of PARAMS become parameters, except CHANGE_LOG and DATASET_DELTA. PARAM children
    // carry Name and Value, the form writeDataPacket uses for names that are not valid XML names.
    // A PARAM without a Name is ignored, and a later entry with the same name replaces the earlier
    // one.
    bool readParams(QVariantMap& params)
    {
        for (const QXmlStreamAttribute& a : m_x.attributes()) {
            const QString name = a.name().toString();
            if (name == QLatin1String("CHANGE_LOG") || name == QLatin1String("DATASET_DELTA"))
                continue;
            params.insert(name, a.value().toString());
        }
        while (nextChild()) {
            if (m_x.name().compare(QLatin1String("PARAM"), Qt::CaseInsensitive) == 0) {
                const QXmlStreamAttributes at = m_x.attributes();
                QString name, value;
                for (const QXmlStreamAttribute& a : at) {
                    if (a.name().compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                        name = a.value().toString();
                    else if (a.name().compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
                        value = a.value().toString();
                }
                if (!name.isEmpty())
                    params.insert(name, value);
            }
            // Moves past the end of each child, PARAM or not, so the next nextChild starts at the
            // following sibling.
            m_x.skipCurrentElement();
        }
        return !m_failed;
    }

    // Case-insensitive lookup. An absent attribute and an empty one both give an empty text.
    static QString attr(const QXmlStreamAttributes& at, const char* name)
    {
        for (const QXmlStreamAttribute& a : at)
            if (a.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return a.value().toString();
        return {};
    }

    bool readFields(FieldDefs& defs, int depth)
    {
        if (depth > kMaxNesting) {
            fail(VTEXT("El paquete de datos XML tiene demasiados niveles de detalle."));
            return false;
        }
        while (nextChild()) {
            if (m_x.name().compare(QLatin1String("FIELD"), Qt::CaseInsensitive) != 0) {
                m_x.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes at = m_x.attributes();
            FieldDef d;
            // attrname is tried first, fieldname as the alternative.
            d.name = attr(at, "attrname");
            if (d.name.isEmpty())
                d.name = attr(at, "fieldname");
            if (d.name.isEmpty()) {
                fail(VTEXT("Un campo del paquete de datos XML no tiene nombre."));
                return false;
            }
            if (indexOfField(defs, d.name) >= 0) {
                fail(VTEXT("El campo '%1' está repetido."), {d.name});
                return false;
            }
            const QString type = attr(at, "fieldtype").toLower();
            const QString subtype = attr(at, "SUBTYPE").toLower();
            // An absent or non-numeric WIDTH gives 0.
            const int width = attr(at, "WIDTH").toInt();
            d.required = attr(at, "required").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            d.readOnly = attr(at, "readonly").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            const bool autoinc = subtype == QLatin1String("autoinc");
            if (type == QLatin1String("string")) {
                d.kind = FieldKind::String;
                d.size = std::max(width, 0);
            } else if (type == QLatin1String("string.uni")) {
                d.kind = FieldKind::String;
                // The width is halved: WIDTH 40 gives size 20.
                d.size = std::max(width / 2, 0);
            } else if (type == QLatin1String("bin.hex")) {
                // bin.hex with a text subtype is a Memo; any other subtype, or none, gives a Blob.
                const bool text = subtype == QLatin1String("text") || subtype == QLatin1String("widetext")
                                  || subtype == QLatin1String("fmtmemo") || subtype == QLatin1String("memo");
                d.kind = text ? FieldKind::Memo : FieldKind::Blob;
            } else if (type == QLatin1String("i1") || type == QLatin1String("i2") || type == QLatin1String("i4")
                       || type == QLatin1String("ui1") || type == QLatin1String("ui2")
                       || type == QLatin1String("ui4")) {
                d.kind = autoinc ? FieldKind::AutoInc : FieldKind::Integer;
            } else if (type == QLatin1String("i8") || type == QLatin1String("ui8")) {
                d.kind = autoinc ? FieldKind::AutoInc : FieldKind::LargeInt;
            } else if (type == QLatin1String("r4") || type == QLatin1String("r8")) {
                d.kind = subtype == QLatin1String("money") ? FieldKind::Currency : FieldKind::Float;
            } else if (type == QLatin1String("fixed") || type == QLatin1String("fixedfmt")) {
                d.kind = FieldKind::Currency;
            } else if (type == QLatin1String("boolean")) {
                d.kind = FieldKind::Boolean;
            } else if (type == QLatin1String("date")) {
                d.kind = FieldKind::Date;
            } else if (type == QLatin1String("time")) {
                d.kind = FieldKind::Time;
            } else if (type == QLatin1String("datetime") || type == QLatin1String("sqldatetime")
                       || type == QLatin1String("sqldatetimeoffset")) {
                d.kind = FieldKind::DateTime;
            } else if (type == QLatin1String("nested")) {
                d.kind = FieldKind::Nested;
            } else {
                fail(VTEXT("El campo '%1' tiene un tipo desconocido: %2"), {d.name, attr(at, "fieldtype")});
                return false;
            }
            // AutoInc is read-only unless the packet gives readonly explicitly, so
            // readonly="false" keeps it writable.
            if (d.kind == FieldKind::AutoInc && attr(at, "readonly").isEmpty())
                d.readOnly = true;
            bool nestedFields = false;
            // Children of FIELD are skipped, except the FIELDS of a nested field, which is read
            // one level deeper.
            while (nextChild()) {
                if (d.kind == FieldKind::Nested
                    && m_x.name().compare(QLatin1String("FIELDS"), Qt::CaseInsensitive) == 0) {
                    if (!readFields(d.nested, depth + 1))
                        return false;
                    nestedFields = true;
                } else {
                    m_x.skipCurrentElement();
                }
            }
            if (m_failed)
                return false;
            if (d.kind == FieldKind::Nested && !nestedFields) {
                fail(VTEXT("El campo '%1' no describe los campos de sus líneas."), {d.name});
                return false;
            }
            defs.push_back(std::move(d));
        }
        return !m_failed;
    }

    // Errors built here carry no position. readRows passes their text and args to fail, which adds
    // the reader's position.
    Result<QVariant> parseValue(const QString& text, const FieldDef& d)
    {
        auto bad = [&]() {
            return Error(VTEXT("El valor '%1' del campo '%2' no es válido."), {text.left(64), d.name});
        };
        switch (d.kind) {
        case FieldKind::String:
            // Kept whole, as a longer text read from the database is: reading never cuts.
            return QVariant(text);
        case FieldKind::Memo:
            return QVariant(text);
        case FieldKind::Integer:
        case FieldKind::LargeInt:
        case FieldKind::AutoInc: {
            bool ok = false;
            // Blanks around the number are allowed, while a fraction or any other character is an
            // error.
            const qlonglong v = text.trimmed().toLongLong(&ok);
            if (!ok)
                return bad();
            return QVariant(v);
        }
        case FieldKind::Float:
        case FieldKind::Currency: {
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(v))
                return bad();
            return QVariant(v);
        }
        case FieldKind::Boolean: {
            const QString t = text.trimmed().toLower();
            // Accepts true/1 and false/0, ignoring case and blanks.
            if (t == QLatin1String("true") || t == QLatin1String("1"))
                return QVariant(true);
            if (t == QLatin1String("false") || t == QLatin1String("0"))
                return QVariant(false);
            return bad();
        }
        case FieldKind::Date: {
            // yyyyMMdd, the form valueText writes, is tried first, then ISO yyyy-MM-dd.
            QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd"));
            if (!date.isValid())
                date = QDate::fromString(text.trimmed(), Qt::ISODate);
            if (!date.isValid())
                return bad();
            return QVariant(QDateTime(date, QTime(0, 0)));
        }
        case FieldKind::Time: {
            const std::optional<QTime> t = parseTime(text.trimmed());
            if (!t)
                return bad();
            // A Time is held as a QDateTime on a fixed base day, the same for every time value.
            return QVariant(QDateTime(QDate(1899, 12, 30), *t));
        }
        case FieldKind::DateTime: {
            const QString t = text.trimmed();
            // Split at the first 'T'. Without a 'T' the whole text is the date and the time is
            // midnight.
            const int sep = t.indexOf(QLatin1Char('T'));
            const QString datePart = sep < 0 ? t : t.left(sep);
            QDate date = QDate::fromString(datePart, QStringLiteral("yyyyMMdd"));
            if (!date.isValid())
                date = QDate::fromString(datePart, Qt::ISODate);
            if (!date.isValid())
                return bad();
            QTime time(0, 0);
            if (sep >= 0) {
                const std::optional<QTime> tt = parseTime(t.mid(sep + 1));
                if (!tt)
                    return bad();
                time = *tt;
            }
            return QVariant(QDateTime(date, time));
        }
        case FieldKind::Blob: {
            const QByteArray raw = text.toLatin1();
            // Text that is not valid Base64 is kept as its Latin-1 bytes instead of failing.
            auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
            if (decoded)
                return QVariant(*decoded);
            return QVariant(raw);
        }
        case FieldKind::Nested:
            return QVariant();
        }
        return QVariant();
    }

    static std::optional<QTime> parseTime(const QString& t)
    {
        // Formats are tried in order; the first is the one valueText writes.
        for (const char* f : {"hh:mm:sszzz", "hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"}) {
            const QTime time = QTime::fromString(t, QLatin1String(f));
            if (time.isValid())
                return time;
        }
        return std::nullopt;
    }

    // Reads the row elements that are children of the current element.
    bool readRows(const FieldDefs& defs, RecordStore& store, int depth)
    {
        if (depth > kMaxNesting) {
            fail(VTEXT("El paquete de datos XML tiene demasiados niveles de detalle."));
            return false;
        }
        // Both the plain and the encoded name map to the field, lowercased, so attributes match
        // either spelling in any case.
        QHash<QString, int> byName;
        for (size_t i = 0; i < defs.size(); ++i) {
            byName.insert(defs[i].name.toLower(), int(i));
            byName.insert(encodeXmlName(defs[i].name).toLower(), int(i));
        }
        std::optional<Row> pendingOriginal;
        while (nextChild()) {
            // Every child element is a row, whatever its tag.
            Row row = store.newRow(defs);
            int state = 0;
            for (const QXmlStreamAttribute& a : m_x.attributes()) {
                const QString name = a.name().toString();
                // A RowState that is not an integer is an error.
                if (name.compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0) {
                    bool ok = false;
                    state = a.value().toInt(&ok);
                    if (!ok) {
                        fail(VTEXT("El paquete de datos XML no es válido: %1"), {QStringLiteral("RowState")});
                        return false;
                    }
                    continue;
                }
                const auto it = byName.constFind(name.toLower());
                // Unknown attributes, and attributes named after a nested field, are ignored.
                if (it == byName.constEnd() || defs[size_t(*it)].kind == FieldKind::Nested)
                    continue;
                Result<QVariant> v = parseValue(a.value().toString(), defs[size_t(*it)]);
                if (!v) {
                    fail(v.error().text, v.error().args);
                    return false;
                }
                row.values[*it] = *v;
            }
            // Nested lines.
            while (nextChild()) {
                // Detail lines are child elements named after a nested field, read into the store
                // that newRow made for that field.
                const auto it = byName.constFind(m_x.name().toString().toLower());
                if (it == byName.constEnd() || defs[size_t(*it)].kind != FieldKind::Nested) {
                    m_x.skipCurrentElement();
                    continue;
                }
                if (!readRows(defs[size_t(*it)].nested, *row.nested[size_t(*it)], depth + 1))
                    return false;
            }
            if (m_failed)
                return false;
            if (pendingOriginal && !(state & kModified)) {
                // An original without its present values: it stays unchanged.
                store.rows.append(*pendingOriginal);
                store.baseline.append(*pendingOriginal);
                pendingOriginal.reset();
            }
            // Bits are tested in the order inserted, deleted, original, modified, so only the
            // first bit set decides.
            if (state & kInserted) {
                store.rows.append(row);
            } else if (state & kDeleted) {
                // A deleted row goes to the baseline only, so it counts as removed again.
                store.baseline.append(row);
            } else if (state & kOriginal) {
                // An original waits for the RowState 8 row that should follow it.
                pendingOriginal = row;
            } else if (state & kModified) {
                if (!pendingOriginal) {
                    fail(VTEXT("El paquete de datos XML no es válido: %1"),
                         {QStringLiteral("RowState=8")});
                    return false;
                }
                // Present values under the original's id; the lines are one store.
                row.id = pendingOriginal->id;
                pendingOriginal->nested = row.nested;
                store.baseline.append(*pendingOriginal);
                store.rows.append(row);
                pendingOriginal.reset();
            } else {
                // No state: an unchanged row goes into both lists.
                store.rows.append(row);
                store.baseline.append(row);
            }
        }
        // A final original with no modified row after it stays unchanged.
        if (pendingOriginal) {
            store.rows.append(*pendingOriginal);
            store.baseline.append(*pendingOriginal);
        }
        store.touch();
        return !m_failed;
    }

    QXmlStreamReader m_x;
    bool m_failed = false;
    Error m_error;
};

} // namespace

// Example of escaping: "1 A" becomes "_x0031__x0020_A", and "a_x0041_" becomes "a_x005F_x0041_",
// which decodeXmlName turns back into "a_x0041_" rather than "aA". This is why an underscore
// followed by 'x' is escaped.
QString encodeXmlName(const QString& name)
{
    if (isValidXmlName(name) && !name.contains(QLatin1String("_x")))
        return name;
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool escapeUnderscore = c == QLatin1Char('_') && name.mid(i + 1, 1) == QLatin1String("x");
        if (!escapeUnderscore && validNameChar(c, i == 0) && !c.isSurrogate())
            out.append(c);
        else
            out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().replace(
                QLatin1String("_X"), QLatin1String("_x"));
    }
    return out;
}

// Each _xHHHH_ becomes one UTF-16 unit; hex digits may be in either case. A name with no such
// sequence comes back unchanged.
QString decodeXmlName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    int last = 0;
    auto it = re.globalMatch(name);
    while (it.hasNext()) {
        const auto m = it.next();
        out += name.mid(last, m.capturedStart() - last);
        out += QChar(ushort(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += name.mid(last);
    return out;
}

Result<DataPacket> readDataPacket(const QString& xml)
{
    // Blank text fails before parsing, with no position.
    if (xml.trimmed().isEmpty())
        return Error(VTEXT("El texto no contiene un paquete de datos XML."));
    PacketReader reader(xml);
    return reader.read();
}

QString writeDataPacket(const FieldDefs& defs, const RecordStore& store, const QVariantMap& params)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    writeFieldDefs(w, defs);
    w.writeStartElement(QStringLiteral("PARAMS"));
    // Parameters whose names are valid XML names become attributes of PARAMS. The rest become
    // PARAM elements, so any name survives. Values are written as toString.
    QVariantMap elementParams;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (isValidXmlName(it.key()))
            w.writeAttribute(it.key(), xmlSafe(it.value().toString()));
        else
            elementParams.insert(it.key(), it.value());
    }
    for (auto it = elementParams.constBegin(); it != elementParams.constEnd(); ++it) {
        w.writeEmptyElement(QStringLiteral("PARAM"));
        w.writeAttribute(QStringLiteral("Name"), xmlSafe(it.key()));
        w.writeAttribute(QStringLiteral("Value"), xmlSafe(it.value().toString()));
    }
    w.writeEndElement();  // PARAMS
    w.writeEndElement();  // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    writeRows(w, defs, store, QStringLiteral("ROW"));
    w.writeEndElement();  // ROWDATA
    w.writeEndElement();  // DATAPACKET
    w.writeEndDocument();
    return out;
}

// ---------------------------------------------------------------- RecordSet

QString RecordSet::xmlData() const
{
    // Without a store an empty one is written, so the packet still carries the field definitions.
    if (!m_store)
        return writeDataPacket(fieldDefs(), RecordStore(), m_params);
    return writeDataPacket(fieldDefs(), *m_store, m_params);
}

Status RecordSet::setXmlData(const QString& xml)
{
    // A detail set cannot load a packet of its own and returns this error.
    if (m_master)
        return Error(VTEXT("Las líneas se cargan con su conjunto de datos maestro."));
    Result<DataPacket> packet = readDataPacket(xml);
    if (!packet)
        return packet.error();
    m_params = packet->params;
    return openData(std::move(packet->defs), std::move(packet->store));
}

} // namespace velmora::recordset
