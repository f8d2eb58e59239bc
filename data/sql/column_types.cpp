/*
 * Maps column types among the Access spellings, each backend's declared types, and back.
 * kindFromAccessType looks a name up in a fixed table, and declaredType writes a kind for one
 * backend. kindFromDeclaredType reads the type a backend reports; on SQLite it falls back to the
 * Access table so that names written elsewhere still resolve. Every kind other than Unknown that
 * declaredType writes reads back as the same kind, with one condition: a SQLite counter key
 * declared INTEGER reads back as Counter only when primaryKey is passed as true.
 */
#include "data/sql/column_types.h"

#include <QRegularExpression>

namespace velmora::sql {

ColumnKind kindFromAccessType(const QString& accessTypeName)
{
    // Trimmed and upper-cased, so " varchar " matches; a size suffix such as "(50)" must already
    // be removed, or the result is Unknown.
    const QString t = accessTypeName.trimmed().toUpper();
    static const struct {
        const char* name;
        ColumnKind kind;
    } table[] = {
        {"VARCHAR", ColumnKind::Text},      {"CHAR", ColumnKind::Text},          {"CHARACTER", ColumnKind::Text},
        {"NVARCHAR", ColumnKind::Text},     {"NCHAR", ColumnKind::Text},         {"STRING", ColumnKind::Text},
        {"ALPHANUMERIC", ColumnKind::Text}, {"TEXT", ColumnKind::Text},
        {"MEMO", ColumnKind::Memo},         {"LONGTEXT", ColumnKind::Memo},      {"LONGCHAR", ColumnKind::Memo},
        {"NOTE", ColumnKind::Memo},         {"NTEXT", ColumnKind::Memo},
        {"INTEGER", ColumnKind::Integer},   {"INT", ColumnKind::Integer},        {"LONG", ColumnKind::Integer},
        {"INTEGER4", ColumnKind::Integer},  {"SMALLINT", ColumnKind::Integer},   {"SHORT", ColumnKind::Integer},
        {"INTEGER2", ColumnKind::Integer},  {"BYTE", ColumnKind::Integer},       {"TINYINT", ColumnKind::Integer},
        {"INTEGER1", ColumnKind::Integer},  {"BIGINT", ColumnKind::Integer},
        {"COUNTER", ColumnKind::Counter},   {"AUTOINCREMENT", ColumnKind::Counter}, {"IDENTITY", ColumnKind::Counter},
        {"FLOAT", ColumnKind::Float},       {"DOUBLE", ColumnKind::Float},       {"FLOAT8", ColumnKind::Float},
        {"NUMBER", ColumnKind::Float},      {"REAL", ColumnKind::Float},         {"SINGLE", ColumnKind::Float},
        {"FLOAT4", ColumnKind::Float},      {"IEEEDOUBLE", ColumnKind::Float},   {"IEEESINGLE", ColumnKind::Float},
        {"NUMERIC", ColumnKind::Float},     {"DECIMAL", ColumnKind::Float},      {"DEC", ColumnKind::Float},
        {"CURRENCY", ColumnKind::Currency}, {"MONEY", ColumnKind::Currency},
        {"DATETIME", ColumnKind::DateTime}, {"DATE", ColumnKind::DateTime},      {"TIME", ColumnKind::DateTime},
        {"TIMESTAMP", ColumnKind::DateTime},
        {"BIT", ColumnKind::Boolean},       {"YESNO", ColumnKind::Boolean},      {"LOGICAL", ColumnKind::Boolean},
        {"LOGICAL1", ColumnKind::Boolean},  {"BOOLEAN", ColumnKind::Boolean},
        {"IMAGE", ColumnKind::Binary},      {"LONGBINARY", ColumnKind::Binary},  {"OLEOBJECT", ColumnKind::Binary},
        {"GENERAL", ColumnKind::Binary},    {"BINARY", ColumnKind::Binary},      {"VARBINARY", ColumnKind::Binary},
    };
    // The first exact match wins; a name missing from the table falls through to Unknown.
    for (const auto& row : table) {
        if (t == QLatin1String(row.name))
            return row.kind;
    }
    return ColumnKind::Unknown;
}

QString declaredType(ColumnKind kind, int size, Backend backend, bool notKey)
{
    const bool pg = backend == Backend::PostgreSQL;
    switch (kind) {
    case ColumnKind::Text:
        // A size of 0 or less gives VARCHAR(255).
        return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 255);
    case ColumnKind::Memo:
        return QStringLiteral("TEXT");
    case ColumnKind::Integer:
        return pg ? QStringLiteral("INTEGER") : QStringLiteral("INT");
    case ColumnKind::Counter:
        // SERIAL numbers rows on PostgreSQL by itself.
        if (pg)
            return QStringLiteral("SERIAL");
        // INTEGER is returned for a key so the caller can add PRIMARY KEY AUTOINCREMENT; COUNTER
        // keeps the kind readable but SQLite does not number it.
        return notKey ? QStringLiteral("COUNTER") : QStringLiteral("INTEGER");
    case ColumnKind::Float:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
    case ColumnKind::Currency:
        return pg ? QStringLiteral("vel_currency") : QStringLiteral("CURRENCY");
    case ColumnKind::DateTime:
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    case ColumnKind::Boolean:
        return pg ? QStringLiteral("vel_yesno") : QStringLiteral("BOOLEAN");
    case ColumnKind::Binary:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case ColumnKind::Unknown:
        break;
    }
    // Unknown is declared TEXT on both backends and therefore reads back as Memo.
    return pg ? QStringLiteral("TEXT") : QStringLiteral("TEXT");
}

ColumnKind kindFromDeclaredType(const QString& declared, Backend backend, bool primaryKey,
                                const QString& defaultExpr, int* size)
{
    // Lower-cased, so every comparison below uses lowercase names.
    QString t = declared.trimmed().toLower();
    // A domain outside the search path comes as schema.name.
    if (const int dot = t.lastIndexOf(QLatin1Char('.')); dot >= 0 && !t.contains(QLatin1Char('(')))
        t = t.mid(dot + 1);
    // Takes the first number after "(": "varchar(40)" gives 40 and "numeric(19,4)" gives 19.
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(t);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The base name drops the parenthesis: "character varying(40)" becomes "character varying".
    QString base = t;
    if (const int paren = base.indexOf(QLatin1Char('(')); paren >= 0)
        base = base.left(paren);
    base = base.trimmed();
    // The size is written only when the caller passed a pointer.
    auto textKind = [&](int chars) {
        if (size)
            *size = chars;
        return ColumnKind::Text;
    };

    if (backend == Backend::PostgreSQL) {
        if (base == QLatin1String("vel_yesno") || base == QLatin1String("boolean"))
            return ColumnKind::Boolean;
        if (base == QLatin1String("vel_currency") || base == QLatin1String("money"))
            return ColumnKind::Currency;
        if (base == QLatin1String("character varying") || base == QLatin1String("character")
            || base == QLatin1String("varchar") || base == QLatin1String("bpchar"))
            return textKind(n > 0 ? n : 255);
        if (base == QLatin1String("text"))
            return ColumnKind::Memo;
        if (base == QLatin1String("integer") || base == QLatin1String("bigint") || base == QLatin1String("smallint")
            || base == QLatin1String("int4") || base == QLatin1String("int8") || base == QLatin1String("int2")) {
            // A SERIAL column is reported as an integer type with a default such as
            // nextval('t_id_seq'::regclass), which marks it as a Counter.
            return defaultExpr.trimmed().startsWith(QLatin1String("nextval("), Qt::CaseInsensitive)
                       ? ColumnKind::Counter
                       : ColumnKind::Integer;
        }
        if (base == QLatin1String("double precision") || base == QLatin1String("real") || base == QLatin1String("numeric")
            || base == QLatin1String("float8") || base == QLatin1String("float4"))
            return ColumnKind::Float;
        // The "time" prefix also covers "time without time zone"; "timestamp" is tested separately
        // first.
        if (base.startsWith(QLatin1String("timestamp")) || base == QLatin1String("date")
            || base.startsWith(QLatin1String("time")))
            return ColumnKind::DateTime;
        if (base == QLatin1String("bytea"))
            return ColumnKind::Binary;
        // Any other PostgreSQL type is Unknown.
        return ColumnKind::Unknown;
    }

    // SQLite: the declared type is free text; recognise what we write and the Access
    // names a file created elsewhere may carry.
    if (base == QLatin1String("integer"))
        return primaryKey ? ColumnKind::Counter : ColumnKind::Integer;
    // TEXT reads back as Memo, matching what declaredType writes for Memo.
    if (base == QLatin1String("text") || base == QLatin1String("clob"))
        return ColumnKind::Memo;
    // Any name containing "char" (varchar, nvarchar, character) is Text, keeping its size;
    // "nvarchar(30)" gives 30.
    if (base.contains(QLatin1String("char")))
        return textKind(n > 0 ? n : 255);
    // Remaining names go through the Access table, so "datetime", "currency", "counter" and
    // "double" resolve; Access text names such as "string" get 255.
    const ColumnKind access = kindFromAccessType(base);
    if (access == ColumnKind::Text)
        return textKind(n > 0 ? n : 255);
    if (access != ColumnKind::Unknown)
        return access;
    // BLOB is not in the Access table, so it is tested here.
    if (base == QLatin1String("blob"))
        return ColumnKind::Binary;
    // As a last resort, any remaining name containing "int", such as "mediumint", counts as
    // Integer.
    if (base.contains(QLatin1String("int")))
        return ColumnKind::Integer;
    return ColumnKind::Unknown;
}

} // namespace velmora::sql
