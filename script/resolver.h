#pragma once
// Name resolution: the chain of scopes (program, routines, handler blocks), what
// each name stands for, and the slots of each routine's frame.

#include "script/environment.h"
#include "script/program.h"

#include <QHash>

namespace velmora::script {

struct Symbol {
    enum Kind { None, Local, Global, Const, TypeName, UserRoutine, Native, Class, EnvObject, Member };
    Kind kind = None;
    int level = 0;     // Local: level of the owning routine
    int slot = 0;      // Local
    bool isRef = false; // Local: var/out parameter
    Value* cell = nullptr; // Global
    Value value;           // Const, EnvObject; Member: the object whose property the name is
    const Type* type = nullptr;
    Routine* routine = nullptr;
    const NativeFunction* native = nullptr;
    const ClassInfo* cls = nullptr;
};

// The routine whose frame is being laid out.
struct FrameLayout {
    Routine* routine = nullptr; // null for the main block
    int level = 0;
    int nextSlot = 0;
    int allocate() { return nextSlot++; }
};

class Resolver {
public:
    Resolver(Environment& env, const HostSymbols& host) : m_env(env), m_host(host) {}

    struct Scope {
        QHash<QString, Symbol> names;
        FrameLayout* frame = nullptr;
        Scope* parent = nullptr;
    };

    void push(FrameLayout* frame);
    void pop();
    Scope* current() { return m_scope; }
    FrameLayout* frame() { return m_scope->frame; }
    int level() const { return m_scope->frame->level; }

    // Declares in the innermost scope; false when the name is already there.
    bool declare(const QString& lower, Symbol sym);
    Symbol* findLocalScope(const QString& lower);
    // Innermost meaning of a name: scopes, host names, environment.
    Symbol lookup(const QString& lower);
    const Type* lookupType(const QString& lower);

    Environment& env() { return m_env; }

private:
    Environment& m_env;
    const HostSymbols& m_host;
    Scope* m_scope = nullptr;
    std::vector<std::unique_ptr<Scope>> m_owned;
};

} // namespace velmora::script
