#pragma once
// What a record list window decides, without widgets: the descriptor of the listed
// table, the edit query QMaster and the client dataset ClientDataSetMaster fed by a
// provider that updates by key only, the mode code shared with the editor, and the
// steps of Crear, Modificar, Eliminar and Copiar up to applying the change. The window
// shows the editor between opening a record and applying it, and turns the Errors
// returned here into message boxes.
//
// Values the user or the database supplies (keys, user ids) are bound as parameters;
// the only values spliced into SQL text are the ones the grid's own SQL needs (the
// " OR key = '...'" that keeps a new record visible during a search) and those pass
// through ParseQuery. Column names are checked against the database's schema.

#include "data/recordset/provider.h"
#include "data/recordset/query.h"
#include "data/recordset/record_set.h"
#include "data/result.h"
#include "forms/data_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {
class DataModuleMain;
class Database;
namespace script {
class TQScript;
}
} // namespace velmora

namespace velmora::forms {

// The mode code kept by the list, its editor and ClientDataSetMaster (as its tag).
enum class ListMode : int { Idle = 0, Inserting = 1, Editing = 2, Deleting = 3, Copying = 4 };

// The focused row of the list's grid, column by column; nullopt when the grid has no
// such column (or no row).
using CurrentValueReader = std::function<std::optional<QVariant>(const QString& column)>;

enum class OpenOutcome { Opened, RecordDeleted };

// Why applying the editor's change failed. A post failure (a required column left
// empty...) is told in an information box and the command stops; a database failure
// reaches the general error report.
enum class ApplyFailure { None, Post, Database };

struct ApplyOutcome {
    QString key;  // the key the grid should focus afterwards
    // The key the user gave a new record when it was already taken and the record was
    // stored under `key` instead (empty otherwise): the window tells the user.
    QString renumberedFrom;
    ApplyFailure failure = ApplyFailure::None;
    Error error;
    bool ok() const { return failure == ApplyFailure::None; }
};

// The logged-in user as the data module's user query holds it.
struct CurrentUser {
    bool available = false;
    QString id;     // ID_USUARIOS
    QString group;  // ID_GRUPOS
    // Group "01" sees and marks everything.
    bool restricted() const { return available && group != QStringLiteral("01"); }
};
// The user query's row when a script opened it and it holds one; not available otherwise.
CurrentUser currentUser(const DataModuleMain& dm);

class RecordListController : public QObject {
    Q_OBJECT
public:
    explicit RecordListController(DataModuleMain& dm, QObject* parent = nullptr);
    ~RecordListController() override;

    // ---- Descriptor (set by the concrete list right after creation)
    QString sTabla;
    QString sClave;
    QString sClave2;
    QString sSQL;      // list query (the grid shows it when no search is active)
    QString sSQLEdit;  // edit query, a key condition is appended to it
    QString sElemento;
    QString sFirstID;
    QString sSerie;
    QString sActionNameCaller;
    // A shared lookup query of the data module over the same table, reopened after
    // every applied change.
    QPointer<recordset::Query> pDataSetToUpdate;

    DataModuleMain& dataModule() const { return m_dm; }
    Database* database() const;

    // ---- Components by the names scripts and reports know
    recordset::Query& QMaster() { return *m_master; }
    recordset::RecordSet& ClientDataSetMaster() { return *m_cds; }
    recordset::Provider& DataSetProvider() { return *m_provider; }
    DataSource& DataSourceMaster() { return *m_source; }

    // ---- Mode code
    ListMode mode() const { return m_mode; }
    int modeCode() const { return int(m_mode); }
    void setMode(ListMode mode);

    // ---- The focused grid row
    void setCurrentValueReader(CurrentValueReader reader) { m_reader = std::move(reader); }
    std::optional<QVariant> qGetCurrentValue(const QString& column) const;
    // The focused row's key(s); empty when there is no focused row.
    QString focusedKey() const;
    QString focusedKey2() const;

    // ---- Rights and own records
    // False when the main window's action that opens the list is disabled: the list
    // then offers no Crear, Modificar, Eliminar or Copiar for its whole life.
    bool editingAllowed() const { return m_editingAllowed; }
    void setEditingAllowed(bool allowed) { m_editingAllowed = allowed; }
    CurrentUser currentUser() const;
    // A user outside group "01" whose group restricts sActionNameCaller sees only the
    // records they created: sSQL gets " WHERE IdUsuario = '<id>' " (quote-doubled).
    // Returns whether the filter was added.
    Result<bool> applyOwnRecordsFilter();

    // ---- Commands. Each begins with openFocusedRecord; the editor is shown between
    // the begin and the apply step.
    // Steps shared by every command: mode code, the table's structure, the focused
    // record (by key, and second key when set). Modificar, Eliminar and Copiar end
    // with RecordDeleted when the record is gone (mode back to Idle, datasets closed).
    Result<OpenOutcome> openFocusedRecord(ListMode mode);
    // The same for a record named by its key(s) rather than by the grid's focus.
    Result<OpenOutcome> openRecord(ListMode mode, const QString& key, const QString& key2 = {});
    // Crear: a new record under the next key of the table, sFirstID for an empty one,
    // and IdUsuario of a user outside group "01".
    Status beginInsert();
    Status beginEdit();
    // Copiar: the focused record (and its nested lines) copied under the next key;
    // ends in edit state on the copy with mode Inserting.
    Status beginCopy();
    // After the editor closed with OK: renumber when the key was taken meanwhile
    // (Inserting only), then apply in one transaction; the shared dataset reopens.
    ApplyOutcome applyChanges();
    // Eliminar after OK: the record deleted and the deletion applied.
    ApplyOutcome applyDelete();
    // How many documents name the record open for Eliminar (a customer, supplier or
    // product): the window asks once more before deleting one that documents use.
    Result<int> referringDocuments() const;
    // The editor was cancelled: pending changes dropped.
    void discardChanges();

    // ---- What a kind of list adds (documents: their lines and instalments)
    // Nested lines read with each record and written with it in the same transaction.
    void addDetail(recordset::DetailSpec detail);
    // Where new keys come from instead of the next key of the whole table (Crear,
    // Copiar, and AvoidKeyViolation's replacement): documents number by series.
    void setKeyGenerator(std::function<Result<QString>()> generator) { m_keyGenerator = std::move(generator); }
    // Who runs the script procedures this list raises ("DataChange", "FormShow",
    // "FormCloseQuery"), instead of the list's own script: the document session.
    void setScriptRunner(std::function<Status(const QString& procedure, const QString& argument)> runner)
    {
        m_scriptRunner = std::move(runner);
    }

    // ---- Operations other windows and scripts use
    // Keys for updates, "A;B": every owned dataset with such a column marks it.
    Status SetPrimaryKeys(const QString& keys);
    // A record in insert state gets temporary values (-1, -2...) in its counter
    // fields, which are made writable; the database numbers them when applied.
    void SetAutoIncFields(recordset::RecordSet& dataSet);
    // Renumbers the record in ClientDataSetMaster when its key is already stored.
    // Returns whether it renumbered.
    Result<bool> AvoidKeyViolation();

    // The grid's SQL while a search is active, extended so that the new record stays
    // visible; `gridSql` unchanged when it equals sSQL.
    QString sqlShowingNewRecord(const QString& gridSql, const QString& newKey) const;

    // Opens QMaster on the focused record (Imprimir, Enviar).
    Status openMasterOnFocused();
    // The mail recipient of a record: the last field whose text holds "@" and ".",
    // else the word "Email".
    static QString recipientOf(const recordset::RecordSet& record);

    // ---- Script of the list ("<window name>.fs" in the data folder)
    // Creates the host when the file exists, registers the datasets under their names
    // (and what `addObjects` adds: the window itself) and compiles it. No file: no
    // host, no events. A compile error is returned; the host has shown it already
    // when it has dialogs.
    Status loadScript(const QString& windowName, const QList<recordset::RecordSet*>& dataSets,
                      const std::function<void(script::TQScript& host)>& addObjects = {});
    script::TQScript* qScript() const { return m_script.get(); }
    // A two-line notification of the editor: the procedure named by the first line
    // runs with the second as argument.
    Status forwardNotification(const QStringList& lines);
    // A field of a dataset shown by one of the list's data sources changed.
    Status forwardDataChange(const QString& dataSetName, const QString& fieldName);
    // The handlers lent to the editor's data sources through SetDataSources:
    // notifications are forwarded; field changes seen by the editor's own sources are
    // not (the list's sources report them once).
    DataSourceHandlers lentHandlers();
    // Receives the last script error (the window shows it).
    void setScriptErrorHandler(std::function<void(const Error&)> handler) { m_scriptError = std::move(handler); }

Q_SIGNALS:
    void modeChanged(int modeCode);

private:
    Status checkColumn(const QString& column) const;
    QString keyCondition(const QString& key, const QString& key2, QVariantMap& params) const;
    Status openMasterDataSet(const QString& sql, const QVariantMap& params);
    Result<QString> nextKey(bool withFallback) const;
    Status applyOnce(bool* renumbered);
    void reopenShared();
    Status runScript(const QString& procedure, const QString& argument);

    DataModuleMain& m_dm;
    recordset::Query* m_master = nullptr;
    recordset::RecordSet* m_cds = nullptr;
    std::unique_ptr<recordset::Provider> m_provider;
    std::vector<recordset::DetailSpec> m_details;
    std::function<Result<QString>()> m_keyGenerator;
    std::function<Status(const QString&, const QString&)> m_scriptRunner;
    DataSource* m_source = nullptr;
    QStringList m_primaryKeys;
    ListMode m_mode = ListMode::Idle;
    CurrentValueReader m_reader;
    bool m_editingAllowed = true;
    std::unique_ptr<script::TQScript> m_script;
    std::function<void(const Error&)> m_scriptError;
};

} // namespace velmora::forms
