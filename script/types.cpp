/*
 * Implements the static type helpers: the shared table of predeclared types and its lookup by
 * name, default values, deep copies of value-semantics containers, and the conversion applied when
 * a value is stored into a typed slot. coerce works on the target kind and the dereferenced
 * source's run-time tag. Records, static arrays and sets are cloned, so no two variables share
 * their heap object. Dynamic arrays and objects are passed on as the same value. needsCoerce lets
 * a caller skip coerce when the static types already agree.
 */
#include "script/types.h"

#include "script/convert.h"
#include "script/errors.h"
#include "script/object.h"

#include <QHash>

namespace velmora::script {

namespace {
// Every builtin starts from a default Type, and only the kind, name, width and signedness differ.
// The width defaults to 64, which the Int paths of coerce and wrapToType treat as no wrapping.
Type make(TK kind, const char* name, int bits = 64, bool isUnsigned = false)
{
    Type t;
    t.kind = kind;
    t.name = QString::fromLatin1(name);
    t.bits = bits;
    t.isUnsigned = isUnsigned;
    return t;
}
} // namespace

BuiltinTypes::BuiltinTypes()
    : variant(make(TK::Variant, "Variant")), integer(make(TK::Int, "Integer", 32)), int64(make(TK::Int, "Int64")),
      cardinal(make(TK::Int, "Cardinal", 32, true)), byte(make(TK::Int, "Byte", 8, true)),
      word(make(TK::Int, "Word", 16, true)), shortint(make(TK::Int, "ShortInt", 8)),
      smallint(make(TK::Int, "SmallInt", 16)), longword(make(TK::Int, "LongWord", 32, true)),
      uint64(make(TK::Int, "UInt64", 64, true)), real(make(TK::Double, "Double")),
      currency(make(TK::Currency, "Currency")), boolean(make(TK::Bool, "Boolean")),
      string(make(TK::String, "String")), character(make(TK::Char, "Char")), datetime(make(TK::Date, "TDateTime")),
      openArray(make(TK::OpenArray, "array of const")), object(make(TK::Object, "TObject")),
      routine(make(TK::Routine, "procedure"))
{
}

const Type* BuiltinTypes::byName(const QString& lower) const
{
    // Maps each accepted spelling to an index of the all array below, so several names share one
    // Type: "dword" and "longword" both give 3, Cardinal, and "single" and "comp" both give
    // Double. The key must already be lower case.
    static const QHash<QString, int> names = {
        {QStringLiteral("variant"), 0}, {QStringLiteral("olevariant"), 0},
        {QStringLiteral("integer"), 1}, {QStringLiteral("longint"), 1}, {QStringLiteral("int32"), 1},
        {QStringLiteral("nativeint"), 2}, {QStringLiteral("uint32"), 3}, {QStringLiteral("int16"), 7},
        {QStringLiteral("uint16"), 5}, {QStringLiteral("int8"), 6}, {QStringLiteral("uint8"), 4},
        {QStringLiteral("int64"), 2}, {QStringLiteral("cardinal"), 3}, {QStringLiteral("longword"), 3},
        {QStringLiteral("dword"), 3}, {QStringLiteral("byte"), 4}, {QStringLiteral("word"), 5},
        {QStringLiteral("shortint"), 6}, {QStringLiteral("smallint"), 7}, {QStringLiteral("uint64"), 8},
        {QStringLiteral("nativeuint"), 8},
        {QStringLiteral("double"), 9}, {QStringLiteral("real"), 9}, {QStringLiteral("extended"), 9},
        {QStringLiteral("single"), 9}, {QStringLiteral("comp"), 9},
        {QStringLiteral("currency"), 10}, {QStringLiteral("boolean"), 11}, {QStringLiteral("bytebool"), 11},
        {QStringLiteral("wordbool"), 11}, {QStringLiteral("longbool"), 11},
        {QStringLiteral("string"), 12}, {QStringLiteral("ansistring"), 12}, {QStringLiteral("widestring"), 12},
        {QStringLiteral("unicodestring"), 12}, {QStringLiteral("shortstring"), 12},
        {QStringLiteral("char"), 13}, {QStringLiteral("widechar"), 13}, {QStringLiteral("ansichar"), 13},
        {QStringLiteral("tdatetime"), 14}, {QStringLiteral("tdate"), 14}, {QStringLiteral("ttime"), 14},
        {QStringLiteral("pointer"), 15}, {QStringLiteral("tobject"), 15},
    };
    auto it = names.constFind(lower);
    if (it == names.constEnd())
        return nullptr;
    // The order of this array fixes what the indices above mean. Inserting or moving an entry
    // changes what every name resolves to.
    const Type* all[] = {&variant, &integer, &int64, &cardinal, &byte, &word, &shortint, &smallint, &uint64,
                         &real, &currency, &boolean, &string, &character, &datetime, &object};
    return all[*it];
}

const BuiltinTypes& builtinTypes()
{
    // A function-local static, initialized once on first use and shared by every program.
    static const BuiltinTypes types;
    return types;
}

Value defaultValue(const Type* t)
{
    // A null type yields an empty Value.
    if (!t)
        return {};
    switch (t->kind) {
    case TK::Int:
    case TK::Enum: return Value::integer(t->kind == TK::Enum ? 0 : 0);
    case TK::Double: return Value::real(0);
    case TK::Currency: return Value::currencyRaw(0);
    case TK::Bool: return Value::boolean(false);
    case TK::String: return Value::string(QString());
    case TK::Char: return Value::character(0);
    case TK::Date: return Value::date(0);
    // Sets, records and static arrays get a new heap object on each call, so two defaults never
    // share state.
    case TK::Set: return Value::heap(VT::Set, new SetObj);
    case TK::Object: return Value::nil();
    case TK::Record: {
        auto* r = new RecordObj;
        r->type = t;
        r->fields.reserve(t->fields.size());
        // Each field gets its own default recursively, so nested records and arrays are built too.
        for (const FieldInfo& f : t->fields)
            r->fields.push_back(defaultValue(f.type));
        return Value::heap(VT::Record, r);
    }
    case TK::StaticArray: {
        auto* a = new ArrayObj;
        a->isStatic = true;
        a->low = t->lo;
        a->elemType = t->elem;
        // The bounds are inclusive: lo 1 and hi 5 give 5 items. With hi below lo, n is 0 or less,
        // the reserve clamps to 0 and the loop adds nothing.
        const int64_t n = t->hi - t->lo + 1;
        a->items.reserve(size_t(std::max<int64_t>(0, n)));
        for (int64_t i = 0; i < n; ++i)
            a->items.push_back(defaultValue(t->elem));
        return Value::heap(VT::Array, a);
    }
    case TK::DynArray: {
        Value v;
        v.t = VT::Array;
        // A dynamic array starts as an Array-tagged value with no heap object, unlike the static
        // array above.
        v.h = nullptr; // nil array
        return v;
    }
    default: return {};
    }
}

Value cloneValue(const Value& in)
{
    // Follows a reference first, so cloning a var parameter copies the value it refers to.
    const Value& v = in.deref();
    if (v.t == VT::Record && v.h) {
        const RecordObj* src = v.as<RecordObj>();
        auto* r = new RecordObj;
        r->type = src->type;
        r->fields.reserve(src->fields.size());
        // Each field is cloned recursively, so a record inside a record is copied rather than
        // shared.
        for (const Value& f : src->fields)
            r->fields.push_back(cloneValue(f));
        return Value::heap(VT::Record, r);
    }
    // Only static arrays are deep-copied. A dynamic array falls through to the end and is returned
    // as the same value, still sharing its items.
    if (v.t == VT::Array && v.h && v.as<ArrayObj>()->isStatic) {
        const ArrayObj* src = v.as<ArrayObj>();
        auto* a = new ArrayObj;
        a->isStatic = true;
        a->low = src->low;
        a->elemType = src->elemType;
        a->items.reserve(src->items.size());
        for (const Value& f : src->items)
            a->items.push_back(cloneValue(f));
        return Value::heap(VT::Array, a);
    }
    if (v.t == VT::Set && v.h) {
        auto* s = new SetObj;
        s->bits = v.as<SetObj>()->bits;
        return Value::heap(VT::Set, s);
    }
    // Scalars, strings, objects and dynamic arrays are returned as they are.
    return v;
}

QString charArrayText(const Value& v)
{
    const ArrayObj* a = v.deref().as<ArrayObj>();
    QString s;
    s.reserve(int(a->items.size()));
    // Any item that is not a Char reads as #0, so the text keeps one character per item.
    for (const Value& c : a->items)
        s += QChar(char16_t(c.deref().t == VT::Char ? c.deref().i : 0));
    return s;
}

// A text stored in a static array of Char: the array's length, the rest #0.
static Value charArrayOf(const QString& text, const Type* t)
{
    // Starts from the type's default so the length is the declared one. For array[0..4] of Char,
    // 'abcdefg' gives 'abcde' and 'ab' gives 'a', 'b', #0, #0, #0.
    Value out = defaultValue(t);
    auto& items = out.as<ArrayObj>()->items;
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = Value::character(i < size_t(text.size()) ? text[int(i)].unicode() : char16_t(0));
    return out;
}

// An open array parameter sees its argument indexed from 0.
static Value openArrayOf(const Value& v)
{
    const ArrayObj* src = v.as<ArrayObj>();
    // A nil array, or one that already starts at 0, passes through unchanged. Otherwise a new
    // array copies the items and element type but not the bounds.
    if (!src || src->low == 0)
        return v;
    auto* a = new ArrayObj;
    a->elemType = src->elemType;
    a->items = src->items;
    return Value::heap(VT::Array, a);
}

bool needsCoerce(const Type* from, const Type* to)
{
    // Variant and open-array targets take anything as it is. Record, static array and set targets
    // always go through coerce, because coerce is what clones them.
    if (!to || to->kind == TK::Variant || to->kind == TK::OpenArray)
        return false;
    if (to->kind == TK::Record || to->kind == TK::StaticArray || to->kind == TK::Set)
        return true; // value semantics: always copy
    // A source of unknown or Variant type may carry any run-time tag, so it must be converted.
    if (!from || from->kind == TK::Variant)
        return true;
    if (from->kind == to->kind) {
        // Between integer types, conversion is needed only when the target is narrower than 64
        // bits and the source might not fit. ShortInt to Integer needs none. Integer to ShortInt
        // needs it, and so do Byte to Integer and Int64 to Integer. Any integer into Int64 or
        // UInt64 never needs it.
        if (to->kind == TK::Int)
            return to->bits < 64 && (from->bits > to->bits || from->isUnsigned != to->isUnsigned || from->bits == 64);
        // Source and target of the same non-integer kind need no conversion.
        return false;
    }
    return true;
}

Value coerce(const Value& in, const Type* t, const FormatSettings& fs)
{
    // Works on the dereferenced value, so a reference is never stored into the target. A null type
    // returns the value unchanged.
    const Value& v = in.deref();
    if (!t)
        return v;
    switch (t->kind) {
    case TK::Variant:
    case TK::OpenArray:
        // Even untyped targets copy records and static arrays, which keeps their value semantics.
        if (v.t == VT::Record || (v.t == VT::Array && v.h && v.as<ArrayObj>()->isStatic))
            return cloneValue(v);
        return v;
    case TK::Int:
        // A value already tagged Int is only wrapped: 300 into Byte becomes 44, and 40000 into
        // SmallInt becomes -25536. Any other tag goes through toInt first.
        if (v.t == VT::Int)
            return t->bits == 64 ? v : Value::integer(wrapToType(v.i, t));
        return Value::integer(wrapToType(toInt(v, fs), t));
    // An enumeration takes the ordinal with no range wrapping.
    case TK::Enum: return Value::integer(toInt(v, fs));
    case TK::Double:
        if (v.t == VT::Double)
            return v;
        return Value::real(toDouble(v, fs));
    case TK::Currency:
        if (v.t == VT::Currency)
            return v;
        return Value::currencyRaw(toCurrencyRaw(v, fs));
    case TK::Bool:
        if (v.t == VT::Bool)
            return v;
        return Value::boolean(toBool(v, fs));
    case TK::String:
        if (v.t == VT::String)
            return v;
        return Value::string(toStr(v, fs));
    // Char always goes through toChar, with no shortcut for a value that is already tagged Char.
    case TK::Char: return Value::character(toChar(v, fs));
    case TK::Date:
        if (v.t == VT::Date)
            return v;
        return Value::date(toDate(v, fs));
    case TK::Record:
        if (v.t != VT::Record)
            raise(QStringLiteral("EConvertError"), QStringLiteral("Incompatible types: a record was expected"));
        return cloneValue(v);
    case TK::StaticArray:
        // A string-like value stored into an array of Char is laid out character by character by
        // charArrayOf.
        if (v.isStringLike() && t->elem && t->elem->kind == TK::Char)
            return charArrayOf(toStr(v, fs), t);
        if (v.t != VT::Array)
            raise(QStringLiteral("EConvertError"), QStringLiteral("Incompatible types: an array was expected"));
        return cloneValue(v);
    case TK::DynArray:
        if (v.t == VT::Array)
            return t->openArray ? openArrayOf(v) : v;
        // An Object-tagged value with no heap pointer is nil here and gives the nil dynamic array.
        if (v.t == VT::Object && !v.h)
            return defaultValue(t);
        raise(QStringLiteral("EConvertError"), QStringLiteral("Incompatible types: an array was expected"));
    case TK::Set:
        if (v.t == VT::Set)
            return cloneValue(v);
        if (v.t == VT::Array) {
            auto* s = new SetObj;
            // Each item of an array becomes a set ordinal through toInt. Only 0 to 255 are kept
            // and other values are dropped without error: [1, 3, 300] gives {1, 3}.
            for (const Value& e : v.as<ArrayObj>()->items) {
                const int64_t n = toInt(e, fs);
                if (n >= 0 && n < 256)
                    s->bits.set(size_t(n));
            }
            return Value::heap(VT::Set, s);
        }
        raise(QStringLiteral("EConvertError"), QStringLiteral("Incompatible types: a set was expected"));
    case TK::Object:
        // Unassigned and Null become nil, so an empty Variant can be stored in an object variable.
        if (v.t == VT::Object || v.t == VT::Unassigned || v.t == VT::Null)
            return v.t == VT::Object ? v : Value::nil();
        raise(QStringLiteral("EConvertError"), QStringLiteral("Incompatible types: an object was expected"));
    // Routine values pass through unconverted.
    case TK::Routine: return v;
    }
    return v;
}

} // namespace velmora::script
