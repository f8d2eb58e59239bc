/*
 * Implements the interpreter's run-time state: a value stack reserved once and built chunk by
 * chunk, the step and depth budget checks, and the entry point for calling a routine value. call
 * runs invoke directly when already inside a script, or on the script stack when a handler arrives
 * from outside. invoke checks the routine and its arguments, builds the frame and runs the
 * routine's body.
 */
#include "script/runtime.h"

#include "data/localization/shown_text.h"
#include "script/native_stack.h"
#include "script/nodes.h"

#include <algorithm>
#include <memory>

namespace velmora::script {

namespace {
// Slots are constructed 16384 at a time, out of the 2^20 that are reserved.
constexpr size_t kStackChunk = size_t(1) << 14;
} // namespace

Runtime::Runtime(std::shared_ptr<Environment> e)
    : env(std::move(e)), rng(std::random_device{}())
{
    // Only reserved here: the pages are touched as slots get constructed.
    sp = static_cast<Value*>(::operator new(kStackSlots * sizeof(Value)));
    stackBase = sp;
    stackEnd = sp;
    // Builds the first chunk. nativeLimit is still 0 here, so the native stack check cannot fire.
    makeRoom(sp + kStackChunk);
}

Runtime::~Runtime()
{
    std::destroy(stackBase, stackEnd);
    ::operator delete(stackBase);
}

void Runtime::enter() { nativeLimit = nativeStackLimit(); }

void Runtime::makeRoom(Value* top)
{
    if (depth >= maxDepth || reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < nativeLimit
        || top > stackBase + kStackSlots)
        fatal(QStringLiteral("Stack overflow: the script calls itself too deeply"));
    if (top <= stackEnd)
        return;
    // Grows by at least one chunk but never past the reservation: with stackEnd at slot 16384 and
    // top at 16400, slots are built up to 32768.
    Value* end = std::min(std::max(top, stackEnd + kStackChunk), stackBase + kStackSlots);
    std::uninitialized_default_construct(stackEnd, end);
    stackEnd = end;
}

void Runtime::write(const QString& text)
{
    if (output)
        output(text);
}

void Runtime::fatal(const QString& message)
{
    throw ScriptException{QStringLiteral("EAbort"), message, {}, true, {}};
}

void Runtime::check()
{
    countdown = kCheckEvery;
    // steps only advances in whole batches, so a limit is noticed up to 4096 steps late: a
    // stepLimit of 10000 stops the script at 12288.
    steps += kCheckEvery;
    if (poll)
        poll();
    if (interruptRequested.load(std::memory_order_relaxed))
        fatal(VTEXT("Script interrumpido por el usuario"));
    if (stepLimit >= 0 && steps > stepLimit)
        fatal(QStringLiteral("Script stopped: step limit reached"));
}

Value Runtime::call(const Value& routine, Value* args, int n)
{
    if (depth == 0) { // a handler run from outside any script
        Value out;
        runOnScriptStack([&] {
            enter();
            out = invoke(routine, args, n);
        });
        return out;
    }
    return invoke(routine, args, n);
}

Value Runtime::invoke(const Value& routine, Value* args, int n)
{
    const Value& rv = routine.deref();
    if (rv.t != VT::Routine || !rv.p)
        raise(QStringLiteral("EScriptError"), QStringLiteral("Procedure or function expected"));
    const auto* r = static_cast<const Routine*>(rv.p);
    if (n > r->nparams || n < r->minArgs())
        raise(QStringLiteral("EScriptError"), QStringLiteral("Wrong number of parameters for '%1'").arg(r->name));
    // The call counts as a step toward the budget before its frame is built.
    tick();
    CallGuard g(*this, r->nslots);
    for (int i = 0; i < n; ++i) {
        // Var and out parameters alias the caller's dereferenced variable; every other parameter
        // gets a copy converted to the parameter's type.
        if (r->modes[size_t(i)] == ParamMode::Var || r->modes[size_t(i)] == ParamMode::Out)
            g.base[i] = Value::reference(&args[i].deref());
        else
            g.base[i] = coerce(args[i], r->ptypes[size_t(i)], fs);
    }
    // Trailing parameters the caller left out take their declared defaults.
    for (int i = n; i < r->nparams; ++i)
        g.base[i] = r->defaults[size_t(i)];
    r->initLocals(g.base);
    Frame f{g.base, nullptr, this};
    execAt(r->body.get(), f);
    // The result is moved out while the guard still holds the frame.
    return r->resultSlot >= 0 ? std::move(g.base[r->resultSlot]) : Value();
}

} // namespace velmora::script
