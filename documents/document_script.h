#pragma once
// The document script of one document list, run through its hooks ("DataChange",
// "SeleccionarTercero", "SeleccionarProducto", "FormShow", "FormCloseQuery").
//
// A hook never runs inside another. The script changes columns while it runs (the
// line's Importe, the header's totals, the party's data); each such change raises
// "DataChange" like any other, but only after the running hook has returned, in the
// order the changes were made. So every change reaches the script once, the
// interpreter is never re-entered, and a script that keeps reacting to its own
// changes is stopped with an error instead of hanging the program.

#include "data/recordset/record_set.h"
#include "data/result.h"
#include "script/value.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <deque>
#include <memory>

namespace velmora {
class DataModuleMain;
namespace script {
class Environment;
class TQScript;
} // namespace script
} // namespace velmora

namespace velmora::documents {

class DocumentScript {
public:
    explicit DocumentScript(DataModuleMain& dm);
    ~DocumentScript();
    DocumentScript(const DocumentScript&) = delete;
    DocumentScript& operator=(const DocumentScript&) = delete;

    // Compiles `file` with the record sets visible under their component names. A
    // missing file leaves no script (nothing is called); a compile error is returned
    // with its position and leaves no script either.
    Status load(const QString& file, const std::shared_ptr<script::Environment>& env,
                const QList<recordset::RecordSet*>& recordSets);
    // Uses a script the list already loaded under its own name.
    void adopt(script::TQScript* host);
    void unload();
    bool loaded() const { return host() != nullptr; }
    script::TQScript* host() const;

    // Points the script object `name` at another record set (the lines' reading
    // cursor of the document now open).
    void rebind(const QString& name, recordset::RecordSet* set);

    // Runs `procedure` with `argument` when the script has it; while another hook
    // runs, queues it for when that one returns. The result becomes the data
    // module's last script result. The first error stops the queue and is returned.
    Status run(const QString& procedure, const QString& argument);
    Status dataChange(const QString& dataSetName, const QString& fieldName);
    bool running() const { return m_running; }

private:
    Status runNow(const QString& procedure, const QString& argument);

    DataModuleMain& m_dm;
    std::unique_ptr<script::TQScript> m_own;
    script::TQScript* m_adopted = nullptr;
    QHash<QString, script::Value> m_objects;
    std::deque<QPair<QString, QString>> m_queue;
    bool m_running = false;
};

} // namespace velmora::documents
