#pragma once
// The parsed form of one statement of the Access dialect. Nodes keep names as they
// were written; the emitter resolves them against the schema.

#include <QString>

#include <memory>
#include <vector>

namespace velmora::sql {

struct Expr;
struct Select;
struct TableRef;
using ExprPtr = std::shared_ptr<Expr>;
using SelectPtr = std::shared_ptr<Select>;
using TableRefPtr = std::shared_ptr<TableRef>;

enum class ExprKind {
    Null,
    Bool,       // text "1" or "0"
    Number,     // text as written
    String,     // text is the value
    Date,       // text is the value written between the hashes
    Param,      // text is the name (empty for a bare ?)
    Column,     // qualifier (may be empty) and text
    Star,       // * or qualifier.*
    Paren,      // ( args[0] )
    Unary,      // text "-", "+" or "NOT"; args[0]
    Binary,     // text: the operator upper-cased (+ - * / \ ^ & MOD = <> < > <= >= AND OR)
    Func,       // text: name as written; args; distinct; star (COUNT(*))
    IsNull,     // args[0] IS [NOT] NULL
    Like,       // args[0] [NOT] LIKE args[1]
    InList,     // args[0] [NOT] IN (args[1..])
    InSelect,   // args[0] [NOT] IN (select)
    Between,    // args[0] [NOT] BETWEEN args[1] AND args[2]
    Exists,     // [NOT] EXISTS (select)
    Subquery    // (select)
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    QString text;
    QString qualifier;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    int depth = 1; // height of the tree below, bounded by the parser
    std::vector<ExprPtr> args;
    SelectPtr select;
};

struct SelectItem {
    ExprPtr expr;
    QString alias; // as written, empty when none
};

struct TableRef {
    enum Kind { Table, Derived, Join, Paren } kind = Table;
    QString name;  // Table: as written
    QString alias; // as written
    SelectPtr select;          // Derived
    QString joinType;          // Join: INNER, LEFT, RIGHT, CROSS
    TableRefPtr left, right;   // Join; Paren uses left
    ExprPtr on;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct SelectCore {
    bool distinct = false;
    QString top; // TOP n, empty when none
    std::vector<SelectItem> items;
    QString intoTable; // SELECT ... INTO t (make-table query)
    std::vector<TableRefPtr> from; // comma-separated items
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    SelectPtr parenthesized; // a member written as ( SELECT ... ) inside a UNION
};

struct Select {
    std::vector<SelectCore> members;
    std::vector<QString> setOps; // between members: "UNION" or "UNION ALL"
    std::vector<OrderItem> orderBy;
    QString limit, offset;
};

struct ColumnDef {
    QString name;
    QString typeName;  // upper-cased Access type word(s)
    std::vector<QString> typeArgs; // (n) or (p, s)
    bool notNull = false;
    bool explicitNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprPtr defaultValue;
};

struct Statement {
    enum Kind { SelectStmt, Insert, Update, Delete, CreateTable, AlterAdd, AlterDrop, AlterColumn,
                DropTable, CreateIndex, DropIndex } kind = SelectStmt;
    SelectPtr select;            // SELECT, INSERT ... SELECT
    QString table;               // as written
    QString tableAlias;
    std::vector<QString> columns;                       // INSERT columns, index columns, PRIMARY KEY columns
    std::vector<std::vector<ExprPtr>> values;           // INSERT VALUES rows
    std::vector<std::pair<QString, ExprPtr>> assignments; // UPDATE SET (column as written, maybe qualified)
    ExprPtr where;
    std::vector<ColumnDef> columnDefs;                  // CREATE TABLE, ALTER ADD/ALTER COLUMN
    std::vector<std::vector<QString>> uniqueKeys;       // CREATE TABLE UNIQUE (...)
    QString indexName;
    bool unique = false;
    std::vector<bool> descending; // per index column
};

} // namespace velmora::sql
