#pragma once
// The interpreter's one value type. A Value is what a Variant holds in the scripts:
// a tag plus either an inline scalar or a counted pointer to heap data. Typed
// variables hold the same Values; the compiler inserts conversions on assignment.

#include <QString>

#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::script {

enum class VT : uint8_t {
    Unassigned,
    Null,
    Bool,
    Int,      // every integer type, Int64 included
    Double,   // Double, Single, Extended
    Currency, // int64 scaled by 10000
    Date,     // TDateTime: days since 1899-12-30 plus fraction
    Char,     // one UTF-16 code unit, in i
    // Heap kinds from here on (h may be null: empty string, nil object)
    String,
    Array,
    Record,
    Set,
    Object,
    // Non-counted pointers
    ClassRef, // p -> ClassInfo
    Routine,  // p -> Routine (script) or NativeFunction
    Ref,      // ref -> Value (var parameters, with temporaries)
};

struct HeapObj {
    int refs = 0;
    virtual ~HeapObj() = default;
};

struct Type;
class Value;

class Value {
public:
    VT t = VT::Unassigned;
    union {
        bool b;
        int64_t i;
        double d;
        HeapObj* h;
        Value* ref;
        const void* p;
    };

    Value() : i(0) {}
    Value(const Value& o) : t(o.t), i(o.i) { retain(); }
    Value(Value&& o) noexcept : t(o.t), i(o.i) { o.t = VT::Unassigned; }
    Value& operator=(const Value& o)
    {
        if (this != &o) {
            if (o.isHeap() && o.h)
                o.h->refs++;
            release();
            t = o.t;
            i = o.i;
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (this != &o) {
            release();
            t = o.t;
            i = o.i;
            o.t = VT::Unassigned;
        }
        return *this;
    }
    ~Value() { release(); }

    static Value null() { Value v; v.t = VT::Null; return v; }
    static Value boolean(bool x) { Value v; v.t = VT::Bool; v.i = 0; v.b = x; return v; }
    static Value integer(int64_t x) { Value v; v.t = VT::Int; v.i = x; return v; }
    static Value real(double x) { Value v; v.t = VT::Double; v.d = x; return v; }
    static Value currencyRaw(int64_t scaled) { Value v; v.t = VT::Currency; v.i = scaled; return v; }
    static Value date(double x) { Value v; v.t = VT::Date; v.d = x; return v; }
    static Value character(char16_t c) { Value v; v.t = VT::Char; v.i = c; return v; }
    static Value string(const QString& s);
    static Value string(QString&& s);
    static Value heap(VT kind, HeapObj* obj) { Value v; v.t = kind; v.h = obj; v.retain(); return v; }
    static Value nil() { Value v; v.t = VT::Object; v.h = nullptr; return v; }
    static Value classRef(const void* cls) { Value v; v.t = VT::ClassRef; v.p = cls; return v; }
    static Value routine(const void* r) { Value v; v.t = VT::Routine; v.p = r; return v; }
    static Value reference(Value* target) { Value v; v.t = VT::Ref; v.ref = target; return v; }

    bool isHeap() const { return t >= VT::String && t <= VT::Object; }
    bool isNumeric() const { return t == VT::Int || t == VT::Double || t == VT::Currency || t == VT::Date; }
    bool isEmptyOrNull() const { return t == VT::Unassigned || t == VT::Null; }
    bool isStringLike() const { return t == VT::String || t == VT::Char; }
    // Follows a Ref to the value it names.
    const Value& deref() const { return t == VT::Ref ? *ref : *this; }
    Value& deref() { return t == VT::Ref ? *ref : *this; }

    // The text of a String value (empty for a null payload). Only for t == String.
    const QString& str() const;

    template <class T>
    T* as() const { return static_cast<T*>(h); }

private:
    void retain() const
    {
        if (isHeap() && h)
            h->refs++;
    }
    void release()
    {
        if (isHeap() && h && --h->refs == 0)
            delete h;
        t = VT::Unassigned;
    }
};

struct StrObj : HeapObj {
    QString s;
    explicit StrObj(QString text) : s(std::move(text)) {}
};

struct ArrayObj : HeapObj {
    std::vector<Value> items;
    int64_t low = 0;
    bool isStatic = false;
    const Type* elemType = nullptr; // defaults for SetLength
};

struct RecordObj : HeapObj {
    std::vector<Value> fields;
    const Type* type = nullptr;
};

struct SetObj : HeapObj {
    std::bitset<256> bits;
};

inline Value Value::string(const QString& s)
{
    Value v;
    v.t = VT::String;
    v.h = s.isEmpty() ? nullptr : new StrObj(s);
    v.retain();
    return v;
}
inline Value Value::string(QString&& s)
{
    Value v;
    v.t = VT::String;
    v.h = s.isEmpty() ? nullptr : new StrObj(std::move(s));
    v.retain();
    return v;
}

inline const QString& Value::str() const
{
    static const QString empty;
    return h ? static_cast<StrObj*>(h)->s : empty;
}

// Fixed-point money, exact to four decimals.
inline constexpr int64_t kCurrencyScale = 10000;

} // namespace velmora::script
