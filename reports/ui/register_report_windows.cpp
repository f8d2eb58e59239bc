/*
 * Installs the handlers through which the report service shows its results: prepared pages go to a
 * modal preview window or straight to the printer, and, when the designer headers are part of the
 * build, a hook that opens the report designer. The preview gets a builder closure so that it can
 * prepare a report again from a file; that builder reuses the datasets of the first call or,
 * without any, a settings record it opens once and keeps. Both handlers keep a pointer to the data
 * module, which therefore has to outlive them.
 */
#include "reports/ui/register_report_windows.h"

#include "data/data_module.h"
#include "reports/ui/form_preview.h"

#include <QApplication>

#if __has_include("reports/ui/designer/designer_window.h")
#include "reports/ui/designer/designer_environment.h"
#include "reports/ui/designer/designer_window.h"
// Defined only when the designer headers are present; the designer hook below is compiled only
// then.
#define VELMORA_HAS_DESIGNER 1
#endif

#include <memory>

namespace velmora::reports::ui {

Status showPreparedReport(DataModuleMain& dm, const PreparedReport& pages, const ReportTemplate& report,
                          const PreviewRequest& request, const QList<recordset::RecordSet*>& datasets)
{
    // The window lives on the stack: exec below blocks until it closes, and printing happens
    // before it is destroyed.
    TFormPreview window(dm, QApplication::activeWindow());
    window.Initialize(dm.sSQLEmail, dm.sPath);
    DataModuleMain* module = &dm;
    const QList<recordset::RecordSet*> sets = datasets;
    // Copies of the builder share one slot, so the settings record is opened on the first rebuild
    // only and kept open while any copy of the builder lives.
    auto settings = std::make_shared<std::unique_ptr<recordset::Query>>();
    ReportBuilder builder = [module, sets, settings](const QString& file, ReportTemplate* loaded) -> Result<PreparedReport> {
        ReportService service(*module);
        if (!sets.isEmpty())
            return service.prepare(file, sets, loaded);
        // Without the call's datasets the models are built on the settings record.
        if (!*settings) {
            // If the record cannot be opened the report is still prepared, with an empty dataset
            // list; the next rebuild tries again.
            Result<std::unique_ptr<recordset::Query>> opened = service.openSettingsRecord();
            if (opened)
                *settings = std::move(*opened);
        }
        QList<recordset::RecordSet*> only;
        if (*settings)
            only << settings->get();
        return service.prepare(file, only, loaded);
    };
    window.setReport(pages, report, request.reportFile, request.filter, std::move(builder));
    // A preview always reports success once the window closes; only direct printing returns an
    // error of its own.
    if (request.preview) {
        window.exec();
        return Status::success();
    }
    return window.print(request.printDialog);
}

void registerReportWindows(DataModuleMain& dm)
{
    DataModuleMain* module = &dm;
    // The handler holds the module's address, not a copy.
    setPagesHandler([module](const PreparedReport& pages, const ReportTemplate& report, const PreviewRequest& request,
                             const QList<recordset::RecordSet*>& datasets) {
        return showPreparedReport(*module, pages, report, request, datasets);
    });
#ifdef VELMORA_HAS_DESIGNER
    // The designer speaks the language in force, finds picture files in the data
    // folder and offers the settings record's fields in its expression editor; all
    // read when it opens, since the company may change after start.
    setDesignerHook([module](const QString& file, QWidget* parent) {
        DesignerEnvironment environment;
        environment.localize = [module](const QString& text) { return module->qLocalize(text); };
        environment.dataFolder = module->sPath;
        // Without a connection the designer opens with no dataset fields offered.
        if (module->connection()) {
            if (auto settings = ReportService(*module).openSettingsRecord()) {
                // The settings record is offered under the dataset name frxDBDataset1, with every
                // field name in field order.
                DatasetFields fields{QStringLiteral("frxDBDataset1"), {}};
                for (int i = 0; i < (*settings)->fieldCount(); ++i)
                    fields.fields << (*settings)->field(i)->fieldName();
                environment.datasets.push_back(fields);
            }
        }
        // The environment is set before the designer opens, so each opening sees the current
        // language, folder and company fields.
        setDesignerEnvironment(std::move(environment));
        openDesigner(file, parent);
    });
#endif
}

} // namespace velmora::reports::ui
