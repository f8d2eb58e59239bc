/*
 * Turns a parsed Pascal-style program tree into a tree of executable statement and expression
 * nodes, bound to frame slots, global cells and routine records. compile sets up the level-0 frame
 * and runs compileDecls, which builds types, evaluates constants and declares routines. It then
 * compiles the queued routine bodies, checks that every routine got defined, and compiles the main
 * block last. Names resolve through m_res, a scope stack pushed once per frame. m_with,
 * m_routineStack and m_loopDepth hold per-routine compile state that is saved and restored around
 * each body. Expressions use typed unboxed nodes where the static type is certain, all-constant
 * subtrees are evaluated at compile time and replaced by constants, and every error is thrown as a
 * CompileError through fail.
 */
#include "script/compiler.h"

#include "script/intrinsics.h"

#include <algorithm>

namespace velmora::script {

namespace {

// Short name for the shared table of builtin types; the returned addresses are what the code
// compares and stores as the types of nodes.
const BuiltinTypes& T() { return builtinTypes(); }

// Enums count as integers here, so enum operands take the integer paths below; a null type is
// never an integer, real or text.
bool isIntType(const Type* t) { return t && (t->kind == TK::Int || t->kind == TK::Enum); }
bool isRealType(const Type* t) { return t && t->kind == TK::Double; }
// Char counts as text so that a one-character literal, which compileExpr turns into a Char
// constant, still joins strings.
bool isStrType(const Type* t) { return t && (t->kind == TK::String || t->kind == TK::Char); }
// Matches only a static array whose element type is Char, such as array[1..10] of Char; a dynamic
// array of Char does not match.
bool isCharArrayType(const Type* t) { return t && t->kind == TK::StaticArray && t->elem && t->elem->kind == TK::Char; }

// What an expression can be read as without a Value: an integer, a Double or a
// Boolean, when its static type says so and its value is certain to follow it.
enum class Unboxed { None, Int, Real, Bool };

// The static type alone is not enough. For a constant, the runtime tag of its stored Value must
// agree: a ConstExpr typed Int that holds a Double gives None. Any other node must report
// keepsStaticType, otherwise its value could carry a different tag at runtime.
Unboxed unboxedKind(const Expr* e)
{
    const Type* t = e->type;
    if (!t)
        return Unboxed::None;
    const Unboxed k = t->kind == TK::Int ? Unboxed::Int
        : t->kind == TK::Double          ? Unboxed::Real
        : t->kind == TK::Bool            ? Unboxed::Bool
                                         : Unboxed::None;
    if (k == Unboxed::None)
        return k;
    if (const auto* c = dynamic_cast<const ConstExpr*>(e)) {
        const VT tag = k == Unboxed::Int ? VT::Int : k == Unboxed::Real ? VT::Double : VT::Bool;
        return c->v.t == tag ? k : Unboxed::None;
    }
    return e->keepsStaticType() ? k : Unboxed::None;
}

bool isNumber(Unboxed k) { return k == Unboxed::Int || k == Unboxed::Real; }

// True only for the four plain variable nodes, not for fields, indexes or members; compileIndex
// uses it to allow in-place element access.
bool isVariableNode(const Expr* e)
{
    return dynamic_cast<const LocalVar*>(e) || dynamic_cast<const GlobalVar*>(e) || dynamic_cast<const LocalRefVar*>(e)
        || dynamic_cast<const OuterVar*>(e);
}

// The arithmetic, comparison or logic node for two unboxed operands, or null when
// the operator has none (the caller then builds the general one).
ExprN unboxedBinary(Tok op, ExprN& l, ExprN& r)
{
    // Both operand kinds are read before make runs, because make moves l and r away.
    const Unboxed a = unboxedKind(l.get()), b = unboxedKind(r.get());
    const bool ints = a == Unboxed::Int && b == Unboxed::Int;
    // Mixed operands use the real path: Int + Double gives RealArithExpr<Add> typed real, and so
    // does Double + Double.
    const bool reals = isNumber(a) && isNumber(b) && !ints;
    const bool bools = a == Unboxed::Bool && b == Unboxed::Bool;
    // make moves l and r into the new node, so they are empty once a node is built. When no case
    // matches, out stays null and l and r are left untouched for the caller's general node.
    auto make = [&]<class N>() -> ExprN { return std::make_unique<N>(std::move(l), std::move(r)); };
    ExprN out;
    // Boolean is the default result type, which fits the comparison and logic cases that do not
    // set it.
    const Type* type = &builtinTypes().boolean;
    switch (op) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
        if (ints) {
            out = op == Tok::Plus ? make.operator()<IntArithExpr<Arith::Add>>()
                : op == Tok::Minus ? make.operator()<IntArithExpr<Arith::Sub>>()
                                   : make.operator()<IntArithExpr<Arith::Mul>>();
            type = &builtinTypes().int64;
        } else if (reals) {
            out = op == Tok::Plus ? make.operator()<RealArithExpr<Arith::Add>>()
                : op == Tok::Minus ? make.operator()<RealArithExpr<Arith::Sub>>()
                                   : make.operator()<RealArithExpr<Arith::Mul>>();
            type = &builtinTypes().real;
        }
        break;
    // '/' always gives a real, even for two integers: 7 / 2 builds RealArithExpr<Div> and yields
    // 3.5.
    case Tok::Slash:
        if (ints || reals) {
            out = make.operator()<RealArithExpr<Arith::Div>>();
            type = &builtinTypes().real;
        }
        break;
    // div and mod have unboxed nodes only when both operands are integers; with a real operand no
    // node is made here.
    case Tok::KwDiv:
    case Tok::KwMod:
        if (ints) {
            out = op == Tok::KwDiv ? make.operator()<IntArithExpr<Arith::Div>>() : make.operator()<IntArithExpr<Arith::Mod>>();
            type = &builtinTypes().int64;
        }
        break;
// Comparisons have unboxed nodes only for numbers, so two Booleans compared with '=' get no node
// here and fall back to the general CmpExpr.
#define VELMORA_CMP(TOK, C)                                                                                            \
    case Tok::TOK:                                                                                                     \
        if (ints)                                                                                                      \
            out = make.operator()<IntCmpExpr<Cmp::C>>();                                                               \
        else if (reals)                                                                                                \
            out = make.operator()<RealCmpExpr<Cmp::C>>();                                                              \
        break;
        VELMORA_CMP(Eq, Eq)
        VELMORA_CMP(Ne, Ne)
        VELMORA_CMP(Lt, Lt)
        VELMORA_CMP(Gt, Gt)
        VELMORA_CMP(Le, Le)
        VELMORA_CMP(Ge, Ge)
#undef VELMORA_CMP
    case Tok::KwAnd:
        // The template flag of BoolLogicExpr tells and (true) from or (false); both need two
        // Boolean operands.
        if (bools)
            out = make.operator()<BoolLogicExpr<true>>();
        break;
    case Tok::KwOr:
        if (bools)
            out = make.operator()<BoolLogicExpr<false>>();
        break;
    default: break;
    }
    // The type is set only on a node that was built; a null result goes back to compileBinary
    // unchanged.
    if (out)
        out->type = type;
    return out;
}

// SetLength(a, n[, m...]) on a dynamic array or a string.
struct SetLengthExpr : Expr {
    // The array or string variable; it must be addressable, since eval writes through its cell.
    ExprN target;
    // One size expression per dimension; compileIntrinsic guarantees at least one.
    std::vector<ExprN> sizes;
    // The static type of the target at compile time; it supplies the element types for defaults,
    // and String sends eval down the text path.
    const Type* arrayType = nullptr;
    // Resizes one dimension, then recurses with dims advanced by one for each further dimension.
    // For SetLength(a, 2, 3), the outer array gets 2 items and each item is resized to 3 using the
    // element type.
    static void resize(Value& cell, const Type* t, const int64_t* dims, int ndims)
    {
        // A negative length clamps to 0. Lengths above 50,000,000 raise EOutOfMemory before any
        // allocation.
        const int64_t n = std::max<int64_t>(0, dims[0]);
        if (n > 50'000'000)
            raise(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
        // With no static type, the elements get defaultValue(nullptr), and nested levels get no
        // type either.
        const Type* elem = t ? t->elem : nullptr;
        ArrayObj* a = cell.t == VT::Array ? cell.as<ArrayObj>() : nullptr;
        if (!a || a->refs > 1) { // dynamic arrays are shared: resize a copy, as Delphi does
            auto* fresh = new ArrayObj;
            fresh->elemType = elem;
            if (a)
                fresh->items = a->items;
            cell = Value::heap(VT::Array, fresh);
            a = fresh;
        }
        // Only the slots added past the old size get defaults, so kept items hold their values;
        // shrinking drops the tail.
        const size_t old = a->items.size();
        a->items.resize(size_t(n));
        for (size_t i = old; i < size_t(n); ++i)
            a->items[i] = defaultValue(elem);
        // Every item, old and new, is resized to the next dimension, so existing inner arrays are
        // also resized, and copied first if shared.
        if (ndims > 1)
            for (auto& item : a->items)
                resize(item, elem, dims + 1, ndims - 1);
    }
    // The sizes are evaluated before the target cell is dereferenced, and the whole operation
    // yields an empty Value.
    Value eval(Frame& f) override
    {
        // ref gives the storage cell of the target; null means the argument is not a variable,
        // which raises a script error.
        Value* cell = target->ref(f);
        if (!cell)
            raise(QStringLiteral("EScriptError"), QStringLiteral("Variable required"));
        std::vector<int64_t> dims;
        for (auto& s : sizes)
            dims.push_back(toInt(s->eval(f), f.rt->fs));
        // deref follows a reference cell, so a var parameter resizes the caller's variable.
        Value& v = cell->deref();
        // A text is resized when its current value is a string or its declared type is String.
        // Only the first size counts: 'abc' with 5 becomes 'abc  ', and with 1 it becomes 'a'.
        if (v.t == VT::String || (arrayType && arrayType->kind == TK::String)) {
            QString s = toStr(v, f.rt->fs);
            // The text length is clamped to 0..100,000,000 and raises nothing.
            const int64_t n = std::clamp<int64_t>(dims[0], 0, 100'000'000);
            if (n < s.size())
                s.truncate(int(n));
            else
                s += QString(int(n - s.size()), QLatin1Char(' '));
            v = Value::string(std::move(s));
            return {};
        }
        // The array path relies on resize to replace a non-array or shared value with a fresh
        // array.
        resize(v, arrayType, dims.data(), int(dims.size()));
        return {};
    }
};

// Runs once when a with statement is entered and stores its object in a dedicated slot. An
// addressable object is stored as a reference, so field writes in the body reach the original;
// otherwise the evaluated value is stored and writes go to that copy.
struct WithBindStmt : Stmt {
    int slot;
    ExprN object;
    Flow exec(Frame& f) override
    {
        Value* cell = object->ref(f);
        f.slots[slot] = cell ? Value::reference(cell) : object->eval(f);
        return Flow::Normal;
    }
};

// Runtime High/Low for values whose bounds are not known at compile time. For an array with low 0
// and 3 items, High gives 2 and Low gives 0. A null array gives High -1 and Low 0. A string gives
// 1 for Low and its length for High. Any other value raises a script error.
struct HighLowExpr : Expr {
    ExprN x;
    bool high;
    Value eval(Frame& f) override
    {
        const Value v = x->eval(f);
        const Value& d = v.deref();
        if (d.t == VT::Array) {
            const ArrayObj* a = d.as<ArrayObj>();
            if (!a)
                return Value::integer(high ? -1 : 0);
            return Value::integer(high ? a->low + int64_t(a->items.size()) - 1 : a->low);
        }
        if (d.t == VT::String)
            return Value::integer(high ? d.str().size() : 1);
        raise(QStringLiteral("EScriptError"), QStringLiteral("High/Low need an array or a string"));
    }
};

// Depth-first search for a Name node with the given lowercase name; compileAssign uses it so that
// s := s + a is not turned into appends when a piece also reads s.
bool mentions(const AstExpr& e, const QString& lower)
{
    if (e.kind == AstExpr::Name && e.lower == lower)
        return true;
    for (const auto& k : e.kids)
        if (k && mentions(*k, lower))
            return true;
    return false;
}

} // namespace

// m_res is built from the environment and the host symbols, and does the name lookup for every
// compile step below.
Compiler::Compiler(Environment& env, const HostSymbols& host, Runtime& rt) : m_env(env), m_rt(rt), m_res(env, host) {}

// Never returns, since it always throws. Callers rely on that after a failing case, and no value
// follows the call.
void Compiler::fail(const QString& message, SourcePos pos) const { throw CompileError{message, pos}; }

std::unique_ptr<Program> Compiler::compile(const AstProgram& ast)
{
    auto prog = std::make_unique<Program>();
    // m_prog is used by buildType and the declaration code to store types, globals and routines,
    // so it must be set before any declaration is compiled.
    m_prog = prog.get();
    prog->main = std::make_unique<Routine>();
    prog->main->level = 0;
    prog->main->name = QStringLiteral("main");
    // The main frame has level 0. At that level, variables and typed constants become global cells
    // rather than slots, and routines declared here get level 1.
    auto frame = std::make_unique<FrameLayout>();
    frame->routine = prog->main.get();
    frame->level = 0;
    FrameLayout* fl = frame.get();
    m_frames.push_back(std::move(frame));
    m_res.push(fl);
    // Bodies are queued and compiled only after all declarations of the level, so a body can call
    // any routine declared beside it, including one declared later with forward.
    std::vector<std::pair<Routine*, const AstRoutine*>> bodies;
    compileDecls(ast.block.decls, bodies);
    for (auto& [r, a] : bodies)
        compileRoutineBody(r, *a);
    // A forward declaration whose body never appeared leaves defined false, and compiling stops
    // with an error.
    for (auto& r : prog->routines)
        if (!r->defined)
            fail(QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r->name), r->pos);
    if (ast.block.body) {
        prog->main->body = compileStmt(*ast.block.body);
        prog->hasMainBlock = true;
    } else {
        prog->main->body = std::make_unique<BlockStmt>();
    }
    // The slot count is read after the main body, because with statements, exception variables and
    // open-array copies allocate slots while the body compiles.
    prog->main->nslots = fl->nextSlot;
    m_res.pop();
    return prog;
}

// ---- declarations ----

Value Compiler::evalConst(Expr* e)
{
    // Evaluates a node at compile time on a frame whose base is the runtime's current stack
    // pointer. A script exception raised during evaluation becomes a compile error at the node's
    // position, so folding 1 div 0 is reported where it is written.
    Value* base = m_rt.sp;
    Frame f{base, nullptr, &m_rt};
    try {
        return e->eval(f);
    } catch (const ScriptException& ex) {
        fail(ex.message, e->pos);
    }
}

Value Compiler::constValue(const AstExpr& e, const Type* type)
{
    // A record constant starts from the default record and sets only the fields it names, matched
    // by lowercase name; unnamed fields keep their defaults, and an unknown field name is an
    // error.
    if (e.kind == AstExpr::RecordConst) {
        if (!type || type->kind != TK::Record)
            fail(QStringLiteral("Incompatible types: a record value where '%1' is expected").arg(type ? type->name : QString()), e.pos);
        Value v = defaultValue(type);
        RecordObj* r = v.as<RecordObj>();
        for (const auto& field : e.kids) {
            const int i = type->fieldIndex(field->lower);
            if (i < 0)
                fail(QStringLiteral("Unknown record field identifier '%1'").arg(field->text), field->pos);
            r->fields[size_t(i)] = constValue(*field->kids[0], type->fields[size_t(i)].type);
        }
        return v;
    }
    // A parenthesised list meant for a scalar is allowed only with one element, which is
    // unwrapped, so (5) for an Integer is 5.
    if (e.kind == AstExpr::ConstList && !(type && (type->kind == TK::StaticArray || type->kind == TK::DynArray))) {
        if (e.kids.size() != 1) // "(5)" of a scalar is just 5
            fail(QStringLiteral("Incompatible types: a list of values where '%1' is expected").arg(type ? type->name : QString()), e.pos);
        return constValue(*e.kids[0], type);
    }
    // Array constants accept both a list and a bracketed constructor. A static array needs exactly
    // as many elements as its bounds give, so array[1..3] with (1, 2) fails. A dynamic array is
    // sized to the list.
    if (type && (type->kind == TK::StaticArray || type->kind == TK::DynArray)
        && (e.kind == AstExpr::SetCons || e.kind == AstExpr::ConstList)) {
        Value v = type->kind == TK::StaticArray ? defaultValue(type) : Value::heap(VT::Array, new ArrayObj);
        ArrayObj* a = v.as<ArrayObj>();
        a->elemType = type->elem;
        if (type->kind == TK::StaticArray && e.kids.size() != a->items.size())
            fail(QStringLiteral("Number of elements differs from declaration"), e.pos);
        if (type->kind == TK::DynArray)
            a->items.resize(e.kids.size());
        // Each element is converted recursively to the element type, so nested arrays and records
        // inside an array constant work.
        for (size_t i = 0; i < e.kids.size(); ++i)
            a->items[i] = constValue(*e.kids[i], type->elem);
        return v;
    }
    // Any other form must compile to a constant node. Its value is then coerced to the declared
    // type, and a failed coercion becomes a compile error at the expression.
    ExprN x = compileExpr(e);
    if (!x->isConst())
        fail(QStringLiteral("Constant expression expected"), e.pos);
    Value v = evalConst(x.get());
    if (type) {
        try {
            return coerce(v, type, m_rt.fs);
        } catch (const ScriptException& ex) {
            fail(ex.message, e.pos);
        }
    }
    return v;
}

const Type* Compiler::buildType(const AstType& t)
{
    switch (t.kind) {
    case AstType::Named: {
        // Named types are looked up by lowercase name, so case does not matter; an unknown name is
        // an error.
        const Type* found = m_res.lookupType(t.name.toLower());
        if (!found)
            fail(QStringLiteral("Undeclared identifier: '%1'").arg(t.name), t.pos);
        return found;
    }
    // Open arrays and procedural types share one builtin type each, so no per-declaration details
    // are kept for them.
    case AstType::OpenArrayOfConst: return &T().openArray;
    case AstType::Procedural: return &T().routine;
    default: break;
    }
    // Each new type is built in nt and pushed into m_prog->types, and the pointer to the stored
    // copy is returned. That container must keep its elements in place when later types are added.
    Type nt;
    nt.name = QStringLiteral("<anonymous>");
    switch (t.kind) {
    case AstType::Enum: {
        nt.kind = TK::Enum;
        nt.enumNames = t.enumNames;
        nt.lo = 0;
        // Without explicit ordinals the bounds are 0..count-1: (red, green, blue) gives lo 0 and
        // hi 2.
        nt.hi = t.enumNames.size() - 1;
        // Explicit ordinals (a = 5): the next name without one follows the previous.
        bool explicitOrdinals = false;
        for (const auto& v : t.enumValues)
            explicitOrdinals = explicitOrdinals || v != nullptr;
        // A missing ordinal follows the previous one: (a, b = 5, c) gives 0, 5 and 6, so lo is 0
        // and hi is 6. Bounds come from the minimum and maximum, since ordinals can go down.
        if (explicitOrdinals) {
            int64_t next = 0;
            for (size_t i = 0; i < t.enumValues.size(); ++i) {
                if (t.enumValues[i]) {
                    // An explicit ordinal may be numeric, Char or Boolean; other constants are
                    // rejected.
                    const Value v = constValue(*t.enumValues[i]);
                    if (!v.isNumeric() && v.t != VT::Char && v.t != VT::Bool)
                        fail(QStringLiteral("Ordinal expression expected"), t.enumValues[i]->pos);
                    next = toInt(v, m_rt.fs);
                }
                nt.enumValues.push_back(next++);
            }
            nt.lo = *std::min_element(nt.enumValues.begin(), nt.enumValues.end());
            nt.hi = *std::max_element(nt.enumValues.begin(), nt.enumValues.end());
        }
        m_prog->types.push_back(nt);
        const Type* et = &m_prog->types.back();
        // Each enum name is declared as a constant holding its ordinal and typed with the new
        // enum. This is why the type must be stored first: the symbols point at the stored copy.
        for (int i = 0; i < t.enumNames.size(); ++i) {
            Symbol s;
            s.kind = Symbol::Const;
            s.value = Value::integer(explicitOrdinals ? et->enumValues[size_t(i)] : i);
            s.type = et;
            if (!m_res.declare(t.enumNames[i].toLower(), s))
                fail(QStringLiteral("Identifier redeclared: '%1'").arg(t.enumNames[i]), t.pos);
        }
        return et;
    }
    // A subrange whose low bound is a character becomes a Char type with those bounds; any other
    // subrange is a 64-bit Int, so 1..10 gives lo 1 and hi 10.
    case AstType::Subrange: {
        const Value lo = constValue(*t.low), hi = constValue(*t.high);
        nt.lo = toInt(lo, m_rt.fs);
        nt.hi = toInt(hi, m_rt.fs);
        if (lo.t == VT::Char) {
            nt.kind = TK::Char;
        } else {
            nt.kind = TK::Int;
            nt.bits = 64;
        }
        break;
    }
    case AstType::Set:
        nt.kind = TK::Set;
        nt.elem = buildType(*t.elem);
        break;
    // Field names keep their spelling for display and a lowercase copy for lookup. A duplicate in
    // the same record, in any case, is an error.
    case AstType::Record:
        nt.kind = TK::Record;
        nt.name = QStringLiteral("record");
        for (const AstField& f : t.fields) {
            const Type* ft = buildType(*f.type);
            for (const QString& n : f.names) {
                if (nt.fieldIndex(n.toLower()) >= 0)
                    fail(QStringLiteral("Duplicate identifier '%1'").arg(n), t.pos);
                nt.fields.push_back(FieldInfo{n, n.toLower(), ft});
            }
        }
        break;
    case AstType::DynArray:
        nt.kind = TK::DynArray;
        nt.elem = buildType(*t.elem);
        break;
    case AstType::Array: {
        // array[a..b, c..d] of T is array[a..b] of array[c..d] of T.
        const Type* elem = buildType(*t.elem);
        // Dimensions are wrapped from the last one outward. For array[1..2, 0..4] of T,
        // array[0..4] of T is built first and becomes the element of array[1..2].
        for (int d = int(t.dims.size()) - 1; d >= 0; --d) {
            Type at;
            at.kind = TK::StaticArray;
            at.name = QStringLiteral("array");
            at.elem = elem;
            // An index given as a type name must be an enum, an Int with a real range, a Char or a
            // Boolean. A Char type whose hi is 0 spans 0..255, and a Boolean gives 0..1.
            if (t.dimTypes[size_t(d)]) {
                const Type* it = buildType(*t.dimTypes[size_t(d)]);
                if (it->kind == TK::Enum || (it->kind == TK::Int && it->hi > it->lo) || it->kind == TK::Char) {
                    at.lo = it->lo;
                    at.hi = it->kind == TK::Char && it->hi == 0 ? 255 : it->hi;
                } else if (it->kind == TK::Bool) {
                    at.lo = 0;
                    at.hi = 1;
                } else {
                    fail(QStringLiteral("Ordinal type required"), t.pos);
                }
            } else {
                // Explicit bounds are constant expressions converted to integers, so character or
                // enum bounds also work.
                at.lo = toInt(constValue(*t.dims[size_t(d)].first), m_rt.fs);
                at.hi = toInt(constValue(*t.dims[size_t(d)].second), m_rt.fs);
            }
            // Reversed bounds and spans over 10,000,000 are rejected, which limits how large a
            // static array can be.
            if (at.hi < at.lo || at.hi - at.lo > 10'000'000)
                fail(QStringLiteral("Invalid array bounds"), t.pos);
            m_prog->types.push_back(at);
            elem = &m_prog->types.back();
        }
        return elem;
    }
    default: fail(QStringLiteral("Unsupported type"), t.pos);
    }
    // Only subrange, set, record and dynamic array types reach here; enum and static array types
    // return above after storing their own.
    m_prog->types.push_back(nt);
    return &m_prog->types.back();
}

void Compiler::compileDecls(const std::vector<AstDecl>& decls, std::vector<std::pair<Routine*, const AstRoutine*>>& bodies)
{
    // The current frame decides where declarations go: level 0 means globals, any other level
    // means slots of that routine.
    FrameLayout* frame = m_res.frame();
    for (const AstDecl& d : decls) {
        switch (d.kind) {
        case AstDecl::Const: {
            const QString lower = d.names[0].toLower();
            if (d.type) {
                // A typed constant is an initialised variable.
                const Type* t = buildType(*d.type);
                const Value v = constValue(*d.value, t);
                Symbol s;
                // At level 0, a typed constant becomes a global cell holding the value and can be
                // assigned to like a variable; inside a routine it is a plain constant symbol.
                if (frame->level == 0) {
                    m_prog->globals.push_back(v);
                    s.kind = Symbol::Global;
                    s.cell = &m_prog->globals.back();
                } else {
                    s.kind = Symbol::Const;
                    s.value = v;
                }
                s.type = t;
                if (!m_res.declare(lower, s))
                    fail(QStringLiteral("Identifier redeclared: '%1'").arg(d.names[0]), d.pos);
            } else {
                // An untyped constant takes the static type of its expression, so const N = 10 is
                // Int64 and const S = 'abc' is String.
                ExprN x = compileExpr(*d.value);
                if (!x->isConst())
                    fail(QStringLiteral("Constant expression expected"), d.value->pos);
                Symbol s;
                s.kind = Symbol::Const;
                s.value = evalConst(x.get());
                s.type = x->type;
                if (!m_res.declare(lower, s))
                    fail(QStringLiteral("Identifier redeclared: '%1'").arg(d.names[0]), d.pos);
            }
            break;
        }
        case AstDecl::Type: {
            const Type* t = buildType(*d.type);
            // An anonymous, record or array type declared with a name takes that name by changing
            // the stored type in place. An alias of a named type, such as type A = Integer, keeps
            // the original's name, since it is none of these.
            if (t->name == QLatin1String("<anonymous>") || t->name == QLatin1String("record")
                || t->name == QLatin1String("array"))
                const_cast<Type*>(t)->name = d.names[0];
            Symbol s;
            s.kind = Symbol::TypeName;
            s.type = t;
            if (!m_res.declare(d.names[0].toLower(), s))
                fail(QStringLiteral("Identifier redeclared: '%1'").arg(d.names[0]), d.pos);
            break;
        }
        case AstDecl::Var: {
            const Type* t = buildType(*d.type);
            // The initial value is computed once for all names in the declaration.
            Value init = d.value ? constValue(*d.value, t) : Value();
            for (const QString& name : d.names) {
                Symbol s;
                s.type = t;
                if (frame->level == 0) {
                    // At level 0, each name gets its own global cell. An initialised one gets a
                    // clone of the initial value so that names do not share one heap object, and
                    // the others get the type's default.
                    m_prog->globals.push_back(d.value ? cloneValue(init) : defaultValue(t));
                    s.kind = Symbol::Global;
                    s.cell = &m_prog->globals.back();
                    m_prog->globalVars.insert(name.toLower(), GlobalVarInfo{s.cell, t});
                } else {
                    s.kind = Symbol::Local;
                    s.level = frame->level;
                    // A local gets a slot. Its initial value, or else its typed default, is
                    // recorded for the routine so it is set on every call; a Variant local gets
                    // neither.
                    s.slot = frame->allocate();
                    // A local with an initial value gets it at every call.
                    if (d.value)
                        frame->routine->localValues.emplace_back(s.slot, init);
                    else if (t->kind != TK::Variant)
                        frame->routine->localInits.emplace_back(s.slot, t);
                }
                if (!m_res.declare(name.toLower(), s))
                    fail(QStringLiteral("Identifier redeclared: '%1'").arg(name), d.pos);
            }
            break;
        }
        case AstDecl::Routine: {
            Routine* r = declareRoutine(*d.routine);
            // A forward declaration queues no body; the later full declaration reuses the same
            // Routine and queues its body then.
            if (!d.routine->isForward)
                bodies.emplace_back(r, d.routine.get());
            break;
        }
        }
    }
}

Routine* Compiler::declareRoutine(const AstRoutine& a)
{
    const QString lower = a.name.toLower();
    // Only the current scope is checked, so a nested routine may hide an outer name.
    if (Symbol* existing = m_res.findLocalScope(lower)) {
        // A name that matches a forward routine not yet defined is completed by this declaration:
        // defined is set and the routine is returned without reading the new parameter list. A
        // second forward leaves it undefined.
        if (existing->kind == Symbol::UserRoutine && !existing->routine->defined) {
            if (!a.isForward)
                existing->routine->defined = true;
            return existing->routine;
        }
        fail(QStringLiteral("Identifier redeclared: '%1'").arg(a.name), a.pos);
    }
    auto r = std::make_unique<Routine>();
    r->name = a.name;
    r->pos = a.pos;
    // A routine sits one level below the scope that declares it, so routines declared in the main
    // block are at level 1.
    r->level = m_res.level() + 1;
    for (const AstParam& p : a.params) {
        // A parameter with no type is a Variant.
        const Type* pt = p.type ? buildType(*p.type) : &T().variant;
        // A dynamic array type written in a parameter list is built just for that parameter, so
        // marking it as an open array changes no other declaration.
        if (p.type && p.type->kind == AstType::DynArray) // built for this parameter alone
            const_cast<Type*>(pt)->openArray = true;
        // The default is evaluated once per group and shared by each name in it: in (a, b: Integer
        // = 3) both a and b default to 3.
        Value def;
        if (p.def)
            def = constValue(*p.def, pt);
        for (int i = 0; i < p.names.size(); ++i) {
            r->modes.push_back(p.mode);
            r->ptypes.push_back(pt);
            r->defaults.push_back(def);
            r->hasDefault.push_back(bool(p.def));
        }
    }
    r->nparams = int(r->modes.size());
    if (a.isFunction)
        r->resultType = buildType(*a.result);
    r->defined = !a.isForward;
    Routine* raw = r.get();
    m_prog->routines.push_back(std::move(r));
    // Only level-1 routines are entered in topRoutines, under their lowercase name.
    if (raw->level == 1)
        m_prog->topRoutines.insert(lower, raw);
    Symbol s;
    s.kind = Symbol::UserRoutine;
    s.routine = raw;
    s.type = raw->resultType;
    // The result of declare is ignored, because the lookup above has already ruled out a clash in
    // this scope.
    m_res.declare(lower, s);
    return raw;
}

void Compiler::compileRoutineBody(Routine* r, const AstRoutine& a)
{
    auto frame = std::make_unique<FrameLayout>();
    frame->routine = r;
    frame->level = r->level;
    FrameLayout* fl = frame.get();
    m_frames.push_back(std::move(frame));
    m_res.push(fl);
    int slot = 0;
    // Parameters take slots 0..nparams-1 in declaration order, which is the order the call passes
    // them; var and out parameters are marked as references.
    for (const AstParam& p : a.params) {
        for (const QString& n : p.names) {
            Symbol s;
            s.kind = Symbol::Local;
            s.level = r->level;
            s.slot = slot;
            s.isRef = p.mode == ParamMode::Var || p.mode == ParamMode::Out;
            s.type = r->ptypes[size_t(slot)];
            if (!m_res.declare(n.toLower(), s))
                fail(QStringLiteral("Identifier redeclared: '%1'").arg(n), p.pos);
            ++slot;
        }
    }
    // Locals start right after the parameters.
    fl->nextSlot = r->nparams;
    // The init lists start empty for this body; the result slot and the local declarations below
    // fill them.
    r->localInits.clear();
    r->localValues.clear();
    // A function's result gets the first slot after the parameters and is declared as 'result'. It
    // is default-initialised on each call unless it is a Variant.
    if (r->resultType) {
        r->resultSlot = fl->allocate();
        if (r->resultType->kind != TK::Variant)
            r->localInits.emplace_back(r->resultSlot, r->resultType);
        Symbol s;
        s.kind = Symbol::Local;
        s.level = r->level;
        s.slot = r->resultSlot;
        s.type = r->resultType;
        m_res.declare(QStringLiteral("result"), s);
    }
    // The routine stack tells Exit with a value and assignments to the function's name which
    // result slot to write.
    m_routineStack.emplace_back(r, fl);
    std::vector<std::pair<Routine*, const AstRoutine*>> bodies;
    // With bindings and loop depth do not cross into a nested routine. A with field name of the
    // outer routine is not visible inside, and Break in a nested routine needs a loop of its own.
    auto savedWith = std::move(m_with);
    m_with.clear();
    const int savedLoop = m_loopDepth;
    m_loopDepth = 0;
    // Nested declarations and their bodies are compiled before this routine's own body, so the
    // body sees all of them.
    compileDecls(a.block.decls, bodies);
    for (auto& [nr, na] : bodies)
        compileRoutineBody(nr, *na);
    r->body = compileStmt(*a.block.body);
    m_loopDepth = savedLoop;
    m_with = std::move(savedWith);
    m_routineStack.pop_back();
    // The slot count is taken after the body, because the body may allocate slots for with
    // bindings, exception variables and open-array copies.
    r->nslots = fl->nextSlot;
    // Called last, once every local init and initial value of this body is known.
    r->prepareLocals();
    m_res.pop();
}

// ---- statements ----

void Compiler::fillBlock(BlockStmt& block, const std::vector<StmtP>& body)
{
    // Empty statements produce no node at all, so blocks hold only statements that do something.
    for (const auto& s : body)
        if (s->kind != AstStmt::Empty)
            block.body.push_back(compileStmt(*s));
}

// The block takes the position of its first statement; an empty block keeps the default position.
StmtN Compiler::compileBlock(const std::vector<StmtP>& body)
{
    auto b = std::make_unique<BlockStmt>();
    if (!body.empty())
        b->pos = body.front()->pos;
    fillBlock(*b, body);
    return b;
}

StmtN Compiler::compileStmt(const AstStmt& s)
{
    StmtN out;
    switch (s.kind) {
    // A lone empty statement still needs a node, so it becomes an empty block.
    case AstStmt::Empty: out = std::make_unique<BlockStmt>(); break;
    case AstStmt::Block: out = compileBlock(s.body); break;
    case AstStmt::Assign: out = compileAssign(s); break;
    case AstStmt::Call: out = compileCallStmt(s); break;
    case AstStmt::If: {
        auto n = std::make_unique<IfStmt>();
        n->cond = compileExpr(*s.exprs[0]);
        // An empty then or else branch stays null rather than becoming an empty block.
        if (s.body[0]->kind != AstStmt::Empty)
            n->then = compileStmt(*s.body[0]);
        if (s.hasElse && s.body[1]->kind != AstStmt::Empty)
            n->otherwise = compileStmt(*s.body[1]);
        out = std::move(n);
        break;
    }
    case AstStmt::While: {
        auto n = std::make_unique<WhileStmt>();
        n->cond = compileExpr(*s.exprs[0]);
        // The loop depth counts only around loop bodies, so Break in a while condition is not
        // inside a loop.
        ++m_loopDepth;
        n->body = compileStmt(*s.body[0]);
        --m_loopDepth;
        out = std::move(n);
        break;
    }
    case AstStmt::Repeat: {
        auto n = std::make_unique<RepeatStmt>();
        ++m_loopDepth;
        // A repeat body is a statement list, filled straight into the node's own block.
        fillBlock(n->body, s.body);
        --m_loopDepth;
        n->cond = compileExpr(*s.exprs[0]);
        out = std::move(n);
        break;
    }
    case AstStmt::For: out = compileFor(s); break;
    case AstStmt::ForIn: {
        auto n = std::make_unique<ForInStmt>();
        n->var = compileLValue(*s.exprs[0]);
        n->coll = compileExpr(*s.exprs[1]);
        ++m_loopDepth;
        n->body = compileStmt(*s.body[0]);
        --m_loopDepth;
        out = std::move(n);
        break;
    }
    case AstStmt::Case: out = compileCase(s); break;
    case AstStmt::With: out = compileWith(s); break;
    case AstStmt::TryExcept:
    case AstStmt::TryFinally: out = compileTry(s); break;
    case AstStmt::Raise: {
        auto n = std::make_unique<RaiseStmt>();
        if (!s.exprs.empty())
            n->object = compileExpr(*s.exprs[0]);
        out = std::move(n);
        break;
    }
    }
    // Every statement node gets the position of its source statement, overwriting any position set
    // while compiling it.
    out->pos = s.pos;
    return out;
}

// Adds a conversion only when needsCoerce says the types differ; with no target type the node is
// returned unchanged.
ExprN Compiler::convertTo(ExprN e, const Type* t)
{
    if (!t || !needsCoerce(e->type, t))
        return e;
    const Type* from = e->type;
    // Some implicit conversions are refused at compile time. Double, Currency or String to an Int
    // is an error, and so is Int, Double or Boolean to a String.
    if (from && t->kind == TK::Int && (from->kind == TK::Double || from->kind == TK::Currency || from->kind == TK::String))
        fail(QStringLiteral("Incompatible types: '%1' and '%2'").arg(t->name, from->name), e->pos);
    if (from && t->kind == TK::String && (from->kind == TK::Int || from->kind == TK::Double || from->kind == TK::Bool))
        fail(QStringLiteral("Incompatible types: '%1' and '%2'").arg(t->name, from->name), e->pos);
    // A constant source is converted now and becomes a ConstExpr of the target type: 3 assigned to
    // a Double becomes the constant 3.0. Records, static arrays and sets are left to a runtime
    // conversion.
    if (e->isConst() && t->kind != TK::Record && t->kind != TK::StaticArray && t->kind != TK::Set) {
        const SourcePos pos = e->pos;
        Value v = evalConst(e.get());
        try {
            auto c = std::make_unique<ConstExpr>(coerce(v, t, m_rt.fs));
            c->type = t;
            c->pos = pos;
            return c;
        } catch (const ScriptException& ex) {
            fail(ex.message, pos);
        }
    }
    // A certain integer gets a cheap node: NarrowIntExpr for another Int type, IntToRealExpr for a
    // Double. Everything else uses the general ConvertExpr.
    if (unboxedKind(e.get()) == Unboxed::Int) {
        if (t->kind == TK::Int)
            return std::make_unique<NarrowIntExpr>(std::move(e), t);
        if (t->kind == TK::Double)
            return std::make_unique<IntToRealExpr>(std::move(e), t);
    }
    return std::make_unique<ConvertExpr>(std::move(e), t);
}

StmtN Compiler::compileAssign(const AstStmt& s)
{
    const AstExpr& lhs = *s.exprs[0];
    const AstExpr& rhs = *s.exprs[1];
    ExprN target = compileLValue(lhs);
    // Only plain variables qualify for the append rewrite and for the typed local store below.
    const bool simpleVar = dynamic_cast<LocalVar*>(target.get()) || dynamic_cast<GlobalVar*>(target.get())
        || dynamic_cast<LocalRefVar*>(target.get()) || dynamic_cast<OuterVar*>(target.get());
    // s := s + a + b on a String variable: append each piece in place.
    if (simpleVar && lhs.kind == AstExpr::Name && target->type && target->type->kind == TK::String
        && rhs.kind == AstExpr::Binary && rhs.op == Tok::Plus) {
        // The tree of s := s + a + b is ((s + a) + b). Walking down the left side collects b and
        // then a, and ends at s. The rewrite applies only if that leftmost operand is the target
        // itself and no piece reads it.
        std::vector<const AstExpr*> pieces;
        const AstExpr* cur = &rhs;
        while (cur->kind == AstExpr::Binary && cur->op == Tok::Plus) {
            pieces.push_back(cur->kids[1].get());
            cur = cur->kids[0].get();
        }
        bool ok = cur->kind == AstExpr::Name && cur->lower == lhs.lower;
        for (const AstExpr* p : pieces)
            ok = ok && !mentions(*p, lhs.lower);
        if (ok) {
            auto block = std::make_unique<BlockStmt>();
            // The pieces are appended in reverse of collection, which is source order, so a is
            // appended before b. Each append compiles its own target node.
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
                auto a = std::make_unique<AppendStmt>();
                a->pos = s.pos;
                a->target = compileLValue(lhs);
                a->piece = compileExpr(**it);
                block->body.push_back(std::move(a));
            }
            if (block->body.size() == 1)
                return std::move(block->body[0]);
            return block;
        }
    }
    // The value is converted to the target's static type before a store node is chosen, so the
    // unboxed test sees the converted node.
    ExprN value = convertTo(compileExpr(rhs), target->type);
    const auto* element = dynamic_cast<const IndexExpr*>(target.get());
    // Typed stores are used only for plain variables and in-place array elements whose static type
    // is known.
    if ((simpleVar || (element && element->inPlace)) && target->type) {
        // The typed store wraps to the variable's type itself.
        if (auto* narrow = dynamic_cast<NarrowIntExpr*>(value.get()); narrow && narrow->type == target->type)
            value = std::move(narrow->x);
        // An Int target with a certain-integer value, or a Double target with a certain-real
        // value, gets a store node that skips the general Value assignment.
        const Unboxed k = unboxedKind(value.get());
        if (target->type->kind == TK::Int && k == Unboxed::Int)
            return std::make_unique<AssignIntStmt>(std::move(target), std::move(value));
        if (target->type->kind == TK::Double && k == Unboxed::Real)
            return std::make_unique<AssignRealStmt>(std::move(target), std::move(value));
    }
    // Any other store to a current-level local goes straight to its slot; all remaining targets
    // use the general AssignStmt through the target's cell.
    if (auto* lv = dynamic_cast<LocalVar*>(target.get())) {
        auto n = std::make_unique<AssignLocalStmt>();
        n->slot = lv->slot;
        n->value = std::move(value);
        return n;
    }
    auto n = std::make_unique<AssignStmt>();
    n->target = std::move(target);
    n->value = std::move(value);
    return n;
}

StmtN Compiler::compileCallStmt(const AstStmt& s)
{
    const AstExpr& e = *s.exprs[0];
    const AstExpr* callee = &e;
    std::vector<const AstExpr*> args;
    // Only a call with parentheses has arguments; a bare name is its own callee with none.
    if (e.kind == AstExpr::Call) {
        callee = e.kids[0].get();
        for (size_t i = 1; i < e.kids.size(); ++i)
            args.push_back(e.kids[i].get());
    }
    if (callee->kind == AstExpr::Name) {
        const QString& n = callee->lower;
        const Symbol sym = m_res.lookup(n);
        // A routine or variable the program declares hides the built-in statements below, so a
        // procedure named Write is called normally.
        const bool userDefined = sym.kind == Symbol::UserRoutine || sym.kind == Symbol::Local || sym.kind == Symbol::Global;
        if (!userDefined) {
            // Exit with a value stores into the result slot of the innermost routine being
            // compiled; it is an error in the main block or in a procedure.
            if (n == QLatin1String("exit")) {
                if (args.empty())
                    return std::make_unique<FlowStmt>(Flow::Exit);
                if (m_routineStack.empty() || !m_routineStack.back().first->resultType)
                    fail(QStringLiteral("Exit with a value outside a function"), e.pos);
                auto x = std::make_unique<ExitValueStmt>();
                Routine* r = m_routineStack.back().first;
                x->target = localExpr(r->level, r->resultSlot, false);
                x->value = convertTo(compileExpr(*args[0]), r->resultType);
                return x;
            }
            // Break and Continue are rejected when no enclosing loop exists in the current
            // routine.
            if (n == QLatin1String("break") || n == QLatin1String("continue")) {
                if (m_loopDepth == 0)
                    fail(QStringLiteral("BREAK or CONTINUE outside of loop"), e.pos);
                return std::make_unique<FlowStmt>(n == QLatin1String("break") ? Flow::Break : Flow::Continue);
            }
            // A bare Write or Writeln passes null, which compileWrite treats as no arguments.
            if (n == QLatin1String("write") || n == QLatin1String("writeln"))
                return compileWrite(e.kind == AstExpr::Call ? &e : nullptr, n == QLatin1String("writeln"));
            if (n == QLatin1String("readln") || n == QLatin1String("read"))
                return std::make_unique<BlockStmt>(); // no console input in the host
        }
    }
    auto st = std::make_unique<ExprStmt>();
    // "Proc;" calls the procedure (as a value, a bare procedure name is the routine).
    if (e.kind == AstExpr::Name && m_res.lookup(e.lower).kind == Symbol::UserRoutine) {
        bool inWith = false;
        // A with-bound member of the same name is preferred to the procedure; otherwise the
        // procedure is called with no arguments.
        ExprN member = withMember(e.lower, e.text, e, &inWith);
        st->e = member ? std::move(member) : compileCall(e, {}, e, false);
        return st;
    }
    st->e = compileExpr(e);
    return st;
}

StmtN Compiler::compileWrite(const AstExpr* call, bool newline)
{
    auto w = std::make_unique<WriteStmt>();
    w->newline = newline;
    if (call) {
        // kids[0] is the callee, so the arguments start at index 1.
        for (size_t i = 1; i < call->kids.size(); ++i) {
            const AstExpr& a = *call->kids[i];
            WriteStmt::Arg arg;
            // A formatted argument carries a width and, when a third part is present, a decimals
            // count.
            if (a.kind == AstExpr::WriteArg) {
                arg.value = compileExpr(*a.kids[0]);
                arg.width = compileExpr(*a.kids[1]);
                if (a.kids.size() > 2)
                    arg.decimals = compileExpr(*a.kids[2]);
            } else {
                // A first argument naming output or stdout is the output target, not a value, so
                // it is skipped.
                if (i == 1 && a.kind == AstExpr::Name
                    && (a.lower == QLatin1String("output") || a.lower == QLatin1String("stdout")))
                    continue;
                arg.value = compileExpr(a);
            }
            // An enum-typed argument keeps its type on the argument, so the write node can use the
            // enum's names.
            if (arg.value->type && arg.value->type->kind == TK::Enum)
                arg.enumType = arg.value->type;
            w->args.push_back(std::move(arg));
        }
    }
    return w;
}

StmtN Compiler::compileFor(const AstStmt& s)
{
    auto n = std::make_unique<ForStmt>();
    n->var = compileLValue(*s.exprs[0]);
    // The counter must be a plain variable; a field, element or member is rejected.
    if (!dynamic_cast<LocalVar*>(n->var.get()) && !dynamic_cast<GlobalVar*>(n->var.get())
        && !dynamic_cast<OuterVar*>(n->var.get()) && !dynamic_cast<LocalRefVar*>(n->var.get()))
        fail(QStringLiteral("Illegal counter variable"), s.exprs[0]->pos);
    const Type* t = n->var->type;
    // Char and Boolean counters get their value tag, so the counter keeps its kind at each step.
    // Int, Enum, Variant or untyped counters keep the default tag, and any other type is an error.
    if (t && t->kind == TK::Char)
        n->tag = VT::Char;
    else if (t && t->kind == TK::Bool)
        n->tag = VT::Bool;
    else if (t && t->kind != TK::Int && t->kind != TK::Enum && t->kind != TK::Variant)
        fail(QStringLiteral("Ordinal type required"), s.exprs[0]->pos);
    n->from = compileExpr(*s.exprs[1]);
    n->to = compileExpr(*s.exprs[2]);
    n->down = s.downto;
    ++m_loopDepth;
    n->body = compileStmt(*s.body[0]);
    --m_loopDepth;
    return n;
}

StmtN Compiler::compileCase(const AstStmt& s)
{
    auto n = std::make_unique<CaseStmt>();
    n->selector = compileExpr(*s.exprs[0]);
    for (const AstCaseBranch& b : s.branches) {
        CaseStmt::Branch br;
        for (const auto& l : b.labels) {
            // Labels must be constants. A range a..b is stored as a pair; a single label is stored
            // with an empty Value as its second member.
            if (l->kind == AstExpr::Range)
                br.ranges.emplace_back(constValue(*l->kids[0]), constValue(*l->kids[1]));
            else
                br.ranges.emplace_back(constValue(*l), Value());
        }
        // An empty branch keeps a null body but still counts as a match.
        if (b.body->kind != AstStmt::Empty)
            br.body = compileStmt(*b.body);
        n->branches.push_back(std::move(br));
    }
    if (s.hasElse)
        n->otherwise = compileBlock(s.other);
    return n;
}

StmtN Compiler::compileWith(const AstStmt& s)
{
    auto block = std::make_unique<BlockStmt>();
    // Bindings are pushed as each expression is compiled, so later expressions in with a, b do can
    // use fields of a. The list is cut back after the body.
    const size_t saved = m_with.size();
    for (const auto& e : s.exprs) {
        auto bind = std::make_unique<WithBindStmt>();
        bind->pos = e->pos;
        bind->object = compileExpr(*e);
        bind->slot = m_res.frame()->allocate();
        // Each entry records the slot, the scope level and the static type. withMember searches
        // the list from the back, so the last listed object wins.
        m_with.push_back(WithEntry{bind->slot, m_res.level(), bind->object->type});
        block->body.push_back(std::move(bind));
    }
    // The body is compiled after all the bindings, in the same block, so the bind statements run
    // first at runtime.
    block->body.push_back(compileStmt(*s.body[0]));
    // Only the compile-time entries are removed; the slots stay allocated for the rest of the
    // frame.
    m_with.resize(saved);
    return block;
}

StmtN Compiler::compileTry(const AstStmt& s)
{
    // try/finally keeps both statement lists as blocks and has no handlers.
    if (s.kind == AstStmt::TryFinally) {
        auto n = std::make_unique<TryFinallyStmt>();
        fillBlock(n->body, s.body);
        fillBlock(n->final, s.other);
        return n;
    }
    auto n = std::make_unique<TryExceptStmt>();
    fillBlock(n->body, s.body);
    for (const AstHandler& h : s.handlers) {
        TryExceptStmt::Handler hn;
        // A handler's class is found by name in the environment; an unknown class name is an
        // error.
        hn.cls = m_env.findClass(h.className);
        if (!hn.cls)
            fail(QStringLiteral("Undeclared identifier: '%1'").arg(h.className), h.pos);
        if (!h.varName.isEmpty()) {
            // The handler variable lives in a scope pushed over the same frame. It gets a fresh
            // slot typed as the class, and the name disappears again after the handler body.
            m_res.push(m_res.frame());
            Symbol sym;
            sym.kind = Symbol::Local;
            sym.level = m_res.level();
            sym.slot = m_res.frame()->allocate();
            sym.type = m_env.classType(hn.cls);
            m_res.declare(h.varName.toLower(), sym);
            hn.var = localExpr(sym.level, sym.slot, false);
            hn.body = compileStmt(*h.body);
            m_res.pop();
        } else {
            hn.body = compileStmt(*h.body);
        }
        n->handlers.push_back(std::move(hn));
    }
    // A plain block runs when there are no handlers (a bare except part) or when an else part is
    // written.
    n->hasPlain = s.handlers.empty() || s.hasElse;
    fillBlock(n->plain, s.other);
    return n;
}

// ---- expressions ----

ExprN Compiler::localExpr(int level, int slot, bool isRef)
{
    // A variable of the current routine is read from its own slot, and a var parameter through its
    // reference. A variable of an enclosing routine becomes an OuterVar with the level distance: a
    // level-1 variable used at level 3 is 2 hops out.
    const int cur = m_res.level();
    if (level == cur) {
        if (isRef)
            return std::make_unique<LocalRefVar>(slot);
        return std::make_unique<LocalVar>(slot);
    }
    return std::make_unique<OuterVar>(cur - level, slot);
}

// The caller must ensure the node is constant. It is evaluated now and replaced by a ConstExpr
// with the same static type and position.
ExprN Compiler::fold(ExprN e)
{
    const SourcePos pos = e->pos;
    const Type* t = e->type;
    Value v = evalConst(e.get());
    auto c = std::make_unique<ConstExpr>(std::move(v));
    c->pos = pos;
    c->type = t;
    return c;
}

ExprN Compiler::withMember(const QString& lower, const QString& name, const AstExpr& site, bool* found)
{
    *found = false;
    // Bindings are searched from the innermost with outward. An entry with no static type is
    // skipped, so an untyped with object never supplies bare names.
    for (auto it = m_with.rbegin(); it != m_with.rend(); ++it) {
        const Type* t = it->type;
        if (!t)
            continue;
        // A record field becomes a FieldExpr over a reference to the bound slot, with a field
        // index fixed at compile time.
        if (t->kind == TK::Record) {
            const int idx = t->fieldIndex(lower);
            if (idx >= 0) {
                *found = true;
                auto f = std::make_unique<FieldExpr>(localExpr(it->level, it->slot, true), idx);
                f->type = t->fields[size_t(idx)].type;
                f->pos = site.pos;
                return f;
            }
        } else if (t->kind == TK::Object && t->cls && t->cls->hasMember(lower)) {
            *found = true;
            auto m = std::make_unique<MemberExpr>(localExpr(it->level, it->slot, true), name);
            m->pos = site.pos;
            return m;
        }
    }
    return nullptr;
}

// Inside a function, or a routine nested in it, the function's name used as a target means its
// result slot. Elsewhere found stays false and null is returned.
ExprN Compiler::resultVar(const AstExpr& site, Routine* r, bool* found)
{
    *found = false;
    for (auto it = m_routineStack.rbegin(); it != m_routineStack.rend(); ++it) {
        if (it->first == r && r->resultSlot >= 0) {
            *found = true;
            auto e = localExpr(r->level, r->resultSlot, false);
            e->type = r->resultType;
            e->pos = site.pos;
            return e;
        }
    }
    return nullptr;
}

// Locals, globals and constants get the symbol's type and the site's position after the switch.
// Class references and members return early, so they carry no static type.
ExprN Compiler::symbolExpr(const Symbol& sym, const AstExpr& e)
{
    ExprN out;
    switch (sym.kind) {
    case Symbol::Local: out = localExpr(sym.level, sym.slot, sym.isRef); break;
    case Symbol::Global: out = std::make_unique<GlobalVar>(sym.cell); break;
    case Symbol::Const:
    // Constants and environment objects become constants holding the symbol's stored value.
    case Symbol::EnvObject: out = std::make_unique<ConstExpr>(sym.value); break;
    case Symbol::Class: {
        auto c = std::make_unique<ConstExpr>(Value::classRef(sym.cls));
        c->pos = e.pos;
        return c;
    }
    // A type name is not a value; a typecast such as Integer(x) is handled in compileCall instead.
    case Symbol::TypeName: fail(QStringLiteral("Type '%1' used as a value").arg(e.text), e.pos);
    case Symbol::Member: {
        auto m = std::make_unique<MemberExpr>(std::make_unique<ConstExpr>(sym.value), e.text);
        m->pos = e.pos;
        return m;
    }
    // A routine named as a value is called with no arguments, so a bare function name yields its
    // result.
    case Symbol::UserRoutine:
    case Symbol::Native: return compileCall(e, {}, e, false);
    case Symbol::None: fail(QStringLiteral("Undeclared identifier: '%1'").arg(e.text), e.pos);
    }
    out->type = sym.type;
    out->pos = e.pos;
    return out;
}

// with-bound members hide every other name, including variables and routines.
ExprN Compiler::compileName(const AstExpr& e, bool)
{
    bool found;
    if (ExprN w = withMember(e.lower, e.text, e, &found))
        return w;
    const Symbol sym = m_res.lookup(e.lower);
    // A procedure, which has no result type, named as a value yields the routine itself, as done
    // when assigning event handlers. Only level-1 routines are allowed, since a nested one needs
    // its enclosing frame.
    if (sym.kind == Symbol::UserRoutine && !sym.routine->resultType) {
        // A procedure named where a value is expected: the procedure itself
        // (event handlers are assigned this way).
        if (sym.routine->level > 1)
            fail(QStringLiteral("Nested routines cannot be used as values"), e.pos);
        auto c = std::make_unique<ConstExpr>(Value::routine(sym.routine));
        c->type = &T().routine;
        c->pos = e.pos;
        return c;
    }
    return symbolExpr(sym, e);
}

ExprN Compiler::argFor(const AstExpr& a, const Type* ptype, ParamMode mode)
{
    // var and out arguments must be assignable and are passed as the target node without
    // conversion, so the callee writes the caller's variable.
    if (mode == ParamMode::Var || mode == ParamMode::Out) {
        ExprN x = compileLValue(a);
        return x;
    }
    // A bracketed list passed to an open array becomes an array of its items without conversion;
    // ranges such as 1..3 are rejected.
    if (ptype && ptype->kind == TK::OpenArray && a.kind == AstExpr::SetCons) {
        auto arr = std::make_unique<ArrayConsExpr>();
        arr->pos = a.pos;
        for (const auto& k : a.kids) {
            if (k->kind == AstExpr::Range)
                fail(QStringLiteral("Ranges are not allowed here"), k->pos);
            arr->items.push_back(compileExpr(*k));
        }
        return arr;
    }
    // A bracketed list passed to a dynamic array converts each item to the element type.
    if (ptype && (ptype->kind == TK::DynArray) && a.kind == AstExpr::SetCons) {
        auto arr = std::make_unique<ArrayConsExpr>();
        arr->pos = a.pos;
        for (const auto& k : a.kids)
            arr->items.push_back(convertTo(compileExpr(*k), ptype->elem));
        return arr;
    }
    // Any other argument is converted to the parameter type, which also folds constant arguments.
    return convertTo(compileExpr(a), ptype);
}

ExprN Compiler::compileIntrinsic(const QString& n, const std::vector<const AstExpr*>& args, const AstExpr& site, bool* handled)
{
    *handled = true;
    // For High and Low of a type name, the result is a constant worked out at compile time from
    // the type's bounds.
    if ((n == QLatin1String("high") || n == QLatin1String("low")) && args.size() == 1) {
        const bool high = n == QLatin1String("high");
        const AstExpr& a = *args[0];
        const Type* t = nullptr;
        if (a.kind == AstExpr::Name) {
            const Symbol sym = m_res.lookup(a.lower);
            if (sym.kind == Symbol::TypeName)
                t = sym.type;
        }
        if (t) {
            Value v;
            switch (t->kind) {
            case TK::Int:
                // An Int type with a real range gives its bounds. Otherwise 64 bits give the int64
                // limits, unsigned types give 0..2^bits-1, and signed types give ±2^(bits-1): 8
                // signed bits give -128..127, 8 unsigned bits give 0..255.
                if (t->hi > t->lo)
                    v = Value::integer(high ? t->hi : t->lo);
                else if (t->bits == 64)
                    v = Value::integer(high ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min());
                else if (t->isUnsigned)
                    v = Value::integer(high ? (int64_t(1) << t->bits) - 1 : 0);
                else
                    v = Value::integer(high ? (int64_t(1) << (t->bits - 1)) - 1 : -(int64_t(1) << (t->bits - 1)));
                break;
            case TK::Enum:
            case TK::StaticArray: v = Value::integer(high ? t->hi : t->lo); break;
            // A Char type with no positive hi reports 0xFFFF as High.
            case TK::Char: v = Value::character(high ? char16_t(t->hi > 0 ? t->hi : 0xFFFF) : char16_t(t->lo)); break;
            case TK::Bool: v = Value::boolean(high); break;
            default: fail(QStringLiteral("Ordinal type required"), a.pos);
            }
            auto c = std::make_unique<ConstExpr>(v);
            // Bounds of a static array are typed Int64; other types keep their own type, so High
            // of an enum is an enum value.
            c->type = t->kind == TK::StaticArray ? &T().int64 : t;
            c->pos = site.pos;
            return c;
        }
        // High and Low of a static array variable are also constants from its type; other values
        // are left to HighLowExpr at runtime.
        ExprN x = compileExpr(a);
        if (x->type && x->type->kind == TK::StaticArray) {
            auto c = std::make_unique<ConstExpr>(Value::integer(high ? x->type->hi : x->type->lo));
            c->type = &T().int64;
            return c;
        }
        // An ordinal value that is not an Int is rejected, since only its type name is accepted
        // here.
        if (x->type && x->type->isOrdinal() && x->type->kind != TK::Int) {
            // High(x) of an ordinal variable: bounds of its type.
            fail(QStringLiteral("Ordinal type name expected"), a.pos);
        }
        auto h = std::make_unique<HighLowExpr>();
        h->x = std::move(x);
        h->high = high;
        h->type = &T().int64;
        h->pos = site.pos;
        return h;
    }
    // SetLength keeps the target's static type so the runtime node knows the element types and
    // whether the target is a string.
    if (n == QLatin1String("setlength") && args.size() >= 2) {
        auto s = std::make_unique<SetLengthExpr>();
        s->target = compileLValue(*args[0]);
        s->arrayType = s->target->type;
        for (size_t i = 1; i < args.size(); ++i)
            s->sizes.push_back(compileExpr(*args[i]));
        s->pos = site.pos;
        return s;
    }
    // Inc and Dec take an optional amount expression, which stays null when only the target is
    // given.
    if ((n == QLatin1String("inc") || n == QLatin1String("dec")) && (args.size() == 1 || args.size() == 2)) {
        auto x = std::make_unique<IncDecExpr>();
        x->target = compileLValue(*args[0]);
        if (args.size() == 2)
            x->amount = compileExpr(*args[1]);
        x->down = n == QLatin1String("dec");
        x->pos = site.pos;
        return x;
    }
    if (n == QLatin1String("str") && args.size() == 2) {
        auto x = std::make_unique<StrExpr>();
        const AstExpr& a = *args[0];
        if (a.kind == AstExpr::WriteArg) {
            x->arg.value = compileExpr(*a.kids[0]);
            x->arg.width = compileExpr(*a.kids[1]);
            if (a.kids.size() > 2)
                x->arg.decimals = compileExpr(*a.kids[2]);
        } else {
            x->arg.value = compileExpr(a);
        }
        if (x->arg.value->type && x->arg.value->type->kind == TK::Enum)
            x->arg.enumType = x->arg.value->type;
        x->target = compileLValue(*args[1]);
        x->pos = site.pos;
        return x;
    }
    if (n == QLatin1String("val") && args.size() == 3) {
        auto x = std::make_unique<ValExpr>();
        x->text = compileExpr(*args[0]);
        x->target = compileLValue(*args[1]);
        x->code = compileLValue(*args[2]);
        x->pos = site.pos;
        return x;
    }
    // Concat of all-constant parts is folded into one constant.
    if (n == QLatin1String("concat") && !args.empty()) {
        auto x = std::make_unique<ConcatExpr>();
        bool allConst = true;
        for (const AstExpr* a : args) {
            x->parts.push_back(compileExpr(*a));
            allConst = allConst && x->parts.back()->isConst();
        }
        const Type* first = x->parts[0]->type;
        // The result is a dynamic array when the first part is one; otherwise it is String.
        x->type = first && first->kind == TK::DynArray ? first : &T().string;
        x->pos = site.pos;
        if (allConst)
            return fold(std::move(x));
        return x;
    }
    if (n == QLatin1String("sizeof") && args.size() == 1) {
        // SizeOf is worked out from the static type of the named symbol, whether a type or a
        // variable. With no such type, or an argument that is not a bare name, it is 4.
        int64_t size = 4;
        if (args[0]->kind == AstExpr::Name) {
            const Symbol sym = m_res.lookup(args[0]->lower);
            const Type* t = sym.type;
            if (t) {
                switch (t->kind) {
                // An Int's size comes from its bit width, so 32 bits give 4. Kinds not listed give
                // 8.
                case TK::Int: size = t->bits / 8; break;
                case TK::Double:
                case TK::Currency:
                case TK::Date: size = 8; break;
                case TK::Bool: size = 1; break;
                case TK::Char: size = 2; break;
                case TK::Variant: size = 16; break;
                default: size = 8; break;
                }
            }
        }
        auto c = std::make_unique<ConstExpr>(Value::integer(size));
        c->type = &T().int64;
        return c;
    }
    *handled = false;
    return nullptr;
}

ExprN Compiler::compileCall(const AstExpr& callee, const std::vector<const AstExpr*>& args, const AstExpr& site, bool parens)
{
    // Indexes the parameter lists by argument position; the count check done first keeps these
    // lists at least as long as args.
    auto buildArgs = [&](std::vector<ExprN>& out, const std::vector<ParamMode>& modes, const std::vector<const Type*>& types) {
        for (size_t i = 0; i < args.size(); ++i)
            out.push_back(argFor(*args[i], types[i], modes[i]));
    };
    if (callee.kind == AstExpr::Name) {
        bool found;
        // A with-bound object member becomes a method call. A record field is called only when
        // arguments are given; without them the field value itself is returned.
        if (ExprN w = withMember(callee.lower, callee.text, callee, &found)) {
            if (auto* m = dynamic_cast<MemberExpr*>(w.get())) {
                auto call = std::make_unique<MethodCallExpr>(std::move(m->base), callee.text);
                for (const AstExpr* a : args)
                    call->args.push_back(compileExpr(*a));
                call->parens = parens;
                call->pos = site.pos;
                return call;
            }
            if (args.empty())
                return w;
            auto cv = std::make_unique<CallValueExpr>();
            cv->callee = std::move(w);
            for (const AstExpr* a : args)
                cv->args.push_back(compileExpr(*a));
            cv->pos = site.pos;
            return cv;
        }
        const Symbol sym = m_res.lookup(callee.lower);
        // Intrinsics are tried only for unknown names and native functions, so a user routine or
        // variable named like one hides it.
        if (sym.kind == Symbol::None || sym.kind == Symbol::Native) {
            bool handled;
            if (ExprN x = compileIntrinsic(callee.lower, args, site, &handled))
                return x;
        }
        switch (sym.kind) {
        case Symbol::UserRoutine: {
            Routine* r = sym.routine;
            // The argument count must lie between minArgs and nparams, so trailing defaulted
            // parameters may be left out.
            if (int(args.size()) > r->nparams || int(args.size()) < r->minArgs())
                fail(QStringLiteral("%1 actual parameters for '%2'")
                         .arg(int(args.size()) > r->nparams ? QStringLiteral("Too many") : QStringLiteral("Not enough"), r->name),
                     site.pos);
            auto call = std::make_unique<CallUserExpr>();
            call->r = r;
            // Top-level routines use -1 for hops. Nested ones use the distance from the current
            // level to the routine's parent: calling a level-3 routine from level 3 gives 3 - 2 =
            // 1.
            call->hops = r->level == 1 ? -1 : m_res.level() - (r->level - 1);
            buildArgs(call->args, r->modes, r->ptypes);
            call->type = r->resultType;
            call->pos = site.pos;
            std::vector<int> copies;
            for (size_t i = 0; i < call->args.size(); ++i) {
                const Type* pt = r->ptypes[i];
                const Type* at = call->args[i]->type;
                const bool byRef = r->modes[i] == ParamMode::Var || r->modes[i] == ParamMode::Out;
                // A var open-array parameter given a static array whose low bound is not 0 gets
                // its argument wrapped in an OpenArrayVarArg, for example array[1..5] passed to
                // var a: array of Integer.
                if (byRef && pt && pt->openArray && at && at->kind == TK::StaticArray && at->lo != 0) {
                    auto arg = std::make_unique<OpenArrayVarArg>();
                    // Two adjacent slots are allocated for the copy; only the first is recorded,
                    // and WriteBackCallExpr is given those slots after the call.
                    arg->slot = m_res.frame()->allocate();
                    m_res.frame()->allocate();
                    arg->type = pt;
                    arg->pos = call->args[i]->pos;
                    arg->target = std::move(call->args[i]);
                    copies.push_back(arg->slot);
                    call->args[i] = std::move(arg);
                }
            }
            // Calls with no such argument need no wrapper and return the plain call.
            if (copies.empty())
                return call;
            auto wb = std::make_unique<WriteBackCallExpr>();
            wb->type = call->type;
            wb->pos = call->pos;
            wb->call = std::move(call);
            wb->slots = std::move(copies);
            return wb;
        }
        case Symbol::Native: {
            const NativeFunction* fn = sym.native;
            if (int(args.size()) > int(fn->params.size()) || int(args.size()) < fn->minArgs())
                fail(QStringLiteral("%1 actual parameters for '%2'")
                         .arg(int(args.size()) > int(fn->params.size()) ? QStringLiteral("Too many") : QStringLiteral("Not enough"),
                              fn->name),
                     site.pos);
            auto call = std::make_unique<CallNativeExpr>();
            call->fn = fn;
            for (size_t i = 0; i < args.size(); ++i)
                call->args.push_back(argFor(*args[i], fn->params[i].type, fn->params[i].mode));
            call->type = fn->result;
            call->pos = site.pos;
            return call;
        }
        // A type or class name called with one argument is a typecast; any other argument count is
        // an error.
        case Symbol::TypeName:
        case Symbol::Class: {
            if (args.size() != 1)
                fail(QStringLiteral("Invalid typecast"), site.pos);
            ExprN x = compileExpr(*args[0]);
            // A class cast only changes the static type of the argument node; no runtime node is
            // added.
            if (sym.kind == Symbol::Class) {
                x->type = sym.type;
                return x;
            }
            const Type* t = sym.type;
            // Record and array casts return the argument unchanged, keeping its own static type.
            if (t->kind == TK::Record || t->kind == TK::StaticArray || t->kind == TK::DynArray)
                return x;
            // A Boolean cast to Int or Enum uses OrdinalCastExpr; other casts use ConvertExpr, and
            // both fold when the argument is constant.
            if ((t->kind == TK::Int || t->kind == TK::Enum) && x->type && x->type->kind == TK::Bool) {
                auto c = std::make_unique<OrdinalCastExpr>();
                c->x = std::move(x);
                c->type = t;
                c->pos = site.pos;
                if (c->x->isConst())
                    return fold(std::move(c));
                return c;
            }
            auto c = std::make_unique<ConvertExpr>(std::move(x), t);
            c->pos = site.pos;
            if (c->x->isConst())
                return fold(std::move(c));
            return c;
        }
        case Symbol::None:
            fail(QStringLiteral("Undeclared identifier: '%1'").arg(callee.text), callee.pos);
        default: {
            ExprN v = symbolExpr(sym, callee);
            // A value such as a procedural variable is called only when arguments or parentheses
            // are written; a bare name yields the value itself.
            if (args.empty() && !parens)
                return v;
            auto cv = std::make_unique<CallValueExpr>();
            cv->callee = std::move(v);
            for (const AstExpr* a : args)
                cv->args.push_back(compileExpr(*a));
            cv->pos = site.pos;
            return cv;
        }
        }
    }
    if (callee.kind == AstExpr::Member) {
        const AstExpr& baseAst = *callee.kids[0];
        ExprN base;
        const Type* resultType = nullptr;
        // A name before the dot is tried as a with member first, then as a class. A class member
        // that is a constructor gives the call the class's type, as in TFoo.Create.
        if (baseAst.kind == AstExpr::Name) {
            bool found;
            base = withMember(baseAst.lower, baseAst.text, baseAst, &found);
            if (!base) {
                const Symbol sym = m_res.lookup(baseAst.lower);
                if (sym.kind == Symbol::Class) {
                    base = symbolExpr(sym, baseAst);
                    if (sym.cls->findConstructor(callee.lower))
                        resultType = m_env.classType(sym.cls);
                }
            }
        }
        if (!base)
            base = compileExpr(baseAst);
        // On a record base, the field is fetched as a value and called, which is how a record
        // field holding a routine is invoked.
        if (base->type && base->type->kind == TK::Record) {
            ExprN field = compileMember(callee);
            auto cv = std::make_unique<CallValueExpr>();
            cv->callee = std::move(field);
            for (const AstExpr* a : args)
                cv->args.push_back(compileExpr(*a));
            cv->pos = site.pos;
            return cv;
        }
        auto call = std::make_unique<MethodCallExpr>(std::move(base), callee.text);
        // Bracketed lists passed to methods become arrays of their items, not sets.
        for (const AstExpr* a : args) {
            if (a->kind == AstExpr::SetCons) {
                auto arr = std::make_unique<ArrayConsExpr>();
                for (const auto& k : a->kids)
                    arr->items.push_back(compileExpr(*k));
                call->args.push_back(std::move(arr));
            } else {
                call->args.push_back(compileExpr(*a));
            }
        }
        call->parens = parens;
        call->type = resultType;
        call->pos = site.pos;
        return call;
    }
    // Any other callee, such as an indexed element, is evaluated as a value and called with the
    // arguments.
    auto cv = std::make_unique<CallValueExpr>();
    cv->callee = compileExpr(callee);
    for (const AstExpr* a : args)
        cv->args.push_back(compileExpr(*a));
    cv->pos = site.pos;
    return cv;
}

ExprN Compiler::compileMember(const AstExpr& e)
{
    const AstExpr& baseAst = *e.kids[0];
    // Class.Member with no arguments and no parentheses is compiled as a call, so a constructor or
    // class method named this way runs.
    if (baseAst.kind == AstExpr::Name) {
        bool found;
        ExprN w = withMember(baseAst.lower, baseAst.text, baseAst, &found);
        if (!w) {
            const Symbol sym = m_res.lookup(baseAst.lower);
            if (sym.kind == Symbol::Class) {
                std::vector<const AstExpr*> none;
                return compileCall(e, none, e, false);
            }
        }
    }
    ExprN base = compileExpr(baseAst);
    // A record field is found by lowercase name and turned into a fixed index; an unknown field is
    // an error. Other bases give a MemberExpr resolved by name at runtime.
    if (base->type && base->type->kind == TK::Record) {
        const int idx = base->type->fieldIndex(e.lower);
        if (idx < 0)
            fail(QStringLiteral("Undeclared identifier: '%1'").arg(e.text), e.pos);
        const Type* ft = base->type->fields[size_t(idx)].type;
        auto f = std::make_unique<FieldExpr>(std::move(base), idx);
        f->type = ft;
        f->pos = e.pos;
        return f;
    }
    auto m = std::make_unique<MemberExpr>(std::move(base), e.text);
    m->pos = e.pos;
    return m;
}

ExprN Compiler::compileIndex(const AstExpr& e)
{
    const AstExpr& baseAst = *e.kids[0];
    // obj.Prop[i] on a base that is not a record becomes an indexed member access with all indexes
    // passed to the member, not an element of its value.
    if (baseAst.kind == AstExpr::Member) {
        ExprN inner = compileExpr(*baseAst.kids[0]);
        if (!(inner->type && inner->type->kind == TK::Record)) {
            auto m = std::make_unique<IndexedMemberExpr>(std::move(inner), baseAst.text);
            for (size_t i = 1; i < e.kids.size(); ++i)
                m->index.push_back(compileExpr(*e.kids[i]));
            m->pos = e.pos;
            return m;
        }
    }
    // A name that resolves to a with-bound or environment member, when indexed, is also an indexed
    // member access.
    if (baseAst.kind == AstExpr::Name) {
        bool found;
        ExprN w = withMember(baseAst.lower, baseAst.text, baseAst, &found);
        if (!w) {
            const Symbol sym = m_res.lookup(baseAst.lower);
            if (sym.kind == Symbol::Member)
                w = symbolExpr(sym, baseAst);
        }
        if (auto* m = dynamic_cast<MemberExpr*>(w.get())) {
            auto im = std::make_unique<IndexedMemberExpr>(std::move(m->base), baseAst.text);
            for (size_t i = 1; i < e.kids.size(); ++i)
                im->index.push_back(compileExpr(*e.kids[i]));
            im->pos = e.pos;
            return im;
        }
    }
    auto ix = std::make_unique<IndexExpr>();
    ix->base = compileExpr(baseAst);
    const Type* t = ix->base->type;
    // Each index removes one array level, and an index on a String yields Char. For a: array of
    // array of String, a[i, j] is String and a[i, j, k] is Char; anything else leaves the type
    // unknown.
    for (size_t i = 1; i < e.kids.size(); ++i) {
        ix->index.push_back(compileExpr(*e.kids[i]));
        if (t && (t->kind == TK::StaticArray || t->kind == TK::DynArray))
            t = t->elem;
        else if (t && t->kind == TK::String)
            t = &T().character;
        else
            t = nullptr;
    }
    ix->type = t;
    ix->pos = e.pos;
    const Type* bt = ix->base->type;
    // In-place access is allowed only for one certain-integer, pure index on an array held in a
    // plain variable; compileAssign then allows a typed store into that element.
    if (ix->index.size() == 1 && isVariableNode(ix->base.get()) && bt
        && (bt->kind == TK::DynArray || bt->kind == TK::StaticArray) && unboxedKind(ix->index[0].get()) == Unboxed::Int
        && ix->index[0]->isPure())
        ix->setInPlace();
    return ix;
}

ExprN Compiler::compileLValue(const AstExpr& e)
{
    switch (e.kind) {
    // Assignable names are with members, locals, globals, environment members and, inside a
    // function, the function's own name.
    case AstExpr::Name: {
        bool found;
        if (ExprN w = withMember(e.lower, e.text, e, &found))
            return w;
        const Symbol sym = m_res.lookup(e.lower);
        switch (sym.kind) {
        case Symbol::Local:
        case Symbol::Global:
        case Symbol::Member: return symbolExpr(sym, e);
        case Symbol::UserRoutine: {
            if (ExprN r = resultVar(e, sym.routine, &found))
                return r;
            break;
        }
        // Constants and environment objects cannot be targets; a routine other than an enclosing
        // function also ends at the error below.
        case Symbol::Const:
        case Symbol::EnvObject:
            fail(QStringLiteral("Left side cannot be assigned to"), e.pos);
        case Symbol::None: fail(QStringLiteral("Undeclared identifier: '%1'").arg(e.text), e.pos);
        default: break;
        }
        fail(QStringLiteral("Left side cannot be assigned to"), e.pos);
    }
    case AstExpr::Member: return compileMember(e);
    case AstExpr::Index: return compileIndex(e);
    default: fail(QStringLiteral("Left side cannot be assigned to"), e.pos);
    }
}

ExprN Compiler::compileBinary(const AstExpr& e)
{
    const Tok op = e.op;
    // is and as need a class name on the right, looked up in the environment; is yields a Boolean
    // and as yields the class type.
    if (op == Tok::KwIs || op == Tok::KwAs) {
        const AstExpr& r = *e.kids[1];
        const ClassInfo* cls = r.kind == AstExpr::Name ? m_env.findClass(r.text) : nullptr;
        if (!cls)
            fail(QStringLiteral("Class type expected"), r.pos);
        ExprN l = compileExpr(*e.kids[0]);
        ExprN out;
        if (op == Tok::KwIs) {
            out = std::make_unique<IsExpr>(std::move(l), cls);
            out->type = &T().boolean;
        } else {
            out = std::make_unique<AsExpr>(std::move(l), cls);
            out->type = m_env.classType(cls);
        }
        out->pos = e.pos;
        return out;
    }
    ExprN l = compileExpr(*e.kids[0]);
    ExprN r;
    // x in [...] with any string literal that is not exactly one character long is compiled as an
    // array and matched by equality, as in s in ['ab', 'c']. Lists of single characters stay sets.
    if (op == Tok::KwIn && e.kids[1]->kind == AstExpr::SetCons) {
        // A list with texts longer than one character is matched by equality.
        bool texts = false;
        for (const auto& k : e.kids[1]->kids)
            if (k->kind == AstExpr::StrLit && k->text.size() != 1)
                texts = true;
        if (texts) {
            auto arr = std::make_unique<ArrayConsExpr>();
            for (const auto& k : e.kids[1]->kids)
                arr->items.push_back(compileExpr(*k));
            r = std::move(arr);
        }
    }
    if (!r)
        r = compileExpr(*e.kids[1]);
    // An array of Char meets a text as the text it holds.
    if (op != Tok::KwIn && (isCharArrayType(l->type) || isCharArrayType(r->type))
        && (isStrType(l->type) || isStrType(r->type) || (isCharArrayType(l->type) && isCharArrayType(r->type)))) {
        // A Char array meeting a text, or two Char arrays, are both converted to String, so the
        // comparison is between the texts they hold.
        l = convertTo(std::move(l), &T().string);
        r = convertTo(std::move(r), &T().string);
    }
    const Type* lt = l->type;
    const Type* rt = r->type;
    // With two constant operands no unboxed node is tried; the general node is built and folded at
    // the end.
    const bool consts = l->isConst() && r->isConst();
    ExprN out;
    const Type* type = nullptr;
    const bool ints = isIntType(lt) && isIntType(rt);
    // reals is also true for two integers; the operators check ints first wherever that matters.
    const bool reals = (isIntType(lt) || isRealType(lt)) && (isIntType(rt) || isRealType(rt));
    if (!consts) {
        // Typed nodes are tried first. When none applies, l and r are untouched and the general
        // nodes below are used.
        if (ExprN typed = unboxedBinary(op, l, r)) {
            typed->pos = e.pos;
            return typed;
        }
    }
    switch (op) {
    case Tok::Plus:
        if (ints)
            out = std::make_unique<AddIntExpr>(std::move(l), std::move(r));
        else
            out = std::make_unique<BinExpr<opAdd>>(std::move(l), std::move(r));
        // '+' is Int64 for two integers, real for numbers, String for two texts, and untyped
        // otherwise, for example for sets.
        type = ints ? &T().int64 : reals ? &T().real : (isStrType(lt) && isStrType(rt)) ? &T().string : nullptr;
        break;
    case Tok::Minus:
        out = std::make_unique<BinExpr<opSub>>(std::move(l), std::move(r));
        type = ints ? &T().int64 : reals ? &T().real : nullptr;
        break;
    case Tok::Star:
        out = std::make_unique<BinExpr<opMul>>(std::move(l), std::move(r));
        type = ints ? &T().int64 : reals ? &T().real : nullptr;
        break;
    case Tok::Slash:
        out = std::make_unique<BinExpr<opDivide>>(std::move(l), std::move(r));
        type = &T().real;
        break;
    case Tok::KwDiv:
        out = std::make_unique<BinExpr<opIntDiv>>(std::move(l), std::move(r));
        type = &T().int64;
        break;
    case Tok::KwMod:
        out = std::make_unique<BinExpr<opMod>>(std::move(l), std::move(r));
        type = &T().int64;
        break;
    case Tok::KwShl:
        out = std::make_unique<BinExpr<opShl>>(std::move(l), std::move(r));
        type = &T().int64;
        break;
    case Tok::KwShr:
        out = std::make_unique<BinExpr<opShr>>(std::move(l), std::move(r));
        type = &T().int64;
        break;
    // and, or and xor are bitwise and Int64 on two integers, Boolean when the left operand is
    // Boolean, and untyped otherwise.
    case Tok::KwAnd:
        type = ints ? &T().int64 : (lt && lt->kind == TK::Bool) ? &T().boolean : nullptr;
        out = std::make_unique<AndExpr>(std::move(l), std::move(r));
        break;
    case Tok::KwOr:
        type = ints ? &T().int64 : (lt && lt->kind == TK::Bool) ? &T().boolean : nullptr;
        out = std::make_unique<OrExpr>(std::move(l), std::move(r));
        break;
    case Tok::KwXor:
        type = ints ? &T().int64 : (lt && lt->kind == TK::Bool) ? &T().boolean : nullptr;
        out = std::make_unique<BinExpr<opXor>>(std::move(l), std::move(r));
        break;
    case Tok::Eq: out = std::make_unique<CmpExpr<Cmp::Eq>>(std::move(l), std::move(r)); type = &T().boolean; break;
    case Tok::Ne: out = std::make_unique<CmpExpr<Cmp::Ne>>(std::move(l), std::move(r)); type = &T().boolean; break;
    case Tok::Lt: out = std::make_unique<CmpExpr<Cmp::Lt>>(std::move(l), std::move(r)); type = &T().boolean; break;
    case Tok::Gt: out = std::make_unique<CmpExpr<Cmp::Gt>>(std::move(l), std::move(r)); type = &T().boolean; break;
    case Tok::Le: out = std::make_unique<CmpExpr<Cmp::Le>>(std::move(l), std::move(r)); type = &T().boolean; break;
    case Tok::Ge: out = std::make_unique<CmpExpr<Cmp::Ge>>(std::move(l), std::move(r)); type = &T().boolean; break;
    case Tok::KwIn: out = std::make_unique<InExpr>(std::move(l), std::move(r)); type = &T().boolean; break;
    default: fail(QStringLiteral("Operator not applicable"), e.pos);
    }
    // Currency arithmetic is typed Currency when the left operand is Currency and the right is
    // Currency or an integer, for +, - and * only.
    if (type == nullptr && lt && rt && lt->kind == TK::Currency && (rt->kind == TK::Currency || isIntType(rt))
        && (op == Tok::Plus || op == Tok::Minus || op == Tok::Star))
        type = &T().currency;
    out->type = type;
    out->pos = e.pos;
    if (consts)
        return fold(std::move(out));
    return out;
}

ExprN Compiler::compileExpr(const AstExpr& e)
{
    ExprN out;
    switch (e.kind) {
    case AstExpr::IntLit:
        out = std::make_unique<ConstExpr>(Value::integer(e.ival));
        out->type = &T().int64;
        break;
    case AstExpr::RealLit:
        out = std::make_unique<ConstExpr>(Value::real(e.dval));
        out->type = &T().real;
        break;
    case AstExpr::StrLit:
        // A one-character string literal becomes a Char constant, so 'a' is a Char and 'ab' is a
        // String.
        if (e.text.size() == 1) {
            out = std::make_unique<ConstExpr>(Value::character(e.text[0].unicode()));
            out->type = &T().character;
        } else {
            out = std::make_unique<ConstExpr>(Value::string(e.text));
            out->type = &T().string;
        }
        break;
    case AstExpr::Nil:
        out = std::make_unique<ConstExpr>(Value::nil());
        break;
    case AstExpr::Name: return compileName(e, false);
    case AstExpr::Member: return compileMember(e);
    case AstExpr::Index: return compileIndex(e);
    case AstExpr::Call: {
        std::vector<const AstExpr*> args;
        for (size_t i = 1; i < e.kids.size(); ++i)
            args.push_back(e.kids[i].get());
        if (e.kids[0]->kind == AstExpr::Name) {
            const QString& n = e.kids[0]->lower;
            const Symbol sym = m_res.lookup(n);
            // Write, Exit, Break and Continue cannot be used as values unless the program declares
            // its own routine of that name.
            if (sym.kind == Symbol::None
                && (n == QLatin1String("write") || n == QLatin1String("writeln") || n == QLatin1String("exit")
                    || n == QLatin1String("break") || n == QLatin1String("continue")))
                fail(QStringLiteral("'%1' is a statement, not a value").arg(e.kids[0]->text), e.pos);
        }
        return compileCall(*e.kids[0], args, e, e.parens);
    }
    case AstExpr::Unary: {
        ExprN x = compileExpr(*e.kids[0]);
        const Type* t = x->type;
        const bool c = x->isConst();
        // Unary minus keeps the operand's type, so -x of an Int stays Int.
        if (e.op == Tok::Minus) {
            out = std::make_unique<NegExpr>(std::move(x));
            out->type = t;
        } else if (!c && unboxedKind(x.get()) == Unboxed::Bool) {
            out = std::make_unique<BoolNotExpr>(std::move(x));
            out->type = t;
        } else {
            out = std::make_unique<NotExpr>(std::move(x));
            out->type = t && (t->kind == TK::Bool || t->kind == TK::Int) ? t : nullptr;
        }
        out->pos = e.pos;
        // A constant operand is folded at once, so -5 becomes a single constant.
        if (c)
            return fold(std::move(out));
        return out;
    }
    case AstExpr::Binary: return compileBinary(e);
    case AstExpr::SetCons: {
        auto s = std::make_unique<SetConsExpr>();
        bool allConst = true;
        for (const auto& k : e.kids) {
            if (k->kind == AstExpr::Range) {
                ExprN lo = compileExpr(*k->kids[0]);
                ExprN hi = compileExpr(*k->kids[1]);
                allConst = allConst && lo->isConst() && hi->isConst();
                s->items.emplace_back(std::move(lo), std::move(hi));
            } else {
                ExprN x = compileExpr(*k);
                allConst = allConst && x->isConst();
                s->items.emplace_back(std::move(x), nullptr);
            }
        }
        s->pos = e.pos;
        if (allConst)
            return fold(std::move(s));
        return s;
    }
    // @Routine yields the routine value, allowed only for level-1 routines; @x of anything else
    // compiles as x itself.
    case AstExpr::AddrOf: {
        const AstExpr& k = *e.kids[0];
        if (k.kind == AstExpr::Name) {
            const Symbol sym = m_res.lookup(k.lower);
            if (sym.kind == Symbol::UserRoutine) {
                if (sym.routine->level > 1)
                    fail(QStringLiteral("Nested routines cannot be used as values"), e.pos);
                out = std::make_unique<ConstExpr>(Value::routine(sym.routine));
                out->type = &T().routine;
                break;
            }
        }
        return compileExpr(k);
    }
    case AstExpr::Range: fail(QStringLiteral("Unexpected '..'"), e.pos);
    case AstExpr::WriteArg: fail(QStringLiteral("Format specifiers are only allowed in Write"), e.pos);
    // ^ is compiled as its operand, so p^ reads the same value as p.
    case AstExpr::Deref: return compileExpr(*e.kids[0]);
    // List, record and field-init constants are valid only in constant declarations, where
    // constValue handles them.
    case AstExpr::ConstList:
    case AstExpr::RecordConst:
    case AstExpr::FieldInit: fail(QStringLiteral("Illegal expression"), e.pos);
    }
    out->pos = e.pos;
    return out;
}

} // namespace velmora::script
