#pragma once
// Host classes as scripts see them: a class has a parent, properties served by
// getter/setter callbacks (optionally indexed, one of them the default property),
// methods, constructors and events. Objects are counted heap values; `Free` only
// marks an object dead, so a stale reference gives a script error, never a crash.

#include "script/value.h"

#include <QHash>
#include <QString>

#include <functional>

namespace velmora::script {

class Runtime;
struct ClassInfo;

struct ObjectBase : HeapObj {
    const ClassInfo* cls = nullptr;
    bool freed = false;
    QHash<QString, Value> events; // lower-case event name -> routine value

    explicit ObjectBase(const ClassInfo* c) : cls(c) {}
    QString className() const;
    // Releases what the object holds; called by Free. Later use is an error.
    virtual void release() {}
};

using Getter = std::function<Value(Runtime&, ObjectBase* self, const Value* index, int nIndex)>;
using Setter = std::function<void(Runtime&, ObjectBase* self, const Value* index, int nIndex, const Value& v)>;
using Method = std::function<Value(Runtime&, ObjectBase* self, Value* args, int n)>;
using Constructor = std::function<Value(Runtime&, const ClassInfo* cls, Value* args, int n)>;

struct PropertyInfo {
    QString name;
    int indexCount = 0;
    Getter get; // null: write-only
    Setter set; // null: read-only
    bool isEvent = false;
};

struct MethodInfo {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;
    Method fn;
};

struct ClassInfo {
    QString name;
    const ClassInfo* parent = nullptr;
    QHash<QString, PropertyInfo> properties; // keys in lower case
    QHash<QString, MethodInfo> methods;
    QHash<QString, Constructor> constructors;
    QString defaultProperty; // lower case, an indexed property

    const PropertyInfo* findProperty(const QString& lower) const
    {
        for (const ClassInfo* c = this; c; c = c->parent) {
            auto it = c->properties.constFind(lower);
            if (it != c->properties.constEnd())
                return &it.value();
        }
        return nullptr;
    }
    const MethodInfo* findMethod(const QString& lower) const
    {
        for (const ClassInfo* c = this; c; c = c->parent) {
            auto it = c->methods.constFind(lower);
            if (it != c->methods.constEnd())
                return &it.value();
        }
        return nullptr;
    }
    const Constructor* findConstructor(const QString& lower) const
    {
        for (const ClassInfo* c = this; c; c = c->parent) {
            auto it = c->constructors.constFind(lower);
            if (it != c->constructors.constEnd())
                return &it.value();
        }
        return nullptr;
    }
    const PropertyInfo* defaultProp() const
    {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (!c->defaultProperty.isEmpty())
                return findProperty(c->defaultProperty);
        return nullptr;
    }
    bool inherits(const ClassInfo* other) const
    {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == other)
                return true;
        return false;
    }
    bool hasMember(const QString& lower) const { return findProperty(lower) || findMethod(lower); }

    // Registration helpers.
    ClassInfo& property(const QString& name, Getter get, Setter set = {}, int indexCount = 0);
    ClassInfo& event(const QString& name);
    ClassInfo& method(const QString& name, int minArgs, int maxArgs, Method fn);
    ClassInfo& constructor(const QString& name, Constructor fn);
    ClassInfo& defaultIndexed(const QString& name);
};

inline QString ObjectBase::className() const { return cls ? cls->name : QString(); }

// Exception objects raised and caught by scripts.
struct ExceptionObject : ObjectBase {
    QString message;
    using ObjectBase::ObjectBase;
};

} // namespace velmora::script
