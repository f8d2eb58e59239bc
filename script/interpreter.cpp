/*
 * Implements the embedding API. Host variables and objects live in m_hostCells, a deque, and
 * m_host indexes them by lowercased name. compile hands the compiler pointers to those cells, so
 * scripts use the same storage that variable and setVariable reach. run and call reset the run
 * state and execute the main block or a top routine. They turn any ScriptException or bad_alloc
 * into a ScriptResult plus lastError and the error callback, and count a Halt as Ok with its exit
 * code.
 */
#include "script/interpreter.h"

#include "script/compiler.h"
#include "script/native_stack.h"
#include "script/parser.h"
#include "script/program.h"

namespace velmora::script {

QString ScriptError::text() const
{
    return QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(message);
}

Interpreter::Interpreter(std::shared_ptr<Environment> env) : m_rt(std::make_unique<Runtime>(std::move(env))) {}

Interpreter::~Interpreter() = default;

// The type is looked up by lowercased name in the built-in types, then the environment's named
// types, then its classes. An unknown type, or a value that coerce rejects, returns false and
// leaves any existing variable unchanged.
bool Interpreter::addVariable(const QString& name, const QString& typeName, const Value& value)
{
    const QString lower = typeName.toLower();
    const Type* t = builtinTypes().byName(lower);
    if (!t)
        t = m_rt->env->findType(lower);
    if (!t) {
        if (const ClassInfo* c = m_rt->env->findClass(lower))
            t = m_rt->env->classType(c);
    }
    if (!t)
        return false;
    Value v;
    try {
        v = coerce(value, t, m_rt->fs);
    } catch (const ScriptException&) {
        return false;
    }
    // A name added again keeps its cell, so a program compiled earlier with that cell reads the
    // new value.
    auto it = m_host.find(name.toLower());
    if (it != m_host.end()) {
        *it->cell = v;
        it->type = t;
        return true;
    }
    // push_back on a deque never moves existing elements, so the cell pointers already stored in
    // m_host and handed to compiled programs stay valid.
    m_hostCells.push_back(v);
    m_host.insert(name.toLower(), HostEntry{name, &m_hostCells.back(), t});
    return true;
}

void Interpreter::addObject(const QString& name, const Value& object)
{
    const Type* t = nullptr;
    // The object is stored dereferenced and without coercion. The type comes from its class only
    // when it holds a non-null object; otherwise the type stays null.
    const Value& o = object.deref();
    if (o.t == VT::Object && o.h)
        t = m_rt->env->classType(o.as<ObjectBase>()->cls);
    auto it = m_host.find(name.toLower());
    if (it != m_host.end()) {
        *it->cell = o;
        it->type = t;
        return;
    }
    m_hostCells.push_back(o);
    m_host.insert(name.toLower(), HostEntry{name, &m_hostCells.back(), t});
}

Value Interpreter::variable(const QString& name) const
{
    const QString lower = name.toLower();
    // Script globals shadow host names: the program's globalVars are searched first. A name found
    // in neither gives an empty Value.
    if (m_program) {
        auto it = m_program->globalVars.constFind(lower);
        if (it != m_program->globalVars.constEnd())
            return *it->cell;
    }
    auto h = m_host.constFind(lower);
    if (h != m_host.constEnd())
        return *h->cell;
    return {};
}

bool Interpreter::setVariable(const QString& name, const Value& value)
{
    const QString lower = name.toLower();
    // The value is coerced to the declared type. A failed coercion is swallowed and, like an
    // unknown name, gives false.
    try {
        if (m_program) {
            auto it = m_program->globalVars.constFind(lower);
            if (it != m_program->globalVars.constEnd()) {
                *it->cell = coerce(value, it->type, m_rt->fs);
                return true;
            }
        }
        auto h = m_host.constFind(lower);
        if (h != m_host.constEnd()) {
            *h->cell = coerce(value, h->type, m_rt->fs);
            return true;
        }
    } catch (const ScriptException&) {
    }
    return false;
}

ScriptResult Interpreter::failCompile(const QString& message, int line, int column)
{
    m_error = ScriptError{ScriptResult::CompileError, message, QString(), line, column, {}};
    if (m_onError)
        m_onError(m_error);
    return ScriptResult::CompileError;
}

ScriptResult Interpreter::failRun(const ScriptException& e)
{
    QString message = e.message;
    // An exception of class $reraise gets a fixed message about re-raising outside a handler, and
    // keeps its class name.
    if (e.className == QLatin1String("$reraise"))
        message = QStringLiteral("Re-raising an exception only allowed in exception handler");
    m_error = ScriptError{ScriptResult::RuntimeError, message, e.className, e.pos.line, e.pos.column, {}};
    // Only an exception that ends the program sets exitCode. run and call test isHalt before
    // calling this, so here that is RunError.
    if (e.endsProgram)
        m_error.exitCode = e.exitCode;
    if (m_onError)
        m_onError(m_error);
    return ScriptResult::RuntimeError;
}

ScriptResult Interpreter::compile(const QString& source)
{
    // The old program is dropped before parsing, so a failed compile leaves isCompiled false. A
    // new programToken is made for every compile.
    m_program.reset();
    m_rt->programToken = std::make_shared<char>(0);
    m_error = {};
    try {
        AstProgram ast = parseSource(source);
        HostSymbols host;
        // The compiler gets a snapshot of the host names with their cell pointers and types. Names
        // added later are not part of this program.
        for (auto it = m_host.cbegin(); it != m_host.cend(); ++it)
            host.insert(it.key(), HostSymbol{it->cell, it->type});
        Compiler compiler(*m_rt->env, host, *m_rt);
        m_program = compiler.compile(ast);
    } catch (const CompileError& e) {
        return failCompile(e.message, e.pos.line, e.pos.column);
    } catch (const ScriptException& e) {
        return failCompile(e.message, e.pos.line, e.pos.column);
    } catch (const std::bad_alloc&) {
        return failCompile(QStringLiteral("Out of memory"), 0, 0);
    }
    return ScriptResult::Ok;
}

ScriptResult Interpreter::run()
{
    if (!m_program)
        return failCompile(QStringLiteral("No script compiled"), 0, 0);
    startRun();
    Runtime& rt = *m_rt;
    try {
        // The main block runs through runOnScriptStack. The CallGuard reserves the main routine's
        // nslots slots, and the frame's slots start at its base.
        runOnScriptStack([&] {
            rt.enter();
            CallGuard g(rt, m_program->main->nslots);
            Frame f{g.base, nullptr, &rt};
            execAt(m_program->main->body.get(), f);
        });
    } catch (const ScriptException& e) {
        if (isHalt(e))
            return halt(e);
        return failRun(e);
    } catch (const std::bad_alloc&) {
        // Out of memory becomes a fatal EOutOfMemory run-time error with no position.
        return failRun(ScriptException{QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"), {}, true, {}});
    }
    return ScriptResult::Ok;
}

void Interpreter::startRun()
{
    // Every run or call clears the interrupt flag, so a requestInterrupt made before the run
    // starts has no effect.
    m_rt->interruptRequested = false;
    m_rt->steps = 0;
    m_exitCode = 0;
    m_halted = false;
}

bool Interpreter::isHalt(const ScriptException& e)
{
    return e.endsProgram && e.className == QLatin1String(kHaltClass);
}

ScriptResult Interpreter::halt(const ScriptException& e)
{
    m_halted = true;
    m_exitCode = e.exitCode;
    // A Halt clears lastError so the result reads Ok; halted() and exitCode() report it.
    m_error = {};
    return ScriptResult::Ok;
}

bool Interpreter::hasRoutine(const QString& name) const
{
    return m_program && m_program->topRoutines.contains(name.toLower());
}

ScriptResult Interpreter::call(const QString& function, std::vector<Value> args, Value* result)
{
    if (!m_program)
        return failCompile(QStringLiteral("No script compiled"), 0, 0);
    // Only top-level routines are callable, by lowercased name. An unknown name fails before
    // startRun, so halted and exitCode keep their previous values.
    Routine* r = m_program->topRoutines.value(function.toLower());
    if (!r) {
        ScriptException e{QStringLiteral("EScriptError"), QStringLiteral("Unknown function '%1'").arg(function), {}, false, {}};
        return failRun(e);
    }
    startRun();
    try {
        // Unlike run, the routine is called directly through the Runtime, not through
        // runOnScriptStack.
        Value v = m_rt->call(Value::routine(r), args.data(), int(args.size()));
        if (result)
            *result = std::move(v);
    } catch (const ScriptException& e) {
        if (isHalt(e))
            return halt(e);
        return failRun(e);
    } catch (const std::bad_alloc&) {
        return failRun(ScriptException{QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"), {}, true, {}});
    }
    return ScriptResult::Ok;
}

void Interpreter::clear()
{
    m_program.reset();
    // Clearing also frees every host cell; the program that pointed at them is reset first.
    m_rt->programToken = std::make_shared<char>(0);
    m_host.clear();
    m_hostCells.clear();
    m_error = {};
}

} // namespace velmora::script
