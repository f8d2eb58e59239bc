#pragma once
// The structure of a record set: what each column holds. Kinds follow the client
// dataset's field classes (string, memo, integer, autoinc, float, currency, boolean,
// date/time, blob and nested dataset), since scripts and packets are written for them.

#include "data/sql/schema_info.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::recordset {

enum class FieldKind {
    String,    // text of at most `size` characters (a longer value is refused, never cut)
    Memo,      // text without limit
    Integer,   // 32-bit in packets, kept as qint64
    LargeInt,  // 64-bit
    AutoInc,   // counter numbered by the database; never written by a provider
    Float,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
    Nested     // a record set of detail lines inside each record
};

QString kindName(FieldKind kind);  // "String", "Integer"... for messages and scripts
bool isTextKind(FieldKind kind);
bool isNumericKind(FieldKind kind);  // integers, float, currency
bool isDateKind(FieldKind kind);

// The field kind a database column of that Access type gets.
FieldKind kindFromColumn(sql::ColumnKind kind);
// And the column type to use when converting a stored value back (Database::fromStorage).
sql::ColumnKind columnKindOf(FieldKind kind);

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::String;
    int size = 0;           // characters, String only
    bool required = false;  // Post refuses a null value
    bool readOnly = false;  // AutoInc fields start read-only
    bool inKey = false;     // part of the key a provider puts in the WHERE clause

    // Nested fields: the structure of the detail lines, and which detail columns
    // follow which master columns (the lines' copy of the master key).
    std::vector<FieldDef> nested;
    QStringList masterFields;
    QStringList detailFields;

    static FieldDef make(QString name, FieldKind kind, int size = 0, bool required = false)
    {
        FieldDef d;
        d.name = std::move(name);
        d.kind = kind;
        d.size = size;
        d.required = required;
        d.readOnly = kind == FieldKind::AutoInc;
        return d;
    }
    static FieldDef nestedField(QString name, std::vector<FieldDef> lines,
                                QStringList masterFields = {}, QStringList detailFields = {})
    {
        FieldDef d = make(std::move(name), FieldKind::Nested);
        d.nested = std::move(lines);
        d.masterFields = std::move(masterFields);
        d.detailFields = detailFields.isEmpty() ? d.masterFields : std::move(detailFields);
        return d;
    }
};

using FieldDefs = std::vector<FieldDef>;

// Index of a name in defs, ignoring case; -1 when absent.
int indexOfField(const FieldDefs& defs, const QString& name);

} // namespace velmora::recordset
