// The program's built-in script functions, each registered by its declaration
// text. Pure ones are served here; those that need the database, the mail or the
// windows call the services the data module installs (ScriptServices).

#include "data/banking/bank_text.h"
#include "data/banking/decimal_round.h"
#include "data/banking/iban.h"
#include "data/localization/shown_text.h"
#include "script/classes.h"
#include "script/convert.h"
#include "script/dataset_classes.h"
#include "script/errors.h"
#include "script/qscript.h"
#include "script/runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>

namespace velmora::script {

namespace {

// Shorthand for the string-returning functions below.
Value S(QString s) { return Value::string(std::move(s)); }

// Returns the service unchanged, so the caller can invoke it in the same expression. A service
// that is not installed raises EScriptError naming the function instead of being called empty.
template <class F>
const F& need(const F& fn, const char* name)
{
    if (!fn)
        raiseError(Error(VTEXT("%1: servicio no disponible."), {QLatin1String(name)}), QStringLiteral("EScriptError"));
    return fn;
}

// Service errors are raised as the plain Exception class, so a script's handler for Exception
// catches them.
[[noreturn]] void fail(const Error& e) { raiseError(e, QStringLiteral("Exception")); }

// Gives an empty string when no data folder service is installed; qExtFunction then does nothing.
QString dataFolder()
{
    const auto& f = scriptServices().dataFolder;
    return f ? f() : QString();
}

// What qCmdExec runs: a program found as given, in the folder, or on PATH; or the
// desktop's handler for anything else that exists or is an address.
struct CmdTarget {
    QString program;
    QStringList arguments;
    bool found = true;
};

// Tries these in order. A relative file is taken from sDir when it exists there; otherwise it is
// used as given. An executable file runs directly, with the parameters split into words. A bare
// name with no slash that is not a file is looked up on PATH. Anything else that exists, and any
// URL or mailto: address, goes to xdg-open. Otherwise found is false. Example: "report.pdf" in
// sDir becomes xdg-open with its absolute path, and sParams is dropped.
CmdTarget cmdTarget(const QString& file, const QString& params, const QString& dir)
{
    QString path = file;
    if (QFileInfo(file).isRelative() && !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(file)))
        path = QDir(dir).filePath(file);
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return {info.absoluteFilePath(), QProcess::splitCommand(params)};
    if (!info.exists() && !file.contains(QLatin1Char('/'))) {
        const QString onPath = QStandardPaths::findExecutable(file);
        if (!onPath.isEmpty())
            return {onPath, QProcess::splitCommand(params)};
    }
    // A document, a folder or an address: the parameters are the handler's business,
    // and xdg-open takes none.
    if (info.exists())
        return {QStringLiteral("xdg-open"), {info.absoluteFilePath()}};
    if (file.contains(QLatin1String("://")) || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return {QStringLiteral("xdg-open"), {file}};
    return {QString(), {}, false};
}

} // namespace

// Each entry pairs a declaration, which gives the name, parameters and defaults scripts see, with
// a native function that reads its arguments from a in declaration order.
void registerProgramFunctions(Environment& env)
{
    auto add = [&](const char* decl, NativeFn fn) { env.addFunction(QString::fromUtf8(decl), std::move(fn)); };

    // nDigits is narrowed to int before velmora::qRound rounds the value.
    add("function qRound(dValue: double; nDigits: integer = 2): double",
        [](Runtime&, Value* a, int) { return Value::real(velmora::qRound(a[0].d, int(a[1].i))); });
    add("function qReplace(s, t, r: string): string", [](Runtime&, Value* a, int) {
        QString s = a[0].str();
        // An empty search string returns s untouched, because QString::replace with an empty
        // pattern would insert r between every character.
        if (a[1].str().isEmpty())
            return S(s);
        return S(s.replace(a[1].str(), a[2].str(), Qt::CaseSensitive));
    });
    add("function qLocalize(sValue: string; sLang: string = ''): string", [](Runtime&, Value* a, int) {
        // Without a localize service the text comes back as given.
        const auto& fn = scriptServices().localize;
        return S(fn ? fn(a[0].str(), a[1].str()) : a[0].str());
    });
    add("function qMsg(sValue: string; nType, nButtons: integer): integer", [](Runtime& rt, Value* a, int) {
        // 0: Yes/No confirmation (6 / 7); -1: plain message, 0; others: nothing.
        // Nobody to ask (a headless run): the confirmation is not given, No.
        if (a[1].i == 0) {
            // Mask of the first two button bits. The same mask goes to the dialog and to
            // unansweredResult, so both work with the same buttons.
            const int yesNo = (1 << 0) | (1 << 1);
            if (ScriptUi* ui = rt.dialogs())
                return Value::integer(ui->messageDlg(a[0].str(), 3, yesNo));
            // Without dialogs, the question is written to the script output, so the log shows what
            // was asked.
            rt.write(a[0].str() + QLatin1Char('\n'));
            return Value::integer(unansweredResult(yesNo));
        }
        if (a[1].i == -1) {
            if (ScriptUi* ui = rt.dialogs())
                ui->showMessage(a[0].str());
            else
                rt.write(a[0].str() + QLatin1Char('\n'));
            return Value::integer(0);
        }
        // Any other nType shows nothing and returns an empty value.
        return Value();
    });
    add("function qAlert(c, t: string; nImg: integer = 0): string", [](Runtime& rt, Value* a, int) {
        const auto& fn = scriptServices().alert;
        // The alert service gets the two texts and the image number. Without the service, the two
        // texts go to the script output. The result is always an empty string.
        if (fn)
            fn(a[0].str(), a[1].str(), int(a[2].i));
        else
            rt.write(a[0].str() + QStringLiteral(": ") + a[1].str() + QLatin1Char('\n'));
        return S(QString());
    });
    add("function qGetNextDataBaseId(sTable, sField, sContains: string): string", [](Runtime&, Value* a, int) {
        // The service returns either a result or an error; an error is raised through fail.
        const auto r = need(scriptServices().nextDataBaseId, "qGetNextDataBaseId")(a[0].str(), a[1].str(), a[2].str());
        if (!r.ok())
            fail(r.error());
        return S(*r);
    });
    add("function qFindComponent(sObject: TComponent; sComponent: string): TComponent", [](Runtime&, Value* a, int) {
        // The owner argument is dereferenced and must be a live component; anything else, or a
        // freed owner, gives nil. find is virtual, so hosts whose components live elsewhere answer
        // from there.
        const Value& o = a[0].deref();
        auto* owner = o.t == VT::Object && o.h ? dynamic_cast<ComponentObject*>(o.as<ObjectBase>()) : nullptr;
        if (!owner || owner->freed)
            return Value::nil();
        ComponentObject* c = owner->find(a[1].str());
        return c ? Value::heap(VT::Object, c) : Value::nil();
    });
    add("function qFileExists(sValue: string): boolean", [](Runtime&, Value* a, int) {
        // Uses isFile, so an existing folder gives false.
        return Value::boolean(QFileInfo(a[0].str()).isFile());
    });
    add("function qGetCurrentValue(sFormList: TForm; sField: string): string", [](Runtime&, Value* a, int) {
        return S(need(scriptServices().currentValue, "qGetCurrentValue")(a[0].deref(), a[1].str()));
    });
    add("function qGetXMLData(pDS: TDataSet; sXML: string): string", [](Runtime&, Value* a, int) {
        // A nil data set raises EAccessViolation, and XML that fails to load raises its error.
        // After a load, the field lookups cached by name and by index are emptied, and the record
        // set's XML as it now stands is returned.
        DataSetObject* ds = dataSetObject(a[0]);
        if (!ds)
            raise(QStringLiteral("EAccessViolation"), QStringLiteral("qGetXMLData: the data set is nil"));
        if (Status s = ds->recordSet().setXmlData(a[1].str()); !s.ok())
            raiseError(s.error());
        ds->fieldsByName.clear();
        ds->fieldsByIndex.clear();
        return S(ds->recordSet().xmlData());
    });
    add("function qSignXMLFile(sFileIn, sFileOut: string): string", [](Runtime&, Value* a, int) {
        // On success the result is always an empty string; a failure raises.
        const auto r = need(scriptServices().signXmlFile, "qSignXMLFile")(a[0].str(), a[1].str());
        if (!r.ok())
            fail(r.error());
        return S(QString());
    });
    add("function qGetPlainText(sIn: string): string", [](Runtime&, Value* a, int) {
        return S(need(scriptServices().plainText, "qGetPlainText")(a[0].str()));
    });
    // Arguments by position as the program always passed them: 1st recipient,
    // 2nd subject, 3rd body, 4th attachments.
    add("function qSendMail(sTo, sFiles, sSubject, sBody: string; bDialog : boolean = true): integer", [](Runtime&, Value* a, int) {
        // The four texts go to the service in the order the script passed them. Success returns 1;
        // a failure raises.
        const auto r = need(scriptServices().sendMail, "qSendMail")(a[0].str(), a[1].str(), a[2].str(), a[3].str());
        if (!r.ok())
            fail(r.error());
        return Value::integer(1);
    });
    add("function qRemoveSpanishChars(s: string): string",
        [](Runtime&, Value* a, int) { return S(velmora::RemoveSpanishChars(a[0].str())); });
    add("function qSEPAIBAN(sCCC, sPais: string): string", [](Runtime&, Value* a, int) {
        // qSEPAIBAN and qSEPABIC below return the library's result or raise its error as an
        // Exception.
        const auto r = velmora::qSEPAIBAN(a[0].str(), a[1].str());
        if (!r.ok())
            fail(r.error());
        return S(*r);
    });
    add("function qSEPABIC(sNIF, sPais, sSufijo: string): string", [](Runtime&, Value* a, int) {
        const auto r = velmora::qSEPABIC(a[0].str(), a[1].str(), a[2].str());
        if (!r.ok())
            fail(r.error());
        return S(*r);
    });
    // libqext.so from the data folder: int qFunction(const char16_t*, const char16_t*).
    add("function qExtFunction(sFunction, sParams: string): string", [](Runtime&, Value* a, int) {
        // BusyScope is held for the whole call. Every path returns an empty value, so a missing
        // folder, a library that does not load or a missing qFunction symbol all end without a
        // message.
        BusyScope busy;
        const QString folder = dataFolder();
        if (folder.isEmpty())
            return Value();
        QLibrary lib(QDir(folder).filePath(QStringLiteral("libqext.so")));
        if (!lib.load())
            return Value();
        using Fn = int (*)(const char16_t*, const char16_t*);
        if (auto fn = reinterpret_cast<Fn>(lib.resolve("qFunction"))) {
            const QString f = a[0].str(), p = a[1].str();
            // The UTF-16 buffers of f and p stay alive until the call returns. The library is
            // unloaded right after, so nothing it starts may outlive the call.
            fn(reinterpret_cast<const char16_t*>(f.utf16()), reinterpret_cast<const char16_t*>(p.utf16()));
        }
        lib.unload();
        return Value();
    });
    add("function qFillVars(pDS: TDataSet; sText: string): string", [](Runtime&, Value* a, int) {
        // With no data set, the text argument comes back exactly as it was passed.
        DataSetObject* ds = dataSetObject(a[0]);
        if (!ds)
            return a[1];
        // Adapts the record set to FieldSource, so FillVars sees each field's name and its value
        // as text, by position.
        struct Src : FieldSource {
            recordset::RecordSet& rs;
            explicit Src(recordset::RecordSet& r) : rs(r) {}
            int fieldCount() const override { return rs.fieldCount(); }
            QString fieldName(int i) const override { return rs.field(i)->fieldName(); }
            QString fieldText(int i) const override { return rs.field(i)->asString(); }
        } src(ds->recordSet());
        return S(FillVars(src, a[1].str()));
    });
    add("function qGetInetURL(sURL, sFile, sEncoding: string): string", [](Runtime&, Value* a, int) {
        // Same shape as the other service calls, with BusyScope held while the service runs.
        BusyScope busy;
        const auto r = need(scriptServices().getInetUrl, "qGetInetURL")(a[0].str(), a[1].str(), a[2].str());
        if (!r.ok())
            fail(r.error());
        return S(*r);
    });
    // Empty mode: the shell's "open", not waited for; the result keeps the Windows
    // shell's codes scripts test: above 32 when started (42), 2 when there is no
    // such file, 31 when nothing could open it. Other modes: the program runs with its
    // parameters (split as a shell splits words, no shell involved) in sDir, is waited
    // for, and its exit code is the result (-1 when it could not run or crashed).
    add("function qCmdExec(sFile, sParams, sDir: string; nShow: integer; sMode: string = ''): integer", [](Runtime&, Value* a, int) {
        BusyScope busy;
        const QString dir = a[2].str();
        // The target is resolved once and used by both modes.
        const CmdTarget target = cmdTarget(a[0].str(), a[1].str(), dir);
        if (a[4].str().isEmpty()) {
            // Not found gives 2 here but -1 in the waited mode below.
            if (!target.found)
                return Value::integer(2);
            // startDetached starts the program in sDir and does not wait, so the result only tells
            // whether the program started.
            const bool started = QProcess::startDetached(target.program, target.arguments, dir);
            return Value::integer(started ? 42 : 31);
        }
        if (!target.found)
            return Value::integer(-1);
        QProcess p;
        if (!dir.isEmpty())
            p.setWorkingDirectory(dir);
        // The child's output goes straight to this process's own stdout and stderr instead of
        // being buffered in p.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(target.program, target.arguments);
        // Both waits have no timeout, so the script blocks until the program ends. A crash counts
        // as a failure and gives -1.
        if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
            return Value::integer(-1);
        return Value::integer(p.exitCode());
    });
    add("function qGetImageCanvas(pIMG: TImage): TCanvas", [](Runtime&, Value* a, int) {
        // The image argument is dereferenced and passed to the imageCanvas service, whose value is
        // returned as is.
        return need(scriptServices().imageCanvas, "qGetImageCanvas")(a[0].deref());
    });
}

} // namespace velmora::script
