/*
 * Tests the record-copy helpers on in-memory record sets, with no database involved. fillInDataSet
 * copies a source record's values into a destination record that must already be in edit or insert
 * state, matching fields by name; copyDataSet duplicates a record, nested lines included, under a
 * new key value. Each test builds the sets from field definitions, posts records, runs a helper
 * and reads the fields back to see which values arrived and in what form.
 */
#include "test_sets.h"

#include "data/recordset/dataset_copy.h"

using namespace velmora;
using namespace velmora::recordset;
using namespace velmora::recordset::testing;

// The two sets differ on purpose: SoloOrigen exists only in the source, nombre and Nombre differ
// only in case, Total goes from Float into String and Num from Integer into AutoInc, so one posted
// source record exercises each copy rule.
TEST(DatasetCopy, FillInDataSetCopiesSameNamedFieldsExceptIgnoredAndCounters)
{
    RecordSet source;
    ASSERT_OK(source.setFieldDefs({FieldDef::make(QStringLiteral("ID"), FieldKind::String, 10),
                                   FieldDef::make(QStringLiteral("ID_INGRESOS"), FieldKind::String, 12),
                                   FieldDef::make(QStringLiteral("Fecha"), FieldKind::DateTime),
                                   FieldDef::make(QStringLiteral("nombre"), FieldKind::String, 50),
                                   FieldDef::make(QStringLiteral("Total"), FieldKind::Float),
                                   FieldDef::make(QStringLiteral("Num"), FieldKind::Integer),
                                   FieldDef::make(QStringLiteral("SoloOrigen"), FieldKind::String, 5)}));
    ASSERT_OK(source.createDataSet());
    ASSERT_OK(source.append());
    const QVariantList values{QStringLiteral("X"), QStringLiteral("24F00001"),
                              QDateTime(QDate(2024, 1, 2), QTime(0, 0)), QStringLiteral("Ana"), 12.5, 4,
                              QStringLiteral("o")};
    for (int i = 0; i < values.size(); ++i)
        ASSERT_OK(source.setActiveValue(i, values[i]));
    ASSERT_OK(source.post());

    RecordSet dest;
    ASSERT_OK(dest.setFieldDefs({FieldDef::make(QStringLiteral("ID"), FieldKind::String, 10),
                                 FieldDef::make(QStringLiteral("ID_INGRESOS"), FieldKind::String, 12),
                                 FieldDef::make(QStringLiteral("Fecha"), FieldKind::DateTime),
                                 FieldDef::make(QStringLiteral("Nombre"), FieldKind::String, 50),
                                 FieldDef::make(QStringLiteral("Total"), FieldKind::String, 10),
                                 FieldDef::make(QStringLiteral("Num"), FieldKind::AutoInc)}));
    ASSERT_OK(dest.createDataSet());
    // No append has happened yet, so this checks the state precondition before any case runs.
    EXPECT_FALSE(fillInDataSet(source, dest, QString()).ok()) << "the destination must be editing";

    struct Case {
        QString ignore;
        QStringList copied;
    };
    // Expected names follow destination field order. Num is absent from every list because its
    // destination kind is AutoInc, and with nothing ignored nombre still fills Nombre, so field
    // matching ignores case while the ignore text does not.
    const QList<Case> cases{
        {QString(), {QStringLiteral("ID"), QStringLiteral("ID_INGRESOS"), QStringLiteral("Fecha"),
                     QStringLiteral("Nombre"), QStringLiteral("Total")}},
        // A plain substring test: "ID_INGRESOS;Fecha" also leaves out "ID".
        {QStringLiteral("ID_INGRESOS;Fecha"), {QStringLiteral("Nombre"), QStringLiteral("Total")}},
        {QStringLiteral("nombre"), {QStringLiteral("ID"), QStringLiteral("ID_INGRESOS"), QStringLiteral("Fecha"),
                                    QStringLiteral("Nombre"), QStringLiteral("Total")}},  // case-sensitive
    };
    // Each case appends a fresh record and cancels it afterwards, so values copied by one case
    // cannot make a field look copied in the next.
    for (const Case& c : cases) {
        ASSERT_OK(dest.append());
        ASSERT_OK(fillInDataSet(source, dest, c.ignore));
        QStringList copied;
        for (int i = 0; i < dest.fieldCount(); ++i)
            if (!dest.field(i)->isNull())
                copied << dest.field(i)->fieldName();
        EXPECT_EQ(copied, c.copied) << qPrintable(c.ignore);
        dest.cancel();
    }
    ASSERT_OK(dest.append());
    ASSERT_OK(fillInDataSet(source, dest, QString()));
    // The Float 12.5 lands in the String field Total as text with a decimal comma, giving 12,5.
    EXPECT_EQ(dest.findField(QStringLiteral("Total"))->asString(), QStringLiteral("12,5")) << "converted by kind";
}

TEST(DatasetCopy, CopyDataSetCopiesARecordWithItsLinesUnderANewKey)
{
    useSpanishFormats();
    RecordSet rs;
    ASSERT_OK(rs.setFieldDefs(documentDefs()));
    ASSERT_OK(rs.createDataSet());
    // The test keeps this pointer to the nested lines and expects it to show the lines of
    // whichever master record is current.
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    rs.findField(QStringLiteral("ID_DOC"))->nestedDataSet();
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOC"))->setAsString(QStringLiteral("24F00001")));
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("Suministros Norte")));
    // ID_LINEA is writable only while the test gives the lines their own keys 103 and 101, then
    // read-only again; the copy is expected to leave that key null rather than carry those numbers
    // over.
    lines->findField(QStringLiteral("ID_LINEA"))->setReadOnly(false);
    // Positions are added as 3 then 1, out of numeric order, so the result shows the copy keeps
    // stored order instead of sorting.
    for (int p : {3, 1}) {
        ASSERT_OK(lines->append());
        ASSERT_OK(lines->findField(QStringLiteral("ID_LINEA"))->setAsInteger(100 + p));
        ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(p));
        ASSERT_OK(lines->findField(QStringLiteral("Descripcion"))->setAsString(QStringLiteral("línea %1").arg(p)));
        ASSERT_OK(lines->post());
    }
    lines->findField(QStringLiteral("ID_LINEA"))->setReadOnly(true);
    ASSERT_OK(rs.post());
    // Merging the change log here makes changeCount afterwards count only what the copy adds: one
    // master plus two lines gives 3.
    rs.mergeChangeLog();

    ASSERT_OK(copyDataSet(rs, rs, QStringLiteral("ID_DOC"), QStringLiteral("24F00002")));
    EXPECT_EQ(rs.recordCount(), 2) << "only the records present at the start are copied";
    EXPECT_EQ(rs.findField(QStringLiteral("ID_DOC"))->asString(), QStringLiteral("24F00002"));
    EXPECT_EQ(rs.findField(QStringLiteral("Nombre"))->asString(), QStringLiteral("Suministros Norte"));
    ASSERT_EQ(lines->recordCount(), 2);
    QList<int> positions;
    for (step(lines->first()); !lines->eof(); step(lines->next())) {
        EXPECT_EQ(lines->findField(QStringLiteral("ID_DOC"))->asString(), QStringLiteral("24F00002"));
        EXPECT_TRUE(lines->findField(QStringLiteral("ID_LINEA"))->isNull()) << "line keys come from the database";
        positions << int(lines->findField(QStringLiteral("Posicion"))->asInteger().valueOr(0));
    }
    EXPECT_EQ(positions, (QList<int>{3, 1})) << "positions are kept as they were";
    EXPECT_EQ(rs.changeCount(), 3);

    // Going back to the first record checks that the original keeps key 24F00001 and that the kept
    // lines pointer shows its two lines again.
    ASSERT_OK(rs.first());
    EXPECT_EQ(lines->recordCount(), 2) << "the source keeps its lines";
    EXPECT_EQ(rs.findField(QStringLiteral("ID_DOC"))->asString(), QStringLiteral("24F00001"));
}
