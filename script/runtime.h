#pragma once
// The state of one running interpreter: value stack, call depth, budget checks,
// locale, the host's output and dialogs. Every run-time error unwinds to the one
// protected call in Interpreter.

#include "script/environment.h"
#include "script/errors.h"
#include "script/format_settings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <random>

namespace velmora::script {

// Dialogs of the script's standard functions. The GUI layer supplies one; the
// default writes to the host output and answers with the default button.
class ScriptUi {
public:
    virtual ~ScriptUi() = default;
    virtual void showMessage(const QString& text) = 0;
    // type: 0 warning, 1 error, 2 information, 3 confirmation, 4 custom; buttons:
    // set of mbYes=0, mbNo=1, mbOK=2, mbCancel=3, ... as bits. Returns mrXxx.
    virtual int messageDlg(const QString& text, int type, int buttons) = 0;
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
};

// The dialogs of every interpreter that was given none of its own: the program
// installs its windows' dialogs once at start, velmora-cli its console. With none
// installed nobody can answer, so every question gets its declining answer.
void setDefaultScriptUi(ScriptUi* ui);
ScriptUi* defaultScriptUi();
// The answer of a box nobody answered: Cancel, No, Abort or No to all when offered
// (declining leaves things as they were), OK for a plain notice, else mrNone.
int unansweredResult(int buttons);

struct Routine;

class Runtime {
public:
    explicit Runtime(std::shared_ptr<Environment> env);

    std::shared_ptr<Environment> env;
    FormatSettings fs = FormatSettings::spanish();
    std::function<void(const QString&)> output; // Write/WriteLn text (line breaks included)
    ScriptUi* ui = nullptr; // this interpreter's own dialogs; null: defaultScriptUi()
    std::function<void()> poll; // called every few thousand steps (the GUI checks Esc here)

    std::vector<Value> stack;
    Value* sp = nullptr;
    Value* stackEnd = nullptr;
    int depth = 0;
    int maxDepth = 1000;
    std::atomic<bool> interruptRequested{false};
    int64_t stepLimit = -1; // loop iterations and calls allowed; -1 without limit
    bool nullsCompareAsEmpty = false; // Interpreter::setNullsCompareAsEmpty
    int64_t steps = 0;
    int countdown = kCheckEvery;
    std::mt19937 rng;
    QString currentException; // message of the exception being handled
    // Lives as long as the compiled program: handlers kept outside the script (the
    // events of record sets) hold it weakly and do nothing once it is gone.
    std::shared_ptr<char> programToken = std::make_shared<char>(0);

    static constexpr int kCheckEvery = 4096;

    void write(const QString& text);
    ScriptUi* dialogs() const { return ui ? ui : defaultScriptUi(); }
    // Back edges of loops and calls: cheap countdown, then the real checks.
    void tick()
    {
        if (--countdown <= 0)
            check();
    }
    void check();
    [[noreturn]] void fatal(const QString& message);

    // Calls a routine value (a script procedure or a native function) with values.
    Value call(const Value& routine, Value* args, int n);
};

} // namespace velmora::script
