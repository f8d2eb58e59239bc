#pragma once
// The source behind every list grid: a table model over one list query (Access dialect,
// e.g. "SELECT * FROM CLIENTES", perhaps with a WHERE or a search condition) that never
// holds the whole result. Rows are read in pages through keyset pagination: each page
// is found by seeking past the sort values and key of a row already known (the first
// row, the last row, or the edge of a page read before), so scrolling, the first rows
// and the last rows never make the database skip rows. Only a jump into the middle of
// the list, far from any known row, counts rows from the nearest known one.
//
// Sorting and the column filters are done by the database: sort() becomes ORDER BY
// (with the key columns as tie-breaker, so every row has one place), a filter becomes
// a case-insensitive "contains" condition with bound parameters. The row count comes
// from COUNT(*); rowOfKey() finds where a key now sits with one counting query.
//
// Failures reported by the database are returned and also emitted as errorOccurred().

#include "data/database.h"
#include "data/result.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QThread;

#include <list>
#include <memory>

namespace velmora::forms {

// What the advanced search and the grid need to know of a column.
enum class FieldClass { Text, Memo, Date, DateTime, Integer, Float, Boolean, Other };

struct SortSpec {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortSpec&) const = default;
};

class ServerModeSource : public QAbstractTableModel {
    Q_OBJECT
public:
    // data(index, KeyRole) is the row's key (QVariantList, one value per key column).
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit ServerModeSource(QObject* parent = nullptr);
    explicit ServerModeSource(Database* db, QObject* parent = nullptr);
    ~ServerModeSource() override;

    void setDatabase(Database* db);
    Database* database() const { return m_db; }

    // The list query, Access dialect. Takes effect at the next open()/refresh().
    void setSQL(const QString& accessSql);
    QString SQL() const { return m_sql; }

    // Key columns separated by ";" ("ID_PROVINCIAS;ID_PAISES"). Required before open().
    void setKeyFieldNames(const QString& names);
    QString keyFieldNames() const { return m_keyFields.join(QLatin1Char(';')); }
    QStringList keyFields() const { return m_keyFields; }

    // Rows per page and how many pages stay in memory (least recently used go first).
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    void setCachedPages(int pages);

    Status open();
    void close();
    bool isOpen() const { return m_open; }
    // Re-reads the count and drops every cached page (the next data() reads again).
    Status refresh();

    QStringList fieldNames() const { return m_fieldNames; }
    // Index of a field by name, ignoring case; -1 when the query has no such column.
    int fieldIndex(const QString& name) const;
    FieldClass fieldClass(const QString& name) const;
    FieldClass fieldClass(int column) const;
    sql::ColumnKind fieldKind(int column) const;

    // The value as the program sees it (dates as QDateTime, Yes/No as bool); invalid
    // when the row or field does not exist. Reads the row's page if needed.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    QVariantList keyOfRow(int row) const;
    // The row where a record with this key now sits (after a refresh, in the current
    // order and filters), or -1 when it is not in the list.
    Result<int> rowOfKey(const QVariantList& key);

    // Sort order; the key columns are always appended as tie-breakers. The first time a
    // column of the listed table is sorted on, an index (column, key) is created so that
    // sorted lists of a million rows stay fast (see ensureSortIndex).
    Status setSortOrder(const QList<SortSpec>& order);
    QList<SortSpec> sortOrder() const { return m_sort; }

    // Case-insensitive "contains" filter on one column; empty text removes it.
    Status setColumnFilter(const QString& field, const QString& text);
    QString columnFilter(const QString& field) const;
    QMap<QString, QString> columnFilters() const { return m_filters; }
    Status clearColumnFilters();
    // Sets sort and filters at once with one re-read (layout restore).
    Status setSortAndFilters(const QList<SortSpec>& order, const QMap<QString, QString>& filters);

    // QAbstractTableModel: read-only; headers are the field names.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Counters for tests and benchmarks: statements run to read pages, and the rows
    // the database had to count past (OFFSET) for jumps far from any known row.
    struct Stats {
        int pageQueries = 0;
        qint64 rowsSkipped = 0;
        int indexesCreated = 0;
    };
    const Stats& stats() const { return m_stats; }

    // Waits until the sort index being built in the background (SQLite files) is in
    // the database. The source works meanwhile; tests and benchmarks wait to measure.
    void waitForSortIndexes();

    // Before a "contains" search over the listed table: when the table has no trigram
    // index, or one short of a column added since, it is made (data/search_index.h).
    // On an SQLite file that happens in the background, as sort indexes do, and the
    // searches read the table until it is there. Tried once per table and source.
    void ensureSearchIndex();
    void waitForSearchIndex();

Q_SIGNALS:
    void errorOccurred(const velmora::Error& error);
    void opened();
    void closed();

private:
    struct Page {
        int first = 0;
        QList<QVariantList> rows; // stored values, in field order
    };

    Status fail(Error e) const;
    Status describeFields();
    Status readCount();
    Status reset(bool recount);
    Status ensureSortIndex(const QString& field);
    const Page* page(int pageNo) const;
    Result<Page> fetchPage(int pageNo) const;
    QString baseTable() const;
    QString quoted(const QString& name) const;
    QString columnRef(const QString& field) const;
    QString orderByClause(bool reversed) const;
    QString filterClause(QStringList& names, QVariantMap& params) const;
    QString seekClause(const QVariantList& anchor, bool after, bool reversed, QStringList& names,
                       QVariantMap& params) const;
    QStringList orderFields() const;
    Qt::SortOrder orderOf(int i) const;
    QVariant fromStored(const QVariant& v, int column) const;
    void rememberAnchors(const Page& p) const;

    Database* m_db = nullptr;
    QString m_sql;
    QStringList m_keyFields;
    QList<SortSpec> m_sort;
    QMap<QString, QString> m_filters;
    int m_pageSize = 200;
    int m_cachedPages = 8;

    bool m_open = false;
    int m_count = 0;
    sql::TranslatedStatement m_base;
    QStringList m_fieldNames;
    QList<sql::ColumnKind> m_kinds;
    QHash<QString, int> m_fieldByFolded;

    mutable std::list<Page> m_pages; // most recently used first
    mutable QMap<int, QVariantList> m_anchors; // row → order values of that row
    mutable Stats m_stats;
    mutable bool m_broken = false; // a page read failed: no retry until the next reset
    QSet<QString> m_indexedFields;
    std::unique_ptr<QThread> m_indexThread;
    QSet<QString> m_searchIndexTried;
    std::unique_ptr<QThread> m_searchIndexThread;
};

FieldClass fieldClassOf(sql::ColumnKind kind);

} // namespace velmora::forms
