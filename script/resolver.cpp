/*
 * Resolves a lowercased name to a Symbol by searching a stack of nested scopes, then the host's
 * symbols, then the shared Environment. push and pop must be paired around each routine or block:
 * push links a new Scope to the current one and keeps ownership in m_owned, and pop unlinks it and
 * frees it. declare only adds to the innermost scope. lookup and lookupType both walk the same
 * scope chain before falling back to host and environment tables.
 */
#include "script/resolver.h"

namespace velmora::script {

void Resolver::push(FrameLayout* frame)
{
    // The scope is heap-allocated so the parent links of inner scopes stay valid while m_owned
    // grows.
    auto s = std::make_unique<Scope>();
    s->frame = frame;
    s->parent = m_scope;
    m_scope = s.get();
    m_owned.push_back(std::move(s));
}

void Resolver::pop()
{
    // Because push always appends, the last element of m_owned is the current scope, so pop_back
    // frees exactly the scope being left. Calling pop with no scope pushed dereferences a null
    // m_scope.
    m_scope = m_scope->parent;
    m_owned.pop_back();
}

bool Resolver::declare(const QString& lower, Symbol sym)
{
    // Only the innermost scope is checked, so redeclaring a name that an outer scope already holds
    // is allowed and shadows it; a second declaration in the same scope is refused.
    if (m_scope->names.contains(lower))
        return false;
    m_scope->names.insert(lower, std::move(sym));
    return true;
}

Symbol* Resolver::findLocalScope(const QString& lower)
{
    auto it = m_scope->names.find(lower);
    // The pointer points into the scope's QHash, so a later insert into the same scope may move
    // the value it refers to.
    return it == m_scope->names.end() ? nullptr : &it.value();
}

Symbol Resolver::lookup(const QString& lower)
{
    for (Scope* s = m_scope; s; s = s->parent) {
        auto it = s->names.constFind(lower);
        if (it != s->names.constEnd())
            return it.value();
    }
    // Host names come after every scope but before anything in the environment, so a host variable
    // hides an environment global, function or class of the same name.
    auto h = m_host.constFind(lower);
    if (h != m_host.constEnd()) {
        Symbol sym;
        sym.kind = Symbol::Global;
        sym.cell = h->cell;
        sym.type = h->type;
        return sym;
    }
    if (const GlobalEntry* g = m_env.findGlobal(lower)) {
        Symbol sym;
        // A constant global yields its value directly as Const, while any other global is an
        // EnvObject; in both cases the value is copied into the symbol rather than referenced
        // through a cell.
        sym.kind = g->isConst ? Symbol::Const : Symbol::EnvObject;
        sym.value = g->value;
        sym.type = g->type;
        return sym;
    }
    if (const NativeFunction* fn = m_env.findFunction(lower)) {
        Symbol sym;
        sym.kind = Symbol::Native;
        sym.native = fn;
        sym.type = fn->result;
        return sym;
    }
    if (const ClassInfo* cls = m_env.findClass(lower)) {
        Symbol sym;
        sym.kind = Symbol::Class;
        sym.cls = cls;
        sym.type = m_env.classType(cls);
        return sym;
    }
    // The scope chain has already been searched without a match, so this only reaches builtin
    // types, environment types and classes.
    if (const Type* t = lookupType(lower)) {
        Symbol sym;
        sym.kind = Symbol::TypeName;
        sym.type = t;
        return sym;
    }
    // This is the last resort: a bare name that is a property of an implicit object (such as
    // FormatSettings) becomes a Member symbol holding that object. If nothing matches, a None
    // symbol is returned.
    if (const GlobalEntry* g = m_env.implicitOwner(lower)) {
        Symbol sym;
        sym.kind = Symbol::Member;
        sym.value = g->value;
        return sym;
    }
    return {};
}

const Type* Resolver::lookupType(const QString& lower)
{
    for (Scope* s = m_scope; s; s = s->parent) {
        auto it = s->names.constFind(lower);
        if (it != s->names.constEnd()) {
            // The nearest scope entry wins, and an entry that is neither a type nor a class hides
            // any outer type of that name, giving nullptr instead of falling through.
            if (it->kind == Symbol::TypeName)
                return it->type;
            if (it->kind == Symbol::Class)
                return it->type;
            return nullptr;
        }
    }
    // Builtin types are checked before environment types, and environment types before classes.
    if (const Type* t = builtinTypes().byName(lower))
        return t;
    if (const Type* t = m_env.findType(lower))
        return t;
    if (const ClassInfo* cls = m_env.findClass(lower))
        return m_env.classType(cls);
    return nullptr;
}

} // namespace velmora::script
