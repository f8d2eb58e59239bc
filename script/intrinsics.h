#pragma once
// Nodes of the standard routines the compiler builds itself, because they depend
// on the static type of an argument or take a variable that has no storage of its
// own (Inc, Dec, Str, Val, Concat, typecasts), and of the var open array arguments
// that are passed as a copy indexed from 0.

#include "script/nodes.h"

namespace velmora::script {

// Inc and Dec. The variable keeps its type: an integer wraps as x := x + n would.
// A character of a string has no storage of its own and is assigned back.
struct IncDecExpr : Expr {
    ExprN target;
    ExprN amount; // null: 1
    bool down = false;
    Value eval(Frame& f) override;
private:
    Value step(const Value& in, int64_t n, const FormatSettings& fs) const;
};

// Str(x[:width[:decimals]], s): the text Write would give x.
struct StrExpr : Expr {
    WriteStmt::Arg arg;
    ExprN target;
    Value eval(Frame& f) override;
};

// Val(s, v, code): s read as the number type of v; code is 0, or the position of
// the first character that does not belong to the number (v is then 0).
struct ValExpr : Expr {
    ExprN text, target, code;
    Value eval(Frame& f) override;
};

// Concat(a, b, ...): texts joined, or arrays joined into a new one.
struct ConcatExpr : Expr {
    std::vector<ExprN> parts;
    Value eval(Frame& f) override;
};

// Integer(b), Byte(b)... of a Boolean: the typecast takes its ordinal (True is 1),
// where converting a Variant that holds True gives -1.
struct OrdinalCastExpr : Expr {
    ExprN x;
    Value eval(Frame& f) override;
};

// A static array not indexed from 0 passed to a var open array parameter: the
// routine works on a copy indexed from 0, written back when the call ends.
struct OpenArrayVarArg : Expr {
    ExprN target;
    int slot = 0; // two slots of the caller's frame: the copy and the original
    Value* ref(Frame& f) override;
    Value eval(Frame& f) override { return target->eval(f); }
};

struct WriteBackCallExpr : Expr {
    ExprN call;
    std::vector<int> slots; // of its OpenArrayVarArg arguments
    Value eval(Frame& f) override;
private:
    void writeBack(Frame& f);
};

} // namespace velmora::script
