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
};

struct CompileError {
    QString message;
    SourcePos pos;
};

[[noreturn]] void raise(const QString& className, const QString& message);
[[noreturn]] void raiseConvert(const QString& message);

} // namespace velmora::script
