#pragma once
// The compiled form: a tree of small executable nodes with every name already
// resolved to a slot, a global cell, a routine or a native function. Expressions
// evaluate to Values; statements return how control leaves them.

#include "script/convert.h"
#include "script/object.h"
#include "script/ops.h"
#include "script/runtime.h"
#include "script/types.h"

#include <cmath>
#include <memory>
#include <vector>

namespace velmora::script {

struct Frame {
    Value* slots;
    Frame* up; // frame of the enclosing routine (nested routines)
    Runtime* rt;
};

struct Expr {
    SourcePos pos;
    const Type* type = nullptr; // static type; null or Variant when unknown
    virtual ~Expr() = default;
    virtual Value eval(Frame& f) = 0;
    // Storage of an lvalue, dereferenced; null when the expression has none.
    virtual Value* ref(Frame&) { return nullptr; }
    virtual void assign(Frame& f, const Value& v)
    {
        Value* p = ref(f);
        if (!p)
            raise(QStringLiteral("EScriptError"), QStringLiteral("Left side cannot be assigned to"));
        *p = v;
    }
    virtual bool isConst() const { return false; }

    // Unboxed reads of an expression whose static type is an integer type, Double or
    // Boolean. The compiler calls them only where it has proved the value has that
    // kind (Compiler::unboxedKind): every store into a typed variable converts, so a
    // typed variable, a typed array element or a typed result always holds its kind.
    // The defaults box through eval() and convert as such a store would.
    virtual int64_t evalInt(Frame& f);
    virtual double evalReal(Frame& f);
    virtual bool evalBool(Frame& f);
    // Evaluating it has no effect and reads no array element (an index may then be
    // evaluated before the array it selects from).
    virtual bool isPure() const { return false; }
    // Its value always has the kind its static type names (see unboxed reads above).
    virtual bool keepsStaticType() const { return false; }
};
using ExprN = std::unique_ptr<Expr>;

inline int64_t intOf(const Value& v, const Frame& f);
inline double realOf(const Value& v, const Frame& f);
inline bool boolOf(const Value& v, const Frame& f);

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

struct Stmt {
    SourcePos pos;
    virtual ~Stmt() = default;
    virtual Flow exec(Frame& f) = 0;
};
using StmtN = std::unique_ptr<Stmt>;

// Runs a statement and gives an error without a position the statement's position.
inline Flow execAt(Stmt* s, Frame& f)
{
    try {
        return s->exec(f);
    } catch (ScriptException& e) {
        if (e.pos.line == 0)
            e.pos = s->pos;
        throw;
    }
}

struct Routine {
    QString name;
    SourcePos pos;
    int level = 1;
    std::vector<ParamMode> modes;
    std::vector<const Type*> ptypes;
    std::vector<Value> defaults;
    std::vector<bool> hasDefault;
    int nparams = 0;
    int nslots = 0;
    int resultSlot = -1;
    const Type* resultType = nullptr;
    StmtN body;
    std::vector<std::pair<int, const Type*>> localInits;
    std::vector<std::pair<int, Value>> localValues; // locals declared with an initial value
    bool defined = false;
    // Defaults of the locals whose default is a plain value (numbers, texts, nil
    // arrays), copied at each call instead of made again; filled by prepareLocals.
    std::vector<std::pair<int, Value>> localDefaults;
    std::vector<std::pair<int, const Type*>> localFresh; // records, static arrays, sets
    void prepareLocals()
    {
        localDefaults.clear();
        localFresh.clear();
        for (const auto& [slot, t] : localInits) {
            if (t->kind == TK::Record || t->kind == TK::StaticArray || t->kind == TK::Set)
                localFresh.emplace_back(slot, t);
            else
                localDefaults.emplace_back(slot, defaultValue(t));
        }
    }
    void initLocals(Value* base) const
    {
        for (const auto& [slot, v] : localDefaults)
            base[slot] = v;
        for (const auto& [slot, t] : localFresh)
            base[slot] = defaultValue(t);
        for (const auto& [slot, v] : localValues)
            base[slot] = cloneValue(v);
    }
    int minArgs() const
    {
        int n = 0;
        for (bool d : hasDefault)
            if (!d)
                ++n;
        return n;
    }
};

// Releases a call's slots however the call ends.
struct CallGuard {
    Runtime& rt;
    Value* base;
    Value* top;
    CallGuard(Runtime& r, int nslots) : rt(r), base(r.sp), top(r.sp + nslots)
    {
        if (top > rt.stackEnd || rt.depth >= rt.maxDepth
            || reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < rt.nativeLimit) [[unlikely]]
            rt.makeRoom(top);
        rt.sp = top;
        ++rt.depth;
    }
    ~CallGuard()
    {
        for (Value* p = base; p < top; ++p)
            *p = Value();
        rt.sp = base;
        --rt.depth;
    }
};

inline int64_t intOf(const Value& v, const Frame& f)
{
    return v.t == VT::Int ? v.i : toInt(v.deref(), f.rt->fs);
}
inline double realOf(const Value& v, const Frame& f)
{
    if (v.t == VT::Double)
        return v.d;
    return v.t == VT::Int ? double(v.i) : toDouble(v.deref(), f.rt->fs);
}
inline bool boolOf(const Value& v, const Frame& f) { return v.t == VT::Bool ? v.b : toBool(v, f.rt->fs); }

inline int64_t Expr::evalInt(Frame& f) { return intOf(eval(f), f); }
inline double Expr::evalReal(Frame& f) { return realOf(eval(f), f); }
inline bool Expr::evalBool(Frame& f) { return boolOf(eval(f), f); }

// Stores a number into a variable's cell without building a Value first.
inline void storeInt(Value* cell, int64_t x)
{
    if (cell->isHeap()) {
        *cell = Value::integer(x);
        return;
    }
    cell->t = VT::Int;
    cell->i = x;
}
inline void storeReal(Value* cell, double x)
{
    if (cell->isHeap()) {
        *cell = Value::real(x);
        return;
    }
    cell->t = VT::Double;
    cell->d = x;
}

// ---- leaves ----

struct ConstExpr : Expr {
    Value v;
    explicit ConstExpr(Value value) : v(std::move(value)) {}
    Value eval(Frame&) override { return v; }
    int64_t evalInt(Frame& f) override { return intOf(v, f); }
    double evalReal(Frame& f) override { return realOf(v, f); }
    bool evalBool(Frame& f) override { return boolOf(v, f); }
    bool isConst() const override { return true; }
    bool isPure() const override { return true; }
};

struct LocalVar : Expr {
    int slot;
    explicit LocalVar(int s) : slot(s) {}
    Value eval(Frame& f) override { return f.slots[slot]; }
    Value* ref(Frame& f) override { return &f.slots[slot]; }
    int64_t evalInt(Frame& f) override { return intOf(f.slots[slot], f); }
    double evalReal(Frame& f) override { return realOf(f.slots[slot], f); }
    bool evalBool(Frame& f) override { return boolOf(f.slots[slot], f); }
    bool isPure() const override { return true; }
    bool keepsStaticType() const override { return true; }
};

struct LocalRefVar : Expr { // var parameter
    int slot;
    explicit LocalRefVar(int s) : slot(s) {}
    Value eval(Frame& f) override { return f.slots[slot].deref(); }
    Value* ref(Frame& f) override { return &f.slots[slot].deref(); }
};

struct OuterVar : Expr {
    int hops, slot;
    OuterVar(int h, int s) : hops(h), slot(s) {}
    Value* cell(Frame& f)
    {
        Frame* fr = &f;
        for (int i = 0; i < hops; ++i)
            fr = fr->up;
        return &fr->slots[slot].deref();
    }
    Value eval(Frame& f) override { return *cell(f); }
    Value* ref(Frame& f) override { return cell(f); }
    int64_t evalInt(Frame& f) override { return intOf(*cell(f), f); }
    double evalReal(Frame& f) override { return realOf(*cell(f), f); }
    bool evalBool(Frame& f) override { return boolOf(*cell(f), f); }
    bool isPure() const override { return true; }
    bool keepsStaticType() const override { return true; }
};

struct GlobalVar : Expr { // program globals, host variables and objects
    Value* cell;
    explicit GlobalVar(Value* c) : cell(c) {}
    Value eval(Frame&) override { return *cell; }
    Value* ref(Frame&) override { return cell; }
    int64_t evalInt(Frame& f) override { return intOf(*cell, f); }
    double evalReal(Frame& f) override { return realOf(*cell, f); }
    bool evalBool(Frame& f) override { return boolOf(*cell, f); }
    bool isPure() const override { return true; }
    bool keepsStaticType() const override { return true; }
};

struct ConvertExpr : Expr {
    ExprN x;
    ConvertExpr(ExprN e, const Type* t) : x(std::move(e)) { type = t; pos = x->pos; }
    Value eval(Frame& f) override { return coerce(x->eval(f), type, f.rt->fs); }
    bool keepsStaticType() const override { return true; }
};

// An integer stored into a narrower integer type: wraps as the store does.
struct NarrowIntExpr : Expr {
    ExprN x;
    NarrowIntExpr(ExprN e, const Type* t) : x(std::move(e)) { type = t; pos = x->pos; }
    int64_t evalInt(Frame& f) override { return wrapToType(x->evalInt(f), type); }
    double evalReal(Frame& f) override { return double(evalInt(f)); }
    Value eval(Frame& f) override { return Value::integer(evalInt(f)); }
    bool keepsStaticType() const override { return true; }
    bool isPure() const override { return x->isPure(); }
};

// An integer where a Double is expected.
struct IntToRealExpr : Expr {
    ExprN x;
    IntToRealExpr(ExprN e, const Type* t) : x(std::move(e)) { type = t; pos = x->pos; }
    double evalReal(Frame& f) override { return double(x->evalInt(f)); }
    Value eval(Frame& f) override { return Value::real(evalReal(f)); }
    bool keepsStaticType() const override { return true; }
    bool isPure() const override { return x->isPure(); }
};

// ---- operators ----

using BinFn = Value (*)(const Value&, const Value&, const FormatSettings&);

template <BinFn F>
struct BinExpr : Expr {
    ExprN a, b;
    BinExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        const Value y = b->eval(f);
        return F(x, y, f.rt->fs);
    }
};

struct AddIntExpr : Expr { // both sides statically integers
    ExprN a, b;
    AddIntExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        const Value y = b->eval(f);
        if (x.t == VT::Int && y.t == VT::Int)
            return Value::integer(int64_t(uint64_t(x.i) + uint64_t(y.i)));
        return opAdd(x, y, f.rt->fs);
    }
};

struct IndexExpr;
// The element an in-place IndexExpr selects; null when its variable holds no array.
const Value* elementInPlace(IndexExpr* e, Frame& f);

// One operand of a typed node. Constants and variables of the running frame or of
// the program are read in place, without a call; anything else through its node.
struct Operand {
    // SlotPlus, CellPlus: an integer variable plus a constant (i + 1, j - 1).
    // Element: an array element read in place (IndexExpr::inPlace).
    enum class Kind : uint8_t { Node, Const, Slot, Cell, SlotPlus, CellPlus, Element };
    ExprN owned; // null when the operand only reads a node owned elsewhere
    Expr* node = nullptr;
    Kind kind = Kind::Node;
    int slot = 0;
    Value* cell = nullptr;
    IndexExpr* element = nullptr;
    int64_t constInt = 0;
    double constReal = 0;

    Operand() = default;
    Operand(ExprN e) : owned(std::move(e)) { read(owned.get()); } // NOLINT: built from the node it reads
    static Operand view(Expr* e)
    {
        Operand o;
        o.read(e);
        return o;
    }
    void read(Expr* e); // sets the kind from the node
    Expr* operator->() const { return node; }

    [[gnu::always_inline]] int64_t readInt(Frame& f) const
    {
        switch (kind) {
        case Kind::Const: return constInt;
        case Kind::Slot: return intOf(f.slots[slot], f);
        case Kind::Cell: return intOf(*cell, f);
        case Kind::SlotPlus: return int64_t(uint64_t(intOf(f.slots[slot], f)) + uint64_t(constInt));
        case Kind::CellPlus: return int64_t(uint64_t(intOf(*cell, f)) + uint64_t(constInt));
        case Kind::Element:
            if (const Value* v = elementInPlace(element, f))
                return intOf(*v, f);
            break;
        case Kind::Node: break;
        }
        return node->evalInt(f);
    }
    [[gnu::always_inline]] double readReal(Frame& f) const
    {
        switch (kind) {
        case Kind::Const: return constReal;
        case Kind::Slot: return realOf(f.slots[slot], f);
        case Kind::Cell: return realOf(*cell, f);
        case Kind::SlotPlus:
        case Kind::CellPlus: return double(readInt(f));
        case Kind::Element:
            if (const Value* v = elementInPlace(element, f))
                return realOf(*v, f);
            break;
        case Kind::Node: break;
        }
        return node->evalReal(f);
    }
    // The storage of a variable operand, dereferenced.
    [[gnu::always_inline]] Value* place(Frame& f) const
    {
        switch (kind) {
        case Kind::Slot: return &f.slots[slot];
        case Kind::Cell: return cell;
        case Kind::Element:
            if (const Value* v = elementInPlace(element, f))
                return const_cast<Value*>(v);
            return node->ref(f);
        default: return node->ref(f);
        }
    }
};

// ---- arithmetic on unboxed operands ----
// Built only when both operands are proved integers (IntArithExpr) or numbers of
// which one at least is a Double (RealArithExpr; "/" takes two integers as well).
// They give what the Variant operators give on such operands: integers wrap at 64
// bits, and div, mod and "/" raise the same errors.

enum class Arith : uint8_t { Add, Sub, Mul, Div, Mod };

[[noreturn, gnu::cold, gnu::noinline]] void intDivByZero();
[[noreturn, gnu::cold, gnu::noinline]] void realDivByZero(double dividend);

template <Arith Op>
struct IntArithExpr : Expr {
    Operand a, b;
    IntArithExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    int64_t evalInt(Frame& f) override
    {
        const int64_t x = a.readInt(f);
        const int64_t y = b.readInt(f);
        if constexpr (Op == Arith::Add)
            return int64_t(uint64_t(x) + uint64_t(y));
        else if constexpr (Op == Arith::Sub)
            return int64_t(uint64_t(x) - uint64_t(y));
        else if constexpr (Op == Arith::Mul)
            return int64_t(uint64_t(x) * uint64_t(y));
        else {
            if (y == 0)
                intDivByZero();
            if (y == -1)
                return Op == Arith::Div ? int64_t(0 - uint64_t(x)) : 0;
            return Op == Arith::Div ? x / y : x % y;
        }
    }
    double evalReal(Frame& f) override { return double(evalInt(f)); }
    Value eval(Frame& f) override { return Value::integer(evalInt(f)); }
    bool keepsStaticType() const override { return true; }
    bool isPure() const override { return Op != Arith::Div && Op != Arith::Mod && a->isPure() && b->isPure(); }
};

template <Arith Op>
struct RealArithExpr : Expr {
    Operand a, b;
    RealArithExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    double evalReal(Frame& f) override
    {
        const double x = a.readReal(f);
        const double y = b.readReal(f);
        if constexpr (Op == Arith::Add)
            return x + y;
        else if constexpr (Op == Arith::Sub)
            return x - y;
        else if constexpr (Op == Arith::Mul)
            return x * y;
        else {
            if (y == 0) [[unlikely]]
                realDivByZero(x);
            return x / y;
        }
    }
    Value eval(Frame& f) override { return Value::real(evalReal(f)); }
    bool keepsStaticType() const override { return true; }
};

enum class Cmp : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

template <Cmp C, class N>
inline bool compareNumbers(N x, N y)
{
    switch (C) {
    case Cmp::Eq: return x == y;
    case Cmp::Ne: return x != y; // a NaN differs from everything, as opCompare says
    case Cmp::Lt: return x < y;
    case Cmp::Gt: return x > y;
    case Cmp::Le: return x <= y;
    case Cmp::Ge: return x >= y;
    }
    return false;
}

template <Cmp C>
struct IntCmpExpr : Expr {
    Operand a, b;
    IntCmpExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    bool evalBool(Frame& f) override
    {
        const int64_t x = a.readInt(f);
        return compareNumbers<C>(x, b.readInt(f));
    }
    Value eval(Frame& f) override { return Value::boolean(evalBool(f)); }
    bool keepsStaticType() const override { return true; }
};

template <Cmp C>
struct RealCmpExpr : Expr {
    Operand a, b;
    RealCmpExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    bool evalBool(Frame& f) override
    {
        const double x = a.readReal(f);
        return compareNumbers<C>(x, b.readReal(f));
    }
    Value eval(Frame& f) override { return Value::boolean(evalBool(f)); }
    bool keepsStaticType() const override { return true; }
};

// and / or / not on two proved Booleans: short-circuit, no boxing.
template <bool IsAnd>
struct BoolLogicExpr : Expr {
    ExprN a, b;
    BoolLogicExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    bool evalBool(Frame& f) override { return IsAnd ? (a->evalBool(f) && b->evalBool(f)) : (a->evalBool(f) || b->evalBool(f)); }
    Value eval(Frame& f) override { return Value::boolean(evalBool(f)); }
    bool keepsStaticType() const override { return true; }
};

struct BoolNotExpr : Expr {
    ExprN a;
    explicit BoolNotExpr(ExprN x) : a(std::move(x)) {}
    bool evalBool(Frame& f) override { return !a->evalBool(f); }
    Value eval(Frame& f) override { return Value::boolean(evalBool(f)); }
    bool keepsStaticType() const override { return true; }
};

template <Cmp C>
struct CmpExpr : Expr {
    ExprN a, b;
    CmpExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    bool keepsStaticType() const override { return true; }
    static bool test(int c)
    {
        switch (C) {
        case Cmp::Eq: return c == 0;
        case Cmp::Ne: return c != 0;
        case Cmp::Lt: return c == -1;
        case Cmp::Gt: return c == 1;
        case Cmp::Le: return c == -1 || c == 0;
        case Cmp::Ge: return c == 1 || c == 0;
        }
        return false;
    }
    Value eval(Frame& f) override
    {
        Value x = a->eval(f);
        Value y = b->eval(f);
        if (x.t == VT::Int && y.t == VT::Int)
            return Value::boolean(test(x.i < y.i ? -1 : (x.i > y.i ? 1 : 0)));
        if (x.t == VT::Double && y.t == VT::Double)
            return Value::boolean(test(x.d < y.d ? -1 : (x.d > y.d ? 1 : (x.d == y.d ? 0 : 2))));
        if (f.rt->nullsCompareAsEmpty) {
            // Unassigned compares as '' with texts and as 0 with numbers.
            if (x.deref().t == VT::Null)
                x = Value();
            if (y.deref().t == VT::Null)
                y = Value();
        }
        const int c = opCompare(x, y, f.rt->fs);
        if (c == 2 && (x.deref().t == VT::Null || y.deref().t == VT::Null) && C != Cmp::Ne && C != Cmp::Eq)
            return Value::boolean(false);
        return Value::boolean(test(c));
    }
};

struct AndExpr : Expr { // short-circuit on Booleans, bitwise on integers
    ExprN a, b;
    AndExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        if (x.t == VT::Bool) {
            if (!x.b)
                return x;
            const Value y = b->eval(f);
            if (y.t == VT::Bool)
                return y;
            return Value::boolean(toBool(y, f.rt->fs));
        }
        return opBitAnd(x, b->eval(f), f.rt->fs);
    }
};

struct OrExpr : Expr {
    ExprN a, b;
    OrExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        if (x.t == VT::Bool) {
            if (x.b)
                return x;
            const Value y = b->eval(f);
            if (y.t == VT::Bool)
                return y;
            return Value::boolean(toBool(y, f.rt->fs));
        }
        return opBitOr(x, b->eval(f), f.rt->fs);
    }
};

struct NotExpr : Expr {
    ExprN a;
    explicit NotExpr(ExprN x) : a(std::move(x)) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        if (x.t == VT::Bool)
            return Value::boolean(!x.b);
        return opNot(x, f.rt->fs);
    }
};

struct NegExpr : Expr {
    ExprN a;
    explicit NegExpr(ExprN x) : a(std::move(x)) {}
    Value eval(Frame& f) override { return opNeg(a->eval(f), f.rt->fs); }
};

struct InExpr : Expr {
    ExprN a, b;
    InExpr(ExprN l, ExprN r) : a(std::move(l)), b(std::move(r)) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        return Value::boolean(opIn(x, b->eval(f), f.rt->fs));
    }
};

struct IsExpr : Expr {
    ExprN a;
    const ClassInfo* cls;
    IsExpr(ExprN x, const ClassInfo* c) : a(std::move(x)), cls(c) {}
    Value eval(Frame& f) override
    {
        const Value x = a->eval(f);
        const Value& v = x.deref();
        return Value::boolean(v.t == VT::Object && v.h && v.as<ObjectBase>()->cls->inherits(cls));
    }
};

struct AsExpr : Expr {
    ExprN a;
    const ClassInfo* cls;
    AsExpr(ExprN x, const ClassInfo* c) : a(std::move(x)), cls(c) {}
    Value eval(Frame& f) override
    {
        Value x = a->eval(f);
        const Value& v = x.deref();
        if (v.t == VT::Object && v.h && !v.as<ObjectBase>()->cls->inherits(cls))
            raise(QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
        return x;
    }
};

struct SetConsExpr : Expr {
    std::vector<std::pair<ExprN, ExprN>> items; // second null: single element
    Value eval(Frame& f) override
    {
        auto* s = new SetObj;
        Value result = Value::heap(VT::Set, s);
        for (auto& [lo, hi] : items) {
            const int a = ordinalOf(lo->eval(f), f.rt->fs);
            const int b = hi ? ordinalOf(hi->eval(f), f.rt->fs) : a;
            if (a < 0 || b < 0)
                raise(QStringLiteral("ERangeError"), QStringLiteral("Set element out of range"));
            for (int i = a; i <= b; ++i)
                s->bits.set(size_t(i));
        }
        return result;
    }
};

struct ArrayConsExpr : Expr { // open array argument: [a, b, c]
    std::vector<ExprN> items;
    Value eval(Frame& f) override
    {
        auto* a = new ArrayObj;
        Value result = Value::heap(VT::Array, a);
        a->items.reserve(items.size());
        for (auto& e : items)
            a->items.push_back(e->eval(f));
        return result;
    }
};

// ---- access paths ----

[[noreturn]] inline void nilAccess(const QString& member)
{
    raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: '%1' of a nil object").arg(member));
}

inline ObjectBase* liveObject(const Value& v, const QString& member)
{
    const Value& d = v.deref();
    if (d.t != VT::Object || !d.h)
        nilAccess(member);
    auto* o = d.as<ObjectBase>();
    if (o->freed)
        raise(QStringLiteral("EAccessViolation"),
              QStringLiteral("Access violation: '%1' of an object already freed").arg(member));
    return o;
}

struct FieldExpr : Expr { // record field known at compile time
    ExprN base;
    int index;
    FieldExpr(ExprN b, int i) : base(std::move(b)), index(i) {}
    Value eval(Frame& f) override
    {
        const Value r = base->eval(f);
        const Value& d = r.deref();
        if (d.t != VT::Record || !d.h || index >= int(d.as<RecordObj>()->fields.size()))
            raise(QStringLiteral("EScriptError"), QStringLiteral("Record expected"));
        return d.as<RecordObj>()->fields[size_t(index)];
    }
    Value* ref(Frame& f) override
    {
        Value* p = base->ref(f);
        if (!p)
            return nullptr;
        Value& d = p->deref();
        if (d.t != VT::Record || !d.h || index >= int(d.as<RecordObj>()->fields.size()))
            raise(QStringLiteral("EScriptError"), QStringLiteral("Record expected"));
        return &d.as<RecordObj>()->fields[size_t(index)];
    }
};

// obj.Name, rec.Name on a value whose type is only known at run time.
struct MemberExpr : Expr {
    ExprN base;
    QString name, lower;
    const ClassInfo* cachedCls = nullptr;
    const PropertyInfo* cachedProp = nullptr;
    MemberExpr(ExprN b, QString n) : base(std::move(b)), name(std::move(n)), lower(name.toLower()) {}
    Value eval(Frame& f) override;
    Value* ref(Frame& f) override;
    void assign(Frame& f, const Value& v) override;
};

// obj.Name[i, j]: an indexed property, or indexing what obj.Name gives.
struct IndexedMemberExpr : Expr {
    ExprN base;
    QString name, lower;
    std::vector<ExprN> index;
    IndexedMemberExpr(ExprN b, QString n) : base(std::move(b)), name(std::move(n)), lower(name.toLower()) {}
    Value eval(Frame& f) override;
    Value* ref(Frame& f) override;
    void assign(Frame& f, const Value& v) override;
};

// x[i]: array element, character of a string, default property of an object.
struct IndexExpr : Expr {
    ExprN base;
    std::vector<ExprN> index;
    // base is a variable and the one index a pure integer: the element is read in
    // place, without copying the array's handle (set by the compiler).
    bool inPlace = false;
    Operand fastBase, fastIndex; // views of base and index[0] when inPlace
    void setInPlace()
    {
        inPlace = true;
        fastBase = Operand::view(base.get());
        fastIndex = Operand::view(index[0].get());
    }
    Value eval(Frame& f) override;
    int64_t evalInt(Frame& f) override;
    double evalReal(Frame& f) override;
    // The element a[i] read in place; null when the variable holds no array (the
    // caller then takes the general path, which may evaluate the pure index again).
    const Value* element(Frame& f);
    Value boxed(Frame& f);
    bool keepsStaticType() const override
    {
        return base->type && (base->type->kind == TK::DynArray || base->type->kind == TK::StaticArray);
    }
    Value* ref(Frame& f) override;
    void assign(Frame& f, const Value& v) override;
};

// ---- calls ----

struct CallUserExpr : Expr {
    Routine* r;
    int hops; // -1: top-level routine (no static link)
    std::vector<ExprN> args;
    bool keepsStaticType() const override { return true; } // the result variable converts
    Value eval(Frame& f) override
    {
        Runtime& rt = *f.rt;
        rt.tick();
        CallGuard g(rt, r->nslots);
        Value* base = g.base;
        const int n = int(args.size());
        for (int i = 0; i < n; ++i) {
            if (r->modes[size_t(i)] == ParamMode::Var || r->modes[size_t(i)] == ParamMode::Out) {
                Value* p = args[size_t(i)]->ref(f);
                if (!p)
                    raise(QStringLiteral("EScriptError"), QStringLiteral("Variable required for var parameter"));
                base[i] = Value::reference(p);
            } else {
                base[i] = args[size_t(i)]->eval(f);
            }
        }
        for (int i = n; i < r->nparams; ++i)
            base[i] = r->defaults[size_t(i)];
        r->initLocals(base);
        Frame* up = nullptr;
        if (hops >= 0) {
            up = &f;
            for (int i = 0; i < hops; ++i)
                up = up->up;
        }
        Frame nf{base, up, &rt};
        execAt(r->body.get(), nf);
        return r->resultSlot >= 0 ? std::move(base[r->resultSlot]) : Value();
    }
};

struct CallNativeExpr : Expr {
    const NativeFunction* fn;
    std::vector<ExprN> args;
    Value eval(Frame& f) override
    {
        Runtime& rt = *f.rt;
        const int n = int(fn->params.size());
        CallGuard g(rt, n);
        Value* base = g.base;
        const int given = int(args.size());
        for (int i = 0; i < n; ++i) {
            const ParamInfo& p = fn->params[size_t(i)];
            if (i >= given) {
                base[i] = p.def;
            } else if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
                Value* cell = args[size_t(i)]->ref(f);
                if (!cell)
                    raise(QStringLiteral("EScriptError"), QStringLiteral("Variable required for var parameter"));
                base[i] = Value::reference(cell);
            } else {
                base[i] = args[size_t(i)]->eval(f);
            }
        }
        return fn->fn(rt, base, n);
    }
};

// A method of a host object (or a constructor of a class): obj.Name(args).
struct MethodCallExpr : Expr {
    ExprN base;
    QString name, lower;
    std::vector<ExprN> args;
    bool parens = false;
    MethodCallExpr(ExprN b, QString n) : base(std::move(b)), name(std::move(n)), lower(name.toLower()) {}
    Value eval(Frame& f) override;
};

// Calling a procedural value (a variable holding a routine).
struct CallValueExpr : Expr {
    ExprN callee;
    std::vector<ExprN> args;
    Value eval(Frame& f) override
    {
        const Value r = callee->eval(f);
        std::vector<Value> vals;
        vals.reserve(args.size());
        for (auto& a : args)
            vals.push_back(a->eval(f));
        return f.rt->call(r, vals.data(), int(vals.size()));
    }
};

// ---- statements ----

struct ExprStmt : Stmt {
    ExprN e;
    Flow exec(Frame& f) override
    {
        e->eval(f);
        return Flow::Normal;
    }
};

struct AssignStmt : Stmt {
    ExprN target, value;
    Flow exec(Frame& f) override
    {
        target->assign(f, value->eval(f));
        return Flow::Normal;
    }
};

struct AssignLocalStmt : Stmt {
    int slot;
    ExprN value;
    Flow exec(Frame& f) override
    {
        f.slots[slot] = value->eval(f);
        return Flow::Normal;
    }
};

// A variable of an integer type or Double assigned a proved number: computed and
// stored unboxed (the value first, then the variable, as AssignStmt does).
struct AssignIntStmt : Stmt {
    Operand target, value;
    AssignIntStmt(ExprN t, ExprN v) : target(std::move(t)), value(std::move(v)) {}
    Flow exec(Frame& f) override
    {
        const int64_t x = wrapToType(value.readInt(f), target->type);
        if (Value* cell = target.place(f)) [[likely]]
            storeInt(cell, x);
        else
            target->assign(f, Value::integer(x));
        return Flow::Normal;
    }
};

struct AssignRealStmt : Stmt {
    Operand target, value;
    AssignRealStmt(ExprN t, ExprN v) : target(std::move(t)), value(std::move(v)) {}
    Flow exec(Frame& f) override
    {
        const double x = value.readReal(f);
        if (Value* cell = target.place(f)) [[likely]]
            storeReal(cell, x);
        else
            target->assign(f, Value::real(x));
        return Flow::Normal;
    }
};

// s := s + x on a String variable: appends in place when the text is not shared.
struct AppendStmt : Stmt {
    ExprN target, piece;
    Flow exec(Frame& f) override
    {
        const Value add = piece->eval(f);
        Value* cell = target->ref(f);
        if (cell->t == VT::String && cell->h && cell->h->refs == 1 && add.deref().isStringLike()) {
            const Value& a = add.deref();
            if (a.t == VT::Char)
                cell->as<StrObj>()->s += QChar(char16_t(a.i));
            else
                cell->as<StrObj>()->s += a.str();
        } else {
            *cell = coerce(opAdd(*cell, add, f.rt->fs), target->type, f.rt->fs);
        }
        return Flow::Normal;
    }
};

struct BlockStmt : Stmt {
    std::vector<StmtN> body;
    Flow exec(Frame& f) override
    {
        for (auto& s : body) {
            const Flow fl = execAt(s.get(), f);
            if (fl != Flow::Normal)
                return fl;
        }
        return Flow::Normal;
    }
};

struct IfStmt : Stmt {
    ExprN cond;
    StmtN then, otherwise;
    Flow exec(Frame& f) override
    {
        if (cond->evalBool(f))
            return then ? execAt(then.get(), f) : Flow::Normal;
        return otherwise ? execAt(otherwise.get(), f) : Flow::Normal;
    }
};

struct WhileStmt : Stmt {
    ExprN cond;
    StmtN body;
    Flow exec(Frame& f) override
    {
        for (;;) {
            if (!cond->evalBool(f))
                return Flow::Normal;
            f.rt->tick();
            const Flow fl = execAt(body.get(), f);
            if (fl == Flow::Break)
                return Flow::Normal;
            if (fl == Flow::Exit)
                return fl;
        }
    }
};

struct RepeatStmt : Stmt {
    ExprN cond;
    BlockStmt body;
    Flow exec(Frame& f) override
    {
        for (;;) {
            f.rt->tick();
            const Flow fl = body.exec(f);
            if (fl == Flow::Break)
                return Flow::Normal;
            if (fl == Flow::Exit)
                return fl;
            if (cond->evalBool(f))
                return Flow::Normal;
        }
    }
};

struct ForStmt : Stmt {
    ExprN var, from, to;
    StmtN body;
    bool down = false;
    VT tag = VT::Int; // Char or Bool loops keep their kind
    Flow exec(Frame& f) override
    {
        const FormatSettings& fs = f.rt->fs;
        const int64_t a = tag == VT::Char ? int64_t(toChar(from->eval(f), fs)) : ordinal(from->eval(f), fs);
        const int64_t b = tag == VT::Char ? int64_t(toChar(to->eval(f), fs)) : ordinal(to->eval(f), fs);
        Value* cell = var->ref(f);
        if (down ? a < b : a > b)
            return Flow::Normal;
        for (int64_t i = a;; down ? --i : ++i) {
            Value v;
            v.t = tag;
            if (tag == VT::Bool)
                v.b = i != 0;
            else
                v.i = i;
            *cell = v;
            f.rt->tick();
            const Flow fl = execAt(body.get(), f);
            if (fl == Flow::Break)
                break;
            if (fl == Flow::Exit)
                return fl;
            if (i == b)
                break;
        }
        return Flow::Normal;
    }
    static int64_t ordinal(const Value& v, const FormatSettings& fs)
    {
        const Value& d = v.deref();
        if (d.t == VT::Bool)
            return d.b ? 1 : 0;
        return toInt(d, fs);
    }
};

struct ForInStmt : Stmt {
    ExprN var, coll;
    StmtN body;
    Flow exec(Frame& f) override;
};

struct CaseStmt : Stmt {
    ExprN selector;
    struct Branch {
        std::vector<std::pair<Value, Value>> ranges;
        StmtN body;
    };
    std::vector<Branch> branches;
    StmtN otherwise;
    Flow exec(Frame& f) override
    {
        const Value v = selector->eval(f);
        const FormatSettings& fs = f.rt->fs;
        for (auto& br : branches) {
            for (auto& [lo, hi] : br.ranges) {
                bool hit;
                if (hi.t == VT::Unassigned)
                    hit = opCompare(v, lo, fs) == 0;
                else {
                    const int c1 = opCompare(v, lo, fs);
                    const int c2 = opCompare(v, hi, fs);
                    hit = (c1 == 0 || c1 == 1) && (c2 == 0 || c2 == -1);
                }
                if (hit)
                    return br.body ? execAt(br.body.get(), f) : Flow::Normal;
            }
        }
        return otherwise ? execAt(otherwise.get(), f) : Flow::Normal;
    }
};

struct FlowStmt : Stmt { // break, continue, exit
    Flow flow;
    explicit FlowStmt(Flow fl) : flow(fl) {}
    Flow exec(Frame&) override { return flow; }
};

struct ExitValueStmt : Stmt { // Exit(value)
    ExprN target, value;
    Flow exec(Frame& f) override
    {
        target->assign(f, value->eval(f));
        return Flow::Exit;
    }
};

struct TryFinallyStmt : Stmt {
    BlockStmt body, final;
    Flow exec(Frame& f) override
    {
        Flow fl;
        try {
            fl = body.exec(f);
        } catch (const ScriptException& e) {
            if (!e.endsProgram)
                final.exec(f);
            throw;
        } catch (...) {
            final.exec(f);
            throw;
        }
        const Flow f2 = final.exec(f);
        return f2 != Flow::Normal ? f2 : fl;
    }
};

struct TryExceptStmt : Stmt {
    BlockStmt body;
    struct Handler {
        const ClassInfo* cls = nullptr;
        ExprN var; // lvalue receiving the exception object, may be null
        StmtN body;
    };
    std::vector<Handler> handlers;
    BlockStmt plain;     // except block without handlers, or the else part
    bool hasPlain = false;
    Flow exec(Frame& f) override;
};

struct RaiseStmt : Stmt {
    ExprN object; // null: re-raise the exception being handled
    Flow exec(Frame& f) override;
};

struct WriteStmt : Stmt {
    struct Arg {
        ExprN value, width, decimals;
        const Type* enumType = nullptr; // an enumeration is written by its name
        // The argument laid out as Write and Str lay it out.
        QString text(Frame& f) const;
    };
    std::vector<Arg> args;
    bool newline = false;
    Flow exec(Frame& f) override;
};

} // namespace velmora::script
