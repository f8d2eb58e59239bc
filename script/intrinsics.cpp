/*
 * Evaluates the nodes the compiler builds for Inc, Dec, Str, Val, Concat, Boolean ordinal casts
 * and var open array arguments. Every text and number conversion reads the FormatSettings through
 * the frame's Runtime. OpenArrayVarArg and WriteBackCallExpr work as a pair. Each argument fills
 * two caller slots, the copy the routine sees and a reference to the original. The enclosing call
 * copies the items back and empties both slots, whether the call returns or throws.
 */
#include "script/intrinsics.h"

namespace velmora::script {

Value IncDecExpr::step(const Value& in, int64_t n, const FormatSettings& fs) const
{
    const Value& v = in.deref();
    switch (v.t) {
    // Adding through uint64_t makes overflow wrap, e.g. INT64_MAX plus 1 gives INT64_MIN.
    // wrapToType then fits the sum to the target's declared type.
    case VT::Int: return Value::integer(wrapToType(int64_t(uint64_t(v.i) + uint64_t(n)), target->type));
    case VT::Char: return Value::character(char16_t(v.i + n));
    case VT::Double: return Value::real(v.d + double(n));
    // Currency is held as scaled integer units, so n is multiplied by kCurrencyScale to add n
    // whole units.
    case VT::Currency: return Value::currencyRaw(v.i + n * kCurrencyScale);
    default: {
        // Any other kind goes through generic addition. The sum is coerced back when the target
        // has a static type.
        const Value r = opAdd(v, Value::integer(n), fs);
        return target->type ? coerce(r, target->type, fs) : r;
    }
    }
}

Value IncDecExpr::eval(Frame& f)
{
    int64_t n = 1;
    if (amount) {
        const Value a = amount->eval(f);
        n = a.t == VT::Int ? a.i : toInt(a, f.rt->fs);
    }
    // Dec negates through unsigned arithmetic, so the most negative int64 wraps instead of
    // overflowing.
    if (down)
        n = int64_t(uint64_t(0) - uint64_t(n));
    // A target with storage is updated in place, with a fast path for an Int cell. A string
    // character has no cell: it is read, stepped and assigned back.
    if (Value* cell = target->ref(f)) {
        if (cell->t == VT::Int)
            cell->i = wrapToType(int64_t(uint64_t(cell->i) + uint64_t(n)), target->type);
        else
            *cell = step(*cell, n, f.rt->fs);
        return {};
    }
    target->assign(f, step(target->eval(f), n, f.rt->fs));
    return {};
}

Value StrExpr::eval(Frame& f)
{
    target->assign(f, coerce(Value::string(arg.text(f)), target->type, f.rt->fs));
    return {};
}

Value ValExpr::eval(Frame& f)
{
    const FormatSettings& fs = f.rt->fs;
    const QString s = toStr(text->eval(f), fs);
    const Type* t = target->type;
    const TK kind = t ? t->kind : TK::Variant;
    Value number;
    int err = 0;
    int64_t n = 0;
    double d = 0;
    // The parse follows the target's static type: ordinals as integers, Double and Currency as
    // reals. A Variant or untyped target tries an integer, then a real. On failure 0 is stored and
    // err keeps what valInteger or valReal returned.
    if (kind == TK::Int || kind == TK::Enum) {
        err = valInteger(s, &n);
        number = Value::integer(err ? 0 : n);
    } else if (kind == TK::Double || kind == TK::Currency) {
        err = valReal(s, &d);
        if (err)
            number = Value::integer(0);
        else if (kind == TK::Currency) // exact: "0.1" is 1000 units, not what 0.1 rounds to
            number = Value::currencyRaw(toCurrencyRaw(Value::string(s.trimmed()), FormatSettings::invariant()));
        else
            number = Value::real(d);
    } else if (valInteger(s, &n) == 0) { // a Variant takes an integer when the text is one
        number = Value::integer(n);
    } else {
        err = valReal(s, &d);
        number = err ? Value::integer(0) : Value::real(d);
    }
    target->assign(f, t ? coerce(number, t, fs) : number);
    // The code is assigned after the target, so Val(s, x, x) leaves the code in x.
    code->assign(f, coerce(Value::integer(err), code->type, fs));
    return {};
}

Value ConcatExpr::eval(Frame& f)
{
    const FormatSettings& fs = f.rt->fs;
    const Value first = parts[0]->eval(f);
    // Arrays are joined only when the first part is a non-character array, and then every later
    // part must be an array. Otherwise all parts are joined as text.
    if (first.deref().t == VT::Array && !isCharArray(first)) {
        auto* out = new ArrayObj;
        Value result = Value::heap(VT::Array, out);
        for (size_t i = 0; i < parts.size(); ++i) {
            const Value v = i == 0 ? first : parts[i]->eval(f);
            const Value& a = v.deref();
            if (a.t != VT::Array)
                raise(QStringLiteral("EScriptError"), QStringLiteral("Incompatible types: an array was expected"));
            // A null array handle adds no items. The result takes the element type of the last
            // array that has a handle.
            if (const ArrayObj* src = a.as<ArrayObj>()) {
                out->elemType = src->elemType;
                out->items.insert(out->items.end(), src->items.begin(), src->items.end());
            }
        }
        return result;
    }
    QString s = toStr(first, fs);
    for (size_t i = 1; i < parts.size(); ++i)
        s += toStr(parts[i]->eval(f), fs);
    return Value::string(std::move(s));
}

Value OrdinalCastExpr::eval(Frame& f)
{
    const Value v = x->eval(f);
    if (v.deref().t == VT::Bool)
        return Value::integer(v.deref().b ? 1 : 0);
    return coerce(v, type, f.rt->fs);
}

Value* OpenArrayVarArg::ref(Frame& f)
{
    Value* orig = target->ref(f);
    if (!orig)
        return nullptr;
    // The first slot holds a copy coerced to the open array type. The second holds a reference to
    // the original, which writeBack needs.
    f.slots[slot] = coerce(*orig, type, f.rt->fs);
    f.slots[slot + 1] = Value::reference(orig);
    return &f.slots[slot];
}

void WriteBackCallExpr::writeBack(Frame& f)
{
    for (int slot : slots) {
        Value& copy = f.slots[slot];
        Value& orig = f.slots[slot + 1];
        // Items are copied back only when both slots hold arrays with live handles. Both slots are
        // then emptied, so the frame keeps neither the copy nor the reference.
        if (orig.t == VT::Ref && copy.t == VT::Array && copy.h) {
            Value& target = orig.deref();
            if (target.t == VT::Array && target.h)
                target.as<ArrayObj>()->items = copy.as<ArrayObj>()->items;
        }
        copy = Value();
        orig = Value();
    }
}

Value WriteBackCallExpr::eval(Frame& f)
{
    Value r;
    try {
        r = call->eval(f);
    } catch (...) {
        writeBack(f); // var parameters share the caller's array, also when the call fails
        throw;
    }
    writeBack(f);
    return r;
}

} // namespace velmora::script
