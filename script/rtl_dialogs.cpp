// Dialog functions. They go through the interpreter's ScriptUi (its own or the
// default one); without any (a headless run) the text goes to the output and the
// question gets its declining answer: nobody said Yes.

#include "script/convert.h"
#include "script/library.h"
#include "script/runtime.h"

#include <atomic>

namespace velmora::script {

namespace {

// A process-wide fallback UI held in an atomic, so it can be set and read from different threads
// without a torn pointer.
std::atomic<ScriptUi*> g_defaultUi{nullptr};

// Converts the Buttons argument into a bit mask in which bit i stands for the mb constant with
// value i. A set copies its bits 0..15. An array ORs each element, clamped to 0..15, so [mbYes,
// mbCancel] = [0, 3] gives 1 | 8 = 9. Any other value, including a single integer, yields mbOK
// alone.
int buttonBits(Runtime& rt, const Value& v)
{
    const Value& d = v.deref();
    if (d.t == VT::Set && d.h) {
        int bits = 0;
        for (int i = 0; i < 16; ++i)
            if (d.as<SetObj>()->bits.test(size_t(i)))
                bits |= 1 << i;
        return bits;
    }
    if (d.t == VT::Array && d.h) {
        int bits = 0;
        for (const Value& e : d.as<ArrayObj>()->items)
            bits |= 1 << std::clamp<int64_t>(toInt(e, rt.fs), 0, 15);
        return bits;
    }
    return 1 << 2; // mbOK
}

} // namespace

void setDefaultScriptUi(ScriptUi* ui) { g_defaultUi.store(ui); }

ScriptUi* defaultScriptUi() { return g_defaultUi.load(); }

// Picks the first button present in this order. mbYesNoCancel (bits 0, 1, 3) has bit 3 and gives 2
// (mrCancel). mbYesNo falls to bit 1 and gives 7 (mrNo). A mask holding only mbYes matches nothing
// and gives 0 (mrNone).
int unansweredResult(int buttons)
{
    // mbCancel -> mrCancel, mbNo -> mrNo, mbAbort -> mrAbort, mbNoToAll -> mrNoToAll,
    // mbOK -> mrOk.
    const int order[][2] = {{3, 2}, {1, 7}, {4, 3}, {8, 9}, {2, 1}};
    for (const auto& [bit, result] : order)
        if (buttons & (1 << bit))
            return result;
    return 0;
}

void registerDialogLibrary(Environment& env)
{
    auto add = [&](const char* decl, NativeFn fn) { env.addFunction(QString::fromUtf8(decl), std::move(fn)); };
    const char* mt[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"};
    for (int i = 0; i < 5; ++i)
        env.addConstant(QString::fromLatin1(mt[i]), Value::integer(i), &builtinTypes().integer);
    const char* mb[] = {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
                        "mbYesToAll", "mbHelp", "mbClose"};
    // Each mb constant's value is its index, which is the bit position that buttonBits and setOf
    // use. mbOK is therefore 2, matching the default 1 << 2.
    for (int i = 0; i < 12; ++i)
        env.addConstant(QString::fromLatin1(mb[i]), Value::integer(i), &builtinTypes().integer);
    // The combined button constants are heap sets rather than integers, so buttonBits takes its
    // set branch for them.
    auto setOf = [](std::initializer_list<int> bits) {
        auto* s = new SetObj;
        for (int b : bits)
            s->bits.set(size_t(b));
        return Value::heap(VT::Set, s);
    };
    env.addConstant(QStringLiteral("mbYesNo"), setOf({0, 1}), &builtinTypes().variant);
    env.addConstant(QStringLiteral("mbYesNoCancel"), setOf({0, 1, 3}), &builtinTypes().variant);
    env.addConstant(QStringLiteral("mbOKCancel"), setOf({2, 3}), &builtinTypes().variant);
    env.addConstant(QStringLiteral("mbAbortRetryIgnore"), setOf({4, 5, 6}), &builtinTypes().variant);
    const char* mr[] = {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes", "mrNo", "mrAll",
                        "mrNoToAll", "mrYesToAll"};
    for (int i = 0; i < 11; ++i)
        env.addConstant(QString::fromLatin1(mr[i]), Value::integer(i), &builtinTypes().integer);

    add("procedure ShowMessage(const Msg: string)", [](Runtime& rt, Value* a, int) {
        if (ScriptUi* ui = rt.dialogs())
            ui->showMessage(a[0].str());
        else
            rt.write(a[0].str() + QLatin1Char('\n'));
        return Value();
    });
    add("function MessageDlg(const Msg: string; DlgType: Integer; Buttons: Variant; HelpCtx: Integer = 0): Integer",
        [](Runtime& rt, Value* a, int) {
            // The mask is computed before the UI check, so the dialog and the headless answer both
            // see the same buttons.
            const int bits = buttonBits(rt, a[2]);
            if (ScriptUi* ui = rt.dialogs())
                return Value::integer(ui->messageDlg(a[0].str(), int(a[1].i), bits));
            rt.write(a[0].str() + QLatin1Char('\n'));
            return Value::integer(unansweredResult(bits));
        });
    add("function InputBox(const ACaption, APrompt, ADefault: string): string", [](Runtime& rt, Value* a, int) {
        // v starts as the default. The edited text is returned only when inputQuery reports
        // acceptance; otherwise the original ADefault argument itself comes back.
        QString v = a[2].str();
        if (ScriptUi* ui = rt.dialogs(); ui && ui->inputQuery(a[0].str(), a[1].str(), v))
            return Value::string(v);
        return a[2];
    });
    add("function InputQuery(const ACaption, APrompt: string; var Value: Variant): Boolean", [](Runtime& rt, Value* a, int) {
        // The current value of the var argument, converted to text, is the initial input. The
        // variable is overwritten, as a string, only when the query is accepted.
        QString v = toStr(a[2], rt.fs);
        if (ScriptUi* ui = rt.dialogs(); ui && ui->inputQuery(a[0].str(), a[1].str(), v)) {
            a[2].deref() = Value::string(v);
            return Value::boolean(true);
        }
        return Value::boolean(false);
    });
}

} // namespace velmora::script
