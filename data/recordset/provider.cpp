/*
 * Reads query results into record stores typed by the table's schema, and writes a store's change
 * log back through generated INSERT, UPDATE and DELETE statements. open builds field definitions
 * from the query's record, marks the key fields and reads the rows. It then runs each DetailSpec
 * query once per master row to fill the nested stores, level by level. applyUpdates first
 * describes every level once as a Level tree (table columns, text widths, key, counter field,
 * children). Applier then walks that tree together with the store inside one transaction. Counter
 * values given by the database are collected during the walk and written into rows only after
 * commit, so a rollback leaves the rows untouched.
 */
#include "data/recordset/provider.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/recordset/update_statements.h"
#include "data/recordset/value_conversion.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::recordset {

namespace {

// Schema of one table: its columns, their names in the same order (so an index into names is also
// an index into columns), and the primary-key column names.
struct TableInfo {
    QList<sql::ColumnInfo> columns;
    QStringList names;
    QStringList primaryKey;
};

// Gives an empty result when no table is given or the schema cannot resolve the name. Callers then
// type every field by the driver's meta type and find no primary key.
TableInfo tableInfo(Database& db, const QString& table)
{
    TableInfo info;
    if (table.isEmpty())
        return info;
    const QString exact = db.schema().tableName(table);
    if (exact.isEmpty())
        return info;
    info.columns = db.schema().columns(exact);
    for (const sql::ColumnInfo& c : info.columns) {
        info.names.append(c.name);
        if (c.primaryKey)
            info.primaryKey.append(c.name);
    }
    return info;
}

// Fallback kind for a query column that is not in the table, such as an expression. Unlisted
// types, QString among them, become Memo, so that text carries no size limit. QDate maps to
// DateTime, not Date.
FieldKind kindFromMetaType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QTime:
        return FieldKind::Time;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Memo;
    }
}

// Builds one def per distinct query column, in query order. Columns found in the table take their
// kind, size and required flag from the schema. Other columns take a kind from the driver's meta
// type and get no size and no required flag.
FieldDefs defsFromRecord(const QSqlRecord& rec, const TableInfo& info)
{
    FieldDefs defs;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldDef d;
        d.name = f.name();
        // The name is escaped and anchored, so the match is on the whole name without case: "ID"
        // does not match "ID_INGRESOS".
        const int c = info.names.indexOf(QRegularExpression(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(d.name)),
            QRegularExpression::CaseInsensitiveOption));
        if (c >= 0) {
            const sql::ColumnInfo& col = info.columns[c];
            d.kind = kindFromColumn(col.kind);
            d.size = d.kind == FieldKind::String ? col.size : 0;
            // A Yes/No is never null in the table: the record set need not insist.
            d.required = col.notNull && d.kind != FieldKind::AutoInc && d.kind != FieldKind::Boolean;
        } else {
            // Not a table column, so the kind comes from the driver's meta type.
            d.kind = kindFromMetaType(f.metaType().id());
        }
        // Set here because d is built field by field instead of through FieldDef::make, which
        // would set it.
        d.readOnly = d.kind == FieldKind::AutoInc;
        if (indexOfField(defs, d.name) >= 0)
            continue;  // a repeated column name of a join: the first one wins
        defs.push_back(std::move(d));
    }
    return defs;
}

// Appends one row per remaining query result. Column positions are looked up once, by def name,
// before the loop. Nested defs, and defs with no query column (index -1), keep whatever newRow
// gave them. Reading stops at the first value coerceValue refuses, returning an error with the
// field name; rows appended before that stay in the store.
Status readRows(QSqlQuery& q, const FieldDefs& defs, RecordStore& store)
{
    const QSqlRecord rec = q.record();
    QList<int> column;  // query column of each def
    for (const FieldDef& d : defs)
        column.append(d.kind == FieldKind::Nested ? -1 : rec.indexOf(d.name));
    while (q.next()) {
        Row row = store.newRow(defs);
        for (size_t i = 0; i < defs.size(); ++i) {
            if (column[int(i)] < 0)
                continue;
            // Converted by the column kind of the def, so a Date or Time field is converted as
            // DateTime.
            const QVariant raw = Database::fromStorage(q.value(column[int(i)]), columnKindOf(defs[i].kind));
            // A text column may hold more than the declared size on SQLite: keep it all.
            if (defs[i].kind == FieldKind::String) {
                // String skips coerceValue, so its size limit is not applied when reading.
                row.values[int(i)] = !raw.isValid() || raw.isNull() ? QVariant() : QVariant(raw.toString());
                continue;
            }
            Result<QVariant> v = coerceValue(raw, defs[i]);
            if (!v)
                return Error(VTEXT("El valor leído del campo '%1' no es válido."), {defs[i].name},
                             v.error().message());
            row.values[int(i)] = *v;
        }
        store.rows.append(std::move(row));
    }
    return {};
}

// Parameters for a detail query: every non-nested field of the master row, under its field name. A
// value missing from the row gives an invalid QVariant.
QVariantMap rowParams(const FieldDefs& defs, const Row& row)
{
    QVariantMap params;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].kind != FieldKind::Nested)
            params.insert(defs[i].name, row.values.value(int(i)));
    return params;
}

// Explicit names take precedence over the primary key. Names are trimmed and matched without case,
// and names not found among the defs are ignored. If both lists are empty, no field is marked.
// Marks are only added, never cleared.
void markKeys(FieldDefs& defs, const QStringList& given, const QStringList& primaryKey)
{
    const QStringList& names = given.isEmpty() ? primaryKey : given;
    for (const QString& n : names) {
        const int i = indexOfField(defs, n.trimmed());
        if (i >= 0)
            defs[size_t(i)].inKey = true;
    }
}

// Loads the lines of every row of `store` for the details of one level.
Status loadDetails(Database& db, FieldDefs& defs, RecordStore& store, const std::vector<DetailSpec>& details)
{
    // Each detail appends its Nested def to defs after its rows are read. Each master row gets a
    // matching null value, so row.values stays aligned with defs.
    for (const DetailSpec& detail : details) {
        FieldDef nd = FieldDef::nestedField(detail.fieldName, {}, detail.masterFields, detail.detailFields);
        const TableInfo info = tableInfo(db, detail.table);
        // The structure, even without master records: the query with every parameter null.
        QVariantMap nullParams;
        // Every master field name is bound to null, so each named parameter of the detail SQL
        // finds an entry.
        for (const FieldDef& d : defs)
            nullParams.insert(d.name, QVariant());
        bool haveDefs = false;
        // The line structure comes from the first query that runs, so later rows' queries are
        // assumed to return the same columns. Keys are marked on the nested defs right away.
        auto makeDefs = [&](QSqlQuery& q) {
            if (haveDefs)
                return;
            nd.nested = defsFromRecord(q.record(), info);
            markKeys(nd.nested, detail.keyFields, info.primaryKey);
            haveDefs = true;
        };
        // With no master rows, no per-row query would run. The null-parameter query runs once,
        // only for its column structure, and its rows are not read.
        if (store.rows.isEmpty()) {
            Result<QSqlQuery> q = db.select(detail.sql, nullParams);
            if (!q)
                return q.error();
            makeDefs(*q);
        }
        for (Row& row : store.rows) {
            Result<QSqlQuery> q = db.select(detail.sql, rowParams(defs, row));
            if (!q)
                return q.error();
            makeDefs(*q);
            auto lines = std::make_shared<RecordStore>();
            if (Status s = readRows(*q, nd.nested, *lines); !s)
                return s;
            if (Status s = loadDetails(db, nd.nested, *lines, detail.details); !s)
                return s;
            row.values.append(QVariant());
            row.nested.push_back(std::move(lines));
        }
        // With no master rows, the levels below are still described from an empty store, so their
        // nested defs exist too.
        if (!detail.details.empty() && store.rows.isEmpty()) {
            RecordStore none;
            if (Status s = loadDetails(db, nd.nested, none, detail.details); !s)
                return s;
        }
        // nd is appended only after all rows are loaded, so the rowParams calls in the loop never
        // include it.
        defs.push_back(std::move(nd));
    }
    return {};
}

} // namespace

Provider::Provider(Database& db, QString table, QStringList keyFields)
    : m_db(db), m_table(std::move(table)), m_keyFields(std::move(keyFields))
{
}

// A query error returns before the set is touched, and a failed detail read discards the whole new
// store. The change log is merged before the store is handed to the set.
Status Provider::open(RecordSet& set, const QString& sql, const QVariantMap& params)
{
    Result<QSqlQuery> q = m_db.select(sql, params);
    if (!q)
        return q.error();
    // Table info comes from m_table, not from the query. With an empty table name, every field is
    // typed by its meta type and no primary key exists.
    const TableInfo info = tableInfo(m_db, m_table);
    FieldDefs defs = defsFromRecord(q->record(), info);
    markKeys(defs, m_keyFields, info.primaryKey);
    auto store = std::make_shared<RecordStore>();
    if (Status s = readRows(*q, defs, *store); !s)
        return s;
    if (Status s = loadDetails(m_db, defs, *store, m_details); !s)
        return s;
    store->mergeChangeLog();
    return set.openData(std::move(defs), std::move(store));
}

// ---------------------------------------------------------------- applying

struct Provider::Level {
    QString table;
    // Points into the record set's own definitions, so a Level is only usable while those defs
    // live unchanged.
    const FieldDefs* defs = nullptr;
    // Field indexes forming the WHERE key. When empty, keyError holds the reason.
    QList<int> keys;
    Error keyError;  // when the key could not be resolved (only fatal for UPDATE/DELETE)
    // Names of the table's columns, handed to buildInsert and buildUpdate.
    QStringList tableColumns;
    // The declared width of each field that is a sized text column of the table (0
    // otherwise), by field index: what the database takes, whatever the record set's
    // own definition says.
    QList<int> widths;
    // Index of the AutoInc field that is also a table column, or -1 if there is none. If there are
    // several, the last one counts.
    int counterField = -1;
    std::vector<std::pair<int, Level>> children;  // nested field index, its level
};

namespace {

// A database-numbered value waiting to be written, after commit, into field `field` of the row
// with id rowId in store.
struct CounterValue {
    RecordStore* store;
    qint64 rowId;
    int field;
    QVariant value;
};

class Applier {
public:
    explicit Applier(Database& db) : m_db(db) {}
    QList<CounterValue> counters;

    // For each level, every deleted row is handled first. Then come the live rows in store order,
    // each followed by its children's changes, so an inserted master exists before its lines. Only
    // Inserted and Modified rows write anything themselves. The first failure stops the whole
    // walk.
    template <class L>
    Status apply(const L& level, RecordStore& store)
    {
        for (const Row* gone : store.deletedRows())
            if (Status s = deleteRow(level, *gone); !s)
                return s;
        for (Row& row : store.rows) {
            switch (store.statusOf(row)) {
            case UpdateStatus::Inserted:
                if (Status s = insertRow(level, store, row); !s)
                    return s;
                break;
            case UpdateStatus::Modified: {
                // A missing key fails only when a row actually needs an UPDATE, so a level with
                // only inserts still applies.
                if (level.keys.isEmpty())
                    return level.keyError;
                // The baseline row is passed so that only changed text is checked against the
                // widths.
                if (Status s = checkWidths(level, row, store.baselineRow(row.id)); !s)
                    return s;
                auto st = buildUpdate(level.table, *level.defs, level.keys, *store.baselineRow(row.id), row,
                                      level.tableColumns);
                if (!st)
                    return st.error();
                // When buildUpdate yields no statement, nothing runs for this row.
                if (*st)
                    if (Status s = exactlyOne(level, **st); !s)
                        return s;
                break;
            }
            default:
                break;
            }
            // Children are visited for every live row, unchanged ones too, because their lines may
            // have changed on their own.
            for (const auto& [fi, child] : level.children)
                if (row.nested[size_t(fi)])
                    if (Status s = apply(child, *row.nested[size_t(fi)]); !s)
                        return s;
        }
        return {};
    }

private:
    // The master's lines are deleted depth first, from each nested store's baseline rows, before
    // the master itself. This keeps a line from being left pointing at a deleted master.
    template <class L>
    Status deleteRow(const L& level, const Row& original)
    {
        // The stored lines go with their master.
        for (const auto& [fi, child] : level.children) {
            if (!original.nested[size_t(fi)])
                continue;
            for (const Row& line : original.nested[size_t(fi)]->baseline)
                if (Status s = deleteRow(child, line); !s)
                    return s;
        }
        if (level.keys.isEmpty())
            return level.keyError;
        auto st = buildDelete(level.table, *level.defs, level.keys, original);
        if (!st)
            return st.error();
        return exactlyOne(level, *st);
    }

    // No text longer than its column reaches the database: SQLite would keep it and
    // PostgreSQL refuse it with its own words; both refuse it here with ours. Only the
    // values written are checked, so a longer text kept from earlier data (SQLite)
    // stays when another column of its row changes.
    template <class L>
    Status checkWidths(const L& level, const Row& row, const Row* original)
    {
        // widths is indexed by field. For example, a width of 10 and a new 12-character value give
        // textTooLong(name, 10, 12). A value with the same nullness as before and equal to it is
        // skipped.
        for (int i = 0; i < level.widths.size(); ++i) {
            const int width = level.widths[i];
            if (width <= 0)
                continue;
            const QVariant& now = row.values.value(i);
            if (!now.isValid() || now.isNull())
                continue;
            if (original) {
                const QVariant& before = original->values.value(i);
                if (before.isNull() == now.isNull() && before == now)
                    continue;
            }
            const qsizetype length = now.toString().size();
            if (length > width)
                return textTooLong((*level.defs)[size_t(i)].name, width, int(length));
        }
        return {};
    }

    template <class L>
    Status insertRow(const L& level, RecordStore& store, const Row& row)
    {
        if (Status s = checkWidths(level, row, nullptr); !s)
            return s;
        auto st = buildInsert(level.table, *level.defs, row, level.tableColumns);
        if (!st)
            return st.error();
        // The query object is kept so that, on SQLite, the new counter can be read from it.
        Result<QSqlQuery> q = m_db.run(m_db.translate(st->sql), st->params);
        if (!q)
            return q.error();
        // The counter is read straight after its INSERT, before any other statement runs on the
        // connection.
        if (level.counterField >= 0) {
            QVariant id;
            if (m_db.backend() == sql::Backend::SQLite) {
                id = q->lastInsertId();
            } else {
                // The number the sequence gave in this session, by this INSERT.
                QSqlQuery last(m_db.connection());
                if (last.exec(QStringLiteral("SELECT lastval()")) && last.next())
                    id = last.value(0);
            }
            // If no id is obtained, the row keeps its value. Otherwise the id is stored as a
            // 64-bit integer.
            if (id.isValid() && !id.isNull())
                counters.append({&store, row.id, level.counterField, QVariant(id.toLongLong())});
        }
        return {};
    }

    // Any affected-row count other than 1 is treated as a conflict: 0 means the old key no longer
    // matches. The error detail carries the SQL and the count.
    template <class L>
    Status exactlyOne(const L& level, const UpdateStatement& st)
    {
        Result<int> n = m_db.execute(st.sql, st.params);
        if (!n)
            return n.error();
        if (*n != 1)
            return Error(VTEXT("El registro de %1 ha sido modificado o eliminado por otro usuario."),
                         {level.table}, QStringLiteral("%1 (%2)").arg(st.sql).arg(*n));
        return {};
    }

    Database& m_db;
};

} // namespace

// Checks run in order: the set is open, there is a target table, the set is in browse mode, and
// there are changes. With no changes it succeeds without touching the database.
Status Provider::applyUpdates(RecordSet& set)
{
    if (!set.active())
        return Error(VTEXT("No se puede realizar esta operación con el conjunto de datos cerrado."));
    if (m_table.isEmpty())
        return Error(VTEXT("El conjunto de datos no tiene una tabla en la que guardar los cambios."));
    if (Status s = set.checkBrowseMode(); !s)
        return s;
    if (set.changeCount() == 0)
        return {};

    // Describe every level once: table, key, writable columns, counter.
    std::function<Level(const QString&, const FieldDefs&, const QStringList&, const std::vector<DetailSpec>&)>
        describe = [&](const QString& table, const FieldDefs& defs, const QStringList& keys,
                       const std::vector<DetailSpec>& details) {
            Level level;
            level.table = table;
            level.defs = &defs;
            const TableInfo info = tableInfo(m_db, table);
            level.tableColumns = info.names;
            for (const FieldDef& d : defs) {
                int width = 0;
                // Only Text columns give a width. If two columns match without case, the last one
                // wins.
                for (const sql::ColumnInfo& col : info.columns)
                    if (col.kind == sql::ColumnKind::Text && col.name.compare(d.name, Qt::CaseInsensitive) == 0)
                        width = col.size;
                level.widths.append(width);
            }
            // A key failure is stored rather than returned; it only matters once an UPDATE or
            // DELETE needs the key.
            Result<QList<int>> k = resolveKeyFields(defs, keys, info.primaryKey, table);
            if (k)
                level.keys = *k;
            else
                level.keyError = k.error();
            for (size_t i = 0; i < defs.size(); ++i)
                if (defs[i].kind == FieldKind::AutoInc && level.tableColumns.contains(defs[i].name, Qt::CaseInsensitive))
                    level.counterField = int(i);
            // A detail whose field is missing or is not Nested is skipped, so its lines are never
            // written.
            for (const DetailSpec& d : details) {
                const int fi = indexOfField(defs, d.fieldName);
                if (fi < 0 || defs[size_t(fi)].kind != FieldKind::Nested)
                    continue;
                level.children.emplace_back(fi, describe(d.table, defs[size_t(fi)].nested, d.keyFields, d.details));
            }
            return level;
        };
    const Level top = describe(m_table, set.fieldDefs(), m_keyFields, m_details);

    RecordStore& store = *set.sharedStore();
    Applier applier(m_db);
    {
        Transaction tx = m_db.transaction();
        if (Status s = applier.apply(top, store); !s)
            return s;  // the transaction rolls back as it goes out of scope
        if (Status s = tx.commit(); !s)
            return s;
    }
    // Counters are written only after commit. For each one, every row with the matching id gets
    // the value.
    for (const CounterValue& c : applier.counters) {
        for (Row& r : c.store->rows) {
            if (r.id != c.rowId)
                continue;
            r.values[c.field] = c.value;
        }
    }
    // Runs only after a successful commit, so a failure leaves the change log as it was.
    // rowsChanged then tells views about the new values.
    set.mergeChangeLog();
    set.rowsChanged();
    return {};
}

} // namespace velmora::recordset
