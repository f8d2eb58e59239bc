/*
 * Builds the registry a script is compiled and run against: classes with their properties, events,
 * methods and constructors, native functions with parsed signatures, global constants and objects,
 * and named types. Every lookup goes by lower-case name, so script identifiers are
 * case-insensitive while each entry keeps the spelling it was given. Types live in m_types and are
 * reached by pointer from m_classTypes and m_typeIndex; globals live in m_globals and are reached
 * by pointer from m_globalIndex. A class must be added after its parent, and an implicit object
 * after the global it names.
 */
#include "script/environment.h"

#include "script/parser.h"

namespace velmora::script {

// Keyed by lower-case name; adding the same name again replaces the earlier entry. Each builder
// returns the class so calls can be chained.
ClassInfo& ClassInfo::property(const QString& n, Getter get, Setter set, int indexCount)
{
    PropertyInfo p;
    p.name = n;
    p.get = std::move(get);
    p.set = std::move(set);
    p.indexCount = indexCount;
    properties.insert(n.toLower(), std::move(p));
    return *this;
}

ClassInfo& ClassInfo::event(const QString& n)
{
    PropertyInfo p;
    p.name = n;
    // An event is a property entry flagged isEvent, with no getter or setter.
    p.isEvent = true;
    properties.insert(n.toLower(), std::move(p));
    return *this;
}

ClassInfo& ClassInfo::method(const QString& n, int minArgs, int maxArgs, Method fn)
{
    methods.insert(n.toLower(), MethodInfo{n, minArgs, maxArgs, std::move(fn)});
    return *this;
}

ClassInfo& ClassInfo::constructor(const QString& n, Constructor fn)
{
    constructors.insert(n.toLower(), std::move(fn));
    return *this;
}

ClassInfo& ClassInfo::defaultIndexed(const QString& n)
{
    defaultProperty = n.toLower();
    return *this;
}

Environment::Environment()
{
    // TObject is registered first so every other class can name it as parent.
    auto obj = std::make_shared<ClassInfo>();
    obj->name = QStringLiteral("TObject");
    m_classes.insert(QStringLiteral("tobject"), obj);
    Type t;
    t.kind = TK::Object;
    t.name = obj->name;
    t.cls = obj.get();
    m_types.push_back(t);
    m_classTypes.insert(obj.get(), &m_types.back());
}

ClassInfo& Environment::addClass(const QString& name, const QString& parentName)
{
    const QString lower = name.toLower();
    auto it = m_classes.find(lower);
    // A name already registered returns the existing class untouched, even when a different parent
    // is given.
    if (it != m_classes.end())
        return *it.value();
    auto cls = std::make_shared<ClassInfo>();
    cls->name = name;
    // The parent is looked up by name and must already exist; an unknown or empty parent leaves
    // the class without one.
    cls->parent = parentName.isEmpty() ? nullptr : findClass(parentName);
    m_classes.insert(lower, cls);
    Type t;
    t.kind = TK::Object;
    t.name = name;
    t.cls = cls.get();
    m_types.push_back(t);
    m_classTypes.insert(cls.get(), &m_types.back());
    return *cls;
}

const ClassInfo* Environment::findClass(const QString& name) const
{
    auto it = m_classes.constFind(name.toLower());
    return it == m_classes.constEnd() ? nullptr : it.value().get();
}

// A class not registered here maps to the generic object type.
const Type* Environment::classType(const ClassInfo* cls) { return m_classTypes.value(cls, &builtinTypes().object); }

QList<const ClassInfo*> Environment::classes() const
{
    QList<const ClassInfo*> out;
    for (const auto& c : m_classes)
        out << c.get();
    return out;
}

// Evaluates a parameter's default-value expression: literals, the names true, false and maxint,
// and unary minus on numbers; anything else yields an empty Value.
static Value literalDefault(const AstExpr& e)
{
    switch (e.kind) {
    case AstExpr::IntLit: return Value::integer(e.ival);
    case AstExpr::RealLit: return Value::real(e.dval);
    case AstExpr::StrLit: return Value::string(e.text);
    case AstExpr::Nil: return Value::nil();
    case AstExpr::Name:
        if (e.lower == QLatin1String("true"))
            return Value::boolean(true);
        if (e.lower == QLatin1String("false"))
            return Value::boolean(false);
        if (e.lower == QLatin1String("maxint"))
            return Value::integer(2147483647);
        return {};
    case AstExpr::Unary: {
        const Value v = literalDefault(*e.kids[0]);
        if (e.op == Tok::Minus) {
            if (v.t == VT::Int)
                return Value::integer(-v.i);
            if (v.t == VT::Double)
                return Value::real(-v.d);
        }
        return v;
    }
    default: return {};
    }
}

Status Environment::addFunction(const QString& declaration, NativeFn fn)
{
    std::unique_ptr<AstRoutine> heading;
    try {
        Lexer lexer(declaration);
        Parser parser(lexer.scanAll());
        heading = parser.parseHeadingOnly();
    } catch (const CompileError& e) {
        // A heading that does not parse registers nothing and comes back as an error carrying the
        // parser's message.
        return Error(QStringLiteral("Declaración incorrecta: %1"), {declaration}, e.message);
    }
    auto nf = std::make_shared<NativeFunction>();
    nf->name = heading->name;
    nf->declaration = declaration;
    nf->fn = std::move(fn);
    // Maps a declared type to a script type: no type gives variant, array of const gives the open
    // array type, and a named type is tried as built-in, then as a registered type, then as a
    // class.
    auto typeOf = [&](const AstType* t) -> const Type* {
        if (!t)
            return &builtinTypes().variant;
        if (t->kind == AstType::OpenArrayOfConst)
            return &builtinTypes().openArray;
        if (t->kind == AstType::DynArray)
            return &builtinTypes().variant;
        if (t->kind != AstType::Named)
            return &builtinTypes().variant;
        const QString lower = t->name.toLower();
        if (const Type* b = builtinTypes().byName(lower))
            return b;
        if (const Type* e = findType(lower))
            return e;
        if (const ClassInfo* c = findClass(lower))
            return classType(c);
        return &builtinTypes().variant; // classes the host does not expose (TCanvas...)
    };
    for (const AstParam& p : heading->params) {
        // A grouped parameter such as "a, b: Integer" yields one ParamInfo per name, sharing mode,
        // type and default.
        for (const QString& n : p.names) {
            ParamInfo pi;
            pi.name = n;
            pi.mode = p.mode;
            pi.type = typeOf(p.type.get());
            if (pi.type->kind == TK::Object)
                pi.type = &builtinTypes().variant;
            if (p.def) {
                pi.hasDefault = true;
                // Defaults are coerced with invariant settings so they do not depend on the user's
                // locale.
                pi.def = coerce(literalDefault(*p.def), pi.type, FormatSettings::invariant());
            }
            nf->params.push_back(std::move(pi));
        }
    }
    if (heading->isFunction)
        nf->result = typeOf(heading->result.get());
    // A function registered again under the same name replaces the earlier one.
    m_functions.insert(nf->name.toLower(), nf);
    return {};
}

// Expects the name already in lower case.
const NativeFunction* Environment::findFunction(const QString& lower) const
{
    auto it = m_functions.constFind(lower);
    return it == m_functions.constEnd() ? nullptr : it.value().get();
}

void Environment::addConstant(const QString& name, const Value& value, const Type* type)
{
    const QString lower = name.toLower();
    // Redeclaring a name overwrites the existing global in place, whether it was a constant or an
    // object, and keeps the first spelling.
    if (GlobalEntry* g = m_globalIndex.value(lower)) {
        g->value = value;
        g->type = type;
        g->isConst = true;
        return;
    }
    m_globals.push_back(GlobalEntry{name, value, type, true});
    m_globalIndex.insert(lower, &m_globals.back());
}

void Environment::addObject(const QString& name, const Value& object, const ClassInfo* cls)
{
    const QString lower = name.toLower();
    // Without a class the global gets a null type.
    const Type* t = cls ? classType(cls) : nullptr;
    if (GlobalEntry* g = m_globalIndex.value(lower)) {
        g->value = object;
        g->type = t;
        g->isConst = false;
        return;
    }
    m_globals.push_back(GlobalEntry{name, object, t, false});
    m_globalIndex.insert(lower, &m_globals.back());
}

void Environment::addImplicitObject(const QString& name)
{
    // Does nothing unless the global was already added with addObject or addConstant.
    if (const GlobalEntry* g = m_globalIndex.value(name.toLower()))
        m_implicitObjects.push_back(g);
}

const GlobalEntry* Environment::implicitOwner(const QString& lowerMember) const
{
    // Searched in registration order; the first object whose class has a property of that name
    // owns it. Entries holding no object or a null handle are skipped.
    for (const GlobalEntry* g : m_implicitObjects) {
        const Value& v = g->value;
        if (v.t == VT::Object && v.h && v.as<ObjectBase>()->cls->findProperty(lowerMember))
            return g;
    }
    return nullptr;
}

const GlobalEntry* Environment::findGlobal(const QString& lower) const { return m_globalIndex.value(lower); }
GlobalEntry* Environment::findGlobal(const QString& lower) { return m_globalIndex.value(lower); }

const Type* Environment::addType(const QString& name, Type type)
{
    type.name = name;
    m_types.push_back(std::move(type));
    // Types are indexed separately from classes, so findType does not find class names; a repeated
    // name moves the index to the newer type.
    m_typeIndex.insert(name.toLower(), &m_types.back());
    return &m_types.back();
}

const Type* Environment::findType(const QString& lower) const { return m_typeIndex.value(lower); }

} // namespace velmora::script
