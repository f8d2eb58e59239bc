#pragma once
// TQScript: the program's script host. One program per host; the global
// environment (classes, built-in functions, the data module's objects) is shared
// by every host and built once.

#include "data/result.h"
#include "script/interpreter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace velmora {
class Database;
}

namespace velmora::script {

// Text markers: every "[" + field name + "]" (case-sensitive) replaced by the
// field's text, fields in order. A record set offers its fields through this.
struct FieldSource {
    virtual ~FieldSource() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int i) const = 0;
    virtual QString fieldText(int i) const = 0;
};
QString FillVars(const FieldSource& fields, const QString& text);

// Services of the rest of the program that built-in functions call. The data
// module fills them in at start-up; a missing one makes its function raise a
// script error naming it.
struct ScriptServices {
    std::function<QString(const QString& text, const QString& lang)> localize;
    std::function<Result<QString>(const QString& table, const QString& field, const QString& contains)> nextDataBaseId;
    std::function<QString(const QString& caption, const QString& text, int image)> alert;
    std::function<Result<QString>(const QString& fileIn, const QString& fileOut)> signXmlFile;
    std::function<QString(const QString& rtf)> plainText;
    std::function<Result<int>(const QString& to, const QString& subject, const QString& body, const QString& files)> sendMail;
    std::function<QString(const QString& s)> removeSpanishChars;
    std::function<QString(const QString& ccc, const QString& country)> sepaIban;
    std::function<QString(const QString& nif, const QString& country, const QString& suffix)> sepaBic;
    std::function<Result<QString>(const QString& url, const QString& file, const QString& encoding)> getInetUrl;
    std::function<QString(const Value& formList, const QString& field)> currentValue;
    std::function<Value(const Value& image)> imageCanvas;
    std::function<QString()> dataFolder;
    // The company's connection, for the queries scripts create (TADOQuery.Create).
    std::function<Database*()> database;
    // Parent of the queries scripts create: deleted when the connection closes, so
    // no query outlives the connection it holds.
    std::function<QObject*()> connectionScope;
    // The hour-glass while a slow function runs (qGetInetURL, qCmdExec, qExtFunction).
    std::function<void(bool on)> busy;
};

// Shows the busy indicator for its lifetime when the program installed one.
struct BusyScope {
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

ScriptServices& scriptServices();

// Registers the program's built-in functions by their declarations.
void registerProgramFunctions(Environment& env);

class TQScript {
public:
    // The environment of every host: standard library, program functions, and
    // what the data module registers (its queries) when it starts.
    static std::shared_ptr<Environment> globalEnvironment();
    // A new environment like the global one (standard library, record set classes,
    // program functions) without the data module's objects.
    static std::shared_ptr<Environment> newEnvironment();

    explicit TQScript(std::shared_ptr<Environment> parent = globalEnvironment(), QString dataFolder = {});

    void AddVariable(const QString& name, const QString& typeName, const Value& value);
    Value GetVariable(const QString& name) const;
    void AddObject(const QString& name, const Value& object);
    void ClearScript();
    // Loads `file` (or <data folder>/<file> when it does not exist as given) and
    // compiles it; a compile error is shown as "message: line:column".
    bool CompileScript(const QString& file);
    bool CompileText(const QString& source);
    // No function: runs the main block and gives 0. Otherwise calls the function
    // with the one text argument, or with none.
    Result<Value> ExecScript(const QString& function = {}, std::optional<QString> argument = std::nullopt);

    Interpreter& interpreter() { return *m_interp; }
    const QString& dataFolder() const { return m_dataFolder; }

private:
    std::shared_ptr<Environment> m_parent;
    std::unique_ptr<Interpreter> m_interp;
    QString m_dataFolder;
};

} // namespace velmora::script
