/*
 * Evaluates the tree nodes for member access, indexing, method calls, for-in loops, try/except,
 * raise and write statements. Reads go through eval, writable places through ref and stores
 * through assign. Each of these first evaluates the base, then branches on the value's type:
 * objects use their class's property, method and constructor tables through getProperty and
 * setProperty, records use field indexes, and arrays and strings use indexValue and elementRef.
 * Errors are thrown as ScriptException carrying a class name, which TryExceptStmt matches against
 * its handler classes after restoring the runtime's depth and stack pointer.
 */
#include "script/nodes.h"

#include <cmath>

#include "script/write_text.h"

namespace velmora::script {

// The thrown exception has an empty position and no object and is not fatal; TryExceptStmt builds
// the exception object later from className.
void raise(const QString& className, const QString& message)
{
    throw ScriptException{className, message, {}, false, {}};
}

void raiseConvert(const QString& message) { raise(QStringLiteral("EConvertError"), message); }

namespace {

[[noreturn]] void unknownMember(const QString& cls, const QString& name)
{
    raise(QStringLiteral("EScriptError"), QStringLiteral("'%1' has no member '%2'").arg(cls, name));
}

// Event properties are read from the object's events map under the lower-cased property name, so
// they need no getter. A property with indexCount 1 read with n = 0 raises "needs an index".
Value getProperty(Runtime& rt, ObjectBase* o, const PropertyInfo* p, const Value* idx, int n)
{
    if (p->isEvent)
        return o->events.value(p->name.toLower());
    if (!p->get)
        raise(QStringLiteral("EScriptError"), QStringLiteral("Property '%1' is write-only").arg(p->name));
    if (n < p->indexCount)
        raise(QStringLiteral("EScriptError"), QStringLiteral("Property '%1' needs an index").arg(p->name));
    return p->get(rt, o, idx, n);
}

// The value is dereferenced before it is stored or passed to the setter, so a by-reference value
// is copied through rather than kept as a reference.
void setProperty(Runtime& rt, ObjectBase* o, const PropertyInfo* p, const Value* idx, int n, const Value& v)
{
    if (p->isEvent) {
        o->events.insert(p->name.toLower(), v.deref());
        return;
    }
    if (!p->set)
        raise(QStringLiteral("EScriptError"), QStringLiteral("Property '%1' is read-only").arg(p->name));
    if (n < p->indexCount)
        raise(QStringLiteral("EScriptError"), QStringLiteral("Property '%1' needs an index").arg(p->name));
    p->set(rt, o, idx, n, v.deref());
}

// Element of an array, character of a string, or default property, by index values.
Value indexValue(Runtime& rt, const Value& base, const std::vector<Value>& idx)
{
    Value cur = base.deref();
    size_t k = 0;
    // Each pass consumes one or more indexes and applies them to the current value, so a[1, 2] on
    // an array of arrays first takes a[1], then [2] of that. An array index is offset by its low
    // bound: with low 1, index 3 reads items[2]. Strings are 1-based, so 'abc'[2] gives 'b', and a
    // Char counts as a one-character string.
    while (k < idx.size()) {
        const Value& b = cur.deref();
        if (b.t == VT::Array) {
            const ArrayObj* a = b.as<ArrayObj>();
            const int64_t i = toInt(idx[k], rt.fs) - (a ? a->low : 0);
            if (!a || i < 0 || i >= int64_t(a->items.size()))
                raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
            cur = a->items[size_t(i)];
            ++k;
        } else if (b.t == VT::String || b.t == VT::Char) {
            const QString s = b.t == VT::Char ? QString(QChar(char16_t(b.i))) : b.str();
            const int64_t i = toInt(idx[k], rt.fs);
            if (i < 1 || i > s.size())
                raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
            cur = Value::character(s[int(i - 1)].unicode());
            ++k;
        } else if (b.t == VT::Object) {
            ObjectBase* o = liveObject(b, QStringLiteral("[]"));
            const PropertyInfo* p = o->cls->defaultProp();
            if (!p)
                raise(QStringLiteral("EScriptError"), QStringLiteral("'%1' has no default property").arg(o->className()));
            // A default property takes as many of the remaining indexes as it declares, and later
            // indexes apply to its result.
            const int n = std::min<int>(p->indexCount, int(idx.size() - k));
            cur = getProperty(rt, o, p, &idx[k], n);
            // At least one index is consumed even when the property declares none, so the loop
            // always advances.
            k += size_t(std::max(1, n));
        } else {
            raise(QStringLiteral("EScriptError"), QStringLiteral("Array type required"));
        }
    }
    return cur;
}

// Returns the address of an element so a caller can write in place. It gives nullptr for a
// non-array value so the caller can try another route, and it raises on an index outside the
// array.
Value* elementRef(Runtime& rt, Value* cell, const Value& index)
{
    Value& b = cell->deref();
    if (b.t != VT::Array)
        return nullptr;
    ArrayObj* a = b.as<ArrayObj>();
    const int64_t i = toInt(index, rt.fs) - (a ? a->low : 0);
    if (!a || i < 0 || i >= int64_t(a->items.size()))
        raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
    return &a->items[size_t(i)];
}

// Arguments are evaluated left to right, which fixes the order in which their side effects happen.
std::vector<Value> evalAll(Frame& f, std::vector<ExprN>& xs)
{
    std::vector<Value> out;
    out.reserve(xs.size());
    for (auto& x : xs)
        out.push_back(x->eval(f));
    return out;
}

} // namespace

// ---- MemberExpr ----

Value MemberExpr::eval(Frame& f)
{
    const Value b = base->eval(f);
    const Value& v = b.deref();
    if (v.t == VT::Object) {
        ObjectBase* o = liveObject(v, name);
        // The lookup is cached per node and redone only when the object's class changes. A null
        // cachedProp is cached too, meaning the class has no such property and the method table is
        // searched next.
        if (o->cls != cachedCls) {
            cachedCls = o->cls;
            cachedProp = o->cls->findProperty(lower);
        }
        if (cachedProp)
            return getProperty(*f.rt, o, cachedProp, nullptr, 0);
        if (const MethodInfo* m = o->cls->findMethod(lower)) {
            // Member syntax without parentheses calls only methods that can run with no arguments.
            if (m->minArgs > 0)
                raise(QStringLiteral("EScriptError"), QStringLiteral("Not enough actual parameters for '%1'").arg(name));
            return m->fn(*f.rt, o, nullptr, 0);
        }
        unknownMember(o->className(), name);
    }
    // A class reference gives access to its constructors, as in TFoo.Create, and to ClassName.
    if (v.t == VT::ClassRef) {
        const auto* cls = static_cast<const ClassInfo*>(v.p);
        if (const Constructor* c = cls->findConstructor(lower))
            return (*c)(*f.rt, cls, nullptr, 0);
        if (lower == QLatin1String("classname"))
            return Value::string(cls->name);
        unknownMember(cls->name, name);
    }
    if (v.t == VT::Record && v.h) {
        const RecordObj* r = v.as<RecordObj>();
        const int i = r->type ? r->type->fieldIndex(lower) : -1;
        if (i >= 0)
            return r->fields[size_t(i)];
        unknownMember(QStringLiteral("record"), name);
    }
    // Nil and unassigned values report nil access rather than the generic "Object required".
    if (v.t == VT::Object || v.t == VT::Unassigned || v.t == VT::Null)
        nilAccess(name);
    raise(QStringLiteral("EScriptError"), QStringLiteral("Object required for '%1'").arg(name));
}

// Only record fields have an address here; object properties go through setters, so for them the
// caller gets nullptr.
Value* MemberExpr::ref(Frame& f)
{
    Value* cell = base->ref(f);
    if (!cell)
        return nullptr;
    Value& v = cell->deref();
    if (v.t == VT::Record && v.h) {
        RecordObj* r = v.as<RecordObj>();
        const int i = r->type ? r->type->fieldIndex(lower) : -1;
        if (i >= 0)
            return &r->fields[size_t(i)];
    }
    return nullptr;
}

void MemberExpr::assign(Frame& f, const Value& val)
{
    const Value b = base->eval(f);
    const Value& v = b.deref();
    if (v.t == VT::Object) {
        ObjectBase* o = liveObject(v, name);
        // Only a property can be assigned on an object; a method of the same name gives the
        // unknown-member error.
        const PropertyInfo* p = o->cls->findProperty(lower);
        if (!p)
            unknownMember(o->className(), name);
        setProperty(*f.rt, o, p, nullptr, 0, val);
        return;
    }
    if (Value* cell = ref(f)) {
        *cell = val;
        return;
    }
    raise(QStringLiteral("EScriptError"), QStringLiteral("Object required for '%1'").arg(name));
}

// ---- IndexedMemberExpr ----

Value IndexedMemberExpr::eval(Frame& f)
{
    // The base and all indexes are evaluated before the member is looked up.
    const Value b = base->eval(f);
    const Value& v = b.deref();
    std::vector<Value> idx = evalAll(f, index);
    if (v.t == VT::Object) {
        ObjectBase* o = liveObject(v, name);
        if (const PropertyInfo* p = o->cls->findProperty(lower)) {
            // An indexed property takes its declared number of indexes, and any extra ones index
            // its result: for Items[i, j] with indexCount 1, Items[i] is read and then [j] is
            // applied to it.
            if (p->indexCount > 0) {
                const int n = std::min<int>(p->indexCount, int(idx.size()));
                Value r = getProperty(*f.rt, o, p, idx.data(), n);
                if (size_t(n) < idx.size())
                    return indexValue(*f.rt, r, std::vector<Value>(idx.begin() + n, idx.end()));
                return r;
            }
            // A property without indexes is read whole, and all indexes go into its value, such as
            // an array it returns.
            return indexValue(*f.rt, getProperty(*f.rt, o, p, nullptr, 0), idx);
        }
        if (const MethodInfo* m = o->cls->findMethod(lower)) // Items is sometimes a method
            return indexValue(*f.rt, m->fn(*f.rt, o, nullptr, 0), idx);
        unknownMember(o->className(), name);
    }
    if (v.t == VT::Record && v.h) {
        const RecordObj* r = v.as<RecordObj>();
        const int i = r->type ? r->type->fieldIndex(lower) : -1;
        if (i < 0)
            unknownMember(QStringLiteral("record"), name);
        return indexValue(*f.rt, r->fields[size_t(i)], idx);
    }
    nilAccess(name);
}

// Walks from the record field into nested array elements, one index per level. It gives nullptr as
// soon as a level is not an array.
Value* IndexedMemberExpr::ref(Frame& f)
{
    Value* cell = base->ref(f);
    if (!cell)
        return nullptr;
    Value& v = cell->deref();
    if (v.t != VT::Record || !v.h)
        return nullptr;
    RecordObj* r = v.as<RecordObj>();
    const int i = r->type ? r->type->fieldIndex(lower) : -1;
    if (i < 0)
        return nullptr;
    Value* p = &r->fields[size_t(i)];
    for (auto& x : index) {
        p = elementRef(*f.rt, p, x->eval(f));
        if (!p)
            return nullptr;
    }
    return p;
}

void IndexedMemberExpr::assign(Frame& f, const Value& val)
{
    const Value b = base->eval(f);
    const Value& v = b.deref();
    if (v.t == VT::Object) {
        ObjectBase* o = liveObject(v, name);
        const PropertyInfo* p = o->cls->findProperty(lower);
        std::vector<Value> idx = evalAll(f, index);
        // The setter is called only when the index count matches exactly. Otherwise the property's
        // value is read and, if it is an object with a default property, the store goes through
        // that.
        if (p && p->indexCount > 0 && int(idx.size()) == p->indexCount) {
            setProperty(*f.rt, o, p, idx.data(), int(idx.size()), val);
            return;
        }
        if (p) {
            // obj.List[i] := x where List is an object with a default property.
            const Value inner = getProperty(*f.rt, o, p, nullptr, 0);
            if (inner.deref().t == VT::Object) {
                ObjectBase* io = liveObject(inner, name);
                const PropertyInfo* dp = io->cls->defaultProp();
                if (dp) {
                    setProperty(*f.rt, io, dp, idx.data(), int(idx.size()), val);
                    return;
                }
            }
        }
        unknownMember(o->className(), name);
    }
    if (Value* cell = ref(f)) {
        *cell = val;
        return;
    }
    raise(QStringLiteral("EScriptError"), QStringLiteral("Left side cannot be assigned to"));
}

// ---- typed arithmetic ----

void Operand::read(Expr* e)
{
    // Classifies the expression so typed arithmetic can read it without a full eval: a numeric
    // constant, a local slot, a global cell, a variable plus or minus a constant, or an in-place
    // element. Later checks override earlier ones, so for a local i, "i + 1" ends as SlotPlus with
    // constInt 1, and "i - 1" as SlotPlus with constInt -1.
    node = e;
    if (const auto* c = dynamic_cast<const ConstExpr*>(e)) {
        // Only Int and Double constants are classified; an Int constant also fills constReal so
        // both readings are ready.
        if (c->v.t == VT::Int || c->v.t == VT::Double) {
            kind = Kind::Const;
            constInt = c->v.t == VT::Int ? c->v.i : 0;
            constReal = c->v.t == VT::Int ? double(c->v.i) : c->v.d;
        }
    } else if (const auto* l = dynamic_cast<const LocalVar*>(e)) {
        kind = Kind::Slot;
        slot = l->slot;
    } else if (const auto* g = dynamic_cast<const GlobalVar*>(e)) {
        kind = Kind::Cell;
        cell = g->cell;
    }
    // An integer variable plus or minus a constant.
    const Operand* var = nullptr;
    int64_t k = 0;
    if (auto* add = dynamic_cast<IntArithExpr<Arith::Add>*>(e); add && add->b.kind == Kind::Const) {
        var = &add->a;
        k = add->b.constInt;
    } else if (auto* sub = dynamic_cast<IntArithExpr<Arith::Sub>*>(e); sub && sub->b.kind == Kind::Const) {
        var = &sub->a;
        // The negation is done in unsigned arithmetic so negating the smallest int64 wraps instead
        // of overflowing as a signed value.
        k = int64_t(0 - uint64_t(sub->b.constInt));
    }
    if (var && (var->kind == Kind::Slot || var->kind == Kind::Cell)) {
        kind = var->kind == Kind::Slot ? Kind::SlotPlus : Kind::CellPlus;
        slot = var->slot;
        cell = var->cell;
        constInt = k;
    }
    if (auto* ix = dynamic_cast<IndexExpr*>(e); ix && ix->inPlace) {
        kind = Kind::Element;
        element = ix;
    }
}

void intDivByZero() { raise(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero")); }

// 0/0 or a NaN dividend raises EInvalidOp; any other dividend, such as 1/0, raises EZeroDivide.
void realDivByZero(double dividend)
{
    if (dividend == 0 || std::isnan(dividend))
        raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
    raise(QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
}

// ---- IndexExpr ----

[[noreturn, gnu::cold, gnu::noinline]] static void rangeError()
{
    raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
}

// The index is read before the base. The result points into the array's items, and nullptr means
// the base is not an array, so callers fall back to boxed.
const Value* IndexExpr::element(Frame& f)
{
    const int64_t n = fastIndex.readInt(f);
    const Value& v = fastBase.place(f)->deref();
    if (v.t != VT::Array)
        return nullptr;
    const ArrayObj* a = v.as<ArrayObj>();
    const int64_t i = n - (a ? a->low : 0);
    if (!a || i < 0 || i >= int64_t(a->items.size())) [[unlikely]]
        rangeError();
    return &a->items[size_t(i)];
}

const Value* elementInPlace(IndexExpr* e, Frame& f) { return e->element(f); }

int64_t IndexExpr::evalInt(Frame& f)
{
    if (const Value* e = inPlace ? element(f) : nullptr)
        return intOf(*e, f);
    return intOf(boxed(f), f);
}

double IndexExpr::evalReal(Frame& f)
{
    if (const Value* e = inPlace ? element(f) : nullptr)
        return realOf(*e, f);
    return realOf(boxed(f), f);
}

Value IndexExpr::eval(Frame& f)
{
    if (const Value* e = inPlace ? element(f) : nullptr)
        return *e;
    return boxed(f);
}

// The general path. A single index on an array is handled directly, with Int indexes skipping
// conversion; everything else goes through indexValue.
Value IndexExpr::boxed(Frame& f)
{
    const Value b = base->eval(f);
    const Value& v = b.deref();
    if (v.t == VT::Array && index.size() == 1) {
        const ArrayObj* a = v.as<ArrayObj>();
        const Value iv = index[0]->eval(f);
        const int64_t i = (iv.t == VT::Int ? iv.i : toInt(iv, f.rt->fs)) - (a ? a->low : 0);
        if (!a || i < 0 || i >= int64_t(a->items.size()))
            raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
        return a->items[size_t(i)];
    }
    return indexValue(*f.rt, v, evalAll(f, index));
}

// Writes go through the in-place element when there is one; otherwise the element chain is walked
// from the base's own cell, so records and nested arrays are written where they live.
Value* IndexExpr::ref(Frame& f)
{
    if (const Value* e = inPlace ? element(f) : nullptr)
        return const_cast<Value*>(e);
    Value* cell = base->ref(f);
    if (!cell)
        return nullptr;
    Value* p = cell;
    for (auto& x : index) {
        p = elementRef(*f.rt, p, x->eval(f));
        if (!p)
            return nullptr;
    }
    return p;
}

void IndexExpr::assign(Frame& f, const Value& val)
{
    if (const Value* e = inPlace ? element(f) : nullptr) {
        *const_cast<Value*>(e) = val;
        return;
    }
    Value* cell = base->ref(f);
    if (cell) {
        Value& v = cell->deref();
        if (v.t == VT::String && index.size() == 1) {
            const int64_t i = toInt(index[0]->eval(f), f.rt->fs);
            const int len = v.h ? v.as<StrObj>()->s.size() : 0;
            if (i < 1 || i > len)
                raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
            // A string shared by other values is copied before the write, so after s2 := s; s[1]
            // := 'x', s2 keeps its old text.
            if (v.h->refs > 1)
                v = Value::string(QString(v.str()));
            v.as<StrObj>()->s[int(i - 1)] = QChar(toChar(val, f.rt->fs));
            return;
        }
        if (v.t == VT::Array) {
            // Each index is evaluated once, even when it has side effects.
            Value* p = cell;
            // Each index is evaluated as its level is reached. Meeting an object with a default
            // property sends the remaining indexes to its setter; any other non-array level
            // raises.
            for (size_t k = 0; k < index.size(); ++k) {
                Value& cur = p->deref();
                if (cur.t != VT::Array) {
                    if (cur.t == VT::Object) {
                        ObjectBase* o = liveObject(cur, QStringLiteral("[]"));
                        const PropertyInfo* dp = o->cls->defaultProp();
                        if (!dp)
                            break;
                        std::vector<Value> rest;
                        for (size_t r = k; r < index.size(); ++r)
                            rest.push_back(index[r]->eval(f));
                        setProperty(*f.rt, o, dp, rest.data(), int(rest.size()), val);
                        return;
                    }
                    raise(QStringLiteral("EScriptError"), QStringLiteral("Array type required"));
                }
                p = elementRef(*f.rt, p, index[k]->eval(f));
            }
            *p = val;
            return;
        }
    }
    const Value b = base->eval(f);
    const Value& v = b.deref();
    // Bases with no address, such as an object returned by a call, can still be assigned through
    // their default property.
    if (v.t == VT::Object) {
        ObjectBase* o = liveObject(v, QStringLiteral("[]"));
        const PropertyInfo* p = o->cls->defaultProp();
        if (!p)
            raise(QStringLiteral("EScriptError"), QStringLiteral("'%1' has no default property").arg(o->className()));
        std::vector<Value> idx = evalAll(f, index);
        setProperty(*f.rt, o, p, idx.data(), int(idx.size()), val);
        return;
    }
    raise(QStringLiteral("EScriptError"), QStringLiteral("Left side cannot be assigned to"));
}

// ---- MethodCallExpr ----

Value MethodCallExpr::eval(Frame& f)
{
    const Value b = base->eval(f);
    const Value& v = b.deref();
    // Arguments are evaluated before lookup, so their side effects happen even when the member
    // turns out not to exist.
    std::vector<Value> vals = evalAll(f, args);
    if (v.t == VT::Object) {
        ObjectBase* o = liveObject(v, name);
        if (const MethodInfo* m = o->cls->findMethod(lower)) {
            if (int(vals.size()) < m->minArgs || int(vals.size()) > m->maxArgs)
                raise(QStringLiteral("EScriptError"),
                      QStringLiteral("Wrong number of parameters for '%1.%2'").arg(o->className(), name));
            return m->fn(*f.rt, o, vals.data(), int(vals.size()));
        }
        // A property can be called as an indexed read with exactly its index count, as a plain
        // read with no arguments, or, when its value is a routine, as a call of that routine with
        // the arguments.
        if (const PropertyInfo* p = o->cls->findProperty(lower)) {
            if (p->indexCount > 0 && int(vals.size()) == p->indexCount)
                return getProperty(*f.rt, o, p, vals.data(), int(vals.size()));
            if (vals.empty())
                return getProperty(*f.rt, o, p, nullptr, 0);
            const Value r = getProperty(*f.rt, o, p, nullptr, 0);
            if (r.deref().t == VT::Routine)
                return f.rt->call(r, vals.data(), int(vals.size()));
        }
        unknownMember(o->className(), name);
    }
    if (v.t == VT::ClassRef) {
        const auto* cls = static_cast<const ClassInfo*>(v.p);
        if (const Constructor* c = cls->findConstructor(lower))
            return (*c)(*f.rt, cls, vals.data(), int(vals.size()));
        if (lower == QLatin1String("classname"))
            return Value::string(cls->name);
        unknownMember(cls->name, name);
    }
    nilAccess(name);
}

// ---- statements ----

Flow ForInStmt::exec(Frame& f)
{
    // The collection is evaluated once and the loop variable's cell is fetched once, before any
    // iteration.
    const Value c = coll->eval(f);
    const Value& v = c.deref();
    Value* cell = var->ref(f);
    // Returns 0 to go on, 1 on Break and 2 on Exit. tick runs before each body execution.
    auto run = [&](Value item) -> int {
        *cell = std::move(item);
        f.rt->tick();
        const Flow fl = execAt(body.get(), f);
        if (fl == Flow::Break)
            return 1;
        if (fl == Flow::Exit)
            return 2;
        return 0;
    };
    if (v.t == VT::Array && v.h) {
        const std::vector<Value> items = v.as<ArrayObj>()->items; // the body may resize the array
        for (const Value& it : items) {
            const int r = run(it);
            if (r == 1)
                break;
            if (r == 2)
                return Flow::Exit;
        }
    } else if (v.isStringLike()) {
        const QString s = toStr(v, f.rt->fs);
        for (QChar ch : s) {
            const int r = run(Value::character(ch.unicode()));
            if (r == 1)
                break;
            if (r == 2)
                return Flow::Exit;
        }
    } else if (v.t == VT::Set && v.h) {
        const auto bits = v.as<SetObj>()->bits;
        // A set is visited in ascending order over members 0 to 255.
        for (int i = 0; i < 256; ++i) {
            if (!bits.test(size_t(i)))
                continue;
            const int r = run(Value::integer(i));
            if (r == 1)
                break;
            if (r == 2)
                return Flow::Exit;
        }
    } else if (v.t == VT::Object && v.h) {
        ObjectBase* o = liveObject(v, QStringLiteral("for in"));
        const PropertyInfo* cnt = o->cls->findProperty(QStringLiteral("count"));
        const PropertyInfo* dp = o->cls->defaultProp();
        if (!cnt || !dp)
            raise(QStringLiteral("EScriptError"), QStringLiteral("'%1' cannot be enumerated").arg(o->className()));
        // Count is read once, so items added by the body are not visited; items are fetched
        // through the default property with indexes 0 to n - 1.
        const int64_t n = toInt(cnt->get(*f.rt, o, nullptr, 0), f.rt->fs);
        for (int64_t i = 0; i < n; ++i) {
            const Value idx = Value::integer(i);
            const int r = run(dp->get(*f.rt, o, &idx, 1));
            if (r == 1)
                break;
            if (r == 2)
                return Flow::Exit;
        }
    } else if (!v.isEmptyOrNull() && !(v.t == VT::Array)) {
        raise(QStringLiteral("EScriptError"), QStringLiteral("Value cannot be enumerated"));
    }
    return Flow::Normal;
}

// A raised object is reused as is. Otherwise an ExceptionObject of the named class is built, or of
// Exception when that class is not found.
static Value exceptionObject(Runtime& rt, const ScriptException& e)
{
    if (e.object.t == VT::Object && e.object.h)
        return e.object;
    const ClassInfo* cls = rt.env->findClass(e.className);
    if (!cls)
        cls = rt.env->findClass(QStringLiteral("Exception"));
    auto* o = new ExceptionObject(cls);
    o->message = e.message;
    return Value::heap(VT::Object, o);
}

Flow TryExceptStmt::exec(Frame& f)
{
    Runtime& rt = *f.rt;
    // The depth and stack pointer are saved so a caught exception can restore the state of this
    // frame, whatever the throw unwound.
    const int depth = rt.depth;
    Value* sp = rt.sp;
    try {
        return body.exec(f);
    } catch (ScriptException& e) {
        // Fatal exceptions skip every handler.
        if (e.fatal)
            throw;
        rt.depth = depth;
        rt.sp = sp;
        const ClassInfo* thrown = rt.env->findClass(e.className);
        if (!thrown)
            thrown = rt.env->findClass(QStringLiteral("Exception"));
        const QString saved = rt.currentException;
        rt.currentException = e.message;
        // The destructor puts back the previous currentException however a handler leaves, so
        // nested try blocks see their own message.
        struct Restore {
            Runtime& rt;
            QString saved;
            ~Restore() { rt.currentException = saved; }
        } restore{rt, saved};
        ScriptException copy = e;
        copy.object = exceptionObject(rt, e);
        // Handlers are tried in order and the first whose class the thrown class inherits from
        // runs.
        for (auto& h : handlers) {
            if (thrown && thrown->inherits(h.cls)) {
                if (h.var)
                    h.var->assign(f, copy.object);
                try {
                    return execAt(h.body.get(), f);
                } catch (ScriptException& inner) {
                    // A bare raise inside a handler rethrows the caught exception with its object,
                    // not the marker.
                    if (inner.className == QLatin1String("$reraise"))
                        throw copy;
                    throw;
                }
            }
        }
        // With typed handlers and no else part, an unmatched exception propagates; with no
        // handlers at all, plain is the catch-all body.
        if (!handlers.empty() && !hasPlain)
            throw copy;
        try {
            return plain.exec(f);
        } catch (ScriptException& inner) {
            if (inner.className == QLatin1String("$reraise"))
                throw copy;
            throw;
        }
    }
}

Flow RaiseStmt::exec(Frame& f)
{
    // A bare raise throws the "$reraise" marker, which the enclosing handler turns back into the
    // exception it caught.
    if (!object)
        throw ScriptException{QStringLiteral("$reraise"), QString(), pos, false, {}};
    const Value v = object->eval(f);
    const Value& d = v.deref();
    if (d.t == VT::Object && d.h) {
        auto* o = d.as<ObjectBase>();
        auto* ex = dynamic_cast<ExceptionObject*>(o);
        // An object that is not an ExceptionObject uses its class name as the message.
        throw ScriptException{o->className(), ex ? ex->message : o->className(), pos, false, d};
    }
    if (d.isStringLike()) // raise 'text' is accepted by older scripts
        throw ScriptException{QStringLiteral("Exception"), toStr(d, f.rt->fs), pos, false, {}};
    raise(QStringLiteral("EScriptError"), QStringLiteral("Exception object expected"));
}

QString WriteStmt::Arg::text(Frame& f) const
{
    Value v = value->eval(f);
    // A width is clamped to 0..1000 and -1 means none; decimals default to -1 as well.
    const int w = width ? std::clamp(int(toInt(width->eval(f), f.rt->fs)), 0, 1000) : -1;
    const int d = decimals ? int(toInt(decimals->eval(f), f.rt->fs)) : -1;
    // An integer of an enum type is written by its name, when the type has a name for that value.
    if (enumType && v.deref().t == VT::Int) {
        const QString name = enumType->enumName(v.deref().i);
        if (!name.isEmpty())
            v = Value::string(name);
    }
    return writeText(v, w, d);
}

Flow WriteStmt::exec(Frame& f)
{
    // All arguments are formatted before one write call, and the newline is added only for the
    // newline form.
    QString out;
    for (auto& a : args)
        out += a.text(f);
    if (newline)
        out += QLatin1Char('\n');
    f.rt->write(out);
    return Flow::Normal;
}

} // namespace velmora::script
