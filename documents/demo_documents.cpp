/*
 * Writes the demo company's documents through DocumentSession, taking the steps a user's window
 * takes, so their stored amounts are the document script's. insertDemoData hands a callback to the
 * shared demo data routine. For each document, the callback maps its table to a kind, creates and
 * loads one session for that kind on first use, and reuses that session for later documents of the
 * same kind. write fills and saves one document, stops at the first step that fails and returns
 * that step's status.
 */
#include "documents/demo_documents.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/schema/demo_data.h"
#include "documents/document_script_file.h"
#include "documents/document_session.h"

#include <map>

namespace velmora::documents {

namespace {

// Steps run in a user's order: the document is created and its form shown before any value is set,
// and lines are posted one by one before the close query and the save.
Status write(DocumentSession& session, const DemoDocument& d)
{
    if (Status s = session.newDocument(); !s)
        return s;
    if (Status s = session.formShow(); !s)
        return s;
    // Number and date as the demo numbers them (a year ago as well as this year).
    if (Status s = session.setHeaderValue(session.descriptor().key, d.number); !s)
        return s;
    if (Status s = session.setHeaderValue(QStringLiteral("Fecha"), d.date.startOfDay()); !s)
        return s;
    // The party as the user picks it; the script fills its data.
    if (Status s = session.setHeaderValue(d.partyColumn, d.partyKey); !s)
        return s;
    const QList<QPair<QString, QVariant>> header{{QStringLiteral("NumeroCuenta"), d.account},
                                                 {QStringLiteral("BIC"), d.bic},
                                                 {QStringLiteral("ConRE"), d.conRE},
                                                 {QStringLiteral("ConIRPF"), d.conIRPF},
                                                 {QStringLiteral("IRPF"), d.irpf},
                                                 {QStringLiteral("Descuento"), d.discount},
                                                 {QStringLiteral("Pagado"), d.paid}};
    // The fixed header columns are set first and d.extra after them, so an extra entry naming one
    // of those columns overrides its value.
    for (const auto& [column, value] : header + d.extra)
        if (Status s = session.setHeaderValue(column, value); !s)
            return s;
    for (const DemoLine& line : d.lines) {
        // Each line is appended, given its product, quantity and discount, and posted before the
        // next line is appended.
        if (Status s = session.appendLine(); !s)
            return s;
        for (const auto& [column, value] : QList<QPair<QString, QVariant>>{{QStringLiteral("ID_PRODUCTOS"), line.product},
                                                                            {QStringLiteral("Cantidad"), line.quantity},
                                                                            {QStringLiteral("Descuento"), line.discount}})
            if (Status s = session.setLineValue(column, value); !s)
                return s;
        if (Status s = session.postLine(); !s)
            return s;
    }
    if (Status s = session.formCloseQuery(); !s)
        return s;
    auto saved = session.save();
    if (!saved)
        return saved.error();
    return {};
}

} // namespace

Status insertDemoData(DataModuleMain& dm, const QDate& today, const std::shared_ptr<script::Environment>& env)
{
    if (!dm.connection())
        return Error(VTEXT("La base de datos no está abierta."));
    if (auto installed = ensureDocumentScript(dm.sPath); !installed)
        return installed.error();
    // One session per kind, kept for all its documents: the script is compiled once.
    std::map<DocumentKind, std::unique_ptr<DocumentSession>> sessions;
    return velmora::insertDemoData(*dm.connection(), today, [&](const DemoDocument& d) -> Status {
        const std::optional<DocumentKind> kind = kindOfTable(d.table);
        // A demo table with no document kind stops with an error naming that table.
        if (!kind)
            return Error(VTEXT("No existe la tabla %1."), {d.table});
        // operator[] inserts an empty pointer the first time a kind is seen, which is what makes
        // the block below create its session.
        auto& session = sessions[*kind];
        if (!session) {
            session = std::make_unique<DocumentSession>(dm, *kind);
            session->setToday(today);
            if (Status s = session->loadScript(env); !s)
                return s;
            // A session that loaded without a script is an error naming the path of the document
            // script file.
            if (!session->hasScript())
                return Error(VTEXT("No se encuentra el archivo %1."), {dm.dataFile(kDocumentScriptFile)});
        }
        return write(*session, d);
    });
}

} // namespace velmora::documents
