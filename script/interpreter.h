#pragma once
// Embedding API of the script interpreter. One Interpreter holds one program and
// its run-time state; the Environment (classes, functions, global objects) may be
// shared by many. Nothing throws across this API: every call returns Ok,
// CompileError or RuntimeError, and the error (message, class, line, column) is
// kept in lastError() and passed to the error callback.

#include "script/environment.h"
#include "script/format_settings.h"
#include "script/runtime.h"
#include "script/value.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmora::script {

enum class ScriptResult { Ok, CompileError, RuntimeError };

struct ScriptError {
    ScriptResult kind = ScriptResult::Ok;
    QString message;
    QString className; // run-time errors: the exception class
    int line = 0;
    int column = 0;
    std::optional<int> exitCode; // RunError: the code the program ends with
    // "line:column: message"
    QString text() const;
};

struct Program;

class Interpreter {
public:
    explicit Interpreter(std::shared_ptr<Environment> env = Environment::standard());
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Runtime& runtime() { return *m_rt; }
    Environment& environment() { return *m_rt->env; }
    FormatSettings& formatSettings() { return m_rt->fs; }
    void setOutput(std::function<void(const QString&)> out) { m_rt->output = std::move(out); }
    void setUi(ScriptUi* ui) { m_rt->ui = ui; }
    void setErrorCallback(std::function<void(const ScriptError&)> cb) { m_onError = std::move(cb); }
    void setPoll(std::function<void()> poll) { m_rt->poll = std::move(poll); }
    // Loop iterations and calls a run may take (-1: no limit); for untrusted input.
    void setStepLimit(int64_t steps) { m_rt->stepLimit = steps; }
    void setMaxDepth(int depth) { m_rt->maxDepth = depth; }
    // Comparisons read a Null operand as the empty value of the other side ('' against a
    // text, 0 against a number) instead of Variant's rule (Null equals only Null and
    // orders with nothing). Report templates ask for it; scripts keep Variant's rule.
    void setNullsCompareAsEmpty(bool on) { m_rt->nullsCompareAsEmpty = on; }
    // Safe from any thread: the running script stops with a run-time error.
    void requestInterrupt() { m_rt->interruptRequested = true; }

    // Names visible to the next compile. A variable's type is a type name
    // ("Integer", "String", "Variant", a class name...).
    bool addVariable(const QString& name, const QString& typeName, const Value& value);
    void addObject(const QString& name, const Value& object);
    Value variable(const QString& name) const;
    bool setVariable(const QString& name, const Value& value);

    ScriptResult compile(const QString& source);
    bool isCompiled() const { return m_program != nullptr; }
    // Main block (returns Ok at once for a script without one).
    ScriptResult run();
    // A routine of the program by name (case-insensitive).
    ScriptResult call(const QString& function, std::vector<Value> args, Value* result = nullptr);
    bool hasRoutine(const QString& name) const;
    // Removes the program, the added variables and objects.
    void clear();

    const ScriptError& lastError() const { return m_error; }
    // Whether the last run or call ended in Halt, and the exit code it gave; such a
    // run counts as Ok.
    bool halted() const { return m_halted; }
    int exitCode() const { return m_exitCode; }

private:
    ScriptResult failCompile(const QString& message, int line, int column);
    ScriptResult failRun(const ScriptException& e);
    void startRun();
    static bool isHalt(const ScriptException& e);
    ScriptResult halt(const ScriptException& e);

    std::unique_ptr<Runtime> m_rt;
    std::unique_ptr<Program> m_program;
    std::deque<Value> m_hostCells;
    struct HostEntry {
        QString name;
        Value* cell;
        const Type* type;
    };
    QHash<QString, HostEntry> m_host;
    ScriptError m_error;
    std::function<void(const ScriptError&)> m_onError;
    bool m_halted = false;
    int m_exitCode = 0;
};

} // namespace velmora::script
