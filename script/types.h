#pragma once
// Static types the compiler knows: they choose conversions on assignment, default
// values, record layouts and array bounds. Values carry their own tags at run time.

#include "script/format_settings.h"
#include "script/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::script {

struct ClassInfo;

enum class TK : uint8_t {
    Variant, Int, Double, Currency, Bool, String, Char, Date, Enum, Set, Record, StaticArray, DynArray,
    OpenArray, Object, Routine,
};

struct FieldInfo {
    QString name;
    QString lower;
    const Type* type = nullptr;
};

struct Type {
    TK kind = TK::Variant;
    QString name;
    int bits = 64;          // Int: 8, 16, 32, 64
    bool isUnsigned = false;
    int64_t lo = 0, hi = 0; // Enum / subrange / StaticArray bounds
    const Type* elem = nullptr;
    std::vector<FieldInfo> fields;
    QStringList enumNames;
    std::vector<int64_t> enumValues; // ordinal of each name when some are explicit; empty: 0, 1, 2...
    const ClassInfo* cls = nullptr; // Object
    // DynArray: "array of T" of a parameter, which takes any array and sees it
    // indexed from 0 (Low 0, High Length - 1).
    bool openArray = false;

    int fieldIndex(const QString& lower) const
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].lower == lower)
                return int(i);
        return -1;
    }
    // The name of an ordinal of this enumeration; empty when none has it.
    QString enumName(int64_t ordinal) const
    {
        if (enumValues.empty())
            return ordinal >= 0 && ordinal < enumNames.size() ? enumNames[int(ordinal)] : QString();
        for (size_t i = 0; i < enumValues.size(); ++i)
            if (enumValues[i] == ordinal)
                return enumNames[int(i)];
        return {};
    }
    bool isOrdinal() const { return kind == TK::Int || kind == TK::Char || kind == TK::Bool || kind == TK::Enum; }
    bool isNumber() const { return kind == TK::Int || kind == TK::Double || kind == TK::Currency || kind == TK::Enum; }
};

// The predeclared types, shared by every program.
struct BuiltinTypes {
    Type variant, integer, int64, cardinal, byte, word, shortint, smallint, longword, uint64, real, currency,
        boolean, string, character, datetime, openArray, object, routine;
    BuiltinTypes();
    const Type* byName(const QString& lower) const;
};
const BuiltinTypes& builtinTypes();

// A fresh default value of a type: 0, '', False, a new record or static array.
Value defaultValue(const Type* t);
// Conversion on assignment into a variable of type t (records and static arrays
// are copied, since they are values).
Value coerce(const Value& v, const Type* t, const FormatSettings& fs);
// Whether assigning a value of type `from` into `to` needs coerce().
bool needsCoerce(const Type* from, const Type* to);
Value cloneValue(const Value& v); // deep copy of records and static arrays
// Wraps an integer to the range of an integer type, as storing it there does.
inline int64_t wrapToType(int64_t x, const Type* t)
{
    if (!t || t->kind != TK::Int)
        return x;
    switch (t->bits) {
    case 8: return t->isUnsigned ? int64_t(uint8_t(x)) : int64_t(int8_t(x));
    case 16: return t->isUnsigned ? int64_t(uint16_t(x)) : int64_t(int16_t(x));
    case 32: return t->isUnsigned ? int64_t(uint32_t(x)) : int64_t(int32_t(x));
    default: return x;
    }
}

// A static array of Char reads as a text where a string is expected.
inline bool isCharArray(const Value& v)
{
    const Value& d = v.deref();
    if (d.t != VT::Array || !d.h)
        return false;
    const ArrayObj* a = d.as<ArrayObj>();
    return a->isStatic && a->elemType && a->elemType->kind == TK::Char;
}
QString charArrayText(const Value& v);

} // namespace velmora::script
