#pragma once
// What the SQL translator needs to know of the database's tables: the exact
// spelling of names (PostgreSQL keeps the case of quoted names, and scripts find
// fields by exact name) and each column's Access type (so that `+` knows whether
// it adds or concatenates, and Yes/No columns are known).

#include <QList>
#include <QString>

namespace velmora::sql {

enum class Backend { SQLite, PostgreSQL };

// The Access types of the dialect, as a CREATE TABLE names them.
enum class ColumnKind {
    Text,      // VARCHAR(n), TEXT(n), CHAR(n)
    Memo,      // MEMO, LONGTEXT
    Integer,   // INTEGER, LONG, SMALLINT, BYTE
    Counter,   // COUNTER, AUTOINCREMENT
    Float,     // FLOAT, DOUBLE, REAL, SINGLE, NUMERIC, DECIMAL
    Currency,  // CURRENCY, MONEY
    DateTime,  // DATETIME, DATE, TIME
    Boolean,   // BIT, YESNO, LOGICAL
    Binary,    // IMAGE, LONGBINARY, OLEOBJECT, BINARY
    Unknown
};

struct ColumnInfo {
    QString name;          // exact spelling
    ColumnKind kind = ColumnKind::Unknown;
    int size = 0;          // characters for Text, 0 otherwise
    bool primaryKey = false;
    bool notNull = false;
};

class SchemaInfo {
public:
    virtual ~SchemaInfo() = default;
    // Exact spelling of a table given any case, or empty when there is no such table.
    virtual QString tableName(const QString& anyCase) const = 0;
    // Columns of a table (exact spelling as returned by tableName), in table order.
    virtual QList<ColumnInfo> columns(const QString& table) const = 0;
    virtual QStringList tables() const = 0;
    // Names of the indexes of a table as stored; empty when the catalogue is not known.
    virtual QStringList indexes(const QString& /*table*/) const { return {}; }
    // Columns of a table that its trigram search index covers and keeps current (see
    // data/search_index.h); empty when the table has none the translator may use.
    virtual QStringList searchIndexColumns(const QString& /*table*/) const { return {}; }
};

// The name of a table's search index (SQLite: the FTS5 table; its triggers add
// "_ai", "_ad" and "_au"). Names with this prefix are the index's own, not tables.
inline constexpr const char* kSearchIndexPrefix = "vel_fts_";

bool isTextKind(ColumnKind k);
bool isNumericKind(ColumnKind k);

} // namespace velmora::sql
