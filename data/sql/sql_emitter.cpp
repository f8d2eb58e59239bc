/*
 * Turns one parsed statement into SQL text for SQLite or PostgreSQL. run dispatches on the
 * statement kind. For a query, select and core first gather the FROM tables into a Scope, then
 * render each expression through expr and its helpers into an Out, which carries the text, an
 * inferred type, the precedence of its outer operator and whether it is a truth value, so callers
 * can add parentheses and convert between conditions and numbers. Names are matched against the
 * SchemaInfo ignoring case, and the stored spelling is written, or the name as written when
 * unknown. Parameters are emitted as numbered markers that emitStatement turns into ? in text
 * order, and any construct that cannot be translated empties the result.
 */
#include "data/sql/sql_emitter.h"

#include "data/sql/column_types.h"
#include "data/sql/function_mapping.h"
#include "data/sql/value_type.h"
#include "data/search_index.h"
#include "data/sqlite_like.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <unordered_set>

namespace velmora::sql {

namespace {

// The character written on both sides of a parameter's number while a statement is built;
// resolveParameterMarkers turns each such pair into ?.
const QChar kMarker(0xFFFF);

// The set is built once, on the first call. The lookup is exact, so callers pass the name already
// upper-cased; quoteIdentifier uses it to decide whether a plain-looking name still needs quoting
// on SQLite.
bool isSqliteKeyword(const QString& upper)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        const char* list[] = {
            "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
            "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE",
            "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE",
            "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC",
            "DETACH", "DISTINCT", "DO", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE",
            "EXISTS", "EXPLAIN", "FAIL", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL",
            "GENERATED", "GLOB", "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED",
            "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST",
            "LEFT", "LIKE", "LIMIT", "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL",
            "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER", "OTHERS", "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA",
            "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX",
            "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT",
            "SELECT", "SET", "TABLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO", "TRANSACTION", "TRIGGER",
            "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE",
            "WINDOW", "WITH", "WITHOUT", "TRUE", "FALSE"};
        for (const char* w : list)
            s.insert(QLatin1String(w));
        return s;
    }();
    return words.contains(upper);
}

// Doubles every single quote and encloses the result, e.g. O'Neil becomes 'O''Neil'; every string
// literal of both backends goes through here.
QString quoteString(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Target precedence (what the emitted operator binds as on both backends).
enum Prec { PrecOr = 10, PrecAnd = 20, PrecNot = 30, PrecCompare = 40, PrecConcat = 45, PrecAdd = 50, PrecMul = 60,
            PrecUnary = 70, PrecAtom = 100 };

// The rendering of one expression. prec lets the parent decide on parentheses, type decides for
// example whether + adds or concatenates, and predicate tells a truth value from a number.
struct Out {
    QString sql;
    ValueType type = ValueType::Unknown;
    int prec = PrecAtom;
    // A condition that holds for no row, where only the rows it admits matter (a WHERE
    // reached through AND, OR and parentheses): an OR leaves it out, so that one such
    // branch does not make the database read every row for the others.
    bool admitsNoRow = false;
    // Set for comparisons, LIKE, IS NULL, AND, OR and the like. value() turns such a result into
    // 1/0 on PostgreSQL, while predicate() passes it through unchanged.
    bool predicate = false;
};

// Parentheses are added only when the expression binds looser than its context needs. For example
// a + b (PrecAdd) as an operand of * (PrecMul) becomes (a + b), while a * b under + stays bare.
QString wrapped(const Out& o, int minPrec)
{
    return o.prec < minPrec ? QLatin1Char('(') + o.sql + QLatin1Char(')') : o.sql;
}

// One FROM entry as column resolution sees it. For a stored table the columns come from the
// schema; for a derived table they are its select list's outputs.
struct ScopeTable {
    QString refName;   // what qualifies its columns: the alias as written, else the stored table name
    QString tableName; // stored spelling (empty for a derived table or an unknown table)
    bool hasAlias = false;
    // Whether the column list can be relied on. Star expansion over a join needs every table of
    // the scope to be known.
    bool known = false;
    QList<ColumnInfo> columns;
};

// The tables of one SELECT and its select-list aliases. parent links the enclosing query, so a
// subquery finds its own names first and outer names after them.
struct Scope {
    std::vector<ScopeTable> tables;
    std::vector<std::pair<QString, ValueType>> aliases;
    const Scope* parent = nullptr;
};

class Emitter {
public:
    // schema may be null: storedTable then finds nothing, and every table and column is written as
    // it came.
    Emitter(Backend backend, const SchemaInfo* schema) : m_backend(backend), m_schema(schema) {}

    EmittedStatement run(const Statement& st);

    // Parameter names in the order their markers were numbered, so marker n belongs to
    // m_params[n]. emitStatement reads this list after run.
    QStringList m_params;

private:
    Backend m_backend;
    const SchemaInfo* m_schema;
    // Shared by the generated names vel_sqN and vel_topN, so every generated alias within one
    // statement is distinct.
    int m_derivedCount = 0;
    // Set by any part that cannot translate its node; run then clears the SQL instead of returning
    // a partial text.
    bool m_failed = false;

    bool pg() const { return m_backend == Backend::PostgreSQL; }
    QString ident(const QString& n) const { return quoteIdentifier(n, m_backend); }

    // Empty both when there is no schema and when the schema has no such table; callers then fall
    // back to the written name.
    QString storedTable(const QString& written) const
    {
        if (!m_schema)
            return {};
        return m_schema->tableName(written);
    }

    // ---- expressions ----
    Out expr(const ExprPtr& e, const Scope& scope);
    // Example on PostgreSQL: a = b used as a value becomes CAST((a = b) AS INTEGER). On SQLite a
    // comparison is already 1 or 0, so the text is left as it is.
    Out value(const ExprPtr& e, const Scope& scope)
    {
        Out o = expr(e, scope);
        if (o.predicate && pg()) {
            // A truth value where a number is expected: 1/0 as SQLite gives it.
            o.sql = QStringLiteral("CAST(%1 AS INTEGER)").arg(wrapped(o, PrecAtom));
            o.prec = PrecAtom;
            o.type = ValueType::Boolean;
            o.predicate = false;
        }
        return o;
    }
    // Example: a Yes/No column Active used as a WHERE becomes Active <> 0. An operand that is
    // already a condition is returned untouched, so its admitsNoRow flag survives.
    Out predicate(const ExprPtr& e, const Scope& scope)
    {
        Out o = expr(e, scope);
        if (o.predicate)
            return o;
        // A Yes/No value (or any number) used as a condition: true is anything but 0,
        // so Access's -1 and our stored 1 both count.
        Out p;
        p.sql = wrapped(o, PrecConcat) + QStringLiteral(" <> 0");
        p.prec = PrecCompare;
        p.predicate = true;
        p.type = ValueType::Boolean;
        return p;
    }
    Out column(const Expr& e, const Scope& scope);
    Out binary(const Expr& e, const Scope& scope);
    Out function(const Expr& e, const Scope& scope);
    Out like(const Expr& e, const Scope& scope);
    // The LIKEs of a WHERE whose truth decides the row directly (reached through AND, OR
    // and parentheses only): there a LIKE may be narrowed by the table's search index,
    // since a row the lookup leaves out is one the LIKE would refuse anyway. Under NOT
    // or inside a value the two would differ on Null.
    void collectSearchable(const ExprPtr& e);
    QString throughSearchIndex(const Expr& e, const Scope& scope, const QString& plainLike) const;
    // Filled by collectSearchable before a WHERE is rendered and checked by like() by node
    // address, so only LIKE nodes found on that walk get the index treatment.
    std::unordered_set<const Expr*> m_searchable;
    Out concatenation(const std::vector<Out>& parts, bool nullAsEmpty);

    // ---- SELECT ----
    QString select(const Select& s, const Scope* parent, std::vector<std::pair<QString, ColumnKind>>* outputs = nullptr);
    QString core(const SelectCore& c, const Scope* parent, Scope* scopeOut,
                 std::vector<std::pair<QString, ColumnKind>>* outputs, bool allowLimitFromTop, QString* limitOut);
    void collectTables(const TableRefPtr& t, const Scope* parent, Scope& scope, QHash<const TableRef*, QString>& derived);
    QString tableRef(const TableRefPtr& t, const Scope& scope, const QHash<const TableRef*, QString>& derived,
                     bool leftOfJoin);
    QString orderBy(const std::vector<OrderItem>& items, const Scope& scope, bool bytewiseText);
    const ScopeTable* findTable(const Scope& scope, const QString& qualifier) const;
    void expandStar(const Scope& scope, const QString& qualifier, QStringList& items,
                    std::vector<std::pair<QString, ColumnKind>>* outputs);

    // ---- other statements ----
    QString insert(const Statement& st);
    QString update(const Statement& st);
    QString remove(const Statement& st);
    QString createTable(const Statement& st);
    QString columnDefinition(const ColumnDef& c, bool inlineCounterKey, bool alter);
    QString alter(const Statement& st);
    QString assignedValue(const ExprPtr& e, ColumnKind target, const Scope& scope);
    Scope tableScope(const QString& written, const QString& alias) const;
    QString columnName(const Scope& scope, const QString& written) const;
};

// Returns the first column of the scope's own tables, in FROM order, whose name matches ignoring
// case; parent scopes are not searched, and an unknown name comes back as written.
QString Emitter::columnName(const Scope& scope, const QString& written) const
{
    for (const ScopeTable& t : scope.tables) {
        for (const ColumnInfo& c : t.columns) {
            if (c.name.compare(written, Qt::CaseInsensitive) == 0)
                return c.name;
        }
    }
    return written;
}

// Builds a one-table scope for statements that name a single table. An unknown table keeps its
// written name and has no columns, so its columns pass through as written.
Scope Emitter::tableScope(const QString& written, const QString& alias) const
{
    Scope s;
    ScopeTable t;
    const QString stored = storedTable(written);
    t.tableName = stored.isEmpty() ? written : stored;
    t.known = !stored.isEmpty();
    t.hasAlias = !alias.isEmpty();
    t.refName = alias.isEmpty() ? t.tableName : alias;
    if (t.known)
        t.columns = m_schema->columns(stored);
    s.tables.push_back(t);
    return s;
}

// At each level the reference names (alias, else stored name) are tried before the stored names,
// and a level is searched completely before its parent. An inner table therefore wins over an
// outer one, and an alias wins over another table's real name.
const ScopeTable* Emitter::findTable(const Scope& scope, const QString& qualifier) const
{
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const ScopeTable& t : s->tables) {
            if (t.refName.compare(qualifier, Qt::CaseInsensitive) == 0)
                return &t;
        }
        for (const ScopeTable& t : s->tables) {
            if (!t.tableName.isEmpty() && t.tableName.compare(qualifier, Qt::CaseInsensitive) == 0)
                return &t;
        }
    }
    return nullptr;
}

// For a qualified name, the qualifier becomes the reference name of the matching scope table. If
// no table in scope matches but the schema knows a table of that name, its stored spelling is
// used; otherwise the qualifier is written as it came. The column's type is taken only when the
// table lists that column.
Out Emitter::column(const Expr& e, const Scope& scope)
{
    Out o;
    if (!e.qualifier.isEmpty()) {
        const ScopeTable* t = findTable(scope, e.qualifier);
        QString q = t ? t->refName : e.qualifier;
        if (!t) {
            const QString stored = storedTable(e.qualifier);
            if (!stored.isEmpty())
                q = stored;
        }
        QString name = e.text;
        if (t) {
            for (const ColumnInfo& c : t->columns) {
                if (c.name.compare(e.text, Qt::CaseInsensitive) == 0) {
                    name = c.name;
                    o.type = valueTypeOf(c.kind);
                    break;
                }
            }
        }
        o.sql = ident(q) + QLatin1Char('.') + ident(name);
        return o;
    }
    // For an unqualified name, scopes are searched inner first. Within one level, table columns
    // are tried before select-list aliases, so a column hides an alias of the same name. A name
    // found nowhere is quoted as written, with Unknown type.
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const ScopeTable& t : s->tables) {
            for (const ColumnInfo& c : t.columns) {
                if (c.name.compare(e.text, Qt::CaseInsensitive) == 0) {
                    o.sql = ident(c.name);
                    o.type = valueTypeOf(c.kind);
                    return o;
                }
            }
        }
        for (const auto& [alias, type] : s->aliases) {
            if (alias.compare(e.text, Qt::CaseInsensitive) == 0) {
                o.sql = ident(alias);
                o.type = type;
                return o;
            }
        }
    }
    o.sql = ident(e.text);
    return o;
}

// Has two modes. Without nullAsEmpty (text + text), a Null part makes the whole result Null, and
// only non-atomic parts that are not themselves concatenations get parentheses. With nullAsEmpty
// (&), each part is turned into text and defaulted to ''.
Out Emitter::concatenation(const std::vector<Out>& parts, bool nullAsEmpty)
{
    QStringList pieces;
    for (const Out& p : parts) {
        if (!nullAsEmpty) {
            // A concatenation inside a concatenation needs no parentheses: || is associative.
            pieces << (p.prec == PrecConcat ? p.sql : wrapped(p, PrecAtom));
            continue;
        }
        // `&` reads Null as "" and writes numbers and dates as CStr does.
        QString text = p.type == ValueType::Text ? p.sql : QStringLiteral("vel_cstr(%1)").arg(p.sql);
        // On PostgreSQL, integer, real and Yes/No parts reach vel_cstr as DOUBLE PRECISION, one
        // numeric type. Example: Qty & ' pcs' becomes COALESCE(vel_cstr(CAST(Qty AS DOUBLE
        // PRECISION)), '') || COALESCE(' pcs', '').
        if (p.type != ValueType::Text && pg() && (p.type == ValueType::Integer || p.type == ValueType::Real
                                                    || p.type == ValueType::Boolean))
            text = QStringLiteral("vel_cstr(CAST(%1 AS DOUBLE PRECISION))").arg(p.sql);
        pieces << QStringLiteral("COALESCE(%1, '')").arg(text);
    }
    Out o;
    o.sql = pieces.join(QStringLiteral(" || "));
    o.type = ValueType::Text;
    o.prec = PrecConcat;
    return o;
}

// The cases are tried in order: AND/OR, XOR, &, = or <> against a truth literal, ordinary
// comparisons, then arithmetic chosen by the operand types. Any other operator text fails the
// statement.
Out Emitter::binary(const Expr& e, const Scope& scope)
{
    const QString& op = e.text;
    Out o;
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        const Out l = predicate(e.args[0], scope);
        const Out r = predicate(e.args[1], scope);
        const bool isAnd = op == QLatin1String("AND");
        // When exactly one side of an OR admits no row, only the other side is emitted. Example:
        // Name LIKE '%ab%' OR Str(Qty) LIKE '%ab%' inside a WHERE keeps just the Name condition,
        // because the Str side became 1 = 0.
        if (!isAnd && l.admitsNoRow != r.admitsNoRow)
            return l.admitsNoRow ? r : l;
        const int prec = isAnd ? PrecAnd : PrecOr;
        // The right operand is wrapped one level tighter, so a right-nested group of the same
        // operator keeps its parentheses and the tree's grouping is preserved.
        o.sql = wrapped(l, prec) + QLatin1Char(' ') + op + QLatin1Char(' ') + wrapped(r, prec + 1);
        o.prec = prec;
        o.predicate = true;
        o.type = ValueType::Boolean;
        // A single impossible side makes an AND impossible, but an OR is impossible only when both
        // sides are. If both OR sides are, the OR is kept and passes the flag upward.
        o.admitsNoRow = isAnd ? (l.admitsNoRow || r.admitsNoRow) : (l.admitsNoRow && r.admitsNoRow);
        return o;
    }
    // Both sides become conditions and are compared as truth values; each is parenthesized in
    // full, so the result needs no precedence check.
    if (op == QLatin1String("XOR")) {
        const Out l = predicate(e.args[0], scope);
        const Out r = predicate(e.args[1], scope);
        o.sql = QLatin1Char('(') + l.sql + QStringLiteral(") <> (") + r.sql + QLatin1Char(')');
        o.prec = PrecCompare;
        o.predicate = true;
        return o;
    }
    // Example: A & B & C parses as (A & B) & C and yields three parts, giving one flat chain
    // instead of nested COALESCE calls.
    if (op == QLatin1String("&")) {
        // Flatten a chain so that only its leaves get the Null-as-empty treatment.
        std::vector<Out> parts;
        std::function<void(const ExprPtr&)> walk = [&](const ExprPtr& x) {
            if (x->kind == ExprKind::Binary && x->text == QLatin1String("&")) {
                walk(x->args[0]);
                walk(x->args[1]);
            } else {
                parts.push_back(value(x, scope));
            }
        };
        walk(e.args[0]);
        walk(e.args[1]);
        return concatenation(parts, true);
    }

    const bool comparison = op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<")
                            || op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");
    // truthLiteral gives 1 for True, 0 for False, and 1 for -1 only when the other side is Yes/No;
    // anything else gives -1. The first call assumes a Yes/No partner just to decide whether the
    // other side needs rendering, and the second call decides with its real type. Example: Active
    // = -1 on a Yes/No column becomes Active <> 0, while Qty = -1 on an Integer column falls
    // through to an ordinary comparison.
    if (comparison && (op == QLatin1String("=") || op == QLatin1String("<>"))) {
        // Yes/No compared with a truth value: Access's true is -1, ours is stored 1, so
        // compare with 0 instead: X = true -> X <> 0, X = false -> X = 0.
        auto truthLiteral = [](const ExprPtr& x, bool otherIsBoolean) -> int {
            if (x->kind == ExprKind::Bool)
                return x->text == QLatin1String("1") ? 1 : 0;
            if (otherIsBoolean && x->kind == ExprKind::Unary && x->text == QLatin1String("-")
                && x->args[0]->kind == ExprKind::Number && x->args[0]->text == QLatin1String("1"))
                return 1;
            return -1;
        };
        for (int side = 0; side < 2; ++side) {
            const ExprPtr& other = e.args[1 - side];
            Out otherOut;
            bool otherBoolean = false;
            if (truthLiteral(e.args[side], true) >= 0) {
                otherOut = value(other, scope);
                otherBoolean = otherOut.type == ValueType::Boolean;
            }
            const int truth = truthLiteral(e.args[side], otherBoolean);
            if (truth < 0)
                continue;
            // Example: X <> False gives truth 0 and op <>, so wantTrue is true and the text is X
            // <> 0.
            const bool wantTrue = (truth == 1) == (op == QLatin1String("="));
            o.sql = wrapped(otherOut, PrecConcat) + (wantTrue ? QStringLiteral(" <> 0") : QStringLiteral(" = 0"));
            o.prec = PrecCompare;
            o.predicate = true;
            o.type = ValueType::Boolean;
            return o;
        }
    }

    const Out l = value(e.args[0], scope);
    const Out r = value(e.args[1], scope);
    if (comparison) {
        // Operands are wrapped at concatenation level, so arithmetic and || stay bare. A
        // comparison used as an operand on SQLite gets parentheses, e.g. (a = b) = c.
        o.sql = wrapped(l, PrecConcat) + QLatin1Char(' ') + op + QLatin1Char(' ') + wrapped(r, PrecConcat);
        o.prec = PrecCompare;
        o.predicate = true;
        o.type = ValueType::Boolean;
        return o;
    }
    auto arith = [&](const QString& sqlOp, int prec, ValueType type) {
        Out a;
        a.sql = wrapped(l, prec) + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') + wrapped(r, prec + 1);
        a.prec = prec;
        a.type = type;
        return a;
    };
    // Real wins over everything; otherwise any Unknown operand makes the result Unknown, and the
    // rest is Integer.
    auto numericType = [&]() {
        if (l.type == ValueType::Real || r.type == ValueType::Real)
            return ValueType::Real;
        if (l.type == ValueType::Unknown || r.type == ValueType::Unknown)
            return ValueType::Unknown;
        return ValueType::Integer;
    };
    // Concatenation is chosen when one side is Text and the other is not a number type by
    // isNumber. Example: Name + Suffix becomes Name || Suffix, which, unlike &, stays Null when
    // either is Null. Text with a number goes on to arithmetic.
    if (op == QLatin1String("+")) {
        const bool lText = l.type == ValueType::Text, rText = r.type == ValueType::Text;
        if ((lText && !isNumber(r.type)) || (rText && !isNumber(l.type)))
            return concatenation({l, r}, false);
        // Adds days to a date. Example: OrderDate + 7 becomes strftime('%Y-%m-%d %H:%M:%S',
        // OrderDate, 7 || ' days') on SQLite. On PostgreSQL the day count is wrapped above
        // multiplication, so a + b days gives (a + b) * INTERVAL '1 day'.
        if (l.type == ValueType::Date || r.type == ValueType::Date) {
            const Out& d = l.type == ValueType::Date ? l : r;
            const Out& days = l.type == ValueType::Date ? r : l;
            Out a;
            a.type = ValueType::Date;
            a.sql = pg() ? QStringLiteral("(%1 + %2 * INTERVAL '1 day')").arg(d.sql, wrapped(days, PrecMul + 1))
                         : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', %1, %2 || ' days')").arg(d.sql, wrapped(days, PrecAtom));
            return a;
        }
        return arith(QStringLiteral("+"), PrecAdd, numericType());
    }
    if (op == QLatin1String("-")) {
        // The difference of two dates is a Real count of days, with the time of day as the
        // fraction: seconds divided by 86400 on PostgreSQL, julianday values on SQLite.
        if (l.type == ValueType::Date && r.type == ValueType::Date) {
            Out a;
            a.type = ValueType::Real;
            a.sql = pg() ? QStringLiteral("(EXTRACT(EPOCH FROM (%1 - %2)) / 86400.0)").arg(l.sql, r.sql)
                         : QStringLiteral("(julianday(%1) - julianday(%2))").arg(l.sql, r.sql);
            return a;
        }
        // A date minus a number counts the days backwards. On SQLite the count is negated as an
        // atom: 3 gives (-3) || ' days', and a + b gives (-(a + b)).
        if (l.type == ValueType::Date) {
            Out a;
            a.type = ValueType::Date;
            a.sql = pg() ? QStringLiteral("(%1 - %2 * INTERVAL '1 day')").arg(l.sql, wrapped(r, PrecMul + 1))
                         : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', %1, (-%2) || ' days')").arg(l.sql, wrapped(r, PrecAtom));
            return a;
        }
        return arith(QStringLiteral("-"), PrecAdd, numericType());
    }
    if (op == QLatin1String("*"))
        return arith(QStringLiteral("*"), PrecMul, numericType());
    if (op == QLatin1String("/")) {
        // Access always divides in floating point; both backends divide integers.
        if (l.type == ValueType::Real || r.type == ValueType::Real)
            return arith(QStringLiteral("/"), PrecMul, ValueType::Real);
        // Non-real operands are made to divide in floating point by casting the left one, so 7 / 2
        // gives 3.5 instead of 3. The right operand is wrapped above multiplication, so a / (b *
        // c) keeps its grouping.
        Out a;
        a.sql = QStringLiteral("CAST(%1 AS %2) / %3")
                    .arg(l.sql, pg() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"), wrapped(r, PrecMul + 1));
        a.prec = PrecMul;
        a.type = ValueType::Real;
        return a;
    }
    if (op == QLatin1String("\\") || op == QLatin1String("MOD")) {
        // Access rounds both operands to integers first.
        const QString intType = pg() ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
        const QString li = QStringLiteral("CAST(round(%1) AS %2)").arg(l.sql, intType);
        const QString ri = QStringLiteral("CAST(round(%1) AS %2)").arg(r.sql, intType);
        Out a;
        a.type = ValueType::Integer;
        if (op == QLatin1String("\\"))
            a.sql = QStringLiteral("(%1 / %2)").arg(li, ri);
        else
            a.sql = pg() ? QStringLiteral("mod(%1, %2)").arg(li, ri) : QStringLiteral("(%1 % %2)").arg(li, ri);
        return a;
    }
    // Always typed Real; PostgreSQL uses power(), and SQLite calls vel_power.
    if (op == QLatin1String("^")) {
        Out a;
        a.type = ValueType::Real;
        a.sql = pg() ? QStringLiteral("power(%1, %2)").arg(l.sql, r.sql) : QStringLiteral("vel_power(%1, %2)").arg(l.sql, r.sql);
        return a;
    }
    m_failed = true;
    return o;
}

// Str() writes a number: digits, sign, point, blank and exponent, or one of the words
// of infinity and not-a-number. A literal pattern that needs any other character can
// match no row (the search over every column of a list asks this of its number columns
// for every word typed, and a clause that reads every row would keep the others from
// their index).
bool strCanMatch(const QString& pattern)
{
    // A pattern made only of wildcards and number characters is assumed able to match. Otherwise
    // it can match only if one of the listed spellings of infinity or not-a-number, bare or with a
    // sign or blank, matches it. Example: '%12%' gives true, '%in%' gives true through "inf", and
    // '%abc%' gives false.
    bool onlyNumberCharacters = true;
    for (const QChar c : pattern)
        if (c != QLatin1Char('%') && c != QLatin1Char('_')
            && !QStringLiteral("0123456789 +-.eE").contains(c))
            onlyNumberCharacters = false;
    if (onlyNumberCharacters)
        return true;
    for (const char* word : {" inf", "-inf", "inf", " nan", "-nan", "nan", " Infinity", "-Infinity", "Infinity",
                             " NaN", "-NaN", "NaN"})
        if (likeMatch(pattern, QLatin1String(word)))
            return true;
    return false;
}

Out Emitter::like(const Expr& e, const Scope& scope)
{
    Out o;
    o.prec = PrecCompare;
    o.predicate = true;
    o.type = ValueType::Boolean;
    const Expr& subject = *e.args[0];
    // A searchable LIKE whose subject is Str or Str$ of one argument, with a literal pattern that
    // strCanMatch rejects, becomes the constant 1 = 0 and is marked admitsNoRow so an enclosing OR
    // drops it. Its operands are not rendered at all, so no parameter inside them is numbered.
    if (m_searchable.count(&e) && subject.kind == ExprKind::Func && subject.args.size() == 1
        && (subject.text.compare(QLatin1String("STR"), Qt::CaseInsensitive) == 0
            || subject.text.compare(QLatin1String("STR$"), Qt::CaseInsensitive) == 0)
        && e.args[1]->kind == ExprKind::String && !strCanMatch(e.args[1]->text)) {
        o.sql = QStringLiteral("1 = 0");
        o.admitsNoRow = true;
        return o;
    }
    const Out l = value(e.args[0], scope);
    const Out r = value(e.args[1], scope);
    const QString notWord = e.negated ? QStringLiteral("NOT ") : QString();
    // On SQLite the LIKE is emitted as written, then replaced by the search-index form when the
    // WHERE walk marked it and throughSearchIndex produced text. That form is fully parenthesized,
    // hence PrecAtom.
    if (!pg()) {
        // The connection's like() ignores letter case for all of Unicode.
        o.sql = wrapped(l, PrecConcat) + QLatin1Char(' ') + notWord + QStringLiteral("LIKE ") + wrapped(r, PrecConcat);
        if (m_searchable.count(&e)) {
            if (const QString indexed = throughSearchIndex(e, scope, o.sql); !indexed.isEmpty()) {
                o.sql = indexed;
                o.prec = PrecAtom;
            }
        }
        return o;
    }
    // A non-text subject is cast to TEXT so that ILIKE also applies to numbers and dates. ESCAPE
    // '' is added whenever the pattern is not a literal or contains a backslash, so no escape
    // character is in effect.
    const QString left = l.type == ValueType::Text ? wrapped(l, PrecConcat) : QStringLiteral("CAST(%1 AS TEXT)").arg(l.sql);
    // PostgreSQL takes a backslash as escape by default; Access has no escape character.
    const bool plainPattern = e.args[1]->kind == ExprKind::String && !e.args[1]->text.contains(QLatin1Char('\\'));
    o.sql = left + QLatin1Char(' ') + notWord + QStringLiteral("ILIKE ") + wrapped(r, PrecConcat)
            + (plainPattern ? QString() : QStringLiteral(" ESCAPE ''"));
    return o;
}

// The walk continues only through parentheses, AND and OR, and records every non-negated LIKE it
// reaches. NOT, comparisons, functions and every other node stop it, so a LIKE below them is never
// marked.
void Emitter::collectSearchable(const ExprPtr& e)
{
    if (!e)
        return;
    switch (e->kind) {
    case ExprKind::Paren:
        collectSearchable(e->args[0]);
        break;
    case ExprKind::Binary:
        if (e->text == QLatin1String("AND") || e->text == QLatin1String("OR")) {
            collectSearchable(e->args[0]);
            collectSearchable(e->args[1]);
        }
        break;
    case ExprKind::Like:
        if (!e->negated)
            m_searchable.insert(e.get());
        break;
    default:
        break;
    }
}

// `column LIKE 'pattern'` over a table with a search index (SQLite): the rows whose
// indexed text holds every literal piece of the pattern, found in the FTS5 table, and of
// those the ones the LIKE itself accepts, so that the result is exactly the LIKE's.
QString Emitter::throughSearchIndex(const Expr& e, const Scope& scope, const QString& plainLike) const
{
    // The index form needs a bare column, a string-literal pattern and a schema. An unqualified
    // column is looked up only in the current scope's tables, not in parent scopes.
    const Expr& col = *e.args[0];
    const Expr& pattern = *e.args[1];
    if (col.kind != ExprKind::Column || pattern.kind != ExprKind::String || !m_schema)
        return {};
    const ScopeTable* table = nullptr;
    if (!col.qualifier.isEmpty()) {
        table = findTable(scope, col.qualifier);
    } else {
        for (const ScopeTable& t : scope.tables)
            for (const ColumnInfo& c : t.columns)
                if (c.name.compare(col.text, Qt::CaseInsensitive) == 0) {
                    if (table && table != &t)
                        return {}; // a name two tables have: Access would refuse it anyway
                    table = &t;
                }
    }
    // The index is named after the stored table, so a derived or unknown table cannot use one.
    if (!table || !table->known || table->tableName.isEmpty())
        return {};
    QString column;
    // The column has to be one that the schema lists as covered by the table's search index.
    for (const QString& c : m_schema->searchIndexColumns(table->tableName))
        if (c.compare(col.text, Qt::CaseInsensitive) == 0)
            column = c;
    if (column.isEmpty())
        return {};
    const QStringList segments = trigramSegments(pattern.text);
    if (segments.isEmpty())
        return {}; // fewer than three letters together: no trigram to look up
    // The index keeps which rows hold each trigram, not where (the smallest index, and
    // the cheapest to keep current): a row that holds all of them is a candidate.
    QStringList trigrams;
    // Every three-character window of each segment becomes an FTS5 string with its " doubled, and
    // repeats are skipped. Example: the segment abcd yields "abc" AND "bcd".
    for (const QString& segment : segments)
        for (qsizetype i = 0; i + 3 <= segment.size(); ++i) {
            QString t = segment.mid(i, 3);
            t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            t = QLatin1Char('"') + t + QLatin1Char('"');
            if (!trigrams.contains(t))
                trigrams << t;
        }
    QString match = trigrams.join(QStringLiteral(" AND "));
    // Single quotes are doubled here because the whole MATCH expression is placed inside an SQL
    // string literal.
    match.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString fts = ident(QString::fromLatin1(kSearchIndexPrefix) + table->tableName);
    // rowid is qualified by the table's reference name, so an alias works too. The original LIKE
    // stays ANDed on, because holding all the trigrams does not mean holding them next to one
    // another.
    return QStringLiteral("(%1.rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH '%3') AND %4)")
        .arg(ident(table->refName), fts, match, plainLike);
}

Out Emitter::function(const Expr& e, const Scope& scope)
{
    // A trailing $ is dropped, so Left$ and Left are looked up as the same function.
    QString upper = e.text.toUpper();
    if (upper.endsWith(QLatin1Char('$')))
        upper.chop(1);
    Out o;
    // IIF becomes a CASE, with its first argument as the condition. The type is that of the first
    // arm unless it is Unknown, and an Integer arm mixed with a Real arm gives Real.
    if (upper == QLatin1String("IIF") && e.args.size() == 3) {
        const Out c = predicate(e.args[0], scope);
        const Out a = value(e.args[1], scope);
        const Out b = value(e.args[2], scope);
        o.sql = QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(c.sql, a.sql, b.sql);
        o.type = a.type != ValueType::Unknown ? a.type : b.type;
        if ((a.type == ValueType::Integer && b.type == ValueType::Real) || (a.type == ValueType::Real && b.type == ValueType::Integer))
            o.type = ValueType::Real;
        return o;
    }
    // Needs an even count of at least two arguments, taken as condition/value pairs; an odd count
    // falls through to the function mapping. There is no ELSE, so a row matching no condition gets
    // Null. The type is that of the first value whose type is known.
    if (upper == QLatin1String("SWITCH") && e.args.size() >= 2 && e.args.size() % 2 == 0) {
        QString sql = QStringLiteral("CASE");
        for (size_t i = 0; i < e.args.size(); i += 2) {
            const Out c = predicate(e.args[i], scope);
            const Out v = value(e.args[i + 1], scope);
            if (o.type == ValueType::Unknown)
                o.type = v.type;
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(c.sql, v.sql);
        }
        o.sql = sql + QStringLiteral(" END");
        return o;
    }
    // The function form IsNull(x) is rendered like the operator form x IS NULL.
    if (upper == QLatin1String("ISNULL") && e.args.size() == 1) {
        const Out a = value(e.args[0], scope);
        o.sql = wrapped(a, PrecConcat) + QStringLiteral(" IS NULL");
        o.prec = PrecCompare;
        o.predicate = true;
        o.type = ValueType::Boolean;
        return o;
    }
    static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                             QStringLiteral("MIN"), QStringLiteral("MAX")};
    // COUNT(*) and any other aggregate written with * are typed Integer; otherwise exactly one
    // argument is required, or the statement fails.
    if (aggregates.contains(upper)) {
        if (e.star) {
            o.sql = upper + QStringLiteral("(*)");
            o.type = ValueType::Integer;
            return o;
        }
        if (e.args.size() != 1) {
            m_failed = true;
            return o;
        }
        const Out a = value(e.args[0], scope);
        o.sql = upper + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + a.sql + QLatin1Char(')');
        // COUNT is Integer, AVG is Real, SUM is Integer over Integer or Yes/No input and Real
        // otherwise, and MIN/MAX keep the argument's type. Example on PostgreSQL: SUM(Qty) over an
        // Integer column becomes CAST(SUM(Qty) AS BIGINT).
        if (upper == QLatin1String("COUNT"))
            o.type = ValueType::Integer;
        else if (upper == QLatin1String("AVG"))
            o.type = ValueType::Real;
        else if (upper == QLatin1String("SUM"))
            o.type = a.type == ValueType::Integer || a.type == ValueType::Boolean ? ValueType::Integer : ValueType::Real;
        else
            o.type = a.type;
        if (pg() && upper == QLatin1String("SUM") && o.type == ValueType::Integer)
            o.sql = QStringLiteral("CAST(%1 AS BIGINT)").arg(o.sql); // PostgreSQL sums integers as numeric
        if (pg() && upper == QLatin1String("AVG"))
            o.sql = QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(o.sql);
        return o;
    }
    // Arguments are rendered as values and made atomic before mapAccessFunction sees them, so a
    // mapping can place them anywhere without adding parentheses.
    std::vector<SqlArg> args;
    for (const ExprPtr& a : e.args) {
        const Out v = value(a, scope);
        args.push_back({wrapped(v, PrecAtom), v.type});
    }
    MappedFunction mapped;
    if (mapAccessFunction(upper, args, m_backend, &mapped)) {
        o.sql = mapped.sql;
        o.type = mapped.type;
        return o;
    }
    // Not an Access function we know: written as it came, for the database to judge.
    QStringList list;
    for (const SqlArg& a : args)
        list << a.sql;
    // A passthrough keeps the name as written, $ included, and places * or DISTINCT before the
    // arguments.
    o.sql = e.text + QLatin1Char('(') + (e.star ? QStringLiteral("*") : QString())
            + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + list.join(QStringLiteral(", ")) + QLatin1Char(')');
    return o;
}

Out Emitter::expr(const ExprPtr& ep, const Scope& scope)
{
    const Expr& e = *ep;
    Out o;
    switch (e.kind) {
    case ExprKind::Null:
        o.sql = QStringLiteral("NULL");
        return o;
    case ExprKind::Bool:
        o.sql = e.text;
        o.type = ValueType::Boolean;
        return o;
    case ExprKind::Number:
        // A leading point gets a zero, so .5 becomes 0.5. A point or an e of either case makes the
        // number Real, so 1e3 is Real and 42 is Integer.
        o.sql = e.text.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + e.text : e.text;
        o.type = e.text.contains(QLatin1Char('.')) || e.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)
                     ? ValueType::Real
                     : ValueType::Integer;
        return o;
    case ExprKind::String:
        o.sql = quoteString(e.text);
        o.type = ValueType::Text;
        return o;
    case ExprKind::Date: {
        // The text from normalizeAccessDate is used when it is non-empty, and the written text
        // otherwise. PostgreSQL gets the TIMESTAMP prefix so the literal is typed.
        const QString stored = normalizeAccessDate(e.text);
        const QString text = stored.isEmpty() ? e.text : stored;
        o.sql = pg() ? QStringLiteral("TIMESTAMP ") + quoteString(text) : quoteString(text);
        o.type = ValueType::Date;
        return o;
    }
    case ExprKind::Param:
        // The marker carries the current count before the name is appended, which keeps marker n
        // paired with m_params[n].
        o.sql = parameterMarker(int(m_params.size()));
        m_params << e.text;
        return o;
    case ExprKind::Column:
        return column(e, scope);
    case ExprKind::Star:
        // The qualifier is written as the matching table's reference name, or as written when no
        // table in scope matches.
        o.sql = e.qualifier.isEmpty() ? QStringLiteral("*") : ident(findTable(scope, e.qualifier) ? findTable(scope, e.qualifier)->refName : e.qualifier) + QStringLiteral(".*");
        return o;
    // The inner Out keeps its type, predicate and admitsNoRow flags and only becomes an atom, so
    // the OR pruning in binary() sees through parentheses.
    case ExprKind::Paren: {
        Out inner = expr(e.args[0], scope);
        inner.sql = QLatin1Char('(') + inner.sql + QLatin1Char(')');
        inner.prec = PrecAtom;
        return inner;
    }
    case ExprKind::Unary:
        // The operand is turned into a condition and wrapped at NOT level, so NOT over a AND b
        // keeps (a AND b).
        if (e.text == QLatin1String("NOT")) {
            const Out inner = predicate(e.args[0], scope);
            o.sql = QStringLiteral("NOT ") + wrapped(inner, PrecNot);
            o.prec = PrecNot;
            o.predicate = true;
            o.type = ValueType::Boolean;
            return o;
        } else {
            // A sign on a Yes/No value makes it a number, hence Integer; any operand looser than a
            // unary operator gets parentheses, e.g. -(a + b).
            const Out inner = value(e.args[0], scope);
            o.sql = e.text + wrapped(inner, PrecUnary);
            o.prec = PrecUnary;
            o.type = inner.type == ValueType::Boolean ? ValueType::Integer : inner.type;
            return o;
        }
    case ExprKind::Binary:
        return binary(e, scope);
    case ExprKind::Func:
        return function(e, scope);
    case ExprKind::IsNull: {
        const Out a = value(e.args[0], scope);
        o.sql = wrapped(a, PrecConcat) + (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        o.prec = PrecCompare;
        o.predicate = true;
        o.type = ValueType::Boolean;
        return o;
    }
    case ExprKind::Like:
        return like(e, scope);
    case ExprKind::InList: {
        const Out a = value(e.args[0], scope);
        QStringList items;
        for (size_t i = 1; i < e.args.size(); ++i)
            items << value(e.args[i], scope).sql;
        o.sql = wrapped(a, PrecConcat) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + items.join(QStringLiteral(", ")) + QLatin1Char(')');
        o.prec = PrecCompare;
        o.predicate = true;
        return o;
    }
    case ExprKind::InSelect: {
        const Out a = value(e.args[0], scope);
        // The subquery gets the current scope as its parent, so it can name the outer query's
        // columns; the same holds for EXISTS and scalar subqueries.
        o.sql = wrapped(a, PrecConcat) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + select(*e.select, &scope) + QLatin1Char(')');
        o.prec = PrecCompare;
        o.predicate = true;
        return o;
    }
    case ExprKind::Between: {
        const Out a = value(e.args[0], scope);
        const Out lo = value(e.args[1], scope);
        const Out hi = value(e.args[2], scope);
        o.sql = wrapped(a, PrecConcat) + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
                + wrapped(lo, PrecConcat) + QStringLiteral(" AND ") + wrapped(hi, PrecConcat);
        o.prec = PrecCompare;
        o.predicate = true;
        return o;
    }
    case ExprKind::Exists:
        o.sql = (e.negated ? QStringLiteral("NOT EXISTS (") : QStringLiteral("EXISTS (")) + select(*e.select, &scope) + QLatin1Char(')');
        // NOT EXISTS takes NOT's precedence, so callers parenthesize it as they would a NOT.
        o.prec = e.negated ? PrecNot : PrecAtom;
        o.predicate = true;
        return o;
    case ExprKind::Subquery: {
        std::vector<std::pair<QString, ColumnKind>> outputs;
        // The type comes from the first output column when the subquery reports any outputs.
        o.sql = QLatin1Char('(') + select(*e.select, &scope, &outputs) + QLatin1Char(')');
        if (!outputs.empty())
            o.type = valueTypeOf(outputs.front().second);
        return o;
    }
    }
    return o;
}

// ---- SELECT ----

void Emitter::collectTables(const TableRefPtr& t, const Scope* parent, Scope& scope,
                            QHash<const TableRef*, QString>& derived)
{
    // Tables are added left to right through joins, so the scope's order follows the FROM text.
    switch (t->kind) {
    case TableRef::Table: {
        ScopeTable st;
        const QString stored = storedTable(t->name);
        st.known = !stored.isEmpty();
        st.tableName = st.known ? stored : t->name;
        st.hasAlias = !t->alias.isEmpty();
        st.refName = st.hasAlias ? t->alias : st.tableName;
        if (st.known)
            st.columns = m_schema->columns(stored);
        scope.tables.push_back(st);
        break;
    }
    // The derived table's select is rendered here with the outer query as parent, not this FROM,
    // so it cannot name its sibling tables. Its text is kept by node for tableRef, and its outputs
    // become the columns seen from outside.
    case TableRef::Derived: {
        std::vector<std::pair<QString, ColumnKind>> outputs;
        derived.insert(t.get(), select(*t->select, parent, &outputs));
        ScopeTable st;
        st.hasAlias = !t->alias.isEmpty();
        // An unaliased derived table gets a generated vel_sqN name; either way it then counts as
        // aliased.
        st.refName = st.hasAlias ? t->alias : QStringLiteral("vel_sq%1").arg(++m_derivedCount);
        st.hasAlias = true;
        // Known only when the select reported outputs and each output has a name other than "*".
        st.known = !outputs.empty();
        for (const auto& [name, kind] : outputs) {
            if (name.isEmpty() || name == QLatin1String("*"))
                st.known = false;
            ColumnInfo c;
            c.name = name;
            c.kind = kind;
            st.columns << c;
        }
        scope.tables.push_back(st);
        break;
    }
    case TableRef::Join:
        collectTables(t->left, parent, scope, derived);
        collectTables(t->right, parent, scope, derived);
        break;
    case TableRef::Paren:
        collectTables(t->left, parent, scope, derived);
        break;
    }
}

QString Emitter::tableRef(const TableRefPtr& t, const Scope& scope, const QHash<const TableRef*, QString>& derived,
                          bool leftOfJoin)
{
    switch (t->kind) {
    // Written in the stored spelling when the schema knows the table, followed by AS and the alias
    // as written.
    case TableRef::Table: {
        const QString stored = storedTable(t->name);
        QString sql = ident(stored.isEmpty() ? t->name : stored);
        if (!t->alias.isEmpty())
            sql += QStringLiteral(" AS ") + ident(t->alias);
        return sql;
    }
    case TableRef::Derived: {
        QString alias = t->alias;
        // An unaliased derived table takes the generated vel_sq name that collectTables put in the
        // scope.
        if (alias.isEmpty()) {
            for (const ScopeTable& st : scope.tables) {
                if (st.refName.startsWith(QLatin1String("vel_sq")))
                    alias = st.refName;
            }
        }
        return QLatin1Char('(') + derived.value(t.get()) + QStringLiteral(") AS ") + ident(alias);
    }
    case TableRef::Join: {
        QString sql = tableRef(t->left, scope, derived, true);
        sql += QLatin1Char(' ') + t->joinType + QStringLiteral(" JOIN ") + tableRef(t->right, scope, derived, false);
        // The ON clause is rendered against the scope of the whole FROM.
        if (t->on)
            sql += QStringLiteral(" ON ") + predicate(t->on, scope).sql;
        return sql;
    }
    case TableRef::Paren:
        // (A JOIN B ON ..) JOIN C is the same join read left to right: the parentheses
        // Access insists on are dropped where they change nothing.
        if (leftOfJoin || t->left->kind != TableRef::Join)
            return tableRef(t->left, scope, derived, leftOfJoin);
        return QLatin1Char('(') + tableRef(t->left, scope, derived, false) + QLatin1Char(')');
    }
    return {};
}

void Emitter::expandStar(const Scope& scope, const QString& qualifier, QStringList& items,
                         std::vector<std::pair<QString, ColumnKind>>* outputs)
{
    // Names are counted over all tables of the scope, even for T.*, so a column that another
    // joined table also has is renamed. Example on SQLite: Orders.ID and Customers.ID become
    // Orders.ID AS [Orders.ID] and Customers.ID AS [Customers.ID].
    QHash<QString, int> count;
    for (const ScopeTable& t : scope.tables) {
        for (const ColumnInfo& c : t.columns)
            ++count[c.name.toLower()];
    }
    for (const ScopeTable& t : scope.tables) {
        // A qualifier matches either the table's reference name or its stored name.
        if (!qualifier.isEmpty() && t.refName.compare(qualifier, Qt::CaseInsensitive) != 0
            && t.tableName.compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        for (const ColumnInfo& c : t.columns) {
            QString item = ident(t.refName) + QLatin1Char('.') + ident(c.name);
            QString outName = c.name;
            // A name present in more than one joined table comes back as TABLE.Column.
            if (count.value(c.name.toLower()) > 1) {
                outName = t.refName + QLatin1Char('.') + c.name;
                item += QStringLiteral(" AS ") + ident(outName);
            }
            items << item;
            if (outputs)
                outputs->emplace_back(outName, c.kind);
        }
    }
}

QString Emitter::orderBy(const std::vector<OrderItem>& items, const Scope& scope, bool bytewiseText)
{
    QStringList list;
    for (const OrderItem& it : items) {
        const Out v = value(it.expr, scope);
        QString sql = v.sql;
        // Texts sort by their bytes on SQLite; PostgreSQL would follow the server's
        // locale, so a list could come back in another order on each backend.
        // A name of the select list can only be ordered by as it is: PostgreSQL reads
        // `alias COLLATE ...` as an expression over the tables' columns.
        bool alias = false;
        // An unqualified name that no table of the scope has is taken to be a select-list alias.
        if (it.expr->kind == ExprKind::Column && it.expr->qualifier.isEmpty()) {
            alias = true;
            for (const ScopeTable& t : scope.tables) {
                for (const ColumnInfo& c : t.columns)
                    alias = alias && c.name.compare(it.expr->text, Qt::CaseInsensitive) != 0;
            }
        }
        // COLLATE "C" is added only on PostgreSQL, only for Text values that are not aliases, and
        // only when the caller allows it.
        if (pg() && bytewiseText && !alias && v.type == ValueType::Text)
            sql = wrapped(v, PrecAtom) + QStringLiteral(" COLLATE \"C\"");
        if (it.descending)
            sql += QStringLiteral(" DESC");
        // Access sorts Null first when ascending; PostgreSQL would put it last.
        if (pg())
            sql += it.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        list << sql;
    }
    return QStringLiteral(" ORDER BY ") + list.join(QStringLiteral(", "));
}

QString Emitter::core(const SelectCore& c, const Scope* parent, Scope* scopeOut,
                      std::vector<std::pair<QString, ColumnKind>>* outputs, bool allowLimitFromTop, QString* limitOut)
{
    // The FROM tables are collected before the select list is rendered, so items can resolve
    // columns, and each item's alias joins the scope as soon as its item is done.
    Scope& scope = *scopeOut;
    scope.parent = parent;
    QHash<const TableRef*, QString> derived;
    for (const TableRefPtr& t : c.from)
        collectTables(t, parent, scope, derived);

    // * is expanded into named columns only over a join whose tables are all known, which needs a
    // schema. A lone table's * stays *, and its outputs list its columns when it is known, or a
    // single "*" of unknown kind otherwise.
    bool joined = scope.tables.size() > 1;
    bool allKnown = m_schema != nullptr;
    for (const ScopeTable& t : scope.tables)
        allKnown = allKnown && t.known;

    QStringList items;
    for (const SelectItem& item : c.items) {
        if (item.expr->kind == ExprKind::Star && joined && allKnown) {
            expandStar(scope, item.expr->qualifier, items, outputs);
            continue;
        }
        if (item.expr->kind == ExprKind::Star) {
            items << expr(item.expr, scope).sql;
            if (outputs) {
                if (scope.tables.size() == 1 && scope.tables.front().known) {
                    for (const ColumnInfo& col : scope.tables.front().columns)
                        outputs->emplace_back(col.name, col.kind);
                } else {
                    outputs->emplace_back(QStringLiteral("*"), ColumnKind::Unknown);
                }
            }
            continue;
        }
        const Out v = value(item.expr, scope);
        QString sql = v.sql;
        // The output name is the alias if one is given, the stored spelling for a bare column, and
        // empty otherwise.
        QString outName = item.alias;
        if (!item.alias.isEmpty()) {
            sql += QStringLiteral(" AS ") + ident(item.alias);
            scope.aliases.emplace_back(item.alias, v.type);
        } else if (item.expr->kind == ExprKind::Column) {
            outName = columnName(scope, item.expr->text);
        }
        items << sql;
        if (outputs)
            outputs->emplace_back(outName, columnKindOf(v.type) == ColumnKind::Unknown && item.expr->kind == ExprKind::Column
                                                ? ColumnKind::Unknown
                                                : columnKindOf(v.type));
    }

    QString sql = QStringLiteral("SELECT ");
    if (c.distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += items.join(QStringLiteral(", "));
    if (!c.from.empty()) {
        QStringList froms;
        for (const TableRefPtr& t : c.from)
            froms << tableRef(t, scope, derived, true);
        sql += QStringLiteral(" FROM ") + froms.join(QStringLiteral(", "));
    }
    if (c.where) {
        // The searchable LIKEs must be marked before the WHERE is rendered, since like() checks
        // the set during rendering.
        collectSearchable(c.where);
        sql += QStringLiteral(" WHERE ") + predicate(c.where, scope).sql;
    }
    if (!c.groupBy.empty()) {
        QStringList list;
        for (const ExprPtr& g : c.groupBy)
            list << value(g, scope).sql;
        sql += QStringLiteral(" GROUP BY ") + list.join(QStringLiteral(", "));
    }
    if (c.having)
        sql += QStringLiteral(" HAVING ") + predicate(c.having, scope).sql;
    // When allowed, TOP is handed to select() to become the trailing LIMIT, after any ORDER BY.
    // Otherwise this core alone is limited and wrapped: SELECT * FROM (core LIMIT n) AS vel_topN.
    if (!c.top.isEmpty()) {
        if (allowLimitFromTop)
            *limitOut = c.top;
        else
            sql = QStringLiteral("SELECT * FROM (%1 LIMIT %2) AS %3").arg(sql, c.top, ident(QStringLiteral("vel_top%1").arg(++m_derivedCount)));
    }
    return sql;
}

QString Emitter::select(const Select& s, const Scope* parent, std::vector<std::pair<QString, ColumnKind>>* outputs)
{
    // Only the first member reports outputs and keeps its scope, which ORDER BY later resolves
    // against.
    const bool compound = s.members.size() > 1;
    QStringList parts;
    Scope firstScope;
    QString limit = s.limit;
    for (size_t i = 0; i < s.members.size(); ++i) {
        const SelectCore& c = s.members[i];
        if (c.parenthesized) {
            const Select& inner = *c.parenthesized;
            // A parenthesized member that is a single core without ORDER BY, LIMIT or TOP is
            // written without its parentheses. Any other is wrapped as SELECT * FROM (...) AS
            // vel_sqN.
            const bool plain = inner.members.size() == 1 && inner.orderBy.empty() && inner.limit.isEmpty()
                               && inner.members[0].top.isEmpty() && !inner.members[0].parenthesized;
            std::vector<std::pair<QString, ColumnKind>>* outs = i == 0 ? outputs : nullptr;
            if (plain) {
                Scope scope;
                QString dummy;
                parts << core(inner.members[0], parent, &scope, outs, false, &dummy);
                if (i == 0)
                    firstScope = scope;
            } else {
                parts << QStringLiteral("SELECT * FROM (%1) AS %2")
                             .arg(select(inner, parent, outs), ident(QStringLiteral("vel_sq%1").arg(++m_derivedCount)));
            }
            continue;
        }
        Scope scope;
        QString topLimit;
        // TOP may become the LIMIT only for a single-member select without a LIMIT of its own; it
        // then replaces s.limit.
        parts << core(c, parent, &scope, i == 0 ? outputs : nullptr, !compound && s.limit.isEmpty(), &topLimit);
        if (!topLimit.isEmpty())
            limit = topLimit;
        if (i == 0)
            firstScope = scope;
    }
    QString sql = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i)
        sql += QLatin1Char(' ') + s.setOps[i - 1] + QLatin1Char(' ') + parts[i];
    if (!s.orderBy.empty()) {
        if (compound) {
            // The order of a UNION names the result's columns, not any one table's.
            Scope resultScope;
            // The result scope has no tables, only names: the first member's aliases and every
            // column of its tables. Each unqualified ORDER BY name thus counts as an alias and
            // gets no collation.
            resultScope.aliases = firstScope.aliases;
            for (const ScopeTable& t : firstScope.tables) {
                for (const ColumnInfo& c : t.columns)
                    resultScope.aliases.emplace_back(c.name, valueTypeOf(c.kind));
            }
            sql += orderBy(s.orderBy, resultScope, false);
        } else {
            // With DISTINCT PostgreSQL needs the order's expressions as selected.
            const bool distinct = !s.members.front().parenthesized && s.members.front().distinct;
            sql += orderBy(s.orderBy, firstScope, !distinct);
        }
    }
    // LIMIT and OFFSET are copied as written, after the ORDER BY.
    if (!limit.isEmpty())
        sql += QStringLiteral(" LIMIT ") + limit;
    if (!s.offset.isEmpty())
        sql += QStringLiteral(" OFFSET ") + s.offset;
    return sql;
}

// ---- data changes ----

QString Emitter::assignedValue(const ExprPtr& e, ColumnKind target, const Scope& scope)
{
    // Only the literal -1 (unary minus over the number 1) is changed, and only for a Yes/No
    // target. True already renders as 1, and any other expression is rendered as a value.
    if (target == ColumnKind::Boolean) {
        // Access writes true as -1; a Yes/No column stores 1.
        if (e->kind == ExprKind::Unary && e->text == QLatin1String("-") && e->args[0]->kind == ExprKind::Number
            && e->args[0]->text == QLatin1String("1"))
            return QStringLiteral("1");
    }
    return value(e, scope).sql;
}

QString Emitter::insert(const Statement& st)
{
    Scope scope = tableScope(st.table, {});
    const ScopeTable& t = scope.tables.front();
    QStringList columns;
    std::vector<ColumnKind> kinds;
    // Without a column list, the kinds follow the table's columns in table order, so each VALUES
    // position gets the kind of its column.
    if (st.columns.empty()) {
        for (const ColumnInfo& c : t.columns)
            kinds.push_back(c.kind);
    }
    for (const QString& written : st.columns) {
        QString name = written;
        ColumnKind kind = ColumnKind::Unknown;
        // The last column that matches ignoring case gives the stored spelling and kind; an
        // unknown name keeps its spelling and Unknown kind.
        for (const ColumnInfo& c : t.columns) {
            if (c.name.compare(written, Qt::CaseInsensitive) == 0) {
                name = c.name;
                kind = c.kind;
            }
        }
        columns << ident(name);
        kinds.push_back(kind);
    }
    QString sql = QStringLiteral("INSERT INTO ") + ident(t.tableName);
    if (!columns.isEmpty())
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    // An INSERT ... SELECT renders the query with no parent scope, and the target kinds are not
    // applied to it.
    if (st.select)
        return sql + QLatin1Char(' ') + select(*st.select, nullptr);
    QStringList rows;
    Scope empty; // VALUES cannot name the table's columns
    for (const auto& row : st.values) {
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i)
            values << assignedValue(row[i], i < kinds.size() ? kinds[i] : ColumnKind::Unknown, empty);
        rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return sql + QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
}

QString Emitter::update(const Statement& st)
{
    // The table's scope serves both for resolving SET targets and for rendering the values and
    // WHERE, so these can read the table's columns.
    Scope scope = tableScope(st.table, st.tableAlias);
    const ScopeTable& t = scope.tables.front();
    QStringList sets;
    for (const auto& [written, e] : st.assignments) {
        QString name = written;
        ColumnKind kind = ColumnKind::Unknown;
        for (const ColumnInfo& c : t.columns) {
            if (c.name.compare(written, Qt::CaseInsensitive) == 0) {
                name = c.name;
                kind = c.kind;
            }
        }
        sets << ident(name) + QStringLiteral(" = ") + assignedValue(e, kind, scope);
    }
    QString sql = QStringLiteral("UPDATE ") + ident(t.tableName);
    if (!st.tableAlias.isEmpty())
        sql += QStringLiteral(" AS ") + ident(st.tableAlias);
    sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (st.where)
        sql += QStringLiteral(" WHERE ") + predicate(st.where, scope).sql;
    return sql;
}

QString Emitter::remove(const Statement& st)
{
    // The WHERE is resolved against the one table, under its alias when one is given.
    Scope scope = tableScope(st.table, st.tableAlias);
    QString sql = QStringLiteral("DELETE FROM ") + ident(scope.tables.front().tableName);
    if (!st.tableAlias.isEmpty())
        sql += QStringLiteral(" AS ") + ident(st.tableAlias);
    if (st.where)
        sql += QStringLiteral(" WHERE ") + predicate(st.where, scope).sql;
    return sql;
}

// ---- schema statements ----

QString Emitter::columnDefinition(const ColumnDef& c, bool inlineCounterKey, bool alter)
{
    // An unrecognised type word fails the whole statement.
    ColumnKind kind = kindFromAccessType(c.typeName);
    if (kind == ColumnKind::Unknown) {
        m_failed = true;
        return {};
    }
    // TEXT without a size is a long text, as the ADO provider reads it.
    if (c.typeName == QLatin1String("TEXT") && c.typeArgs.empty())
        kind = ColumnKind::Memo;
    QString type;
    const bool decimal = c.typeName == QLatin1String("NUMERIC") || c.typeName == QLatin1String("DECIMAL")
                         || c.typeName == QLatin1String("DEC");
    // Precision defaults to 18 and scale to 0, so DECIMAL alone gives 18,0 and DECIMAL(10,2) gives
    // NUMERIC(10,2) on PostgreSQL.
    if (decimal) {
        const QString p = c.typeArgs.size() > 0 ? c.typeArgs[0] : QStringLiteral("18");
        const QString s = c.typeArgs.size() > 1 ? c.typeArgs[1] : QStringLiteral("0");
        type = (pg() ? QStringLiteral("NUMERIC(%1,%2)") : QStringLiteral("DECIMAL(%1,%2)")).arg(p, s);
    } else if (kind == ColumnKind::Counter && !pg()) {
        type = inlineCounterKey ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : declaredType(kind, 0, m_backend, true);
    } else {
        // Only Text takes its first argument as its size, e.g. TEXT(50) gives 50; every other kind
        // gets 0.
        const int size = kind == ColumnKind::Text && !c.typeArgs.empty() ? c.typeArgs[0].toInt() : 0;
        type = declaredType(kind, size, m_backend);
    }
    QString sql = ident(c.name) + QLatin1Char(' ') + type;
    // The inline counter form already includes PRIMARY KEY, so it is not written twice.
    if (c.primaryKey && !inlineCounterKey)
        sql += QStringLiteral(" PRIMARY KEY");
    if (c.unique)
        sql += QStringLiteral(" UNIQUE");
    Scope none;
    // A Yes/No default goes through assignedValue, so a default of -1 is stored as 1. The early
    // return skips the general NOT NULL and DEFAULT handling below.
    if (kind == ColumnKind::Boolean) {
        // Yes/No is never Null in Access: false unless a default says otherwise.
        const QString def = c.defaultValue ? assignedValue(c.defaultValue, kind, none) : QStringLiteral("0");
        sql += QStringLiteral(" NOT NULL DEFAULT ") + def;
        return sql;
    }
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (c.defaultValue) {
        const Out d = value(c.defaultValue, none);
        // Literals are written bare; anything else, such as -1 (parsed as a unary minus) or a
        // function call, goes in parentheses, the form SQLite requires for an expression default.
        const bool literal = c.defaultValue->kind == ExprKind::Number || c.defaultValue->kind == ExprKind::String
                             || c.defaultValue->kind == ExprKind::Null || c.defaultValue->kind == ExprKind::Bool;
        sql += QStringLiteral(" DEFAULT ") + (literal ? d.sql : QLatin1Char('(') + d.sql + QLatin1Char(')'));
    }
    Q_UNUSED(alter);
    return sql;
}

QString Emitter::createTable(const Statement& st)
{
    // The key columns are the table-level PRIMARY KEY list followed by each column marked PRIMARY
    // KEY in its own definition.
    QStringList keyColumns(st.columns.begin(), st.columns.end());
    for (const ColumnDef& c : st.columnDefs) {
        if (c.primaryKey)
            keyColumns << c.name;
    }
    // On SQLite only an inline INTEGER PRIMARY KEY AUTOINCREMENT numbers rows, so a
    // counter that is the whole key moves into its column definition.
    QString counterKey;
    if (!pg() && keyColumns.size() == 1) {
        for (const ColumnDef& c : st.columnDefs) {
            if (c.name.compare(keyColumns.front(), Qt::CaseInsensitive) == 0
                && kindFromAccessType(c.typeName) == ColumnKind::Counter)
                counterKey = c.name;
        }
    }
    QStringList parts;
    for (const ColumnDef& c : st.columnDefs) {
        ColumnDef def = c;
        const bool inlineKey = !counterKey.isEmpty() && c.name.compare(counterKey, Qt::CaseInsensitive) == 0;
        // A column-level PRIMARY KEY is dropped when there is a table-level list, when the column
        // is the inline counter, or when several columns are marked. Example: two columns a and b,
        // each marked PRIMARY KEY, give PRIMARY KEY (a, b) instead.
        if (!st.columns.empty() || inlineKey)
            def.primaryKey = false;
        if (keyColumns.size() > 1)
            def.primaryKey = false;
        parts << columnDefinition(def, inlineKey, false);
    }
    // The table-level key is written unless the counter already carries it inline.
    if (counterKey.isEmpty() && (!st.columns.empty() || keyColumns.size() > 1)) {
        QStringList cols;
        for (const QString& k : keyColumns)
            cols << ident(k);
        parts << QStringLiteral("PRIMARY KEY (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    for (const auto& u : st.uniqueKeys) {
        QStringList cols;
        for (const QString& k : u)
            cols << ident(k);
        parts << QStringLiteral("UNIQUE (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The new table is named as written, since the schema does not yet know it.
    return QStringLiteral("CREATE TABLE ") + ident(st.table) + QStringLiteral(" (") + parts.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

QString Emitter::alter(const Statement& st)
{
    Scope scope = tableScope(st.table, {});
    const QString table = ident(scope.tables.front().tableName);
    switch (st.kind) {
    case Statement::AlterAdd:
        return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ")
               + columnDefinition(st.columnDefs.front(), false, true);
    case Statement::AlterDrop:
        // The dropped column is written in its stored spelling when the table lists it.
        return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ")
               + ident(columnName(scope, st.columns.front()));
    case Statement::AlterColumn: {
        ColumnDef def = st.columnDefs.front();
        def.name = columnName(scope, def.name);
        const QString full = columnDefinition(def, false, true);
        if (!pg()) // SQLite cannot change a column's type: let it say so.
            return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + full;
        // The type is cut out of the rendered definition: the quoted name and its blank are
        // skipped, and the text stops before " NOT NULL". Example: "Qty" INTEGER NOT NULL leaves
        // INTEGER for both TYPE and the USING cast.
        const QString type = full.mid(ident(def.name).size() + 1).section(QStringLiteral(" NOT NULL"), 0, 0);
        return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%2 AS %3)").arg(table, ident(def.name), type);
    }
    default:
        return {};
    }
}

EmittedStatement Emitter::run(const Statement& st)
{
    EmittedStatement out;
    switch (st.kind) {
    case Statement::SelectStmt: {
        const SelectCore& first = st.select->members.front();
        out.sql = select(*st.select, nullptr);
        // SELECT ... INTO becomes CREATE TABLE ... AS followed by the select; it counts as a
        // schema change and returns no rows.
        if (!first.intoTable.isEmpty()) {
            // SELECT ... INTO t makes a table from the result.
            static const QRegularExpression into(QStringLiteral("^SELECT "));
            out.sql = QStringLiteral("CREATE TABLE ") + ident(first.intoTable) + QStringLiteral(" AS ") + out.sql;
            out.isSchemaChange = true;
        } else {
            out.returnsRows = true;
        }
        break;
    }
    case Statement::Insert:
        out.sql = insert(st);
        break;
    case Statement::Update:
        out.sql = update(st);
        break;
    case Statement::Delete:
        out.sql = remove(st);
        break;
    case Statement::CreateTable:
        out.sql = createTable(st);
        out.isSchemaChange = true;
        break;
    case Statement::AlterAdd:
    case Statement::AlterDrop:
    case Statement::AlterColumn:
        out.sql = alter(st);
        out.isSchemaChange = true;
        break;
    case Statement::DropTable: {
        const QString stored = storedTable(st.table);
        // The stored spelling is used when the schema knows the table.
        out.sql = QStringLiteral("DROP TABLE ") + ident(stored.isEmpty() ? st.table : stored);
        out.isSchemaChange = true;
        break;
    }
    case Statement::CreateIndex: {
        const QString stored = storedTable(st.table);
        const QString table = stored.isEmpty() ? st.table : stored;
        Scope scope = tableScope(st.table, {});
        QStringList cols;
        // descending is read with the same index as columns, one flag per index column.
        for (size_t i = 0; i < st.columns.size(); ++i)
            cols << ident(columnName(scope, st.columns[i])) + (st.descending[i] ? QStringLiteral(" DESC") : QString());
        // The index name comes from storedIndexName, so it carries the table's name as a prefix
        // and, on PostgreSQL, fits the name length limit.
        out.sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(st.unique ? QStringLiteral("UNIQUE ") : QString(),
                           ident(storedIndexName(table, st.indexName, m_backend)), ident(table),
                           cols.join(QStringLiteral(", ")));
        out.isSchemaChange = true;
        break;
    }
    case Statement::DropIndex: {
        const QString stored = storedTable(st.table);
        const QString table = stored.isEmpty() ? st.table : stored;
        QString name = storedIndexName(table, st.indexName, m_backend);
        // A company made before long names were shortened holds the server's own cut of
        // the whole name instead.
        if (pg() && m_schema) {
            const QStringList present = m_schema->indexes(table);
            const QString cut = serverCutIndexName(table, st.indexName);
            // The shortened form is chosen only when the computed name is absent from the table's
            // indexes and the shortened one is present.
            if (!present.contains(name) && present.contains(cut))
                name = cut;
        }
        out.sql = QStringLiteral("DROP INDEX ") + ident(name);
        out.isSchemaChange = true;
        break;
    }
    }
    // A failure anywhere empties the SQL, but the statement flags are kept.
    if (m_failed)
        out.sql.clear();
    return out;
}

} // namespace

namespace {

// PostgreSQL keeps names of at most NAMEDATALEN - 1 bytes.
constexpr qsizetype kPostgresNameBytes = 63;

// The longest start of `name` that fits in `bytes` bytes of UTF-8, whole characters only.
QString clipUtf8(const QString& name, qsizetype bytes)
{
    // A surrogate pair is taken as one character, so it is never split. The copy stops at the
    // first character that would go past the limit. Example with 3 bytes: "aé" fits (1 + 2), and
    // from "aéb" the b is left off.
    QString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype len = (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        const QString ch = name.mid(i, len);
        used += ch.toUtf8().size();
        if (used > bytes)
            break;
        out += ch;
        i += len;
    }
    return out;
}

} // namespace

QString storedIndexName(const QString& table, const QString& index, Backend backend)
{
    // SQLite always gets the whole table_index name, and PostgreSQL gets it when it fits in 63
    // bytes. A longer name becomes its first 54 bytes, "_" and the first 8 hex digits of the whole
    // name's SHA-1, 63 bytes in all, so long names that share a start differ by their hash.
    const QString whole = table + QLatin1Char('_') + index;
    if (backend != Backend::PostgreSQL || whole.toUtf8().size() <= kPostgresNameBytes)
        return whole;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(whole.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return clipUtf8(whole, kPostgresNameBytes - hash.size() - 1) + QLatin1Char('_') + hash;
}

QString serverCutIndexName(const QString& table, const QString& index)
{
    // The whole name cut to 63 bytes, whole characters only, as the server itself shortens a name
    // that is too long.
    return clipUtf8(table + QLatin1Char('_') + index, kPostgresNameBytes);
}

QString quoteIdentifier(const QString& name, Backend backend)
{
    // PostgreSQL names are always double-quoted, with " doubled, so their case is kept.
    if (backend == Backend::PostgreSQL) {
        QString n = name;
        n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }
    // On SQLite a plain ASCII name that is not a keyword stays bare, e.g. Orders. Other names are
    // bracketed, e.g. Order becomes [Order] and My Table becomes [My Table]; a name containing ]
    // is double-quoted instead.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch() && !isSqliteKeyword(name.toUpper()))
        return name;
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString parameterMarker(int index)
{
    // Example: index 2 becomes the marker, "2" and the marker again.
    return kMarker + QString::number(index) + kMarker;
}

// Each marker pair becomes ?, and the names are appended in the order the markers appear in the
// text, not by their numbers. This matters because a derived table in FROM is rendered, and its
// parameters numbered, before the select items that come earlier in the text. A marker without a
// closing one is copied unchanged, together with the rest of the text.
QString resolveParameterMarkers(const QString& sql, const QStringList& names, QStringList* ordered)
{
    QString out;
    out.reserve(sql.size());
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.at(i) != kMarker) {
            out += sql.at(i);
            continue;
        }
        const int close = sql.indexOf(kMarker, i + 1);
        if (close < 0) {
            out += sql.mid(i);
            break;
        }
        const int index = sql.mid(i + 1, close - i - 1).toInt();
        out += QLatin1Char('?');
        if (ordered)
            ordered->append(names.value(index));
        i = close;
    }
    return out;
}

EmittedStatement emitStatement(const Statement& statement, Backend backend, const SchemaInfo* schema)
{
    Emitter e(backend, schema);
    EmittedStatement out = e.run(statement);
    // Parameters are resolved only for a statement that translated; a failed one comes back with
    // empty SQL and no parameters.
    if (!out.sql.isEmpty()) {
        QStringList ordered;
        out.sql = resolveParameterMarkers(out.sql, e.m_params, &ordered);
        out.parameters = ordered;
    }
    return out;
}

} // namespace velmora::sql
