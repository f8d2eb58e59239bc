/*
 * Shows the rows of a list's SQL query in a Qt table model, page by page. open() translates the
 * query, learns its columns from an empty-result probe and counts the rows, reading the first page
 * along the way. Cell reads go through page(), which serves a small most-recently-used cache or
 * fetches one page with LIMIT/OFFSET, starting from the nearest anchor row whose order values are
 * known. Sort specs and column filters are stored state that every generated query turns into
 * ORDER BY and bound LIKE conditions; changing them empties the cache and anchors through reset().
 * Sort and search indexes are built lazily, on a background connection when the database is an
 * SQLite file.
 */
#include "forms/server_mode_source.h"

#include "data/localization/shown_text.h"
#include "data/search_index.h"

#include <QCryptographicHash>
#include <QThread>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace velmora::forms {

using sql::Backend;
using sql::ColumnKind;

namespace {

// The wrapped base query gets this alias in every generated statement, as in "SELECT * FROM (base)
// vel_q ...". Columns can then be named vel_q."name" whatever tables the base query uses inside.
const QString kAlias = QStringLiteral("vel_q");

// Gives the kind of a result column that the schema does not describe, such as an expression, from
// the Qt type the driver reports. Any type not listed, strings included, counts as Text. This path
// never yields Memo, Counter or Currency.
ColumnKind kindFromMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return ColumnKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnKind::Float;
    case QMetaType::Bool:
        return ColumnKind::Boolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return ColumnKind::DateTime;
    case QMetaType::QByteArray:
        return ColumnKind::Binary;
    default:
        return ColumnKind::Text;
    }
}

// Unknown is grouped with the text kinds, so on PostgreSQL a column of unknown type also gets the
// byte-order collation, in the ORDER BY as in the sort indexes.
bool isTextual(ColumnKind k)
{
    return k == ColumnKind::Text || k == ColumnKind::Memo || k == ColumnKind::Unknown;
}

// Builds the bound pattern of a column filter. Each backslash, percent and underscore gets a
// backslash in front, which the ESCAPE '\' of filterClause reads as "literal", and % on both sides
// matches the text anywhere. Example: 5%_a becomes %5\%\_a%.
QString likePattern(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

// Reduces schema kinds to the classes the search builder switches on: Counter joins Integer and
// Currency joins Float. Binary and Unknown give Other, for which searchClause adds no clause.
FieldClass fieldClassOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return FieldClass::Text;
    case ColumnKind::Memo:
        return FieldClass::Memo;
    case ColumnKind::Integer:
    case ColumnKind::Counter:
        return FieldClass::Integer;
    case ColumnKind::Float:
    case ColumnKind::Currency:
        return FieldClass::Float;
    case ColumnKind::DateTime:
        return FieldClass::DateTime;
    case ColumnKind::Boolean:
        return FieldClass::Boolean;
    case ColumnKind::Binary:
    case ColumnKind::Unknown:
        return FieldClass::Other;
    }
    return FieldClass::Other;
}

ServerModeSource::ServerModeSource(QObject* parent) : QAbstractTableModel(parent) {}

ServerModeSource::ServerModeSource(Database* db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

// A QThread must not be destroyed while it runs, so both background builds are joined before the
// owning pointers release them.
ServerModeSource::~ServerModeSource()
{
    waitForSortIndexes();
    waitForSearchIndex();
}

// Joins a running or finished search-index build and drops the thread; it does nothing when none
// was started. The schema cache is invalidated only after a join, so later schema reads see the
// index made on the other connection.
void ServerModeSource::waitForSearchIndex()
{
    if (m_searchIndexThread) {
        m_searchIndexThread->wait();
        m_searchIndexThread.reset();
        // Made on another connection: this one's idea of the schema is out of date.
        if (m_db)
            m_db->invalidateSchema();
    }
}

// At most one attempt is made per base table, keyed by the case-folded name in m_searchIndexTried,
// so a skipped or failed build is not retried during this object's life. An earlier build that has
// already finished is reaped first, so its schema invalidation happens before searchIndexIsCurrent
// is asked.
void ServerModeSource::ensureSearchIndex()
{
    if (!m_db)
        return;
    if (m_searchIndexThread && m_searchIndexThread->isFinished())
        waitForSearchIndex();
    const QString table = baseTable();
    // An empty name means baseTable() could not read the query's first FROM table, or there is no
    // database.
    if (table.isEmpty() || m_searchIndexTried.contains(table.toCaseFolded()))
        return;
    m_searchIndexTried.insert(table.toCaseFolded());
    if (searchIndexIsCurrent(*m_db, table))
        return;
    const ConnectionSettings& settings = m_db->settings();
    // Only an SQLite file can be opened by a second connection. Each connection to ":memory:" gets
    // a database of its own, so a background build there would index an empty database.
    if (settings.backend == Backend::SQLite && !settings.file.isEmpty()
        && settings.file != QLatin1String(":memory:")) {
        // Joins a build that may still be running for another table before the thread pointer is
        // replaced, so at most one search-index build runs at a time.
        waitForSearchIndex();
        // The lambda captures the settings and the table name by value and opens its own
        // connection, so the thread touches neither this object nor m_db.
        m_searchIndexThread.reset(QThread::create([settings, table] {
            auto db = Database::open(settings);
            if (db)
                (void)createSearchIndex(**db, table); // not there: the searches read the table
        }));
        m_searchIndexThread->start();
        return;
    }
    // A search that cannot have its index still runs, reading the table.
    (void)createSearchIndex(*m_db, table);
}

// Joins the background sort-index build, if any. Unlike waitForSearchIndex it does not invalidate
// the schema, because ensureSortIndex marks its statement as no schema change.
void ServerModeSource::waitForSortIndexes()
{
    if (m_indexThread) {
        m_indexThread->wait();
        m_indexThread.reset();
    }
}

// Switching databases closes an open list, since its fields and cached pages came from the old
// database. It also forgets which fields were indexed, so the next sort tries its index on the new
// database. m_searchIndexTried is kept.
void ServerModeSource::setDatabase(Database* db)
{
    if (m_db != db && m_open)
        close();
    m_db = db;
    m_indexedFields.clear();
}

// Only stores the text; it is translated on the next open(). refresh() on an open list keeps the
// earlier translation and fields.
void ServerModeSource::setSQL(const QString& accessSql)
{
    m_sql = accessSql;
}

// Names are split at ';', trimmed, and blanks are dropped, so "ID; ;Linea" gives ID and Linea.
// Their order is the tie-breaker order in ORDER BY and the order of keyOfRow's values.
void ServerModeSource::setKeyFieldNames(const QString& names)
{
    m_keyFields.clear();
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            m_keyFields.append(n.trimmed());
}

// Clamps the size to at least 1. page() finds cached pages by first row == pageNo * m_pageSize, so
// every cached page and every anchor is dropped; m_count is kept.
void ServerModeSource::setPageSize(int rows)
{
    m_pageSize = std::max(1, rows);
    m_pages.clear();
    m_anchors.clear();
}

// page() keeps the most recently used page at the front, so the excess is trimmed from the back,
// least recently used first.
void ServerModeSource::setCachedPages(int pages)
{
    m_cachedPages = std::max(1, pages);
    while (int(m_pages.size()) > m_cachedPages)
        m_pages.pop_back();
}

// Emits errorOccurred and returns the same error as a Status, so a caller can signal and return in
// one step. The const_cast lets const paths such as page() report too.
Status ServerModeSource::fail(Error e) const
{
    Q_EMIT const_cast<ServerModeSource*>(this)->errorOccurred(e);
    return e;
}

// ---------------------------------------------------------------------------------------
// Opening

Status ServerModeSource::open()
{
    // The key columns are required because every ORDER BY ends with them to make the order total,
    // and seeks, keyOfRow and rowOfKey depend on that.
    if (!m_db)
        return fail(Error(VTEXT("La base de datos no está abierta.")));
    if (m_keyFields.isEmpty())
        return fail(Error(VTEXT("La lista no tiene columnas clave.")));
    // From here to either endResetModel, views see one reset. m_open stays false meanwhile, so
    // value() and keyOfRow() return nothing if they are asked.
    beginResetModel();
    m_open = false;
    m_pages.clear();
    m_anchors.clear();
    m_broken = false;
    // Translated on every open, so the statement follows the last setSQL and the database's
    // dialect. m_base.parameters are the base query's own placeholder names; every generated query
    // starts from them and appends its own.
    m_base = m_db->translate(m_sql);
    Status s = describeFields();
    if (s.ok()) {
        // Each key must be a column of the result, since ORDER BY, seek clauses and keyOfRow refer
        // to it by name.
        for (const QString& k : m_keyFields)
            if (fieldIndex(k) < 0) {
                s = Error(VTEXT("La consulta no tiene la columna clave %1."), {k});
                break;
            }
    }
    // A sort or filter on a column the new query lacks is dropped rather than failing.
    if (s.ok()) {
        m_sort.erase(std::remove_if(m_sort.begin(), m_sort.end(),
                                    [this](const SortSpec& sp) { return fieldIndex(sp.field) < 0; }),
                     m_sort.end());
        for (auto it = m_filters.begin(); it != m_filters.end();)
            it = fieldIndex(it.key()) < 0 ? m_filters.erase(it) : std::next(it);
        // readCount also caches the first page and its anchors, which is why the cache and anchors
        // were emptied above.
        s = readCount();
    }
    // On failure the field lists are emptied, so fieldIndex finds nothing and the view gets an
    // empty model with no columns.
    if (!s.ok()) {
        m_fieldNames.clear();
        m_kinds.clear();
        m_fieldByFolded.clear();
        m_count = 0;
        endResetModel();
        return fail(s.error());
    }
    m_open = true;
    endResetModel();
    Q_EMIT opened();
    return Status::success();
}

// Returns early only when the list is already closed and has no fields. Sort and filters are kept,
// so a later open() applies them again, minus any on columns the new query lacks.
void ServerModeSource::close()
{
    if (!m_open && m_fieldNames.isEmpty())
        return;
    beginResetModel();
    m_open = false;
    m_count = 0;
    m_pages.clear();
    m_anchors.clear();
    m_fieldNames.clear();
    m_kinds.clear();
    m_fieldByFolded.clear();
    endResetModel();
    Q_EMIT closed();
}

// A closed list reopens in full, re-translating m_sql. An open one keeps its fields and
// translation; it only drops the cache and counts again.
Status ServerModeSource::refresh()
{
    if (!m_open)
        return open();
    return reset(true);
}

// Clears m_broken so page() fetches again after an earlier failure. With recount false the row
// count is kept, which suits a sort change: sorting changes the order, not which rows match. A
// failed count leaves an empty model.
Status ServerModeSource::reset(bool recount)
{
    beginResetModel();
    m_pages.clear();
    m_anchors.clear();
    m_broken = false;
    Status s = recount ? readCount() : Status::success();
    if (!s.ok())
        m_count = 0;
    endResetModel();
    if (!s.ok())
        return fail(s.error());
    return s;
}

QString ServerModeSource::baseTable() const
{
    // The table the list is over: the first name after FROM. Only used to place sort
    // indexes, so a query it cannot read simply gets none.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Reads m_sql, the untranslated text, and allows [ ] around the name, so "SELECT * FROM
    // [Clientes] c" captures Clientes. The name returned is the one the schema gives for it.
    const QRegularExpressionMatch m = from.match(m_sql);
    if (!m.hasMatch() || !m_db)
        return {};
    return m_db->schema().tableName(m.captured(1));
}

Status ServerModeSource::describeFields()
{
    m_fieldNames.clear();
    m_kinds.clear();
    m_fieldByFolded.clear();
    // The probe needs the query to return rows. The wrapper WHERE 1 = 0 below yields column names
    // and driver types without reading any row.
    if (!m_base.returnsRows)
        return Error(VTEXT("La consulta de la lista no devuelve filas."), {}, m_sql);

    sql::TranslatedStatement probe = m_base;
    probe.sql = QStringLiteral("SELECT * FROM (%1) %2 WHERE 1 = 0").arg(m_base.sql, kAlias);
    Result<QSqlQuery> q = m_db->run(probe, {});
    if (!q)
        return q.error();
    const QSqlRecord rec = q->record();

    const QString table = baseTable();
    const QList<sql::ColumnInfo> columns = table.isEmpty() ? QList<sql::ColumnInfo>() : m_db->schema().columns(table);
    // A name such as T.col is looked up among table T's columns; any other name among the base
    // table's. The match is case-insensitive. It returns false when nothing matches, and the
    // driver's type is used instead.
    auto schemaKind = [&](const QString& name, ColumnKind* kind) {
        QString t = table;
        QString c = name;
        QList<sql::ColumnInfo> cols = columns;
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            t = m_db->schema().tableName(name.left(dot));
            c = name.mid(dot + 1);
            cols = t.isEmpty() ? QList<sql::ColumnInfo>() : m_db->schema().columns(t);
        }
        for (const sql::ColumnInfo& ci : cols)
            if (ci.name.compare(c, Qt::CaseInsensitive) == 0) {
                *kind = ci.kind;
                return true;
            }
        return false;
    };

    // The schema's kind is preferred because only it can tell Memo, Counter or Currency. If two
    // columns fold to the same name, the later one replaces the earlier in m_fieldByFolded.
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        ColumnKind kind = ColumnKind::Unknown;
        if (!schemaKind(f.name(), &kind))
            kind = kindFromMetaType(f.metaType().id());
        m_fieldNames.append(f.name());
        m_kinds.append(kind);
        m_fieldByFolded.insert(f.name().toCaseFolded(), i);
    }
    return Status::success();
}

Status ServerModeSource::readCount()
{
    // The first page is read before counting: a search that matches less than a page
    // then needs no COUNT(*), which would scan a million rows a second time. Otherwise
    // the page stays cached for the grid's first screen.
    {
        QStringList names = m_base.parameters;
        QVariantMap params;
        const QString where = filterClause(names, params);
        sql::TranslatedStatement st = m_base;
        // Asks for one row more than a page; the extra row only shows that more exist and is
        // dropped. Example with size 100: a filter matching 37 rows returns 37, so complete is
        // true and m_count is 37 with no COUNT(*). A full 101 rows means the count query runs.
        st.sql = QStringLiteral("SELECT * FROM (%1) %2%3 ORDER BY %4 LIMIT %5")
                     .arg(m_base.sql, kAlias, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                          orderByClause(false), QString::number(m_pageSize + 1));
        st.parameters = names;
        ++m_stats.pageQueries;
        Result<QSqlQuery> q = m_db->run(st, params);
        if (!q)
            return q.error();
        Page first;
        const int columns = int(m_fieldNames.size());
        while (q->next()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(q->value(c));
            first.rows.append(std::move(row));
        }
        const bool complete = first.rows.size() <= m_pageSize;
        if (!complete)
            first.rows.removeLast();
        // Records the order values of row 0 and of the page's last row, so fetchPage can seek on
        // from either end.
        rememberAnchors(first);
        m_pages.push_front(std::move(first));
        if (complete) {
            m_count = int(m_pages.front().rows.size());
            return Status::success();
        }
    }
    // filterClause is called again because each statement needs its own list of parameter names in
    // the order of its ? marks. The count needs no ORDER BY.
    QStringList names = m_base.parameters;
    QVariantMap params;
    const QString where = filterClause(names, params);
    sql::TranslatedStatement st = m_base;
    st.sql = QStringLiteral("SELECT COUNT(*) FROM (%1) %2%3")
                 .arg(m_base.sql, kAlias, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    st.parameters = names;
    Result<QSqlQuery> q = m_db->run(st, params);
    if (!q)
        return q.error();
    m_count = q->next() ? q->value(0).toInt() : 0;
    return Status::success();
}

// ---------------------------------------------------------------------------------------
// Fields and values

int ServerModeSource::fieldIndex(const QString& name) const
{
    // The lookup uses case-folded names, so cliente finds Cliente. It returns -1 for a name not in
    // the current result, and for every name after close().
    return m_fieldByFolded.value(name.toCaseFolded(), -1);
}

FieldClass ServerModeSource::fieldClass(const QString& name) const
{
    return fieldClass(fieldIndex(name));
}

FieldClass ServerModeSource::fieldClass(int column) const
{
    return fieldClassOf(fieldKind(column));
}

ColumnKind ServerModeSource::fieldKind(int column) const
{
    // An out-of-range index, such as the -1 of an unknown name, gives Unknown, which fieldClassOf
    // maps to Other.
    return column >= 0 && column < m_kinds.size() ? m_kinds[column] : ColumnKind::Unknown;
}

QVariant ServerModeSource::fromStored(const QVariant& v, int column) const
{
    // The cache keeps values as the query returned them; conversion by column kind through
    // Database::fromStorage happens on each read.
    return Database::fromStorage(v, fieldKind(column));
}

QVariant ServerModeSource::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

// The page number is row / m_pageSize: with size 100, row 250 is page 2, whose first row is 200,
// so it is row 50 of that page. A page shorter than expected, or none at all, gives an empty value
// instead of a read past its end. Reading a cell may run a page query.
QVariant ServerModeSource::value(int row, int column) const
{
    if (!m_open || row < 0 || row >= m_count || column < 0 || column >= m_fieldNames.size())
        return {};
    const Page* p = page(row / m_pageSize);
    if (!p || row - p->first >= p->rows.size())
        return {};
    return fromStored(p->rows[row - p->first].value(column), column);
}

// Gives the key values in m_keyFields order, converted like cell values. The list is empty for a
// row out of range or a page that could not be read.
QVariantList ServerModeSource::keyOfRow(int row) const
{
    QVariantList key;
    if (!m_open || row < 0 || row >= m_count)
        return key;
    const Page* p = page(row / m_pageSize);
    if (!p || row - p->first >= p->rows.size())
        return key;
    const QVariantList& r = p->rows[row - p->first];
    for (const QString& k : m_keyFields) {
        const int c = fieldIndex(k);
        key.append(fromStored(r.value(c), c));
    }
    return key;
}

// ---------------------------------------------------------------------------------------
// SQL pieces

QString ServerModeSource::quoted(const QString& name) const
{
    // Double quotes inside the name are doubled, so a"b becomes "a""b".
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString ServerModeSource::columnRef(const QString& field) const
{
    // Uses the result's exact spelling when the name is known, so a case variant from a caller
    // still refers to the column as the query returned it.
    const int i = fieldIndex(field);
    const QString exact = i >= 0 ? m_fieldNames[i] : field;
    QString ref = kAlias + QLatin1Char('.') + quoted(exact);
    // The program's ORDER BY compares texts byte by byte on PostgreSQL as on SQLite;
    // comparisons and the sort indexes must use the same collation as the order.
    if (m_db && m_db->backend() == Backend::PostgreSQL && isTextual(fieldKind(i)))
        ref += QStringLiteral(" COLLATE \"C\"");
    return ref;
}

// Sort fields come first, then any key not already among them, compared case-insensitively. A sort
// on Fecha with key ID gives Fecha, ID; a sort on ID alone gives ID. The keys make the order
// total, so OFFSET and seeks land on the same rows every time.
QStringList ServerModeSource::orderFields() const
{
    QStringList out;
    for (const SortSpec& s : m_sort)
        if (!out.contains(s.field, Qt::CaseInsensitive))
            out.append(s.field);
    for (const QString& k : m_keyFields)
        if (!out.contains(k, Qt::CaseInsensitive))
            out.append(k);
    return out;
}

Qt::SortOrder ServerModeSource::orderOf(int i) const
{
    // Example: with Fecha sorted descending, the key ID also goes descending, giving ORDER BY
    // Fecha DESC, ID DESC.
    if (i < m_sort.size())
        return m_sort[i].order;
    // The key tie-breaker follows the last sorted column, so one index (column, key)
    // serves both directions.
    return m_sort.isEmpty() ? Qt::AscendingOrder : m_sort.last().order;
}

QString ServerModeSource::orderByClause(bool reversed) const
{
    const QStringList fields = orderFields();
    const bool pg = m_db->backend() == Backend::PostgreSQL;
    QStringList parts;
    for (int i = 0; i < fields.size(); ++i) {
        bool asc = orderOf(i) == Qt::AscendingOrder;
        // reversed flips every column, so a page can be read backwards from an anchor after it or
        // from the end of the list.
        if (reversed)
            asc = !asc;
        // Nulls sort as the smallest value (first going up, last going down), as on
        // SQLite and in Access.
        QString part = columnRef(fields[i]) + (asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        if (pg)
            part += asc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

// Gives the AND of all column filters and appends one parameter name per ? to names, in the same
// order, numbered from vel_f1 on each call. A filter on a column the result lacks is skipped. On
// PostgreSQL the column is cast to text and compared with ILIKE, ignoring case; other databases
// use LIKE on the column as it is.
QString ServerModeSource::filterClause(QStringList& names, QVariantMap& params) const
{
    QStringList conds;
    const bool pg = m_db->backend() == Backend::PostgreSQL;
    int n = 0;
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
        const int i = fieldIndex(it.key());
        if (i < 0)
            continue;
        const QString param = QStringLiteral("vel_f%1").arg(++n);
        const QString col = kAlias + QLatin1Char('.') + quoted(m_fieldNames[i]);
        // The user's text is a bound value; '%', '_' and '\' in it are matched literally.
        if (pg)
            conds.append(QStringLiteral("CAST(%1 AS TEXT) ILIKE ? ESCAPE '\\'").arg(col));
        else
            conds.append(QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(col));
        names.append(param);
        params.insert(param, likePattern(it.value()));
    }
    return conds.join(QStringLiteral(" AND "));
}

// Gives the condition for rows strictly beyond the anchor in the walking direction. after false
// turns the direction round, as rowOfKey uses it to count the rows before an anchor; reversed does
// the same for a backward read. Only the first min(fields, anchor) columns take part, and their
// parameters are numbered on from params.size().
QString ServerModeSource::seekClause(const QVariantList& anchor, bool after, bool reversed, QStringList& names,
                                     QVariantMap& params) const
{
    const QStringList fields = orderFields();
    const int n = std::min<int>(fields.size(), anchor.size());
    auto bind = [&](const QVariant& v) {
        const QString p = QStringLiteral("vel_s%1").arg(params.size() + 1);
        names.append(p);
        params.insert(p, v);
        return QStringLiteral("?");
    };
    // "Goes up" for column i in the direction we walk.
    QList<bool> up;
    bool sameDirection = true;
    bool anyNull = false;
    for (int i = 0; i < n; ++i) {
        bool asc = orderOf(i) == Qt::AscendingOrder;
        if (reversed)
            asc = !asc;
        if (!after)
            asc = !asc;
        up.append(asc);
        if (up[i] != up[0])
            sameDirection = false;
        if (anchor[i].isNull())
            anyNull = true;
    }
    if (n == 0)
        return {};

    // Key columns and Boolean columns are treated as never null, so no IS NULL alternative is
    // added for them.
    auto nullable = [&](int i) {
        if (m_keyFields.contains(fields[i], Qt::CaseInsensitive))
            return false;
        return fieldKind(fieldIndex(fields[i])) != ColumnKind::Boolean;
    };
    // Where nulls fall in the walking direction: nulls are the smallest value, so they
    // come after every value when walking down.
    if (sameDirection && !anyNull) {
        // One row-value comparison: the form both databases turn into an index range.
        QStringList cols, marks;
        for (int i = 0; i < n; ++i) {
            cols.append(columnRef(fields[i]));
            marks.append(bind(anchor[i]));
        }
        // Example: for order Fecha ASC, ID ASC walking forward from anchor (a, 7), this gives
        // (vel_q."Fecha", vel_q."ID") > (?, ?). Walking down, rows with a null first column come
        // after every value, hence the added OR ... IS NULL.
        QString cond = QStringLiteral("(%1) %2 (%3)")
                           .arg(cols.join(QStringLiteral(", ")), up[0] ? QStringLiteral(">") : QStringLiteral("<"),
                                marks.join(QStringLiteral(", ")));
        if (!up[0] && nullable(0))
            cond = QStringLiteral("(%1 OR %2 IS NULL)").arg(cond, columnRef(fields[0]));
        return cond;
    }
    // General form: for some i, the columns before i are equal and column i is beyond.
    QStringList alternatives;
    // Example: for order Nombre ASC, ID DESC walking forward from (x, 7), this gives (Nombre > ?)
    // OR (Nombre = ? AND ID < ?). ID is a key, so it gets no IS NULL branch. A null anchor value
    // is matched with IS NULL in the equality terms.
    for (int i = 0; i < n; ++i) {
        QStringList terms;
        for (int j = 0; j < i; ++j)
            terms.append(anchor[j].isNull() ? QStringLiteral("%1 IS NULL").arg(columnRef(fields[j]))
                                            : QStringLiteral("%1 = %2").arg(columnRef(fields[j]), bind(anchor[j])));
        QString beyond;
        if (anchor[i].isNull())
            beyond = up[i] ? QStringLiteral("%1 IS NOT NULL").arg(columnRef(fields[i])) : QString();
        else if (up[i])
            beyond = QStringLiteral("%1 > %2").arg(columnRef(fields[i]), bind(anchor[i]));
        else
            beyond = nullable(i) ? QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(columnRef(fields[i]), bind(anchor[i]))
                                 : QStringLiteral("%1 < %2").arg(columnRef(fields[i]), bind(anchor[i]));
        if (beyond.isEmpty())
            continue; // nothing lies beyond a null when walking down
        terms.append(beyond);
        alternatives.append(QStringLiteral("(") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(")"));
    }
    // Reached when every alternative was skipped, for example a single null anchor value walked
    // downward: then no row lies beyond.
    if (alternatives.isEmpty())
        return QStringLiteral("1 = 0");
    return QStringLiteral("(") + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// ---------------------------------------------------------------------------------------
// Pages

const ServerModeSource::Page* ServerModeSource::page(int pageNo) const
{
    // Pages are found by their first row. A hit is moved to the front with splice, without a copy,
    // which keeps m_pages in most-recently-used order. The returned pointer is for immediate use,
    // since a later fetch can trim that page away.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (it->first == pageNo * m_pageSize) {
            if (it != m_pages.begin())
                m_pages.splice(m_pages.begin(), m_pages, it);
            return &m_pages.front();
        }
    }
    // After one failed fetch, misses return null without querying until reset() clears the flag.
    if (m_broken)
        return nullptr;
    Result<Page> p = fetchPage(pageNo);
    if (!p) {
        // One report per failure; the view asks for many cells of the same page.
        m_broken = true;
        (void)fail(p.error());
        return nullptr;
    }
    m_pages.push_front(std::move(p.value()));
    while (int(m_pages.size()) > m_cachedPages)
        m_pages.pop_back();
    return &m_pages.front();
}

void ServerModeSource::rememberAnchors(const Page& p) const
{
    // Stores the raw order values of the page's first and last rows under their row numbers. These
    // are the points fetchPage and seekClause can start from; they are compared in SQL against the
    // stored values, so no conversion is done.
    if (p.rows.isEmpty())
        return;
    const QStringList fields = orderFields();
    auto valuesOf = [&](const QVariantList& row) {
        QVariantList v;
        for (const QString& f : fields)
            v.append(row.value(fieldIndex(f)));
        return v;
    };
    m_anchors.insert(p.first, valuesOf(p.rows.first()));
    m_anchors.insert(p.first + int(p.rows.size()) - 1, valuesOf(p.rows.last()));
}

Result<ServerModeSource::Page> ServerModeSource::fetchPage(int pageNo) const
{
    Page page;
    page.first = pageNo * m_pageSize;
    // Gives the number of rows left for this page: with 250 rows and size 100, page 2 gets 50 and
    // page 3 gets 0. An empty page returns without a query.
    const int length = std::min(m_pageSize, m_count - page.first);
    if (length <= 0)
        return page;
    const int last = page.first + length - 1;

    // The nearest row whose order values are known: the start, the end, or the edge of a
    // page read before. The distance is how many rows the database must count past;
    // reading on from a neighbouring page, the first page or the last one costs none.
    int anchorRow = -1;           // -1: the start of the list
    bool walkBack = false;
    qint64 distance = page.first; // rows between the start and the page
    const qint64 fromEnd = qint64(m_count) - 1 - last;
    // Example: with 1000 rows and size 100, page 7 covers rows 700 to 799. It lies 700 rows from
    // the start but 200 from the end, so it is read backwards from the end with OFFSET 200. If row
    // 699 is an anchor, the check below brings the distance to 0, reading forward from it.
    if (fromEnd < distance) {
        distance = fromEnd;
        walkBack = true;
        anchorRow = m_count; // the end of the list
    }
    auto below = m_anchors.lowerBound(page.first);
    if (below != m_anchors.begin()) {
        auto prev = std::prev(below);
        // prev is the greatest anchor row before the page; the rows strictly between it and the
        // page are the ones to skip.
        if (page.first - prev.key() - 1 < distance) {
            distance = page.first - prev.key() - 1;
            walkBack = false;
            anchorRow = prev.key();
        }
    }
    // The first anchor row after the page's last row; reading backwards from it skips the rows in
    // between.
    auto above = m_anchors.upperBound(last);
    if (above != m_anchors.end() && above.key() - last - 1 < distance) {
        distance = above.key() - last - 1;
        walkBack = true;
        anchorRow = above.key();
    }

    QStringList names = m_base.parameters;
    QVariantMap params;
    QStringList where;
    const QString filters = filterClause(names, params);
    if (!filters.isEmpty())
        where.append(filters);
    // A start (-1) or end (m_count) anchor needs no seek, since the plain or reversed ORDER BY
    // already begins there. The seek is strict, so the anchor row itself is excluded and OFFSET
    // counts only the rows between.
    if (anchorRow >= 0 && anchorRow < m_count)
        where.append(seekClause(m_anchors.value(anchorRow), true, walkBack, names, params));

    sql::TranslatedStatement st = m_base;
    st.sql = QStringLiteral("SELECT * FROM (%1) %2%3 ORDER BY %4 LIMIT %5")
                 .arg(m_base.sql, kAlias,
                      where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                      orderByClause(walkBack), QString::number(length));
    if (distance > 0)
        st.sql += QStringLiteral(" OFFSET %1").arg(distance);
    st.parameters = names;
    ++m_stats.pageQueries;
    // Counts the rows the database had to skip; these are the rows a nearer anchor would have
    // saved.
    m_stats.rowsSkipped += distance;

    Result<QSqlQuery> q = m_db->run(st, params);
    if (!q)
        return q.error();
    const int columns = int(m_fieldNames.size());
    while (q->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(q->value(c));
        page.rows.append(std::move(row));
    }
    // A backward read returns rows in reverse list order; they are put back in order before their
    // anchors are remembered.
    if (walkBack)
        std::reverse(page.rows.begin(), page.rows.end());
    rememberAnchors(page);
    return page;
}

// ---------------------------------------------------------------------------------------
// Finding a key

Result<int> ServerModeSource::rowOfKey(const QVariantList& key)
{
    // Returns -1 when closed, when the key has the wrong number of values, or when no row with
    // that key passes the filters. Two queries are run: the first reads the record's order values,
    // the second counts the rows before it in the current order, which is its row number. Query
    // errors are both signalled and returned.
    if (!m_open)
        return -1;
    if (key.size() != m_keyFields.size())
        return -1;
    const QStringList fields = orderFields();

    // The order values of that record, if it is in the list at all.
    QStringList names = m_base.parameters;
    QVariantMap params;
    QStringList where;
    const QString filters = filterClause(names, params);
    if (!filters.isEmpty())
        where.append(filters);
    for (int i = 0; i < m_keyFields.size(); ++i) {
        const QString p = QStringLiteral("vel_k%1").arg(i + 1);
        where.append(QStringLiteral("%1 = ?").arg(columnRef(m_keyFields[i])));
        names.append(p);
        // Key values are converted to their stored form because they are bound against stored
        // columns.
        params.insert(p, m_db->toStorage(key[i]));
    }
    QStringList cols;
    for (const QString& f : fields)
        cols.append(kAlias + QLatin1Char('.') + quoted(m_fieldNames.value(fieldIndex(f))));
    sql::TranslatedStatement st = m_base;
    st.sql = QStringLiteral("SELECT %1 FROM (%2) %3 WHERE %4")
                 .arg(cols.join(QStringLiteral(", ")), m_base.sql, kAlias, where.join(QStringLiteral(" AND ")));
    st.parameters = names;
    Result<QSqlQuery> q = m_db->run(st, params);
    if (!q) {
        (void)fail(q.error());
        return q.error();
    }
    if (!q->next())
        return -1;
    QVariantList anchor;
    for (int i = 0; i < fields.size(); ++i)
        anchor.append(q->value(i));

    // Its row is the number of rows before it in the current order.
    names = m_base.parameters;
    params.clear();
    where.clear();
    const QString filters2 = filterClause(names, params);
    if (!filters2.isEmpty())
        where.append(filters2);
    where.append(seekClause(anchor, false, false, names, params));
    st.sql = QStringLiteral("SELECT COUNT(*) FROM (%1) %2 WHERE %3")
                 .arg(m_base.sql, kAlias, where.join(QStringLiteral(" AND ")));
    st.parameters = names;
    Result<QSqlQuery> c = m_db->run(st, params);
    if (!c) {
        (void)fail(c.error());
        return c.error();
    }
    const int row = c->next() ? c->value(0).toInt() : -1;
    // The found row becomes an anchor, so fetching its page can seek from it with little or no
    // offset.
    if (row >= 0 && row < m_count)
        m_anchors.insert(row, anchor);
    return row;
}

// ---------------------------------------------------------------------------------------
// Sorting and filtering

Status ServerModeSource::ensureSortIndex(const QString& field)
{
    // Lists run over tables of a million rows; without an index on (column, key) every
    // page of a sorted list would sort the whole table. The index is made the first
    // time a column is sorted on and stays in the database for later sessions.
    if (m_indexedFields.contains(field.toCaseFolded()))
        return Status::success();
    // The field is marked before any check, so a field that gets no index is not examined again
    // until setDatabase clears the set. That covers a field that is not a column, a Binary or Memo
    // column, and a key that is not in the table.
    m_indexedFields.insert(field.toCaseFolded());
    const QString table = baseTable();
    if (table.isEmpty())
        return Status::success();
    const QList<sql::ColumnInfo> cols = m_db->schema().columns(table);
    auto exact = [&](const QString& name, sql::ColumnInfo* info) {
        for (const sql::ColumnInfo& c : cols)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                *info = c;
                return true;
            }
        return false;
    };
    sql::ColumnInfo column;
    if (!exact(field, &column) || column.kind == ColumnKind::Binary || column.kind == ColumnKind::Memo)
        return Status::success();
    // A single key column sorted alone already has the primary key's index.
    if (m_keyFields.size() == 1 && m_keyFields.first().compare(field, Qt::CaseInsensitive) == 0)
        return Status::success(); // the primary key's own index serves
    const bool pg = m_db->backend() == Backend::PostgreSQL;
    QStringList parts;
    // Index columns get the same collation as columnRef, and the first column gets NULLS FIRST on
    // PostgreSQL, matching the ascending ORDER BY. A descending sort can then use the index read
    // backwards.
    auto part = [&](const sql::ColumnInfo& c, bool first) {
        QString p = quoted(c.name);
        if (pg && isTextual(c.kind))
            p += QStringLiteral(" COLLATE \"C\"");
        if (pg && first)
            p += QStringLiteral(" NULLS FIRST");
        return p;
    };
    parts.append(part(column, true));
    for (const QString& k : m_keyFields) {
        sql::ColumnInfo kc;
        if (!exact(k, &kc))
            return Status::success(); // the key is not a column of this table (a join)
        if (kc.name.compare(column.name, Qt::CaseInsensitive) != 0)
            parts.append(part(kc, false));
    }
    // The name is the lower-cased vel_sort_<table>_<column>. A name over 60 characters is cut to
    // 44, followed by 16 hex digits of the MD5 of the full name, giving 60 characters, under
    // PostgreSQL's 63-byte identifier limit.
    QString name = QStringLiteral("vel_sort_%1_%2").arg(table, column.name).toLower();
    if (name.size() > 60)
        name = name.left(44)
               + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(16));
    sql::TranslatedStatement st;
    st.sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                 .arg(quoted(name), quoted(table), parts.join(QStringLiteral(", ")));
    st.isSchemaChange = false; // an index changes no column the schema cache holds

    // On an SQLite file the index is built on a connection of its own in the
    // background: a million rows take more than a second to index, while the first
    // page of the sorted list is a top-N scan that needs no index. WAL lets this
    // connection keep reading meanwhile; the index serves every page once it is there.
    const ConnectionSettings& settings = m_db->settings();
    if (settings.backend == Backend::SQLite && !settings.file.isEmpty()
        && settings.file != QLatin1String(":memory:")) {
        sql::TranslatedStatement exists;
        // Checks sqlite_master first, so an index kept from an earlier session starts no thread
        // and is not counted as created.
        exists.sql = QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :name");
        Result<QSqlQuery> found = m_db->run(exists, {{QStringLiteral("name"), name}});
        if (found && found->next())
            return Status::success();
        // At most one sort-index build runs at a time: a new sort waits here for the previous
        // build to finish.
        waitForSortIndexes();
        const QString statement = st.sql;
        m_indexThread.reset(QThread::create([settings, statement] {
            auto db = Database::open(settings);
            if (!db)
                return;
            sql::TranslatedStatement create;
            create.sql = statement;
            create.isSchemaChange = false;
            (void)(*db)->run(create, {});
        }));
        m_indexThread->start();
        ++m_stats.indexesCreated;
        return Status::success();
    }
    Result<QSqlQuery> r = m_db->run(st, {});
    if (r)
        ++m_stats.indexesCreated;
    // A database that refuses the index (read-only file, no rights) still sorts, slower.
    return Status::success();
}

Status ServerModeSource::setSortOrder(const QList<SortSpec>& order)
{
    // On an open list, a column the query lacks fails the whole call and leaves the sort
    // unchanged. A repeated field keeps only its first spec. An unchanged order does nothing, and
    // on a closed list the order is only stored.
    QList<SortSpec> clean;
    for (const SortSpec& s : order) {
        if (m_open && fieldIndex(s.field) < 0)
            return fail(Error(VTEXT("La consulta no tiene la columna %1."), {s.field}));
        bool dup = false;
        for (const SortSpec& c : clean)
            dup = dup || c.field.compare(s.field, Qt::CaseInsensitive) == 0;
        if (!dup)
            clean.append(s);
    }
    if (clean == m_sort)
        return Status::success();
    m_sort = clean;
    if (!m_open)
        return Status::success();
    // Only the first sort column gets an index. reset(false) keeps the row count, since the same
    // rows match in the new order.
    if (!m_sort.isEmpty())
        (void)ensureSortIndex(m_sort.first().field);
    return reset(false);
}

void ServerModeSource::sort(int column, Qt::SortOrder order)
{
    // A column index out of range clears the sort. Errors are already signalled by setSortOrder,
    // so the returned Status is not needed here.
    if (column < 0 || column >= m_fieldNames.size()) {
        (void)setSortOrder({});
        return;
    }
    (void)setSortOrder({{m_fieldNames[column], order}});
}

Status ServerModeSource::setColumnFilter(const QString& field, const QString& text)
{
    if (m_open && fieldIndex(field) < 0)
        return fail(Error(VTEXT("La consulta no tiene la columna %1."), {field}));
    // Reuses the spelling of an existing key that matches case-insensitively, so Cliente and
    // cliente cannot become two filters. Empty text removes the filter.
    QString key = field;
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0) {
            key = it.key();
            break;
        }
    const QString before = m_filters.value(key);
    if (text.isEmpty())
        m_filters.remove(key);
    else
        m_filters.insert(key, text);
    // No reset when the text is unchanged or the list is closed. Otherwise the count is read
    // again, since a filter changes which rows match.
    if (before == text || !m_open)
        return Status::success();
    return reset(true);
}

QString ServerModeSource::columnFilter(const QString& field) const
{
    // Matches the field case-insensitively and gives an empty string when it has no filter.
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

Status ServerModeSource::clearColumnFilters()
{
    if (m_filters.isEmpty())
        return Status::success();
    m_filters.clear();
    if (!m_open)
        return Status::success();
    return reset(true);
}

Status ServerModeSource::setSortAndFilters(const QList<SortSpec>& order, const QMap<QString, QString>& filters)
{
    // Applies both settings with a single reset. Unlike setSortOrder, columns the open query lacks
    // and empty filter texts are dropped silently. Repeated sort fields are passed on; orderFields
    // keeps only the first of each.
    QMap<QString, QString> clean;
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it)
        if (!it.value().isEmpty() && (!m_open || fieldIndex(it.key()) >= 0))
            clean.insert(it.key(), it.value());
    QList<SortSpec> sort;
    for (const SortSpec& s : order)
        if (!m_open || fieldIndex(s.field) >= 0)
            sort.append(s);
    m_filters = clean;
    m_sort = sort;
    if (!m_open)
        return Status::success();
    if (!m_sort.isEmpty())
        (void)ensureSortIndex(m_sort.first().field);
    return reset(true);
}

// ---------------------------------------------------------------------------------------
// Model

int ServerModeSource::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invalid root parent has rows.
    return parent.isValid() ? 0 : m_count;
}

int ServerModeSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

QVariant ServerModeSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Display and Edit give the same converted value. KeyRole gives the row's key list, which lets
    // a view find the record again.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value(index.row(), index.column());
    if (role == KeyRole)
        return keyOfRow(index.row());
    return {};
}

QVariant ServerModeSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Horizontal headers show the query's column names; the vertical header shows 1-based row
    // numbers.
    if (orientation == Qt::Horizontal)
        return m_fieldNames.value(section);
    return section + 1;
}

Qt::ItemFlags ServerModeSource::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsEditable is not set, so views open no editors on these cells.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace velmora::forms
