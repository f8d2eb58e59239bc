#pragma once
// Errors raised while a script compiles or runs. Inside the interpreter a run-time
// error is a C++ exception (ScriptException) that script try/except blocks can
// catch; the embedding API catches whatever is left, so nothing crosses it.

#include "script/value.h"

#include <QString>

namespace velmora::script {

struct SourcePos {
    int line = 0;
    int column = 0;
};

struct ScriptException {
    QString className; // "Exception", "EConvertError", "EDivByZero"...
    QString message;
    SourcePos pos;
    // Interruption, step budget and depth limit: handlers of the script cannot
    // swallow them (finally blocks still run).
    bool fatal = false;
    Value object; // the raised exception object, when the script made one
    // Halt and RunError: the program ends here with exitCode. Neither handlers nor
    // finally blocks run, as in a compiled program.
    bool endsProgram = false;
    int exitCode = 0;
};

// The className of the exception Halt raises; RunError's is an error like any other.
inline constexpr const char* kHaltClass = "$halt";

struct CompileError {
    QString message;
    SourcePos pos;
};

[[noreturn]] void raise(const QString& className, const QString& message);
[[noreturn]] void raiseConvert(const QString& message);

} // namespace velmora::script
