/*
 * Builds parameterized INSERT, UPDATE and DELETE statements for one row and chooses the key
 * columns that locate it. Every table and column name is bracket-quoted, and a name that cannot be
 * quoted fails the whole statement. One ParamNames per statement numbers the parameters, and the
 * WHERE clause continues the numbering after the SET list. Column selection skips AutoInc and
 * Nested fields and any field missing from a given column list.
 */
#include "data/recordset/update_statements.h"

#include "data/localization/shown_text.h"

namespace velmora::recordset {

namespace {

Result<QString> bracket(const QString& name)
{
    // A name containing a bracket could not be quoted safely, so it is refused rather than
    // escaped; "Order Date" becomes "[Order Date]".
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('[')))
        return Error(VTEXT("El nombre '%1' no es válido en una instrucción SQL."), {name});
    return QStringLiteral("[") + name + QStringLiteral("]");
}

bool writable(const FieldDef& d, const QStringList& tableColumns)
{
    if (d.kind == FieldKind::AutoInc || d.kind == FieldKind::Nested)
        return false;
    // An empty column list allows every field; names are matched without regard to case.
    return tableColumns.isEmpty() || tableColumns.contains(d.name, Qt::CaseInsensitive);
}

QVariant storedValue(const FieldDef& d, const QVariant& v)
{
    // Boolean nulls become false on every path that stores a value, so a Yes/No column never
    // receives a null.
    if (d.kind == FieldKind::Boolean && (!v.isValid() || v.isNull()))
        return QVariant(false);
    return v;
}

class ParamNames {
public:
    QString add(QVariantMap& params, const QVariant& value)
    {
        // The counter belongs to this instance, so each statement starts at :P1; two changed
        // columns take :P1 and :P2, then the first key takes :P3.
        const QString name = QStringLiteral("P%1").arg(++m_n);
        params.insert(name, value);
        return QLatin1Char(':') + name;
    }

private:
    int m_n = 0;
};

Result<QString> whereClause(const FieldDefs& defs, const QList<int>& keys, const Row& original,
                            QVariantMap& params, ParamNames& names)
{
    if (keys.isEmpty())
        return Error(VTEXT("No se conocen las columnas clave para localizar el registro."));
    QStringList parts;
    for (int k : keys) {
        // Keys are assumed to be valid indices into defs, as resolveKeyFields returns them.
        auto col = bracket(defs[size_t(k)].name);
        if (!col)
            return col.error();
        const QVariant& v = original.values.value(k);
        // A null original key is matched with IS NULL, since = NULL matches no row.
        if (!v.isValid() || v.isNull())
            parts.append(*col + QStringLiteral(" IS NULL"));
        else
            parts.append(*col + QStringLiteral(" = ") + names.add(params, v));
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

} // namespace

Result<QList<int>> resolveKeyFields(const FieldDefs& defs, const QStringList& given,
                                    const QStringList& primaryKey, const QString& table)
{
    QList<int> keys;
    if (!given.isEmpty()) {
        // Given names are trimmed, and the first unknown name fails the whole call; repeated names
        // are kept as repeated keys.
        for (const QString& name : given) {
            const int i = indexOfField(defs, name.trimmed());
            if (i < 0)
                return Error(VTEXT("%1: no se encuentra el campo '%2'."), {table, name.trimmed()});
            keys.append(i);
        }
        return keys;
    }
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].inKey)
            keys.append(int(i));
    if (!keys.isEmpty())
        return keys;
    // Primary key names without a matching field are skipped; the call fails only when none of
    // them match.
    for (const QString& name : primaryKey) {
        const int i = indexOfField(defs, name);
        if (i >= 0)
            keys.append(i);
    }
    if (keys.isEmpty())
        return Error(VTEXT("No se conocen las columnas clave de la tabla %1."), {table});
    return keys;
}

Result<UpdateStatement> buildInsert(const QString& table, const FieldDefs& defs, const Row& row,
                                    const QStringList& tableColumns)
{
    auto t = bracket(table);
    if (!t)
        return t.error();
    UpdateStatement st;
    ParamNames names;
    QStringList cols, values;
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        if (!writable(d, tableColumns))
            continue;
        const QVariant v = storedValue(d, row.values.value(int(i)));
        // Nulls are left out so the column default applies; a Boolean never gets here as null
        // because storedValue turned it into false.
        if (!v.isValid() || v.isNull())
            continue;  // left to the column's default
        auto c = bracket(d.name);
        if (!c)
            return c.error();
        cols.append(*c);
        values.append(names.add(st.params, v));
    }
    // A row whose writable values are all null yields no statement and an error instead.
    if (cols.isEmpty())
        return Error(VTEXT("El registro nuevo de %1 no tiene ningún valor."), {table});
    st.sql = QStringLiteral("INSERT INTO ") + *t + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
             + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
    return st;
}

Result<std::optional<UpdateStatement>> buildUpdate(const QString& table, const FieldDefs& defs,
                                                   const QList<int>& keys, const Row& original,
                                                   const Row& row, const QStringList& tableColumns)
{
    auto t = bracket(table);
    if (!t)
        return t.error();
    UpdateStatement st;
    ParamNames names;
    QStringList sets;
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        if (!writable(d, tableColumns))
            continue;
        const QVariant& before = original.values.value(int(i));
        const QVariant& now = row.values.value(int(i));
        // A column is skipped only when both its nullness and its value are unchanged.
        if (before.isNull() == now.isNull() && before == now)
            continue;
        auto c = bracket(d.name);
        if (!c)
            return c.error();
        const QVariant v = storedValue(d, now);
        sets.append(*c + QStringLiteral(" = ")
                    + (v.isNull() || !v.isValid() ? QStringLiteral("NULL") : names.add(st.params, v)));
    }
    // No changed column gives an empty optional, not an error, and the keys are not checked in
    // that case.
    if (sets.isEmpty())
        return std::optional<UpdateStatement>();
    // The WHERE clause is built after the SET list with the same names object, so its parameters
    // follow those of the SET list.
    auto where = whereClause(defs, keys, original, st.params, names);
    if (!where)
        return where.error();
    st.sql = QStringLiteral("UPDATE ") + *t + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + *where;
    return std::optional<UpdateStatement>(std::move(st));
}

Result<UpdateStatement> buildDelete(const QString& table, const FieldDefs& defs, const QList<int>& keys,
                                    const Row& original)
{
    auto t = bracket(table);
    if (!t)
        return t.error();
    UpdateStatement st;
    ParamNames names;
    auto where = whereClause(defs, keys, original, st.params, names);
    if (!where)
        return where.error();
    // The key values used are those of the original row, so a record whose key was edited is still
    // found.
    st.sql = QStringLiteral("DELETE FROM ") + *t + *where;
    return st;
}

} // namespace velmora::recordset
