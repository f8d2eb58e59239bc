/*
 * Holds one compiled document script and runs its hooks one at a time. The script is either
 * compiled by load from a file, with each named record set exposed as a script object, or adopted
 * from the list. When a hook is called while another is running, run queues it. The outer call
 * then runs the queued hooks in the order they arrived, through runNow. runNow stores each hook's
 * result in the data module. Only load records the script objects, so rebind does nothing for an
 * adopted script.
 */
#include "documents/document_script.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "documents/script_functions.h"
#include "script/dataset_classes.h"
#include "script/qscript.h"

#include <QFileInfo>

namespace velmora::documents {

namespace {

// More hooks than any document's own changes can raise: a script that keeps
// changing columns in answer to its own changes.
constexpr int kMaxQueuedRuns = 200000;

} // namespace

DocumentScript::DocumentScript(DataModuleMain& dm) : m_dm(dm) {}

DocumentScript::~DocumentScript() = default;

// Load and adopt both call unload first, so at most one of the two hosts is set; an adopted one
// would take precedence.
script::TQScript* DocumentScript::host() const { return m_adopted ? m_adopted : m_own.get(); }

void DocumentScript::unload()
{
    m_own.reset();
    m_adopted = nullptr;
    m_objects.clear();
    m_queue.clear();
}

Status DocumentScript::load(const QString& file, const std::shared_ptr<script::Environment>& env,
                            const QList<recordset::RecordSet*>& recordSets)
{
    // Unloading first means a missing file or a failed compile leaves no script, not the one
    // loaded before.
    unload();
    if (!QFileInfo::exists(file))
        return {};
    registerDocumentFunctions(env);
    auto host = std::make_unique<script::TQScript>(env, m_dm.sPath);
    host->ClearScript();
    for (recordset::RecordSet* set : recordSets) {
        // Null sets and sets without a name cannot be addressed by the script, so they are
        // skipped.
        if (!set || set->name().isEmpty())
            continue;
        script::Value v = script::wrapRecordSet(*env, set);
        m_objects.insert(set->name(), v);
        host->AddObject(set->name(), v);
    }
    if (!host->CompileScript(file)) {
        const auto& e = host->interpreter().lastError();
        // The compiled host is dropped with this return, so m_own stays empty and rebind finds no
        // objects.
        m_objects.clear();
        return Error::at(e.message, e.line, e.column);
    }
    m_own = std::move(host);
    return {};
}

void DocumentScript::adopt(script::TQScript* host)
{
    unload();
    m_adopted = host;
}

void DocumentScript::rebind(const QString& name, recordset::RecordSet* set)
{
    auto it = m_objects.find(name);
    if (it == m_objects.end())
        return;
    if (script::DataSetObject* o = script::dataSetObject(*it))
        o->rebind(set);
}

Status DocumentScript::runNow(const QString& procedure, const QString& argument)
{
    script::TQScript* h = host();
    // A hook the script does not define is not an error: it returns Ok and leaves vScriptResult as
    // it was.
    if (!h || !h->interpreter().hasRoutine(procedure))
        return {};
    auto result = h->ExecScript(procedure, argument);
    if (!result)
        return result.error();
    m_dm.vScriptResult = script::toVariant(*result);
    return {};
}

Status DocumentScript::run(const QString& procedure, const QString& argument)
{
    if (!host())
        return {};
    // A call made while a hook is running returns Ok at once; its error, if any, is returned later
    // by the outer run.
    if (m_running) {
        m_queue.emplace_back(procedure, argument);
        return {};
    }
    m_running = true;
    Status status = runNow(procedure, argument);
    int runs = 0;
    while (status.ok() && !m_queue.empty()) {
        // Only queued runs are counted, so the first hook plus 200000 queued ones may run before
        // the error.
        if (++runs > kMaxQueuedRuns) {
            status = Error(VTEXT("El guion de los documentos no deja de cambiar campos."));
            break;
        }
        // The entry is copied out because pop_front destroys it, and runNow may queue more
        // entries.
        const auto [p, a] = m_queue.front();
        m_queue.pop_front();
        status = runNow(p, a);
    }
    // After an error or the limit, the hooks still waiting are dropped so they do not run with the
    // next top-level call.
    m_queue.clear();
    m_running = false;
    return status;
}

Status DocumentScript::dataChange(const QString& dataSetName, const QString& fieldName)
{
    // For example, a change of Cantidad in the lines gives "DataSet=ClientDataSetDetalles,
    // Field=Cantidad\r\n".
    return run(QStringLiteral("DataChange"),
               QStringLiteral("DataSet=") + dataSetName + QStringLiteral(", Field=") + fieldName + QStringLiteral("\r\n"));
}

} // namespace velmora::documents
