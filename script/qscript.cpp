/*
 * Wraps an Interpreter in a host-facing API: compile from text or a file, add variables and
 * objects, then run the main block or one named function. Compile errors are shown through the
 * runtime's dialogs, while run errors are returned as an Error with line and column. A
 * process-wide environment, built once from the standard one plus dataset classes and program
 * functions, can serve as the shared parent. Hooks in ScriptServices are read at the moment they
 * are needed, so the host may set them later.
 */
#include "script/qscript.h"

#include "script/convert.h"
#include "script/dataset_classes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace velmora::script {

// Replaces each "[FieldName]" with that field's text, case-sensitively and in field order. "Total:
// [Amount]" with Amount "12" gives "Total: 12". Text inserted for one field is searched again for
// the fields after it.
QString FillVars(const FieldSource& fields, const QString& text)
{
    QString out = text;
    for (int i = 0; i < fields.fieldCount(); ++i)
        out.replace(QLatin1Char('[') + fields.fieldName(i) + QLatin1Char(']'), fields.fieldText(i), Qt::CaseSensitive);
    return out;
}

ScriptServices& scriptServices()
{
    // Function-local static, created on first use and shared by all callers.
    static ScriptServices services;
    return services;
}

BusyScope::BusyScope()
{
    // The hook is looked up on entry and again on exit; when none is set, nothing is called.
    if (const auto& busy = scriptServices().busy)
        busy(true);
}

BusyScope::~BusyScope()
{
    if (const auto& busy = scriptServices().busy)
        busy(false);
}

std::shared_ptr<Environment> TQScript::newEnvironment()
{
    // Classes first, then the program's functions (their declarations name them).
    auto e = Environment::standard();
    // The database hook is read each time the classes ask for a database, not once at
    // registration.
    registerDataSetClasses(*e, [] {
        const auto& db = scriptServices().database;
        return db ? db() : nullptr;
    });
    registerProgramFunctions(*e);
    return e;
}

std::shared_ptr<Environment> TQScript::globalEnvironment()
{
    // Built on the first call and shared afterwards; newEnvironment itself always builds a fresh
    // one.
    static const std::shared_ptr<Environment> env = newEnvironment();
    return env;
}

TQScript::TQScript(std::shared_ptr<Environment> parent, QString dataFolder)
    : m_parent(std::move(parent)), m_interp(std::make_unique<Interpreter>(m_parent)), m_dataFolder(std::move(dataFolder))
{
}

void TQScript::AddVariable(const QString& name, const QString& typeName, const Value& value)
{
    // A type name the interpreter rejects falls back to Variant, so the variable is still added.
    if (!m_interp->addVariable(name, typeName, value))
        m_interp->addVariable(name, QStringLiteral("Variant"), value);
}

Value TQScript::GetVariable(const QString& name) const { return m_interp->variable(name); }

void TQScript::AddObject(const QString& name, const Value& object) { m_interp->addObject(name, object); }

void TQScript::ClearScript()
{
    // A new interpreter on the same parent: text, variables and objects go, the
    // host's output and its own dialogs stay (a host without its own keeps using
    // the default ones).
    auto fresh = std::make_unique<Interpreter>(m_parent);
    fresh->setOutput(m_interp->runtime().output);
    fresh->setUi(m_interp->runtime().ui);
    fresh->formatSettings() = m_interp->formatSettings();
    m_interp = std::move(fresh);
}

bool TQScript::CompileText(const QString& source)
{
    if (m_interp->compile(source) == ScriptResult::Ok)
        return true;
    const ScriptError& e = m_interp->lastError();
    // Shown as "message: line:column".
    const QString shown = QStringLiteral("%1: %2:%3").arg(e.message).arg(e.line).arg(e.column);
    if (ScriptUi* ui = m_interp->runtime().dialogs())
        ui->showMessage(shown);
    return false;
}

bool TQScript::CompileScript(const QString& file)
{
    QString path = file;
    // The data folder is tried only when the path does not exist as given.
    if (!QFileInfo::exists(path) && !m_dataFolder.isEmpty())
        path = m_dataFolder + QLatin1Char('/') + file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_interp->compile(QString()); // clears the previous program
        const QString msg = QStringLiteral("No se puede abrir el archivo %1").arg(path);
        if (ScriptUi* ui = m_interp->runtime().dialogs())
            ui->showMessage(msg);
        return false;
    }
    const QByteArray data = f.readAll();
    auto dec = QStringDecoder(QStringDecoder::Utf8);
    QString text = dec.decode(data);
    // Invalid UTF-8 makes the whole file be reread as Latin-1.
    if (dec.hasError()) // scripts saved on Windows are often Windows-1252
        text = QString::fromLatin1(data);
    // A leading byte-order mark is dropped so it does not reach the lexer.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return CompileText(text);
}

Result<Value> TQScript::ExecScript(const QString& function, std::optional<QString> argument)
{
    // An empty name runs the main block and returns Integer 0 on success.
    if (function.isEmpty()) {
        if (m_interp->run() != ScriptResult::Ok) {
            const ScriptError& e = m_interp->lastError();
            return Error::at(e.message, e.line, e.column);
        }
        return Value::integer(0);
    }
    std::vector<Value> args;
    // A named function gets at most one argument, passed as a string.
    if (argument)
        args.push_back(Value::string(*argument));
    Value result;
    if (m_interp->call(function, std::move(args), &result) != ScriptResult::Ok) {
        const ScriptError& e = m_interp->lastError();
        return Error::at(e.message, e.line, e.column);
    }
    return result;
}

} // namespace velmora::script
