#pragma once
// Host objects of the standard classes, for hosts that create them or derive
// from them (a window exposes its controls as components).

#include "script/object.h"

#include <QStringList>

#include <vector>

namespace velmora::script {

class Environment;

struct StringListObject : ObjectBase {
    QStringList items;
    std::vector<Value> objects;
    bool sorted = false;
    int duplicates = 0; // dupIgnore 0, dupAccept 1, dupError 2
    bool caseSensitive = false;
    bool strictDelimiter = false;
    QChar delimiter = QLatin1Char(',');
    QChar quoteChar = QLatin1Char('"');
    QChar nameValueSeparator = QLatin1Char('=');
    using ObjectBase::ObjectBase;
    void release() override
    {
        items.clear();
        objects.clear();
    }
    int compare(const QString& a, const QString& b) const;
    int indexOf(const QString& s) const;
    int add(const QString& s, const Value& obj = Value::nil());
    QString text() const;
    void setText(const QString& t);
    QString delimitedText() const;
    void setDelimitedText(const QString& t);
};

struct ComponentObject : ObjectBase {
    QString name;
    int64_t tag = 0;
    ComponentObject* owner = nullptr;   // not counted: the owner keeps its components
    std::vector<Value> components;      // owned, counted
    using ObjectBase::ObjectBase;
    ~ComponentObject() override;
    void release() override; // frees the owned components too
    void adopt(const Value& component);
    // The owned component of that name; hosts whose components live elsewhere (the
    // program's windows) look them up there.
    virtual ComponentObject* find(const QString& name) const;
};

struct FormObject : ComponentObject {
    QString caption;
    int64_t modalResult = 0;
    using ComponentObject::ComponentObject;
};

Value newStringList(Environment& env);

} // namespace velmora::script
