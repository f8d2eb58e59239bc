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

    // The value stack holds every frame's slots. Its room is reserved once (frames
    // point into it) and its slots are constructed as calls first reach them, so an
    // interpreter that never recurses deeply costs little memory.
    Value* stackBase = nullptr;
    Value* sp = nullptr;
    Value* stackEnd = nullptr; // end of the constructed slots
    int depth = 0;
    int maxDepth = kDefaultMaxDepth;
    // Lowest native stack address a call may start at: deeper, the script ends with
    // a stack overflow error instead of overflowing the thread's stack. Set for the
    // running thread when a run starts (0: no check).
    uintptr_t nativeLimit = 0;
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
    static constexpr int kDefaultMaxDepth = 20'000;
    static constexpr size_t kStackSlots = size_t(1) << 20;

    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Before a run: the native stack bound of the stack it runs on.
    void enter();
    // A call whose frame does not fit: constructs more slots, or ends the script
    // with a stack overflow error when the depth, the value stack or the thread's
    // own stack is exhausted.
    void makeRoom(Value* top);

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

private:
    Value invoke(const Value& routine, Value* args, int n);
};

} // namespace velmora::script
