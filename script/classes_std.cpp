// TObject, the exception classes, TStrings/TStringList, TComponent and TForm.

#include "script/classes.h"

#include "script/convert.h"
#include "script/environment.h"
#include "script/errors.h"
#include "script/library.h"
#include "script/runtime.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace velmora::script {

namespace {

// Unchecked casts. They assume that any object reaching a TStrings or TComponent method was built
// as that host type, as the constructors registered here build them.
StringListObject* SL(ObjectBase* o) { return static_cast<StringListObject*>(o); }
ComponentObject* CO(ObjectBase* o) { return static_cast<ComponentObject*>(o); }

// nil, a non-object, a null handle and a freed object all give nullptr, so AddStrings, Assign and
// the owner arguments of the constructors treat them the same way.
ObjectBase* liveObjectFromValue(const Value& v)
{
    const Value& d = v.deref();
    if (d.t != VT::Object || !d.h || d.as<ObjectBase>()->freed)
        return nullptr;
    return d.as<ObjectBase>();
}

[[noreturn]] void outOfBounds(int64_t i)
{
    raise(QStringLiteral("EStringListError"), QStringLiteral("List index out of bounds (%1)").arg(i));
}

// Accepts 0 to Count-1, or Count itself when allowEnd is set, as Insert needs. With 3 items, 3 is
// accepted only with allowEnd, and 4 is never accepted.
int checkIndex(StringListObject* s, const Value& v, Runtime& rt, bool allowEnd = false)
{
    const int64_t i = toInt(v, rt.fs);
    if (i < 0 || i > s->items.size() || (!allowEnd && i == s->items.size()))
        outOfBounds(i);
    return int(i);
}

} // namespace

int StringListObject::compare(const QString& a, const QString& b) const
{
    // The one comparison used by IndexOf, sorted add and Sort, so CaseSensitive affects all three.
    // Name lookups for Values do not use it.
    return caseSensitive ? QString::compare(a, b, Qt::CaseSensitive) : QString::compare(a, b, Qt::CaseInsensitive);
}

int StringListObject::indexOf(const QString& s) const
{
    // A linear scan even when the list is sorted, so the first equal item is the one found.
    for (int i = 0; i < items.size(); ++i)
        if (compare(items[i], s) == 0)
            return i;
    return -1;
}

int StringListObject::add(const QString& s, const Value& obj)
{
    // An unsorted list appends and returns the new last index.
    if (!sorted) {
        items.append(s);
        objects.push_back(obj);
        return items.size() - 1;
    }
    // Binary search for the first item not less than s. Example: with ["a", "c"] and s = "b", mid
    // 1 sets hi to 1 and mid 0 sets lo to 1, so "b" is inserted at 1.
    int lo = 0, hi = items.size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compare(items[mid], s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // When an equal item is already at lo, dupIgnore returns its index without inserting, so the
    // new object is dropped. dupError raises. dupAccept, and any other value, inserts s before the
    // existing equal item.
    if (lo < items.size() && compare(items[lo], s) == 0) {
        if (duplicates == 0)
            return lo;
        if (duplicates == 2)
            raise(QStringLiteral("EStringListError"), QStringLiteral("String list does not allow duplicates"));
    }
    items.insert(lo, s);
    objects.insert(objects.begin() + lo, obj);
    return lo;
}

// Every item, the last one included, ends with CR LF. An empty list gives an empty string, and a
// single empty item gives a lone line break.
QString StringListObject::text() const
{
    QString out;
    for (const QString& s : items)
        out += s + QStringLiteral("\r\n");
    return out;
}

void StringListObject::setText(const QString& t)
{
    // Replaces the contents. Items go through add, so a sorted list sorts them and applies
    // Duplicates.
    items.clear();
    objects.clear();
    QString s = t;
    // CR LF is replaced first and lone CR second, so each break becomes exactly one LF and a CR LF
    // is not counted twice.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = s.split(QLatin1Char('\n'));
    // The empty piece after a final line break is dropped, so text() output reads back as the same
    // items: a CR LF b CR LF gives a and b.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& l : lines)
        add(l);
}

QString StringListObject::delimitedText() const
{
    // A single empty item is written as two quote characters, so it differs from an empty list,
    // whose text is empty.
    if (items.size() == 1 && items[0].isEmpty())
        return QString(2, quoteChar);
    QStringList parts;
    for (const QString& s : items) {
        // An item is quoted when it holds the quote character or the delimiter, or, unless
        // StrictDelimiter is set, any character up to space. Quotes inside are doubled. With comma
        // and double quote, the items a b and x give "a b",x.
        bool quote = s.contains(quoteChar) || s.contains(delimiter);
        if (!strictDelimiter)
            for (QChar c : s)
                quote = quote || c.unicode() <= 32;
        if (quote) {
            QString q = s;
            q.replace(quoteChar, QString(2, quoteChar));
            parts << quoteChar + q + quoteChar;
        } else {
            parts << s;
        }
    }
    return parts.join(delimiter);
}

void StringListObject::setDelimitedText(const QString& t)
{
    items.clear();
    objects.clear();
    int i = 0;
    const int n = t.size();
    // Without StrictDelimiter, any control or space character other than NUL separates items, just
    // as the delimiter does.
    auto isSep = [&](QChar c) { return c == delimiter || (!strictDelimiter && c.unicode() <= 32 && c.unicode() > 0); };
    // Leading blanks are skipped only in non-strict mode.
    if (!strictDelimiter)
        while (i < n && t[i].unicode() <= 32)
            ++i;
    while (i < n) {
        QString item;
        // In a quoted item, a doubled quote character gives one quote and the first single one
        // closes the item. Text after the closing quote, up to the next separator, is appended
        // unquoted: "a""b"c,d gives a"bc and d. A missing closing quote takes the rest of the
        // input.
        if (t[i] == quoteChar) {
            ++i;
            while (i < n) {
                if (t[i] == quoteChar) {
                    if (i + 1 < n && t[i + 1] == quoteChar) {
                        item += quoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += t[i++];
            }
            while (i < n && !isSep(t[i]))
                item += t[i++];
        } else {
            while (i < n && !isSep(t[i]))
                item += t[i++];
        }
        add(item);
        // Blanks after an item are skipped, but skipping stops at the delimiter so it is still
        // seen below.
        if (!strictDelimiter)
            while (i < n && t[i].unicode() <= 32 && t[i] != delimiter)
                ++i;
        // A delimiter as the very last character adds an empty item, so "a," gives a and an empty
        // string. With a blank after it, as in "a, ", i has not reached the end at this check, so
        // no empty item is added.
        if (i < n && t[i] == delimiter) {
            ++i;
            if (i == n)
                add(QString());
            if (!strictDelimiter)
                while (i < n && t[i].unicode() <= 32)
                    ++i;
        }
    }
}

// Only clears each child's back pointer, so no child keeps pointing at this object. The counted
// references in components go away with the vector.
ComponentObject::~ComponentObject()
{
    for (Value& c : components) {
        auto* child = c.as<ComponentObject>();
        if (child)
            child->owner = nullptr;
    }
}

// Frees every live owned component, then detaches from its own owner. Each child's owner is
// cleared before the child is released, so the child does not erase itself from components while
// this loop walks that vector.
void ComponentObject::release()
{
    for (Value& c : components) {
        auto* child = c.as<ComponentObject>();
        if (child && !child->freed) {
            child->owner = nullptr;
            child->freed = true;
            child->release();
        }
    }
    components.clear();
    if (owner) {
        auto& list = owner->components;
        // Removes this object's entry from the owner's list, matched by handle.
        list.erase(std::remove_if(list.begin(), list.end(), [this](const Value& v) { return v.h == this; }), list.end());
        owner = nullptr;
    }
}

void ComponentObject::adopt(const Value& component)
{
    // The value is dereferenced, so a var argument stores the object itself. Values that are not
    // components are ignored.
    auto* c = component.deref().as<ComponentObject>();
    if (!c)
        return;
    c->owner = this;
    components.push_back(component.deref());
}

ComponentObject* ComponentObject::find(const QString& n) const
{
    // Returns the first live component whose name matches case-insensitively. Freed components
    // stay in the list but are skipped.
    for (const Value& v : components) {
        auto* c = v.as<ComponentObject>();
        if (c && !c->freed && c->name.compare(n, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

Value newStringList(Environment& env)
{
    // Built with the TStringList class, so ClassName and InheritsFrom report it as one.
    return Value::heap(VT::Object, new StringListObject(env.findClass(QStringLiteral("TStringList"))));
}

void registerStandardClasses(Environment& env)
{
    // TObject must already be registered. findClass returns it const, so the cast is what lets
    // methods be added to it.
    ClassInfo& obj = const_cast<ClassInfo&>(*env.findClass(QStringLiteral("TObject")));
    // Free does nothing on an object already marked freed; Destroy below calls release again
    // regardless.
    obj.method(QStringLiteral("Free"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        if (!o->freed) {
            o->freed = true;
            o->release();
        }
        return Value();
    });
    obj.method(QStringLiteral("Destroy"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        o->freed = true;
        o->release();
        return Value();
    });
    obj.method(QStringLiteral("ClassName"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) { return Value::string(o->className()); });
    // Only a class reference can match; any other argument gives false.
    obj.method(QStringLiteral("InheritsFrom"), 1, 1, [](Runtime&, ObjectBase* o, Value* a, int) {
        const Value& c = a[0].deref();
        return Value::boolean(c.t == VT::ClassRef && o->cls->inherits(static_cast<const ClassInfo*>(c.p)));
    });

    // Exceptions.
    ClassInfo& ex = env.addClass(QStringLiteral("Exception"));
    ex.property(
        QStringLiteral("Message"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            // Objects of an Exception class that are not ExceptionObject read an empty message and
            // ignore writes.
            auto* e = dynamic_cast<ExceptionObject*>(o);
            return Value::string(e ? e->message : QString());
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            if (auto* e = dynamic_cast<ExceptionObject*>(o))
                e->message = toStr(v, rt.fs);
        });
    ex.constructor(QStringLiteral("Create"), [](Runtime& rt, const ClassInfo* cls, Value* a, int n) {
        auto* e = new ExceptionObject(cls);
        // The message argument is optional; without it the message is empty.
        e->message = n > 0 ? toStr(a[0], rt.fs) : QString();
        return Value::heap(VT::Object, e);
    });
    ex.constructor(QStringLiteral("CreateFmt"), [](Runtime& rt, const ClassInfo* cls, Value* a, int n) {
        auto* e = new ExceptionObject(cls);
        std::vector<Value> args;
        // Format arguments come only from an array passed as the second argument; anything else
        // formats with no arguments.
        if (n > 1 && a[1].deref().t == VT::Array && a[1].deref().h)
            args = a[1].deref().as<ArrayObj>()->items;
        Value result = Value::heap(VT::Object, e);
        e->message = n > 0 ? formatText(toStr(a[0], rt.fs), args, rt.fs) : QString();
        return result;
    });
    // Each parent is listed before its children, and the loop adds the classes in this order.
    const std::pair<const char*, const char*> exceptions[] = {
        {"EAbort", "Exception"}, {"EConvertError", "Exception"}, {"EIntError", "Exception"},
        {"EDivByZero", "EIntError"}, {"ERangeError", "EIntError"}, {"EIntOverflow", "EIntError"},
        {"EMathError", "Exception"}, {"EZeroDivide", "EMathError"}, {"EInvalidOp", "EMathError"},
        {"EOverflow", "EMathError"}, {"EVariantError", "Exception"}, {"EVariantTypeCastError", "EVariantError"},
        {"EVariantInvalidOpError", "EVariantError"}, {"EAccessViolation", "Exception"}, {"EInvalidCast", "Exception"},
        {"EListError", "Exception"}, {"EStringListError", "EListError"}, {"EDatabaseError", "Exception"},
        {"EInOutError", "Exception"}, {"EOutOfMemory", "Exception"}, {"EScriptError", "Exception"},
        {"EFOpenError", "Exception"}, {"EArgumentException", "Exception"}};
    for (const auto& [name, parent] : exceptions)
        env.addClass(QString::fromLatin1(name), QString::fromLatin1(parent));

    // TStrings / TStringList.
    env.addClass(QStringLiteral("TPersistent"));
    // TStringList adds nothing of its own: every member below is registered on TStrings and
    // inherited.
    ClassInfo& strings = env.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    env.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    // These values are the codes that StringListObject::add tests in duplicates.
    env.addConstant(QStringLiteral("dupIgnore"), Value::integer(0), &builtinTypes().integer);
    env.addConstant(QStringLiteral("dupAccept"), Value::integer(1), &builtinTypes().integer);
    env.addConstant(QStringLiteral("dupError"), Value::integer(2), &builtinTypes().integer);
    // cls is the class Create was called on, so TStringList.Create yields an object of class
    // TStringList.
    auto ctor = [](Runtime&, const ClassInfo* cls, Value*, int) { return Value::heap(VT::Object, new StringListObject(cls)); };
    strings.constructor(QStringLiteral("Create"), ctor);
    strings.property(QStringLiteral("Count"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(SL(o)->items.size()); });
    strings.property(
        QStringLiteral("Strings"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) { return Value::string(SL(o)->items[checkIndex(SL(o), i[0], rt)]); },
        [](Runtime& rt, ObjectBase* o, const Value* i, int, const Value& v) {
            // Writing replaces the text only; on a sorted list the item is not moved to a new
            // position.
            SL(o)->items[checkIndex(SL(o), i[0], rt)] = toStr(v, rt.fs);
        },
        1);
    // Makes list[i] read and write Strings.
    strings.defaultIndexed(QStringLiteral("Strings"));
    strings.property(
        QStringLiteral("Objects"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) { return SL(o)->objects[size_t(checkIndex(SL(o), i[0], rt))]; },
        [](Runtime& rt, ObjectBase* o, const Value* i, int, const Value& v) {
            SL(o)->objects[size_t(checkIndex(SL(o), i[0], rt))] = v;
        },
        1);
    strings.property(
        QStringLiteral("Text"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(SL(o)->text()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->setText(toStr(v, rt.fs)); });
    strings.property(
        QStringLiteral("CommaText"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            // CommaText always uses comma, double quote and non-strict rules, whatever the list's
            // own settings; those settings are saved and put back around the call.
            auto* s = SL(o);
            const QChar d = s->delimiter, q = s->quoteChar;
            const bool st = s->strictDelimiter;
            s->delimiter = QLatin1Char(',');
            s->quoteChar = QLatin1Char('"');
            s->strictDelimiter = false;
            const QString t = s->delimitedText();
            s->delimiter = d;
            s->quoteChar = q;
            s->strictDelimiter = st;
            return Value::string(t);
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            // Same override for writing. The parsed items still go through add, so a sorted list
            // sorts them.
            auto* s = SL(o);
            const QChar d = s->delimiter, q = s->quoteChar;
            const bool st = s->strictDelimiter;
            s->delimiter = QLatin1Char(',');
            s->quoteChar = QLatin1Char('"');
            s->strictDelimiter = false;
            s->setDelimitedText(toStr(v, rt.fs));
            s->delimiter = d;
            s->quoteChar = q;
            s->strictDelimiter = st;
        });
    strings.property(
        QStringLiteral("DelimitedText"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(SL(o)->delimitedText()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->setDelimitedText(toStr(v, rt.fs)); });
    strings.property(
        QStringLiteral("Delimiter"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::character(SL(o)->delimiter.unicode()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->delimiter = QChar(toChar(v, rt.fs)); });
    strings.property(
        QStringLiteral("QuoteChar"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::character(SL(o)->quoteChar.unicode()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->quoteChar = QChar(toChar(v, rt.fs)); });
    strings.property(
        QStringLiteral("NameValueSeparator"),
        [](Runtime&, ObjectBase* o, const Value*, int) { return Value::character(SL(o)->nameValueSeparator.unicode()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->nameValueSeparator = QChar(toChar(v, rt.fs)); });
    strings.property(
        QStringLiteral("StrictDelimiter"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(SL(o)->strictDelimiter); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->strictDelimiter = toBool(v, rt.fs); });
    strings.property(
        QStringLiteral("CaseSensitive"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(SL(o)->caseSensitive); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->caseSensitive = toBool(v, rt.fs); });
    strings.property(
        QStringLiteral("Duplicates"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(SL(o)->duplicates); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { SL(o)->duplicates = int(toInt(v, rt.fs)); });
    strings.property(
        QStringLiteral("Sorted"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(SL(o)->sorted); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            auto* s = SL(o);
            // Turning Sorted on re-adds every item through add, which sorts them and applies
            // Duplicates; with dupIgnore, repeated items are dropped along with their objects.
            // Turning it off keeps the current order.
            s->sorted = toBool(v, rt.fs);
            if (s->sorted) {
                QStringList items = s->items;
                std::vector<Value> objs = s->objects;
                s->items.clear();
                s->objects.clear();
                for (int i = 0; i < items.size(); ++i)
                    s->add(items[i], objs[size_t(i)]);
            }
        });
    auto nameOf = [](StringListObject* s, int i) {
        // The name is the text before the first separator, and is empty when there is none: for
        // a=b=c the name is a and the value is b=c.
        const int p = s->items[i].indexOf(s->nameValueSeparator);
        return p < 0 ? QString() : s->items[i].left(p);
    };
    auto indexOfName = [nameOf](StringListObject* s, const QString& n) {
        // Items without the separator are skipped, so an item x does not match the name x. Names
        // are always compared case-insensitively.
        for (int i = 0; i < s->items.size(); ++i)
            if (s->items[i].indexOf(s->nameValueSeparator) >= 0 && QString::compare(nameOf(s, i), n, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    strings.property(
        QStringLiteral("Names"),
        [nameOf](Runtime& rt, ObjectBase* o, const Value* i, int) { return Value::string(nameOf(SL(o), checkIndex(SL(o), i[0], rt))); }, {},
        1);
    strings.property(
        QStringLiteral("ValueFromIndex"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) {
            auto* s = SL(o);
            const QString& item = s->items[checkIndex(s, i[0], rt)];
            const int p = item.indexOf(s->nameValueSeparator);
            return Value::string(p < 0 ? QString() : item.mid(p + 1));
        },
        {}, 1);
    strings.property(
        QStringLiteral("Values"),
        [indexOfName](Runtime& rt, ObjectBase* o, const Value* i, int) {
            auto* s = SL(o);
            const int k = indexOfName(s, toStr(i[0], rt.fs));
            if (k < 0)
                return Value::string(QString());
            // The value is everything after the first separator.
            return Value::string(s->items[k].mid(s->items[k].indexOf(s->nameValueSeparator) + 1));
        },
        [indexOfName](Runtime& rt, ObjectBase* o, const Value* i, int, const Value& v) {
            auto* s = SL(o);
            const QString n = toStr(i[0], rt.fs);
            const QString val = toStr(v, rt.fs);
            const int k = indexOfName(s, n);
            // Assigning an empty value deletes the pair. An existing pair is rewritten in place,
            // keeping its object and position even in a sorted list. A new pair goes through add.
            // Example: on an empty list, Values['k'] := 'v' adds k=v.
            if (val.isEmpty()) {
                if (k >= 0) {
                    s->items.removeAt(k);
                    s->objects.erase(s->objects.begin() + k);
                }
            } else if (k >= 0) {
                s->items[k] = n + s->nameValueSeparator + val;
            } else {
                s->add(n + s->nameValueSeparator + val);
            }
        },
        1);
    strings.method(QStringLiteral("IndexOfName"), 1, 1, [indexOfName](Runtime& rt, ObjectBase* o, Value* a, int) {
        return Value::integer(indexOfName(SL(o), toStr(a[0], rt.fs)));
    });
    strings.method(QStringLiteral("Add"), 1, 1,
                   [](Runtime& rt, ObjectBase* o, Value* a, int) { return Value::integer(SL(o)->add(toStr(a[0], rt.fs))); });
    strings.method(QStringLiteral("Append"), 1, 1, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        // Same as Add, but the index is discarded.
        SL(o)->add(toStr(a[0], rt.fs));
        return Value();
    });
    strings.method(QStringLiteral("AddObject"), 2, 2,
                   [](Runtime& rt, ObjectBase* o, Value* a, int) { return Value::integer(SL(o)->add(toStr(a[0], rt.fs), a[1].deref())); });
    strings.method(QStringLiteral("Insert"), 2, 2, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        auto* s = SL(o);
        // Raises on a sorted list, whose order Insert would break. Insert(Count, s) appends, and
        // the new object slot is nil.
        if (s->sorted)
            raise(QStringLiteral("EStringListError"), QStringLiteral("Operation not allowed on sorted list"));
        const int i = checkIndex(s, a[0], rt, true);
        s->items.insert(i, toStr(a[1], rt.fs));
        s->objects.insert(s->objects.begin() + i, Value::nil());
        return Value();
    });
    strings.method(QStringLiteral("Delete"), 1, 1, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        auto* s = SL(o);
        const int i = checkIndex(s, a[0], rt);
        s->items.removeAt(i);
        s->objects.erase(s->objects.begin() + i);
        return Value();
    });
    strings.method(QStringLiteral("Clear"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        SL(o)->items.clear();
        SL(o)->objects.clear();
        return Value();
    });
    strings.method(QStringLiteral("IndexOf"), 1, 1,
                   [](Runtime& rt, ObjectBase* o, Value* a, int) { return Value::integer(SL(o)->indexOf(toStr(a[0], rt.fs))); });
    strings.method(QStringLiteral("Sort"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        auto* s = SL(o);
        // Sorts a permutation of indexes with a stable sort, so equal strings keep their order and
        // each object moves with its string. The Sorted flag is left unchanged.
        std::vector<int> idx(size_t(s->items.size()));
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = int(i);
        std::stable_sort(idx.begin(), idx.end(), [s](int a, int b) { return s->compare(s->items[a], s->items[b]) < 0; });
        QStringList items;
        std::vector<Value> objs;
        for (int i : idx) {
            items << s->items[i];
            objs.push_back(s->objects[size_t(i)]);
        }
        s->items = items;
        s->objects = objs;
        return Value();
    });
    strings.method(QStringLiteral("Exchange"), 2, 2, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        auto* s = SL(o);
        // Both indexes are checked before anything is swapped.
        const int i = checkIndex(s, a[0], rt), j = checkIndex(s, a[1], rt);
        s->items.swapItemsAt(i, j);
        std::swap(s->objects[size_t(i)], s->objects[size_t(j)]);
        return Value();
    });
    strings.method(QStringLiteral("Move"), 2, 2, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        auto* s = SL(o);
        const int i = checkIndex(s, a[0], rt), j = checkIndex(s, a[1], rt);
        // QStringList::move takes the item out and puts it at j, and objects is changed the same
        // way: [a, b, c] with Move(0, 2) gives [b, c, a].
        s->items.move(i, j);
        Value obj = s->objects[size_t(i)];
        s->objects.erase(s->objects.begin() + i);
        s->objects.insert(s->objects.begin() + j, obj);
        return Value();
    });
    strings.method(QStringLiteral("AddStrings"), 1, 1, [](Runtime&, ObjectBase* o, Value* a, int) {
        // Items go through add, so this list's sorting and Duplicates rules apply. An argument
        // that is not a live string list is ignored.
        auto* src = dynamic_cast<StringListObject*>(liveObjectFromValue(a[0]));
        if (src)
            for (int i = 0; i < src->items.size(); ++i)
                SL(o)->add(src->items[i], src->objects[size_t(i)]);
        return Value();
    });
    strings.method(QStringLiteral("Assign"), 1, 1, [](Runtime&, ObjectBase* o, Value* a, int) {
        auto* src = dynamic_cast<StringListObject*>(liveObjectFromValue(a[0]));
        // Copies items and objects wholesale, without sorting or duplicate checks, even on a
        // sorted list.
        if (src) {
            SL(o)->items = src->items;
            SL(o)->objects = src->objects;
        }
        return Value();
    });
    // BeginUpdate and EndUpdate are accepted and ignored, so scripts that bracket their changes
    // with them still run.
    strings.method(QStringLiteral("BeginUpdate"), 0, 0, [](Runtime&, ObjectBase*, Value*, int) { return Value(); });
    strings.method(QStringLiteral("EndUpdate"), 0, 0, [](Runtime&, ObjectBase*, Value*, int) { return Value(); });
    strings.method(QStringLiteral("LoadFromFile"), 1, 1, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QString path = toStr(a[0], rt.fs);
        QFile f(path);
        // A failure to open raises EFOpenError with the system's reason.
        if (!f.open(QIODevice::ReadOnly))
            raise(QStringLiteral("EFOpenError"), QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
        const QByteArray data = f.readAll();
        // UTF-8 when it decodes cleanly, otherwise Windows-1252 as older files are.
        auto dec = QStringDecoder(QStringDecoder::Utf8);
        QString text = dec.decode(data);
        if (dec.hasError())
            text = QString::fromLatin1(data);
        // A byte order mark at the start is removed, so it does not become part of the first item.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Replaces the list contents through setText, with its line-break rules.
        SL(o)->setText(text);
        return Value();
    });
    strings.method(QStringLiteral("SaveToFile"), 1, 1, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QString path = toStr(a[0], rt.fs);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // save leaves an existing file as it was. Lines end in CR LF and are written as UTF-8
        // without a byte order mark.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(SL(o)->text().toUtf8()) < 0 || !f.commit())
            raise(QStringLiteral("EFCreateError"), QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
        return Value();
    });

    // TComponent / TForm.
    ClassInfo& comp = env.addClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    // An optional owner adopts the new component only when it is a live component; otherwise the
    // component has no owner.
    comp.constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo* cls, Value* a, int n) {
        auto* obj = new ComponentObject(cls);
        Value v = Value::heap(VT::Object, obj);
        if (n > 0) {
            auto* owner = dynamic_cast<ComponentObject*>(liveObjectFromValue(a[0]));
            if (owner)
                owner->adopt(v);
        }
        return v;
    });
    comp.property(
        QStringLiteral("Name"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(CO(o)->name); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { CO(o)->name = toStr(v, rt.fs); });
    comp.property(
        QStringLiteral("Tag"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(CO(o)->tag); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { CO(o)->tag = toInt(v, rt.fs); });
    comp.property(QStringLiteral("Owner"), [](Runtime&, ObjectBase* o, const Value*, int) {
        // The raw owner pointer is wrapped as a new value; the child holds no count on its owner.
        return CO(o)->owner ? Value::heap(VT::Object, CO(o)->owner) : Value::nil();
    });
    comp.property(QStringLiteral("ComponentCount"),
                  [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(int64_t(CO(o)->components.size())); });
    comp.property(
        QStringLiteral("Components"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) {
            const int64_t k = toInt(i[0], rt.fs);
            // Checks the index here and raises EListError, where the string lists raise
            // EStringListError.
            if (k < 0 || k >= int64_t(CO(o)->components.size()))
                raise(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(k));
            return CO(o)->components[size_t(k)];
        },
        {}, 1);
    comp.method(QStringLiteral("FindComponent"), 1, 1, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        // Goes through the virtual find, so hosts can answer from their own controls.
        ComponentObject* c = CO(o)->find(toStr(a[0], rt.fs));
        return c ? Value::heap(VT::Object, c) : Value::nil();
    });

    ClassInfo& form = env.addClass(QStringLiteral("TForm"), QStringLiteral("TComponent"));
    // Same owner rule as TComponent.Create, but it builds a FormObject.
    form.constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo* cls, Value* a, int n) {
        auto* f = new FormObject(cls);
        Value v = Value::heap(VT::Object, f);
        if (n > 0)
            if (auto* owner = dynamic_cast<ComponentObject*>(liveObjectFromValue(a[0])))
                owner->adopt(v);
        return v;
    });
    form.property(
        QStringLiteral("Caption"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            // Objects of a TForm class that are not FormObject read an empty caption and a
            // ModalResult of 0, and ignore writes.
            auto* f = dynamic_cast<FormObject*>(o);
            return Value::string(f ? f->caption : QString());
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            if (auto* f = dynamic_cast<FormObject*>(o))
                f->caption = toStr(v, rt.fs);
        });
    form.property(
        QStringLiteral("ModalResult"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            auto* f = dynamic_cast<FormObject*>(o);
            return Value::integer(f ? f->modalResult : 0);
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            if (auto* f = dynamic_cast<FormObject*>(o))
                f->modalResult = toInt(v, rt.fs);
        });
    // Close is accepted and does nothing here; OnShow and OnClose are only declared as events.
    form.method(QStringLiteral("Close"), 0, 0, [](Runtime&, ObjectBase*, Value*, int) { return Value(); });
    form.event(QStringLiteral("OnShow"));
    form.event(QStringLiteral("OnClose"));
}

} // namespace velmora::script
