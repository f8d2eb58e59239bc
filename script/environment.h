#pragma once
// The global environment every script sees: host classes, native functions
// (declared by their Pascal heading), constants and named objects. Built once and
// shared by all interpreters; an interpreter only reads it.

#include "data/result.h"
#include "script/ast.h"
#include "script/object.h"
#include "script/types.h"

#include <QHash>

#include <deque>
#include <functional>
#include <memory>

namespace velmora::script {

class Runtime;

using NativeFn = std::function<Value(Runtime&, Value* args, int n)>;

struct ParamInfo {
    QString name;
    ParamMode mode = ParamMode::Value;
    const Type* type = nullptr;
    bool hasDefault = false;
    Value def;
};

struct NativeFunction {
    QString name;
    QString declaration;
    std::vector<ParamInfo> params;
    const Type* result = nullptr; // null for a procedure
    NativeFn fn;
    int minArgs() const
    {
        int n = 0;
        for (const ParamInfo& p : params)
            if (!p.hasDefault)
                ++n;
        return n;
    }
};

struct GlobalEntry {
    QString name;
    Value value;
    const Type* type = nullptr;
    bool isConst = false;
};

class Environment {
public:
    Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // The environment with the standard classes and the runtime library.
    static std::shared_ptr<Environment> standard();

    ClassInfo& addClass(const QString& name, const QString& parentName = QStringLiteral("TObject"));
    const ClassInfo* findClass(const QString& name) const;
    const Type* classType(const ClassInfo* cls);

    // Registers `fn` under the heading `declaration`, e.g.
    // "function qRound(dValue: double; nDigits: integer = 2): double".
    Status addFunction(const QString& declaration, NativeFn fn);
    const NativeFunction* findFunction(const QString& lower) const;

    void addConstant(const QString& name, const Value& value, const Type* type = nullptr);
    void addObject(const QString& name, const Value& object, const ClassInfo* cls);
    // An object registered with addObject whose properties scripts may also name
    // alone, as inside "with <object> do" around the whole program; names the
    // script declares come first.
    void addImplicitObject(const QString& name);
    const GlobalEntry* implicitOwner(const QString& lowerMember) const;
    const GlobalEntry* findGlobal(const QString& lower) const;
    GlobalEntry* findGlobal(const QString& lower);
    const Type* addType(const QString& name, Type type); // a named type visible to scripts
    const Type* findType(const QString& lower) const;

    const QHash<QString, std::shared_ptr<NativeFunction>>& functions() const { return m_functions; }
    QList<const ClassInfo*> classes() const;

private:
    QHash<QString, std::shared_ptr<ClassInfo>> m_classes;
    QHash<QString, std::shared_ptr<NativeFunction>> m_functions;
    std::deque<GlobalEntry> m_globals;
    QHash<QString, GlobalEntry*> m_globalIndex;
    std::vector<const GlobalEntry*> m_implicitObjects;
    std::deque<Type> m_types;
    QHash<QString, const Type*> m_typeIndex;
    QHash<const ClassInfo*, const Type*> m_classTypes;
};

} // namespace velmora::script
