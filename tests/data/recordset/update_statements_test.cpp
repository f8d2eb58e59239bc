/*
 * Tests the SQL built to save a row: the UPDATE, INSERT and DELETE statements, with bracketed
 * names and parameters numbered :P1, :P2 and so on, and the choice of key fields. clientDefs
 * includes a counter, Num, and a field, NombreCompleto, that kTableColumns lacks, so the tests can
 * show which columns are left out. row builds a Row in the order of clientDefs. buildUpdate and
 * buildDelete find the record by the key fields given as indexes into those definitions.
 */
#include "test_sets.h"

#include "data/recordset/update_statements.h"

using namespace velmora;
using namespace velmora::recordset;
using namespace velmora::recordset::testing;

namespace {

FieldDefs clientDefs()
{
    FieldDefs d{FieldDef::make(QStringLiteral("ID_CLIENTES"), FieldKind::String, 6),
                FieldDef::make(QStringLiteral("Nombre"), FieldKind::String, 50),
                FieldDef::make(QStringLiteral("Saldo"), FieldKind::Currency),
                FieldDef::make(QStringLiteral("Activo"), FieldKind::Boolean),
                FieldDef::make(QStringLiteral("Num"), FieldKind::AutoInc),
                FieldDef::make(QStringLiteral("NombreCompleto"), FieldKind::String, 80)};
    return d;
}

// The id is fixed at 1, and there is one empty nested slot per value, so the sizes match the
// definitions.
Row row(const QVariantList& values)
{
    Row r;
    r.id = 1;
    r.values = QVector<QVariant>(values.begin(), values.end());
    r.nested.resize(size_t(values.size()));
    return r;
}

// NombreCompleto is missing here, so it acts as a field that the table does not have.
const QStringList kTableColumns{QStringLiteral("ID_CLIENTES"), QStringLiteral("Nombre"), QStringLiteral("Saldo"),
                                QStringLiteral("Activo"), QStringLiteral("Num")};

} // namespace

TEST(UpdateStatements, UpdateWritesChangedColumnsAndFindsTheRecordByItsOriginalKey)
{
    const FieldDefs defs = clientDefs();
    const Row before = row({QStringLiteral("000001"), QStringLiteral("Ana"), 10.0, true, 7, QStringLiteral("x")});
    const Row after = row({QStringLiteral("000009"), QStringLiteral("L'Ametlla'); DROP TABLE CLIENTES; --"), 10.0,
                           QVariant(), 99, QStringLiteral("y")});
    // Trace with key {0}: the ID changes from 000001 to 000009, Nombre changes, Saldo stays the
    // same, Activo becomes null, the counter Num is skipped and NombreCompleto is not a column of
    // the table. Three SET parameters result, and the WHERE uses the original key as :P4. The
    // injected text travels only as a parameter value.
    auto st = buildUpdate(QStringLiteral("CLIENTES"), defs, {0}, before, after, kTableColumns);
    ASSERT_OK(st);
    ASSERT_TRUE(st->has_value());
    const UpdateStatement& u = **st;
    EXPECT_EQ(u.sql, QStringLiteral("UPDATE [CLIENTES] SET [ID_CLIENTES] = :P1, [Nombre] = :P2, [Activo] = :P3 "
                                    "WHERE [ID_CLIENTES] = :P4"));
    EXPECT_EQ(u.params.value(QStringLiteral("P1")).toString(), QStringLiteral("000009"));
    EXPECT_EQ(u.params.value(QStringLiteral("P2")).toString(), QStringLiteral("L'Ametlla'); DROP TABLE CLIENTES; --"));
    EXPECT_EQ(u.params.value(QStringLiteral("P3")), QVariant(false)) << "a Yes/No is never null";
    EXPECT_EQ(u.params.value(QStringLiteral("P4")).toString(), QStringLiteral("000001"));

    // Nothing changed: no statement.
    auto none = buildUpdate(QStringLiteral("CLIENTES"), defs, {0}, before, before, kTableColumns);
    ASSERT_OK(none);
    // A successful result with no value means there is nothing to write.
    EXPECT_FALSE(none->has_value());

    // A value cleared becomes NULL in SET; a null key is matched with IS NULL.
    Row nullKey = before;
    nullKey.values[0] = QVariant();
    Row cleared = nullKey;
    cleared.values[2] = QVariant();
    // Keys {0, 1}: only Saldo changed, and its null is written as the literal NULL. The null key
    // is matched with IS NULL and takes no parameter, so Nombre is the first bound value, :P1.
    auto c = buildUpdate(QStringLiteral("CLIENTES"), defs, {0, 1}, nullKey, cleared, kTableColumns);
    ASSERT_OK(c);
    EXPECT_EQ((*c)->sql, QStringLiteral("UPDATE [CLIENTES] SET [Saldo] = NULL WHERE [ID_CLIENTES] IS NULL AND [Nombre] = :P1"));
}

TEST(UpdateStatements, InsertAndDelete)
{
    const FieldDefs defs = clientDefs();
    const Row r = row({QStringLiteral("000002"), QStringLiteral("Bea"), QVariant(), QVariant(), -1, QStringLiteral("calc")});
    auto ins = buildInsert(QStringLiteral("CLIENTES"), defs, r, kTableColumns);
    ASSERT_OK(ins);
    // Saldo is null and left out. Activo is null but still included as :P3, since a Yes/No column
    // takes false in place of null. The counter and NombreCompleto are left out.
    EXPECT_EQ(ins->sql, QStringLiteral("INSERT INTO [CLIENTES] ([ID_CLIENTES], [Nombre], [Activo]) VALUES (:P1, :P2, :P3)"))
        << "counters, nulls and columns the table lacks are left out";
    EXPECT_EQ(ins->params.size(), 3);

    auto del = buildDelete(QStringLiteral("CLIENTES"), defs, {0}, r);
    ASSERT_OK(del);
    EXPECT_EQ(del->sql, QStringLiteral("DELETE FROM [CLIENTES] WHERE [ID_CLIENTES] = :P1"));
    EXPECT_EQ(del->params.value(QStringLiteral("P1")).toString(), QStringLiteral("000002"));

    EXPECT_FALSE(buildDelete(QStringLiteral("CLIENTES"), defs, {}, r).ok()) << "never a DELETE without key";
    // A table name that contains "]" is refused. The column list is omitted in this call.
    EXPECT_FALSE(buildInsert(QStringLiteral("CLI]ENTES"), defs, r).ok());
}

TEST(UpdateStatements, KeyResolution)
{
    FieldDefs defs = clientDefs();
    // Key names given explicitly are matched without regard to case and take precedence over the
    // schema key: "nombre" gives index 1. Without them, the schema key "id_clientes" gives 0.
    auto given = resolveKeyFields(defs, {QStringLiteral("nombre")}, {QStringLiteral("ID_CLIENTES")}, QStringLiteral("T"));
    ASSERT_OK(given);
    EXPECT_EQ(*given, QList<int>{1});
    auto fromSchema = resolveKeyFields(defs, {}, {QStringLiteral("id_clientes")}, QStringLiteral("T"));
    ASSERT_OK(fromSchema);
    EXPECT_EQ(*fromSchema, QList<int>{0});
    defs[2].inKey = true;
    defs[3].inKey = true;
    auto marked = resolveKeyFields(defs, {}, {QStringLiteral("ID_CLIENTES")}, QStringLiteral("T"));
    ASSERT_OK(marked);
    EXPECT_EQ(*marked, (QList<int>{2, 3})) << "fields marked as key win over the schema";
    // With no key from either source, or with a given name that matches no field, resolution
    // fails.
    EXPECT_FALSE(resolveKeyFields(clientDefs(), {}, {}, QStringLiteral("T")).ok());
    EXPECT_FALSE(resolveKeyFields(clientDefs(), {QStringLiteral("Nada")}, {}, QStringLiteral("T")).ok());
}
