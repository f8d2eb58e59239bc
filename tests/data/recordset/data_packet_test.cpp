/*
 * Tests RecordSet's XML data packets: xmlData writes the field definitions, packet parameters,
 * rows, nested line sets and change log, and setXmlData reads them back. Round trips must keep the
 * same values, field kinds, sizes and text. Packets written by other programs must map onto field
 * kinds, and bad or truncated input must be refused without touching the data already loaded.
 * Helpers build one field of each kind, append whole rows and dump every value as text for
 * comparison.
 */
#include "test_sets.h"

#include "data/recordset/data_packet.h"

using namespace velmora;
using namespace velmora::recordset;
using namespace velmora::recordset::testing;

namespace {

// One field per kind. "Texto" is required with width 30, and "_x0020_raro" already looks like the
// escape the writer uses for a space (see "Nota_x0020_larga" below), so its name must still read
// back unchanged.
FieldDefs everyKind()
{
    FieldDefs defs{FieldDef::make(QStringLiteral("Texto"), FieldKind::String, 30, true),
                   FieldDef::make(QStringLiteral("Nota larga"), FieldKind::Memo),
                   FieldDef::make(QStringLiteral("Entero"), FieldKind::Integer),
                   FieldDef::make(QStringLiteral("Grande"), FieldKind::LargeInt),
                   FieldDef::make(QStringLiteral("Contador"), FieldKind::AutoInc),
                   FieldDef::make(QStringLiteral("Real"), FieldKind::Float),
                   FieldDef::make(QStringLiteral("Importe"), FieldKind::Currency),
                   FieldDef::make(QStringLiteral("Sí/No"), FieldKind::Boolean),
                   FieldDef::make(QStringLiteral("Día"), FieldKind::Date),
                   FieldDef::make(QStringLiteral("Hora"), FieldKind::Time),
                   FieldDef::make(QStringLiteral("Momento"), FieldKind::DateTime),
                   FieldDef::make(QStringLiteral("Foto"), FieldKind::Blob),
                   FieldDef::make(QStringLiteral("_x0020_raro"), FieldKind::String, 5)};
    return defs;
}

// Values go to fields by index in definition order, so the list must follow everyKind.
void fill(RecordSet& rs, const QVariantList& values)
{
    ASSERT_OK(rs.append());
    for (int i = 0; i < values.size(); ++i)
        ASSERT_OK(rs.setActiveValue(i, values[i]));
    ASSERT_OK(rs.post());
}

// Every stored value of every row, lines included, as text for comparison.
QString dump(RecordSet& rs)
{
    QString out;
    // The walk uses a clone cursor, not rs's own position, and recurses into each nested line set.
    auto c = rs.cloneCursor();
    for (step(c->first()); !c->eof(); step(c->next())) {
        for (int i = 0; i < c->fieldCount(); ++i) {
            Field* f = c->field(i);
            if (RecordSet* lines = f->nestedDataSet())
                out += QStringLiteral("{") + dump(*lines) + QStringLiteral("}");
            else
                out += f->isNull() ? QStringLiteral("<null>") : f->value().toString() + QLatin1Char('|');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

TEST(DataPacket, EveryKindSurvivesARoundTrip)
{
    RecordSet rs;
    ASSERT_OK(rs.setFieldDefs(everyKind()));
    ASSERT_OK(rs.createDataSet());
    // Contador is an AutoInc field. It is made writable so the row can store 5, then made
    // read-only again before writing.
    rs.findField(QStringLiteral("Contador"))->setReadOnly(false);
    // The text has an apostrophe, double quotes, angle brackets, an ampersand, a newline, a tab
    // and a character outside the Basic Multilingual Plane, all of which attribute text must
    // escape or carry.
    const QString awkward = QStringLiteral("L'Ametlla \"del\" <Mar> & Cía\nlínea 2\ttab 😀");
    // 9007199254740993 is 2^53 + 1, which no double holds exactly, so a match on read shows the
    // large integer never passed through a floating type. Likewise, 0.1 + 0.2 is not exactly 0.3,
    // and the times carry milliseconds.
    fill(rs, {awkward.left(30), awkward, -2147483647, qlonglong(9007199254740993LL), 5, 0.1 + 0.2, 1234.5678, true,
              QDateTime(QDate(1999, 12, 31), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58, 120)),
              QDateTime(QDate(2024, 2, 29), QTime(13, 45, 1, 7)), QByteArray("\x00\x01\xff", 3), QStringLiteral("r")});
    // The second row leaves most fields null, with Sí/No set to false, so nulls are carried across
    // too.
    fill(rs, {QStringLiteral("solo texto"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
              false, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    rs.findField(QStringLiteral("Contador"))->setReadOnly(true);
    // Merging leaves no pending changes, so the packet holds only current rows and reads back with
    // changeCount 0.
    rs.mergeChangeLog();
    rs.packetParams().insert(QStringLiteral("olvessaTextoVisible"), QStringLiteral("False"));
    // A parameter name with a space must survive too.
    rs.packetParams().insert(QStringLiteral("con espacio"), QStringLiteral("1"));

    const QString xml = rs.xmlData();
    EXPECT_TRUE(xml.contains(QStringLiteral("<DATAPACKET Version=\"2.0\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("fieldtype=\"string\" required=\"true\" WIDTH=\"30\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("fieldtype=\"bin.hex\" SUBTYPE=\"Text\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("fieldtype=\"r8\" SUBTYPE=\"Money\"")));
    // Date-times are written as yyyymmdd, T, hh:mm:ss and three millisecond digits: 2024-02-29
    // 13:45:01.007 becomes "20240229T13:45:01007".
    EXPECT_TRUE(xml.contains(QStringLiteral("Momento=\"20240229T13:45:01007\"")));
    // A space in a field name is written as _x0020_ in the attribute name.
    EXPECT_TRUE(xml.contains(QStringLiteral("Nota_x0020_larga=")));

    RecordSet back;
    ASSERT_OK(back.setXmlData(xml));
    EXPECT_EQ(back.fieldCount(), rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        EXPECT_EQ(back.field(i)->fieldName(), rs.field(i)->fieldName());
        EXPECT_EQ(back.field(i)->kind(), rs.field(i)->kind()) << i;
        EXPECT_EQ(back.field(i)->size(), rs.field(i)->size()) << i;
    }
    EXPECT_TRUE(back.findField(QStringLiteral("Texto"))->required());
    EXPECT_EQ(dump(back), dump(rs));
    EXPECT_EQ(back.findField(QStringLiteral("Nota larga"))->asString(), awkward);
    EXPECT_EQ(back.findField(QStringLiteral("Texto"))->asString(), awkward.left(30));
    EXPECT_EQ(back.packetParams().value(QStringLiteral("olvessaTextoVisible")).toString(), QStringLiteral("False"));
    EXPECT_EQ(back.packetParams().value(QStringLiteral("con espacio")).toString(), QStringLiteral("1"));
    EXPECT_EQ(back.changeCount(), 0);
    // Writing what was read gives the same text, so nothing is lost or reordered.
    EXPECT_EQ(back.xmlData().toStdString(), xml.toStdString());
}

TEST(DataPacket, NestedLinesAndChangeLogSurviveARoundTrip)
{
    RecordSet rs;
    ASSERT_OK(rs.setFieldDefs(documentDefs()));
    ASSERT_OK(rs.createDataSet());
    // The nested line set is reached through the master's QueryDetalles field. Here each document
    // is given two lines, appended before its own post.
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    for (const char* id : {"A", "B", "C"}) {
        ASSERT_OK(rs.append());
        ASSERT_OK(rs.findField(QStringLiteral("ID_DOC"))->setAsString(QString::fromLatin1(id)));
        for (int p = 1; p <= 2; ++p) {
            ASSERT_OK(lines->append());
            ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(p));
            ASSERT_OK(lines->post());
        }
        ASSERT_OK(rs.post());
    }
    // The merged state is the baseline that cancelUpdates must restore.
    rs.mergeChangeLog();
    const QString merged = dump(rs);

    // Modify A and one of its lines, delete B, insert D.
    ASSERT_OK(rs.first());
    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("cambiado")));
    ASSERT_OK(lines->first());
    ASSERT_OK(lines->deleteRecord());
    ASSERT_OK(rs.post());
    ASSERT_OK(rs.next());
    ASSERT_OK(rs.deleteRecord());
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOC"))->setAsString(QStringLiteral("D")));
    ASSERT_OK(rs.post());
    const int changes = rs.changeCount();
    EXPECT_EQ(changes, 4);

    const QString xml = rs.xmlData();
    EXPECT_TRUE(xml.contains(QStringLiteral("RowState=\"1\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("RowState=\"8\"")));
    // Nested lines are written as ROWQueryDetalles elements, named after their field.
    EXPECT_TRUE(xml.contains(QStringLiteral("<ROWQueryDetalles")));

    RecordSet back;
    ASSERT_OK(back.setXmlData(xml));
    // The change log is carried by the packet, so the read set has the same pending changes and
    // writes identical XML.
    EXPECT_EQ(back.changeCount(), changes);
    EXPECT_EQ(dump(back), dump(rs));
    EXPECT_EQ(back.xmlData(), xml);
    back.cancelUpdates();
    EXPECT_EQ(dump(back), merged) << "the originals come back in their order";
}

TEST(DataPacket, ReadsPacketsWrittenElsewhere)
{
    // A packet in a form RecordSet does not write itself, with an XML declaration, Unicode
    // strings, i2, fixed, wide text, a locale parameter and a row that lacks most attributes.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Concepto\" fieldtype=\"string.uni\" WIDTH=\"100\"/>"
        "<FIELD attrname=\"Uds\" fieldtype=\"i2\"/>"
        "<FIELD attrname=\"Precio\" fieldtype=\"fixed\" DECIMALS=\"4\" WIDTH=\"19\"/>"
        "<FIELD attrname=\"Notas\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>"
        "<FIELD attrname=\"Hecho\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Cuando\" fieldtype=\"dateTime\"/>"
        "</FIELDS><PARAMS LCID=\"3082\"><PARAM Name=\"olvessaUdsLabel\" Value=\"Unidades\"/></PARAMS>"
        "</METADATA><ROWDATA>"
        "<ROW Concepto=\"Uno &amp; dos\" Uds=\"3\" Precio=\"12.5\" Hecho=\"TRUE\" Cuando=\"20240315T14:30:00000\"/>"
        "<ROW Concepto=\"Sin datos\"/>"
        "</ROWDATA></DATAPACKET>");
    RecordSet rs;
    ASSERT_OK(rs.setXmlData(xml));
    ASSERT_EQ(rs.recordCount(), 2);
    // A string.uni WIDTH of 100 gives a field of size 50.
    EXPECT_EQ(rs.findField(QStringLiteral("Concepto"))->size(), 50);
    // A fixed field with four decimals reads as Currency, and bin.hex with SUBTYPE WideText reads
    // as Memo.
    EXPECT_EQ(rs.findField(QStringLiteral("Precio"))->kind(), FieldKind::Currency);
    EXPECT_EQ(rs.findField(QStringLiteral("Notas"))->kind(), FieldKind::Memo);
    EXPECT_EQ(rs.findField(QStringLiteral("Concepto"))->asString(), QStringLiteral("Uno & dos"));
    EXPECT_EQ(rs.findField(QStringLiteral("Precio"))->asFloat().valueOr(0), 12.5);
    EXPECT_TRUE(rs.findField(QStringLiteral("Hecho"))->asBoolean().valueOr(false));
    EXPECT_EQ(rs.findField(QStringLiteral("Cuando"))->value().toDateTime(),
              QDateTime(QDate(2024, 3, 15), QTime(14, 30)));
    EXPECT_EQ(rs.packetParams().value(QStringLiteral("olvessaUdsLabel")).toString(), QStringLiteral("Unidades"));
    ASSERT_OK(rs.next());
    // Attributes absent from a ROW read as null fields.
    EXPECT_TRUE(rs.findField(QStringLiteral("Uds"))->isNull());
}

TEST(DataPacket, MalformedInputIsAnErrorAndChangesNothing)
{
    const QString head = QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                        "<FIELD attrname=\"N\" fieldtype=\"i4\"/></FIELDS></METADATA>");
    // Forty nested field definitions, none of them closed.
    QString deep = QStringLiteral("<DATAPACKET><METADATA><FIELDS>");
    for (int i = 0; i < 40; ++i)
        deep += QStringLiteral("<FIELD attrname=\"n\" fieldtype=\"nested\"><FIELDS>");
    // The bad inputs include empty and blank text, non-XML, a wrong root, no METADATA, a value
    // that is not an integer, an unclosed ROW and a missing closing tag. They also include an
    // unknown field type, a field without a name, and two names differing only in case. Finally
    // there are nested entities, where each d expands to 10 × 10 × 10 × 10 = 10000 characters, and
    // the deep nesting above.
    const QStringList bad{
        QString(),
        QStringLiteral("   "),
        QStringLiteral("no es XML"),
        QStringLiteral("<OTRO/>"),
        QStringLiteral("<DATAPACKET><ROWDATA/></DATAPACKET>"),
        head + QStringLiteral("<ROWDATA><ROW N=\"x\"/></ROWDATA></DATAPACKET>"),
        head + QStringLiteral("<ROWDATA><ROW N=\"1\"></ROWDATA></DATAPACKET>"),
        head + QStringLiteral("<ROWDATA><ROW RowState=\"8\" N=\"1\"/></ROWDATA></DATAPACKET>"),
        head + QStringLiteral("<ROWDATA><ROW N=\"1\"/></ROWDATA>"),
        QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"raro\"/></FIELDS>"
                       "</METADATA></DATAPACKET>"),
        QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>"),
        QStringLiteral("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                       "<FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>"),
        QStringLiteral("<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>")
            + head + QStringLiteral("<ROWDATA><ROW N=\"&d;&d;&d;&d;&d;&d;\"/></ROWDATA></DATAPACKET>"),
        deep,
    };
    RecordSet rs;
    // A good packet is loaded first, so each refusal can be checked against its value 7.
    ASSERT_OK(rs.setXmlData(head + QStringLiteral("<ROWDATA><ROW N=\"7\"/></ROWDATA></DATAPACKET>")));
    for (const QString& xml : bad) {
        Status s = rs.setXmlData(xml);
        EXPECT_FALSE(s.ok()) << qPrintable(xml.left(120));
        // Every refusal must carry a message, and the check avoids reading error() from a success.
        EXPECT_FALSE(s.ok() ? false : s.error().message().isEmpty());
        EXPECT_EQ(rs.findField(QStringLiteral("N"))->asInteger().valueOr(0), 7) << "left as it was";
    }

    // Every truncation of a good packet is read or refused, never more.
    RecordSet good;
    ASSERT_OK(good.setFieldDefs(documentDefs()));
    ASSERT_OK(good.createDataSet());
    ASSERT_OK(good.append());
    ASSERT_OK(good.findField(QStringLiteral("ID_DOC"))->setAsString(QStringLiteral("X")));
    RecordSet* lines = good.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    ASSERT_OK(lines->append());
    ASSERT_OK(lines->findField(QStringLiteral("Descripcion"))->setAsString(QStringLiteral("línea")));
    ASSERT_OK(good.post());
    const QString xml = good.xmlData();
    // Every proper prefix of the packet, from empty to one character short, is tried. A read that
    // succeeds may not invent records beyond the one written.
    for (int n = 0; n < xml.size(); ++n) {
        RecordSet t;
        Status s = t.setXmlData(xml.left(n));
        if (s.ok())
            EXPECT_LE(t.recordCount(), 1);
    }
}
