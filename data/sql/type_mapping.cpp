/*
 * Maps column kinds to backend type declarations and back again. It works on the upper-cased base
 * name of a declaration, with any "(...)" suffix cut off and read separately for the text size.
 * Access names are recognised by exact match against fixed lists. PostgreSQL catalogue names have
 * their own list, while SQLite reuses the Access names because declaredType writes SQLite tables
 * with them.
 */
#include "data/sql/type_mapping.h"

#include <QRegularExpression>

namespace velmora::sql {

namespace {

int sizeIn(const QString& declared)
{
    // Takes the first run of digits after a '(': "VARCHAR(50)" gives 50, "NUMERIC(19,4)" gives 19,
    // and a declaration with no parenthesis gives 0.
    static const QRegularExpression re(QStringLiteral("\\((\\d+)"));
    const auto m = re.match(declared);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString baseName(const QString& declared)
{
    // Example: " varchar (50) " becomes "VARCHAR".
    QString b = declared.trimmed().toUpper();
    const int paren = b.indexOf(QLatin1Char('('));
    if (paren >= 0)
        b.truncate(paren);
    return b.trimmed();
}

} // namespace

ColumnKind kindFromAccessType(const QString& name)
{
    const QString b = baseName(name);
    // Matching is exact on the base name, so sizes are ignored, but a multi-word name such as
    // "CHARACTER VARYING" must use a single space.
    if (b == u"VARCHAR" || b == u"TEXT" || b == u"CHAR" || b == u"CHARACTER" || b == u"NVARCHAR"
        || b == u"NCHAR" || b == u"STRING" || b == u"CHARACTER VARYING" || b == u"ALPHANUMERIC")
        return ColumnKind::Text;
    if (b == u"MEMO" || b == u"LONGTEXT" || b == u"LONGCHAR" || b == u"NOTE" || b == u"NTEXT")
        return ColumnKind::Memo;
    if (b == u"INTEGER" || b == u"INT" || b == u"LONG" || b == u"SMALLINT" || b == u"SHORT"
        || b == u"BYTE" || b == u"TINYINT" || b == u"INTEGER1" || b == u"INTEGER2" || b == u"INTEGER4"
        || b == u"BIGINT")
        return ColumnKind::Integer;
    if (b == u"COUNTER" || b == u"AUTOINCREMENT" || b == u"IDENTITY")
        return ColumnKind::Counter;
    if (b == u"FLOAT" || b == u"DOUBLE" || b == u"REAL" || b == u"SINGLE" || b == u"NUMERIC"
        || b == u"DECIMAL" || b == u"NUMBER" || b == u"FLOAT4" || b == u"FLOAT8" || b == u"IEEEDOUBLE"
        || b == u"IEEESINGLE" || b == u"DOUBLE PRECISION")
        return ColumnKind::Float;
    if (b == u"CURRENCY" || b == u"MONEY")
        return ColumnKind::Currency;
    if (b == u"DATETIME" || b == u"DATE" || b == u"TIME" || b == u"TIMESTAMP")
        return ColumnKind::DateTime;
    if (b == u"BIT" || b == u"YESNO" || b == u"LOGICAL" || b == u"LOGICAL1" || b == u"BOOLEAN")
        return ColumnKind::Boolean;
    if (b == u"IMAGE" || b == u"LONGBINARY" || b == u"OLEOBJECT" || b == u"GENERAL" || b == u"BINARY"
        || b == u"VARBINARY" || b == u"BLOB")
        return ColumnKind::Binary;
    return ColumnKind::Unknown;
}

ColumnKind kindFromDeclaredType(const QString& declared, Backend backend, int* size)
{
    const QString b = baseName(declared);
    ColumnKind kind = ColumnKind::Unknown;
    // PostgreSQL text reads back as Memo and smallint as Boolean. The prefix tests let both
    // "TIMESTAMP WITHOUT TIME ZONE" and "TIME WITHOUT TIME ZONE" count as DateTime.
    if (backend == Backend::PostgreSQL) {
        if (b == u"CHARACTER VARYING" || b == u"VARCHAR" || b == u"CHARACTER" || b == u"CHAR")
            kind = ColumnKind::Text;
        else if (b == u"TEXT")
            kind = ColumnKind::Memo;
        else if (b == u"INTEGER" || b == u"BIGINT" || b == u"INT" || b == u"INT4" || b == u"INT8")
            kind = ColumnKind::Integer;
        else if (b == u"SMALLINT" || b == u"INT2" || b == u"BOOLEAN")
            kind = ColumnKind::Boolean; // Yes/No is the only smallint we declare
        else if (b == u"SERIAL" || b == u"BIGSERIAL")
            kind = ColumnKind::Counter;
        else if (b == u"DOUBLE PRECISION" || b == u"REAL" || b == u"FLOAT8" || b == u"FLOAT4")
            kind = ColumnKind::Float;
        else if (b == u"NUMERIC" || b == u"DECIMAL" || b == u"MONEY")
            kind = ColumnKind::Currency;
        else if (b.startsWith(u"TIMESTAMP") || b == u"DATE" || b.startsWith(u"TIME"))
            kind = ColumnKind::DateTime;
        else if (b == u"BYTEA")
            kind = ColumnKind::Binary;
    } else {
        kind = kindFromAccessType(b);
        // A sized TEXT such as "TEXT(50)" stays Text with size 50.
        if (b == u"TEXT" && sizeIn(declared) == 0)
            kind = ColumnKind::Memo; // plain TEXT: SQLite's own spelling of an unbounded text
    }
    // Only Text kinds report a size; for example, "NUMERIC(19,4)" gives Currency with *size set to
    // 0.
    if (size)
        *size = kind == ColumnKind::Text ? sizeIn(declared) : 0;
    return kind;
}

QString declaredType(ColumnKind kind, int size, Backend backend)
{
    const bool pg = backend == Backend::PostgreSQL;
    switch (kind) {
    case ColumnKind::Text:
        // A missing or non-positive size becomes 255, so Text with size 0 gives "VARCHAR(255)",
        // which reads back as Text with size 255.
        return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 255);
    case ColumnKind::Memo:
        return pg ? QStringLiteral("TEXT") : QStringLiteral("LONGTEXT");
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::Counter:
        // On SQLite this returns only INTEGER; nothing here adds PRIMARY KEY AUTOINCREMENT.
        return pg ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    case ColumnKind::Float:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
    case ColumnKind::Currency:
        return pg ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("CURRENCY");
    case ColumnKind::DateTime:
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    case ColumnKind::Boolean:
        return pg ? QStringLiteral("SMALLINT") : QStringLiteral("BIT");
    case ColumnKind::Binary:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case ColumnKind::Unknown:
        break;
    }
    // Unknown kinds give an empty string.
    return QString();
}

} // namespace velmora::sql
