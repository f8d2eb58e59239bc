/*
 * Drives a record list's data work without widgets. The constructor builds QMaster,
 * ClientDataSetMaster and DataSourceMaster. openRecord loads the table's structure and then the
 * keyed record through a Provider, which openMasterDataSet rebuilds whenever sTabla changes. The
 * begin methods put ClientDataSetMaster into insert, edit or copy state; applyChanges and
 * applyDelete post it, write it back (retrying a new record whose key was taken meanwhile) and
 * reopen pDataSetToUpdate. Script events go to a TQScript loaded from the data folder, or to the
 * runner set with setScriptRunner.
 */
#include "forms/record_list_controller.h"

#include "data/data_module.h"
#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/numbering/next_database_id.h"
#include "data/recordset/dataset_copy.h"
#include "data/services/query_text.h"
#include "forms/document_references.h"
#include "script/dataset_classes.h"
#include "script/qscript.h"

#include <QFileInfo>

namespace velmora::forms {

namespace {

const QString kIdUsuario = QStringLiteral("IdUsuario");
const QString kAdminGroup = QStringLiteral("01");
// Bounds the apply loop, so a key that keeps being taken stops after five applies.
constexpr int kApplyAttempts = 5;

// Rejects spaces, quotes and punctuation. Letters outside ASCII pass, because isLetterOrNumber is
// Unicode-aware.
bool isIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

// Returns the value of the first listed field the set has, so one reading works whether the user
// query names columns plainly or with a table prefix. With no match it returns an invalid
// QVariant, whose toString is empty.
QVariant firstOf(const recordset::RecordSet& set, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (recordset::Field* f = set.findField(QString::fromLatin1(n)))
            return f->value();
    return {};
}

} // namespace

RecordListController::RecordListController(DataModuleMain& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    // The four components are children of the controller, so Qt deletes them with it; their names
    // are the ones scripts and reports look up.
    m_master = new recordset::Query(*dm.connection(), this);
    m_master->setName(QStringLiteral("QMaster"));
    m_cds = new recordset::RecordSet(this);
    m_cds->setName(QStringLiteral("ClientDataSetMaster"));
    m_source = new DataSource(this, QStringLiteral("DataSourceMaster"));
    m_source->setDataSet(m_cds);
    // Every record appended, whichever command appended it, receives temporary counter values
    // through SetAutoIncFields.
    m_cds->events().onNewRecord = [this](recordset::RecordSet& set) { SetAutoIncFields(set); };
    // The list's own source reports field changes to the script as "DataChange".
    DataSourceHandlers own = lentHandlers();
    // The list's own source reuses the lent notify handler and adds the data-change forwarding
    // that lentHandlers leaves out.
    own.dataChange = [this](DataSource& source, recordset::Field* field) {
        if (!field || !source.dataSet())
            return;
        Status s = forwardDataChange(source.dataSet()->name(), field->fieldName());
        // An error cannot leave the dataset event, so it goes to the window's handler, or is
        // dropped when none is set.
        if (!s.ok() && m_scriptError)
            m_scriptError(s.error());
    };
    m_source->setHandlers(own);
}

RecordListController::~RecordListController() = default;

Database* RecordListController::database() const { return m_dm.connection(); }

void RecordListController::setMode(ListMode mode)
{
    m_mode = mode;
    // The tag mirrors the mode for scripts reading the dataset, which is why SetAutoIncFields
    // keeps its counter in a separate property.
    m_cds->setTag(int(mode));
    Q_EMIT modeChanged(int(mode));
}

std::optional<QVariant> RecordListController::qGetCurrentValue(const QString& column) const
{
    // Without a reader every column reads as absent, which makes focusedKey and focusedKey2 empty.
    if (!m_reader)
        return std::nullopt;
    return m_reader(column);
}

QString RecordListController::focusedKey() const
{
    auto v = qGetCurrentValue(sClave);
    return v ? v->toString() : QString();
}

QString RecordListController::focusedKey2() const
{
    // A list without a second key answers empty without asking the grid.
    if (sClave2.isEmpty())
        return {};
    auto v = qGetCurrentValue(sClave2);
    return v ? v->toString() : QString();
}

CurrentUser RecordListController::currentUser() const { return forms::currentUser(m_dm); }

CurrentUser currentUser(const DataModuleMain& dm)
{
    CurrentUser user;
    recordset::Query* q = dm.query(QStringLiteral("QueryUsuario"));
    // The user query is only read here, never opened: until it is active with a row, the user is
    // unavailable and no own-records rules apply.
    if (!q || !q->active() || q->isEmpty())
        return user;
    user.available = true;
    user.id = firstOf(*q, {"ID_USUARIOS", "USUARIOS.ID_USUARIOS"}).toString();
    user.group = firstOf(*q, {"USUARIOS.ID_GRUPOS", "ID_GRUPOS", "GRUPOS_DATOS.ID_GRUPOS"}).toString();
    return user;
}

Status RecordListController::checkColumn(const QString& column) const
{
    Database* db = database();
    // With no connection the table name is empty, so the function returns before db is
    // dereferenced.
    const QString table = db ? db->schema().tableName(sTabla) : QString();
    if (table.isEmpty())
        return Error(VTEXT("No existe la tabla %1."), {sTabla});
    // Names are compared case-insensitively, so idusuario matches IdUsuario.
    for (const auto& c : db->schema().columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return {};
    return Error(VTEXT("No existe la columna %1 en la tabla %2."), {column, sTabla});
}

Result<bool> RecordListController::applyOwnRecordsFilter()
{
    const CurrentUser user = currentUser();
    // No filter applies for an unknown user, the "01" group, or a list opened without a caller
    // action name.
    if (!user.available || user.group == kAdminGroup || sActionNameCaller.isEmpty())
        return false;
    // A table without an IdUsuario column gets no filter rather than an error.
    if (!checkColumn(kIdUsuario).ok())
        return false;
    auto restricted = database()->scalar(
        QStringLiteral("SELECT COUNT(*) FROM GRUPOS_DATOS WHERE ID_GRUPOS = :G AND Objeto = :O AND SinSolapar = true"),
        {{QStringLiteral("G"), user.group}, {QStringLiteral("O"), sActionNameCaller}});
    if (!restricted)
        return restricted.error();
    // The caller is restricted only when GRUPOS_DATOS holds a row for the group and object with
    // SinSolapar set.
    if (restricted->toInt() == 0)
        return false;
    // This appends a WHERE, so it must run once and only while sSQL has none. User id 7 gives "
    // WHERE IdUsuario = '7' ".
    sSQL += QStringLiteral(" WHERE IdUsuario = '") + ParseQuery(user.id) + QStringLiteral("' ");
    return true;
}

// Worked example: with sClave ID and sClave2 SERIE this returns " WHERE ID = :VELMORA_KEY1 AND
// SERIE = :VELMORA_KEY2 ", and both values go to params.
QString RecordListController::keyCondition(const QString& key, const QString& key2, QVariantMap& params) const
{
    QString where = QStringLiteral(" WHERE ") + sClave + QStringLiteral(" = :VELMORA_KEY1 ");
    params.insert(QStringLiteral("VELMORA_KEY1"), key);
    if (!sClave2.isEmpty()) {
        where += QStringLiteral("AND ") + sClave2 + QStringLiteral(" = :VELMORA_KEY2 ");
        params.insert(QStringLiteral("VELMORA_KEY2"), key2);
    }
    return where;
}

Status RecordListController::openMasterDataSet(const QString& sql, const QVariantMap& params)
{
    m_master->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        m_master->setParam(it.key(), it.value());
    // The provider is rebuilt only when sTabla changed. Each rebuild takes the current primary
    // keys and re-adds every detail registered so far.
    if (!m_provider || m_provider->table() != sTabla) {
        m_provider = std::make_unique<recordset::Provider>(*database(), sTabla, m_primaryKeys);
        for (const recordset::DetailSpec& d : m_details)
            m_provider->addDetail(d);
    }
    m_cds->close();
    return m_provider->open(*m_cds, sql, params);
}

Result<OpenOutcome> RecordListController::openFocusedRecord(ListMode mode)
{
    return openRecord(mode, focusedKey(), focusedKey2());
}

Result<OpenOutcome> RecordListController::openRecord(ListMode mode, const QString& key, const QString& key2)
{
    if (Status s = checkColumn(sClave); !s.ok())
        return s.error();
    if (!sClave2.isEmpty())
        if (Status s = checkColumn(sClave2); !s.ok())
            return s.error();
    // The mode is set before loading, so modeChanged and the tag are current while the dataset
    // opens.
    setMode(mode);
    // The table's structure first: Crear needs nothing more, and the other commands
    // replace it with the focused record.
    if (Status s = openMasterDataSet(sSQLEdit + QStringLiteral(" WHERE ") + sClave + QStringLiteral(" = NULL "), {});
        !s.ok())
        return s.error();
    // "= NULL" is never true in SQL, so the first open yields the columns and no rows. Crear stops
    // here with an empty dataset to append to.
    if (mode == ListMode::Inserting)
        return OpenOutcome::Opened;
    QVariantMap params;
    const QString where = keyCondition(key, key2, params);
    if (Status s = openMasterDataSet(sSQLEdit + where, params); !s.ok())
        return s.error();
    // No row under the key means the record is gone. Both datasets close and the mode returns to
    // Idle, so the window can report it.
    if (m_cds->isEmpty()) {
        m_cds->close();
        m_master->close();
        setMode(ListMode::Idle);
        return OpenOutcome::RecordDeleted;
    }
    return OpenOutcome::Opened;
}

Result<QString> RecordListController::nextKey(bool withFallback) const
{
    // A key generator replaces table-wide numbering entirely, including the sFirstID fallback.
    if (m_keyGenerator)
        return m_keyGenerator();
    auto key = qGetNextDataBaseId(*database(), sTabla, sClave);
    if (!key)
        return key.error();
    // Only Crear and renumbering fall back to sFirstID. Copiar passes false and keeps an empty
    // key.
    if (key->isEmpty() && withFallback)
        return sFirstID;
    return *key;
}

Status RecordListController::beginInsert()
{
    auto key = nextKey(true);
    if (!key)
        return key.error();
    if (Status s = m_cds->append(); !s.ok())
        return s;
    // If the edit query has no key field, the record gets no key. An empty key clears the field
    // instead of storing "".
    if (recordset::Field* f = m_cds->findField(sClave)) {
        if (Status s = key->isEmpty() ? f->clear() : f->setValue(*key); !s.ok())
            return s;
    }
    const CurrentUser user = currentUser();
    // Only users outside the "01" group are stamped, matching the own-records filter that
    // restricts only them.
    if (user.available && user.group != kAdminGroup)
        if (recordset::Field* f = m_cds->findField(kIdUsuario))
            if (Status s = f->setValue(user.id); !s.ok())
                return s;
    return {};
}

Status RecordListController::beginEdit() { return m_cds->edit(); }

Status RecordListController::beginCopy()
{
    auto key = nextKey(false);
    if (!key)
        return key.error();
    // Copies the current record within ClientDataSetMaster under the new key. Mode Inserting then
    // makes applyChanges treat the copy as new.
    if (Status s = recordset::copyDataSet(*m_cds, *m_cds, sClave, *key); !s.ok())
        return s;
    if (Status s = m_cds->edit(); !s.ok())
        return s;
    setMode(ListMode::Inserting);
    return {};
}

Result<bool> RecordListController::AvoidKeyViolation()
{
    // Only new records can collide; an edited record keeps its stored key.
    if (m_mode != ListMode::Inserting)
        return false;
    recordset::Field* keyField = m_cds->findField(sClave);
    if (!keyField)
        return false;
    QString sql = QStringLiteral("SELECT ") + sClave + QStringLiteral(" FROM ") + sTabla + QStringLiteral(" WHERE ") +
                  sClave + QStringLiteral(" = :K");
    QVariantMap params{{QStringLiteral("K"), keyField->asString()}};
    // A two-column key is taken only when both columns match.
    if (!sClave2.isEmpty())
        if (recordset::Field* f2 = m_cds->findField(sClave2)) {
            sql += QStringLiteral(" AND ") + sClave2 + QStringLiteral(" = :K2");
            params.insert(QStringLiteral("K2"), f2->asString());
        }
    auto found = database()->select(sql, params);
    if (!found)
        return found.error();
    // No stored row under that key, so nothing is renumbered.
    if (!found->next())
        return false;
    auto key = nextKey(true);
    if (!key)
        return key.error();
    // A posted record sits in Browse state and must re-enter edit to take the new key; post stores
    // it before applyUpdates runs.
    if (m_cds->state() == recordset::DataSetState::Browse)
        if (Status s = m_cds->edit(); !s.ok())
            return s.error();
    if (Status s = keyField->setValue(*key); !s.ok())
        return s.error();
    if (Status s = m_cds->post(); !s.ok())
        return s.error();
    return true;
}

// The key check and the write share one transaction, which commits only when both succeeded.
Status RecordListController::applyOnce(bool* renumbered)
{
    Transaction t = database()->transaction();
    auto avoided = AvoidKeyViolation();
    if (!avoided)
        return avoided.error();
    *renumbered = *avoided;
    if (Status s = m_provider->applyUpdates(*m_cds); !s.ok())
        return s;
    return t.commit();
}

ApplyOutcome RecordListController::applyChanges()
{
    ApplyOutcome out;
    if (!m_provider || !m_cds->active()) {
        out.failure = ApplyFailure::Database;
        out.error = Error(VTEXT("No hay ningún registro abierto."));
        return out;
    }
    // Pending editor values are posted first, so a missing required column is reported as a Post
    // failure before any database work.
    if (m_cds->state() == recordset::DataSetState::Edit || m_cds->state() == recordset::DataSetState::Insert) {
        if (Status s = m_cds->post(); !s.ok()) {
            out.failure = ApplyFailure::Post;
            out.error = s.error();
            return out;
        }
    }
    recordset::Field* keyField = m_cds->findField(sClave);
    // Keeps the key as the user left it, to compare after applying.
    const QString givenKey = keyField ? keyField->asString() : QString();
    // Another writer may take the key between our check and our insert; the apply
    // then fails, rolls back, and the key is checked again.
    Status last;
    for (int attempt = 0; attempt < kApplyAttempts; ++attempt) {
        bool renumbered = false;
        last = applyOnce(&renumbered);
        // Edits are not retried, since only an insert can fail because its key was taken.
        if (last.ok() || m_mode != ListMode::Inserting)
            break;
        // Retry only when the failure was the key taken meanwhile (now renumbered).
        auto taken = AvoidKeyViolation();
        // Example: the first check finds 100 free, another writer stores 100, and the apply fails.
        // This check then finds 100 stored and renumbers, and the loop applies again. Any other
        // failure ends the loop with its error.
        if (!taken || !*taken)
            break;
    }
    if (!last.ok()) {
        out.failure = ApplyFailure::Database;
        out.error = last.error();
        return out;
    }
    if (keyField)
        out.key = keyField->asString();
    // Set only for inserts whose key changed, e.g. 100 given and 101 stored.
    if (m_mode == ListMode::Inserting && out.key != givenKey)
        out.renumberedFrom = givenKey;
    reopenShared();
    return out;
}

Result<int> RecordListController::referringDocuments() const
{
    // An inactive dataset, a null key or no connection counts as zero referring documents, so
    // Eliminar asks nothing more.
    recordset::Field* key = m_cds->active() ? m_cds->findField(sClave) : nullptr;
    if (!key || key->isNull() || !database())
        return 0;
    return countReferringDocuments(*database(), sTabla, key->asString());
}

ApplyOutcome RecordListController::applyDelete()
{
    ApplyOutcome out;
    // An empty dataset means openRecord found the record gone.
    if (!m_provider || !m_cds->active() || m_cds->isEmpty()) {
        out.failure = ApplyFailure::Database;
        out.error = Error(VTEXT("El registro ha sido eliminado."));
        return out;
    }
    if (Status s = m_cds->deleteRecord(); !s.ok()) {
        out.failure = ApplyFailure::Post;
        out.error = s.error();
        return out;
    }
    // Deletion has no key check and no retry; a failed write is reported as a Database failure.
    if (Status s = m_provider->applyUpdates(*m_cds); !s.ok()) {
        out.failure = ApplyFailure::Database;
        out.error = s.error();
        return out;
    }
    reopenShared();
    return out;
}

void RecordListController::discardChanges()
{
    if (!m_cds->active())
        return;
    // cancel drops the unposted edit, and cancelUpdates drops the posted but unapplied changes.
    m_cds->cancel();
    m_cds->cancelUpdates();
}

void RecordListController::reopenShared()
{
    // The result of open is ignored, so a failed reopen does not turn an applied change into a
    // failure.
    if (!pDataSetToUpdate)
        return;
    pDataSetToUpdate->close();
    (void)pDataSetToUpdate->open();
}

void RecordListController::addDetail(recordset::DetailSpec detail)
{
    // A detail added after the provider exists goes to it at once, and is also kept for the next
    // rebuild in openMasterDataSet.
    if (m_provider)
        m_provider->addDetail(detail);
    m_details.push_back(std::move(detail));
}

Status RecordListController::SetPrimaryKeys(const QString& keys)
{
    m_primaryKeys.clear();
    // Empty pieces are skipped and each name trimmed: " ID ; SERIE;" gives ID and SERIE. An
    // invalid name returns with the names read before it already stored.
    for (const QString& k : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!isIdentifier(k.trimmed()))
            return Error(VTEXT("Nombre de columna no válido: %1"), {k});
        m_primaryKeys << k.trimmed();
    }
    if (m_provider)
        m_provider->keyFields() = m_primaryKeys;
    // Only datasets that are active when this runs get marked, so the keys should be set after the
    // datasets open.
    for (recordset::RecordSet* set : findChildren<recordset::RecordSet*>()) {
        if (!set->active())
            continue;
        for (int i = 0; i < set->fieldCount(); ++i) {
            recordset::Field* f = set->field(i);
            if (m_primaryKeys.contains(f->fieldName(), Qt::CaseInsensitive))
                f->setInKey(true);
        }
    }
    return {};
}

void RecordListController::SetAutoIncFields(recordset::RecordSet& dataSet)
{
    // Only a record being inserted receives temporary values.
    if (dataSet.state() != recordset::DataSetState::Insert)
        return;
    // The temporary values count down from -1 in a counter of their own: the
    // dataset's tag is the mode code and must keep saying what the editor is doing.
    const char* kCounter = "velmoraAutoIncCounter";
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        recordset::Field* f = dataSet.field(i);
        if (f->kind() != recordset::FieldKind::AutoInc)
            continue;
        // The counter is never reset: the first counter field gets -1, a second -2, and the next
        // new record continues at -3.
        const int next = dataSet.property(kCounter).toInt() - 1;
        dataSet.setProperty(kCounter, next);
        // Counter fields are made writable so they can hold the temporary value.
        f->setReadOnly(false);
        (void)f->setValue(next);
    }
}

QString RecordListController::sqlShowingNewRecord(const QString& gridSql, const QString& newKey) const
{
    // Otherwise the key is appended through ParseQuery. With sClave ID and key A'1, the text ends
    // in " OR ID = 'A''1'".
    if (gridSql == sSQL)
        return gridSql;
    return gridSql + QStringLiteral(" OR ") + sClave + QStringLiteral(" = '") + ParseQuery(newKey) +
           QStringLiteral("'");
}

Status RecordListController::openMasterOnFocused()
{
    if (Status s = checkColumn(sClave); !s.ok())
        return s;
    QVariantMap params;
    // Opens QMaster by itself, without the provider or the client dataset, and only by the first
    // key.
    const QString sql = sSQLEdit + QStringLiteral(" WHERE ") + sClave + QStringLiteral(" = :VELMORA_KEY1 ");
    params.insert(QStringLiteral("VELMORA_KEY1"), focusedKey());
    m_master->setSql(sql);
    m_master->setParam(QStringLiteral("VELMORA_KEY1"), focusedKey());
    return m_master->open();
}

QString RecordListController::recipientOf(const recordset::RecordSet& record)
{
    QString to = QStringLiteral("Email");
    for (int i = 0; i < record.fieldCount(); ++i) {
        const QString text = record.field(i)->asString();
        if (text.contains(QLatin1Char('@')) && text.contains(QLatin1Char('.')))
            to = text;
    }
    return to;
}

Status RecordListController::loadScript(const QString& windowName, const QList<recordset::RecordSet*>& dataSets,
                                        const std::function<void(script::TQScript& host)>& addObjects)
{
    // The previous host is dropped first, so when the file is missing the list runs without a
    // script.
    m_script.reset();
    const QString file = m_dm.sPath + QLatin1Char('/') + windowName + QStringLiteral(".fs");
    if (!QFileInfo::exists(file))
        return {};
    auto env = script::TQScript::globalEnvironment();
    m_script = std::make_unique<script::TQScript>(env, m_dm.sPath);
    m_script->ClearScript();
    // Unnamed datasets are skipped, since scripts reach objects only by name.
    for (recordset::RecordSet* set : dataSets)
        if (set && !set->name().isEmpty())
            m_script->AddObject(set->name(), script::wrapRecordSet(*env, set));
    if (addObjects)
        addObjects(*m_script);
    if (!m_script->CompileScript(file)) {
        const auto& e = m_script->interpreter().lastError();
        return Error::at(e.message, e.line, e.column);
    }
    return {};
}

Status RecordListController::runScript(const QString& procedure, const QString& argument)
{
    // A runner set with setScriptRunner receives every procedure, whether or not the list's own
    // script defines it.
    if (m_scriptRunner)
        return m_scriptRunner(procedure, argument);
    // No host, an empty name or a procedure the script does not define is not an error; the event
    // is simply ignored.
    if (!m_script || procedure.isEmpty() || !m_script->interpreter().hasRoutine(procedure))
        return {};
    auto result = m_script->ExecScript(procedure, argument);
    if (!result)
        return result.error();
    // The result is stored on the data module for callers to read after the call.
    m_dm.vScriptResult = script::toVariant(*result);
    return {};
}

Status RecordListController::forwardNotification(const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    // value() gives an empty string for a missing second line, so a one-line notification runs
    // with an empty argument.
    return runScript(lines.value(0), lines.value(1));
}

Status RecordListController::forwardDataChange(const QString& dataSetName, const QString& fieldName)
{
    // For example, "DataSet=ClientDataSetMaster, Field=Precio" followed by CRLF.
    return runScript(QStringLiteral("DataChange"),
                     QStringLiteral("DataSet=") + dataSetName + QStringLiteral(", Field=") + fieldName +
                         QStringLiteral("\r\n"));
}

DataSourceHandlers RecordListController::lentHandlers()
{
    DataSourceHandlers h;
    // Only notify is set, and dataChange stays empty.
    h.notify = [this](DataSource&, const QStringList& lines) {
        Status s = forwardNotification(lines);
        if (!s.ok() && m_scriptError)
            m_scriptError(s.error());
    };
    return h;
}

} // namespace velmora::forms
