// The script host: variables and objects from the host, calling handlers by name,
// compile errors through the dialog interface, interruption, host classes with
// properties, indexed and default properties, methods and events.

#include "script/classes.h"
#include "script/convert.h"
#include "script/qscript.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

using namespace velmora::script;

namespace {

// Stands in for the dialogs: every text passed to showMessage or messageDlg is recorded in order,
// messageDlg returns `answer` whatever buttons are offered, and inputQuery always fills in "typed"
// and reports OK without recording anything.
struct RecordingUi : ScriptUi {
    QStringList shown;
    // Returned by every messageDlg call; a test sets it to 6 to see the value come back through
    // qMsg.
    int answer = 7;
    void showMessage(const QString& text) override { shown << text; }
    int messageDlg(const QString& text, int, int) override
    {
        shown << text;
        return answer;
    }
    bool inputQuery(const QString&, const QString&, QString& value) override
    {
        value = QStringLiteral("typed");
        return true;
    }
};

// Formats with the interpreter's own format settings, so numbers come out with the same separators
// the script sees.
QString text(TQScript& host, const Value& v) { return varToStr(v, host.interpreter().formatSettings()); }

// A host variable declared as Integer starts at 5; the script's handler adds 1 and the host reads
// 6 back afterwards.
TEST(TQScript, HostVariablesAndHandlersCalledByName)
{
    TQScript host;
    host.AddVariable(QStringLiteral("nTotal"), QStringLiteral("Integer"), Value::integer(5));
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "var sLast: string;\n"
        "function DataChange(s: string): string;\n"
        "begin\n"
        "  sLast := s;\n"
        "  nTotal := nTotal + 1;\n"
        "  Result := 'ok:' + Copy(s, 1, 7);\n"
        "end;\n"
        "function Cuenta: Integer; begin Result := nTotal * 10; end;\n")));
    // Copy(s, 1, 7) takes the first seven characters, "DataSet", so the handler returns
    // "ok:DataSet"; the trailing CR LF in the argument reaches sLast unchanged.
    auto r = host.ExecScript(QStringLiteral("DataChange"), QStringLiteral("DataSet=ClientDataSetMaster, Field=TOTAL\r\n"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text(host, *r), QStringLiteral("ok:DataSet"));
    EXPECT_EQ(text(host, host.GetVariable(QStringLiteral("sLast"))),
              QStringLiteral("DataSet=ClientDataSetMaster, Field=TOTAL\r\n"));
    // Looking the variable up as "NTOTAL" passes, so host variable names are matched without
    // regard to case.
    EXPECT_EQ(host.GetVariable(QStringLiteral("NTOTAL")).i, 6);
    // "cuenta" finds the handler declared as Cuenta; it returns nTotal * 10 = 6 * 10 = 60.
    auto c = host.ExecScript(QStringLiteral("cuenta"));
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->i, 60);
    // A script with declarations only has an empty main block.
    auto m = host.ExecScript();
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m->i, 0);
    // Asking for a handler the script does not define fails; the main block is not run in its
    // place.
    auto missing = host.ExecScript(QStringLiteral("FormShow"), QStringLiteral("x"));
    EXPECT_FALSE(missing.ok());
}

TEST(TQScript, CompileErrorShownWithPosition)
{
    RecordingUi ui;
    TQScript host;
    host.interpreter().setUi(&ui);
    // In "  x := ;" the ';' stands in column 8 of the second line, which is where the compiler
    // reports the missing expression.
    EXPECT_FALSE(host.CompileText(QStringLiteral("begin\n  x := ;\nend.")));
    ASSERT_EQ(ui.shown.size(), 1);
    // The single message shown is the error text followed by line and column, separated by a
    // colon.
    EXPECT_EQ(ui.shown[0], QStringLiteral("expression expected but ';' found: 2:8"));
}

TEST(TQScript, CompileScriptFindsTheFileInTheDataFolder)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("f.fs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function Hola(s: string): string; begin Result := 'hola ' + s; end;");
    f.close();
    // The second constructor argument is the data folder; CompileScript resolves the bare file
    // name "f.fs" against it.
    TQScript host(TQScript::globalEnvironment(), dir.path());
    ASSERT_TRUE(host.CompileScript(QStringLiteral("f.fs")));
    EXPECT_EQ(text(host, *host.ExecScript(QStringLiteral("Hola"), QStringLiteral("mundo"))), QStringLiteral("hola mundo"));
    // ClearScript drops the compiled handlers, so Hola can no longer be called.
    host.ClearScript();
    EXPECT_FALSE(host.ExecScript(QStringLiteral("Hola")).ok());
}

TEST(TQScript, EndlessLoopIsStoppedAndHostSurvives)
{
    TQScript host;
    // The loop body swallows every exception with an empty except, yet the run still ends in an
    // error, so reaching the step limit cannot be caught by the script.
    host.interpreter().setStepLimit(100000);
    ASSERT_TRUE(host.CompileText(QStringLiteral("var i: Integer; begin while True do try Inc(i) except end; end.")));
    auto r = host.ExecScript();
    EXPECT_FALSE(r.ok());
    // Interrupt from the host (the GUI's Esc) through the poll hook.
    int polls = 0;
    // With the step limit lifted, only the interrupt asked for from the poll hook ends the loop;
    // the third poll asks for it.
    host.interpreter().setStepLimit(-1);
    host.interpreter().setPoll([&] {
        if (++polls == 3)
            host.interpreter().requestInterrupt();
    });
    r = host.ExecScript();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, QStringLiteral("Script interrumpido por el usuario"));
    // The hook is cleared because it captures the local counter; the next compile and run succeed,
    // so the interrupt request does not carry over to later runs.
    host.interpreter().setPoll({});
    ASSERT_TRUE(host.CompileText(QStringLiteral("begin WriteLn('again'); end.")));
    EXPECT_TRUE(host.ExecScript().ok());
}

// Ten thousand nested calls run, and a runaway recursion ends in a script error
// before the thread's own stack overflows: on the thread that runs the tests, on a
// thread with the default stack size and on a thread with a small one.
TEST(TQScript, DeepRecursionRunsAndRunawayRecursionEndsInAnError)
{
    // runawayOk starts true and runawayError empty, so a script that fails to compile shows up as
    // failed expectations rather than as a pass.
    struct Outcome {
        bool deepOk = false;
        int64_t depth = 0;
        bool runawayOk = true;
        QString runawayError;
    };
    // Builds its own host inside the lambda so that compiling and both runs happen on whichever
    // thread calls it.
    auto exercise = [] {
        Outcome o;
        TQScript host;
        if (!host.CompileText(QStringLiteral(
                "function Down(n: Integer): Integer;\n"
                "var s: string;\n"
                "begin\n"
                "  s := 'x';\n"
                "  if n = 0 then Result := 0 else\n"
                "  try Result := Down(n - 1) + Length(s); finally s := ''; end;\n"
                "end;\n"
                "function Deep: Integer; begin Result := Down(10000); end;\n"
                "function Runaway: Integer; begin Result := Down(100000000); end;\n")))
            return o;
        // Each level of Down keeps a string local and a try/finally, and adds Length('x') = 1 on
        // the way back, so 10000 levels return 10000.
        auto deep = host.ExecScript(QStringLiteral("Deep"));
        o.deepOk = deep.ok();
        o.depth = deep.ok() ? deep->i : -1;
        auto runaway = host.ExecScript(QStringLiteral("Runaway"));
        o.runawayOk = runaway.ok();
        o.runawayError = runaway.ok() ? QString() : runaway.error().text;
        return o;
    };
    const QString overflow = QStringLiteral("Stack overflow: the script calls itself too deeply");

    Outcome here = exercise();
    EXPECT_TRUE(here.deepOk);
    EXPECT_EQ(here.depth, 10000);
    EXPECT_FALSE(here.runawayOk);
    EXPECT_EQ(here.runawayError, overflow);

    // Stack size 0 keeps the thread's default; 256 KiB is the small stack, on which only the
    // runaway case is checked.
    for (uint stackSize : {0u, 256u * 1024u}) { // 0: the default of a new thread
        Outcome there;
        std::unique_ptr<QThread> thread(QThread::create([&] { there = exercise(); }));
        thread->setStackSize(stackSize);
        thread->start();
        // Waits up to 120 s for the thread; the runaway recursion must stop well before that.
        ASSERT_TRUE(thread->wait(120000));
        if (stackSize == 0) {
            EXPECT_TRUE(there.deepOk);
            EXPECT_EQ(there.depth, 10000);
        }
        EXPECT_FALSE(there.runawayOk) << stackSize;
        EXPECT_EQ(there.runawayError, overflow) << stackSize;
    }
}

TEST(TQScript, DialogsGoThroughTheUi)
{
    RecordingUi ui;
    TQScript host;
    // Without this the dialogs would not reach the recording interface.
    host.interpreter().setUi(&ui);
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "function Ask: string;\n"
        "begin\n"
        "  ShowMessage('uno');\n"
        "  if MessageDlg('dos', mtConfirmation, [mbYes, mbNo], 0) = mrNo then Result := InputBox('t', 'p', 'def');\n"
        "end;")));
    // The interface answers 7, which the script compares with mrNo; the comparison holds, so
    // InputBox runs and returns the "typed" text from inputQuery.
    auto r = host.ExecScript(QStringLiteral("Ask"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text(host, *r), QStringLiteral("typed"));
    // Only the two message texts are recorded; InputBox goes through inputQuery, which records
    // nothing.
    EXPECT_EQ(ui.shown, QStringList({QStringLiteral("uno"), QStringLiteral("dos")}));
}

TEST(TQScript, QuestionsNobodyAnswersAreDeclined)
{
    // No dialogs anywhere (a headless run): a question is never answered Yes by itself.
    TQScript host;
    // With no dialog interface set, each question's text is written to the output, one line per
    // question.
    QString out;
    host.interpreter().setOutput([&out](const QString& t) { out += t; });
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "function Ask: string;\n"
        "begin\n"
        "  Result := IntToStr(qMsg('¿Seguro?', 0, 0)) + ' ' +\n"
        "    IntToStr(MessageDlg('a', mtConfirmation, mbYesNoCancel, 0)) + ' ' +\n"
        "    IntToStr(MessageDlg('b', mtConfirmation, mbYesNo, 0)) + ' ' +\n"
        "    IntToStr(MessageDlg('c', mtError, mbAbortRetryIgnore, 0)) + ' ' +\n"
        "    IntToStr(MessageDlg('d', mtInformation, [mbOK], 0)) + ' ' +\n"
        "    IntToStr(MessageDlg('e', mtWarning, [mbYes, mbYesToAll], 0)) + ' ' + InputBox('t', 'p', 'def');\n"
        "end;")));
    auto r = host.ExecScript(QStringLiteral("Ask"));
    ASSERT_TRUE(r.ok());
    // No, Cancel, No, Abort, OK, and nothing for a box that offers only Yes.
    EXPECT_EQ(text(host, *r), QStringLiteral("7 2 7 3 1 0 def"));
    EXPECT_EQ(out, QStringLiteral("¿Seguro?\na\nb\nc\nd\ne\n"));
}

TEST(TQScript, HostsUseTheDefaultDialogsAcrossClearScript)
{
    RecordingUi ui;
    ui.answer = 6;
    // Installs a process-wide default; it is reset to nullptr right after the run, before any
    // assertion can return early, so no host is left pointing at this local object.
    setDefaultScriptUi(&ui);
    TQScript made; // before and after the installation alike
    // ClearScript must keep the default interface the host picked up.
    made.ClearScript();
    ASSERT_TRUE(made.CompileText(QStringLiteral("function Ask: Integer; begin Result := qMsg('¿Seguro?', 0, 0); end;")));
    auto r = made.ExecScript(QStringLiteral("Ask"));
    setDefaultScriptUi(nullptr);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->i, 6);
    EXPECT_EQ(ui.shown, QStringList{QStringLiteral("¿Seguro?")});
}

// qCmdExec: the program runs with its parameters split as a shell splits words, but
// no shell ever sees them; waited for, its exit code is the result.
TEST(TQScript, CmdExecRunsTheProgramWithItsParametersAndGivesItsExitCode)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("args.sh"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The helper program writes each argument it receives on its own line into the file named by
    // $OUT and exits with 3.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OUT\"\nexit 3\n");
    f.close();
    // The owner must be able to execute the helper, or qCmdExec could not start it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Polls up to 250 times 20 ms (5 s) for the file, then waits another 50 ms so a program that
    // was not waited for has finished writing; a file that never appears gives an empty string.
    const auto argsWritten = [&](const QString& file) {
        QFile out(dir.filePath(file));
        for (int i = 0; i < 250 && !out.exists(); ++i)
            QThread::msleep(20);
        QThread::msleep(50);
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
    };

    TQScript host;
    // arg() fills '%1' with the temporary folder, passed as the third argument; the bare name
    // 'args.sh' can only be found through it, since the helper exists nowhere else.
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "function Run(sMode: string): string;\n"
        "begin\n"
        "  Result := IntToStr(qCmdExec('args.sh', '\"a b\" c \"d;e\" ñ; touch hacked', '%1', 1, sMode));\n"
        "end;\n"
        "function Missing(sMode: string): string;\n"
        "begin\n"
        "  Result := IntToStr(qCmdExec('no-such-program-x', '', '', 1, sMode));\n"
        "end;").arg(dir.path())));
    // The child inherits OUT, so each run writes to its own file.
    qputenv("OUT", dir.filePath(QStringLiteral("waited.txt")).toUtf8());
    auto waited = host.ExecScript(QStringLiteral("Run"), QStringLiteral("wait"));
    ASSERT_TRUE(waited.ok());
    EXPECT_EQ(text(host, *waited), QStringLiteral("3"));
    // Quotes group "a b" and "d;e", and the semicolons stay inside words, including "ñ;"; "touch"
    // and "hacked" arrive as two plain arguments.
    EXPECT_EQ(argsWritten(QStringLiteral("waited.txt")), QStringLiteral("a b\nc\nd;e\nñ;\ntouch\nhacked\n"));
    // No file named hacked exists, so the text after the semicolon was never run as a command.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("hacked"))));

    // Empty mode: started, not waited for; the Windows shell's codes (> 32 started).
    qputenv("OUT", dir.filePath(QStringLiteral("opened.txt")).toUtf8());
    auto opened = host.ExecScript(QStringLiteral("Run"), QString());
    ASSERT_TRUE(opened.ok());
    // Any result above 32 means the program was started; this one is 42.
    EXPECT_EQ(text(host, *opened), QStringLiteral("42"));
    EXPECT_EQ(argsWritten(QStringLiteral("opened.txt")), QStringLiteral("a b\nc\nd;e\nñ;\ntouch\nhacked\n"));
    qunsetenv("OUT");

    // A program that cannot be found gives 2 when not waited for and -1 when waited for.
    EXPECT_EQ(text(host, *host.ExecScript(QStringLiteral("Missing"), QString())), QStringLiteral("2"));
    EXPECT_EQ(text(host, *host.ExecScript(QStringLiteral("Missing"), QStringLiteral("wait"))), QStringLiteral("-1"));
}

// A host class with a plain, an indexed default property, a method and an event.
struct Counter : ObjectBase {
    // Read and written by the Value property and raised by Bump.
    int64_t value = 0;
    // Backs the indexed Names property; starts with two entries so indexes 0 and 1 are valid.
    QStringList names{QStringLiteral("a"), QStringLiteral("b")};
    using ObjectBase::ObjectBase;
};

TEST(HostClasses, PropertiesMethodsAndEvents)
{
    auto env = Environment::standard();
    ClassInfo& cls = env->addClass(QStringLiteral("TCounter"), QStringLiteral("TComponent"));
    // Value ignores the index arguments; the setter converts whatever the script assigns with the
    // runtime's format settings.
    cls.property(
        QStringLiteral("Value"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(static_cast<Counter*>(o)->value); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { static_cast<Counter*>(o)->value = toInt(v, rt.fs); });
    // Names takes one index argument (the trailing 1); the getter uses QStringList::value, so an
    // index outside the list reads as an empty string.
    cls.property(
        QStringLiteral("Names"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) { return Value::string(static_cast<Counter*>(o)->names.value(int(toInt(i[0], rt.fs)))); },
        [](Runtime& rt, ObjectBase* o, const Value* i, int, const Value& v) {
            static_cast<Counter*>(o)->names[int(toInt(i[0], rt.fs))] = toStr(v, rt.fs);
        },
        1);
    // Makes Counter1[1] mean Counter1.Names[1].
    cls.defaultIndexed(QStringLiteral("Names"));
    // Bump takes zero or one argument: none adds 1, one adds its value. The handler is looked up
    // under the lowercase key "onchange" and called with the object itself as Sender.
    cls.method(QStringLiteral("Bump"), 0, 1, [](Runtime& rt, ObjectBase* o, Value* a, int n) {
        auto* c = static_cast<Counter*>(o);
        c->value += n > 0 ? toInt(a[0], rt.fs) : 1;
        if (c->events.contains(QStringLiteral("onchange"))) {
            Value self = Value::heap(VT::Object, o);
            rt.call(c->events.value(QStringLiteral("onchange")), &self, 1);
        }
        return Value::integer(c->value);
    });
    cls.event(QStringLiteral("OnChange"));
    Value obj = Value::heap(VT::Object, new Counter(&cls));

    Interpreter in(env);
    QString out;
    in.setOutput([&out](const QString& t) { out += t; });
    in.addObject(QStringLiteral("Counter1"), obj);
    ASSERT_EQ(in.compile(QStringLiteral(
                  "procedure Changed(Sender: TObject);\n"
                  "begin WriteLn('changed ', TCounter(Sender).Value); end;\n"
                  "begin\n"
                  "  Counter1.OnChange := Changed;\n"
                  "  Counter1.Value := 40;\n"
                  "  Counter1.Bump;\n"
                  "  WriteLn(Counter1.Bump(2), ' ', Counter1[1], Counter1.Names[0]);\n"
                  "  Counter1[1] := 'z';\n"
                  "  with Counter1 do WriteLn(Value, Names[1]);\n"
                  "  WriteLn(Counter1.ClassName, ' ', Counter1 is TComponent);\n"
                  "end.")),
              ScriptResult::Ok)
        << in.lastError().text().toStdString();
    ASSERT_EQ(in.run(), ScriptResult::Ok) << in.lastError().text().toStdString();
    // Value := 40 then Bump gives 41 and "changed 41"; Bump(2) gives 43 and prints "changed 43"
    // before the WriteLn that called it; Counter1[1] is "b" and Names[0] is "a", so "43 ba"; after
    // Counter1[1] := 'z' the with block prints "43z".
    EXPECT_EQ(out, QStringLiteral("changed 41\nchanged 43\n43 ba\n43z\nTCounter TRUE\n"));
}

TEST(HostClasses, ComponentsOwnedAndFoundByName)
{
    TQScript host;
    QString out;
    host.interpreter().setOutput([&out](const QString& t) { out += t; });
    // Freeing the form also frees the component it owns, so Assigned(b) is then FALSE and the
    // final assignment through b raises an error.
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "var f: TForm; b: TComponent;\n"
        "begin\n"
        "  f := TForm.Create(nil);\n"
        "  b := TComponent.Create(f);\n"
        "  b.Name := 'ButtonAceptar'; b.Tag := 7;\n"
        "  WriteLn(f.ComponentCount, ' ', f.Components[0].Name, ' ', qFindComponent(f, 'ButtonAceptar').Tag);\n"
        "  WriteLn(Assigned(qFindComponent(f, 'Nada')), ' ', b.Owner = f);\n"
        "  f.Free;\n"
        "  WriteLn(Assigned(b));\n"
        "  b.Tag := 1;\n"
        "end.")));
    auto r = host.ExecScript();
    // Output stops before the failing statement; the run fails, and the error points at the last
    // statement, `b.Tag := 1`.
    EXPECT_EQ(out, QStringLiteral("1 ButtonAceptar 7\nFALSE TRUE\nFALSE\n"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(host.interpreter().lastError().line, 10);
}

// Two fields: index 0 is "Nombre", index 1 is "ID_INGRESOS", each with a fixed text.
struct Fields : FieldSource {
    int fieldCount() const override { return 2; }
    QString fieldName(int i) const override { return i ? QStringLiteral("ID_INGRESOS") : QStringLiteral("Nombre"); }
    QString fieldText(int i) const override { return i ? QStringLiteral("16A00042") : QStringLiteral("Suministros Norte"); }
};

TEST(FillVars, ReplacesMarkersOfFieldsCaseSensitively)
{
    const Fields f;
    EXPECT_EQ(FillVars(f, QStringLiteral("Factura [ID_INGRESOS] de [Nombre]")),
              QStringLiteral("Factura 16A00042 de Suministros Norte"));
    EXPECT_EQ(FillVars(f, QStringLiteral("sin marcas")), QStringLiteral("sin marcas"));
    // A marker whose case differs from the field name, or that names no field, is left as written.
    EXPECT_EQ(FillVars(f, QStringLiteral("[nombre] [Pais]")), QStringLiteral("[nombre] [Pais]"));
}

} // namespace
