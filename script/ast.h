#pragma once
// Syntax tree produced by the parser. Names are kept as written; the resolver and
// compiler give them meaning.

#include "script/errors.h"
#include "script/lexer.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace velmora::script {

struct AstExpr;
struct AstStmt;
struct AstType;
struct AstRoutine;
using ExprP = std::unique_ptr<AstExpr>;
using StmtP = std::unique_ptr<AstStmt>;
using TypeP = std::unique_ptr<AstType>;

struct AstExpr {
    enum Kind {
        IntLit, RealLit, StrLit, Nil, Name, Member, Index, Call, Unary, Binary, SetCons, Range, AddrOf, WriteArg, Deref,
        // Initial values of typed constants and variables: "(1, 2, 3)" of an array
        // and "(a: 1; b: 'x')" of a record (its kids FieldInit, with the field in text).
        ConstList, RecordConst, FieldInit,
    };
    Kind kind;
    SourcePos pos;
    int64_t ival = 0;
    double dval = 0;
    QString text;  // literal text or name as written
    QString lower; // name / member in lower case
    Tok op = Tok::End;
    std::vector<ExprP> kids; // Member: [object]; Index/Call: [callee, args...]; Unary: [x]; Binary: [l, r]
    bool parens = false;     // Call written with ()
    AstExpr(Kind k, SourcePos p) : kind(k), pos(p) {}
};

struct AstCaseBranch {
    std::vector<ExprP> labels; // values or Range nodes
    StmtP body;
};

struct AstHandler {
    QString varName;   // "E" of "on E: Exception do", may be empty
    QString className; // may be empty only for the plain except block
    StmtP body;
    SourcePos pos;
};

struct AstStmt {
    enum Kind { Empty, Assign, Call, If, Case, For, ForIn, While, Repeat, Block, With, TryExcept, TryFinally, Raise };
    Kind kind;
    SourcePos pos;
    std::vector<ExprP> exprs; // Assign: [lhs, rhs]; Call: [expr]; If/While/Repeat: [cond]; For: [var, from, to]; With: objects; Raise: [obj]?; Case: [selector]
    std::vector<StmtP> body;  // Block/Repeat/Try: statements; If: [then, else?]; For/While/With: [body]
    std::vector<StmtP> other; // TryExcept: plain except statements or else part; TryFinally: finally part
    std::vector<AstCaseBranch> branches;
    std::vector<AstHandler> handlers;
    bool downto = false;
    bool hasElse = false;
    AstStmt(Kind k, SourcePos p) : kind(k), pos(p) {}
};

struct AstField {
    QStringList names;
    TypeP type;
};

struct AstType {
    enum Kind { Named, Enum, Subrange, Set, Record, Array, DynArray, OpenArrayOfConst, Procedural, Class };
    Kind kind;
    SourcePos pos;
    QString name; // Named
    QStringList enumNames;
    std::vector<ExprP> enumValues; // Enum: the explicit ordinal of each name, or null
    ExprP low, high; // Subrange, and each dimension of Array in dims
    std::vector<std::pair<ExprP, ExprP>> dims; // Array: index ranges (or a type name in first with null second)
    std::vector<TypeP> dimTypes; // Array: dimension given by an ordinal type name
    TypeP elem;
    std::vector<AstField> fields;
    bool isFunction = false; // Procedural
    AstType(Kind k, SourcePos p) : kind(k), pos(p) {}
};

enum class ParamMode { Value, Var, Const, Out };

struct AstParam {
    QStringList names;
    ParamMode mode = ParamMode::Value;
    TypeP type; // null: untyped (var x)
    ExprP def;
    SourcePos pos;
};

struct AstDecl {
    enum Kind { Const, Var, Type, Routine };
    Kind kind;
    SourcePos pos;
    QStringList names;
    TypeP type;
    ExprP value; // Const value, Var initializer
    std::unique_ptr<AstRoutine> routine;
    AstDecl(Kind k, SourcePos p) : kind(k), pos(p) {}
};

struct AstBlock {
    std::vector<AstDecl> decls;
    StmtP body; // null for a declaration-only script or a forward routine
};

struct AstRoutine {
    QString name;
    SourcePos pos;
    bool isFunction = false;
    bool isForward = false;
    std::vector<AstParam> params;
    TypeP result;
    AstBlock block;
};

struct AstProgram {
    AstBlock block;
};

} // namespace velmora::script
