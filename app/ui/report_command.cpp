/*
 * Runs a report from a command. runReportCommand first needs an open connection. When the report's
 * parameter file exists, it opens the parameter form; otherwise it previews the report's template
 * on the settings record. The form is made by createWindow from its registered class name and is
 * owned here, so it is deleted after exec or on any failed step. previewWanted reads the
 * NoVistaPrevia flag to choose between preview and printing.
 */
#include "app/ui/report_command.h"

#include "app/core/window_opener.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "reports/report_files.h"
#include "reports/report_service.h"
#include "reports/ui/parameter_form.h"

#include <QFileInfo>
#include <QWidget>

#include <memory>

namespace velmora {

namespace {

const QString kParameterFormClass = QStringLiteral("TQFormInforme");

bool previewWanted(DataModuleMain& dm)
{
    const Configuration& cfg = dm.QueryConfiguracion();
    // The preview is skipped only when the configuration is open, has NoVistaPrevia and that flag
    // is set; a closed configuration or a missing key keeps the preview.
    return !(cfg.isOpen() && cfg.has(QStringLiteral("NoVistaPrevia")) && cfg.flag(QStringLiteral("NoVistaPrevia")));
}

} // namespace

Status openParameterForm(DataModuleMain& dm, const QString& report, const QString& caption, QWidget* parent)
{
    Result<QObject*> made = createWindow(kParameterFormClass, parent);
    if (!made)
        return made.error();
    // Owning the created window here deletes it on every return, the error paths included, once
    // exec has finished.
    std::unique_ptr<QObject> owned(*made);
    auto* form = qobject_cast<reports::ui::TQFormInforme*>(owned.get());
    // An object of another class is an error, and the unique_ptr deletes it.
    if (!form)
        return Error(notAvailableText(), {}, kParameterFormClass);
    form->setWindowTitle(caption);
    if (Status s = form->build(report); !s)
        return s;
    form->exec();
    return Status::success();
}

Status previewOnSettings(DataModuleMain& dm, const QString& templateFile, bool preview)
{
    if (!dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    auto settings = reports::ReportService(dm).openSettingsRecord();
    if (!settings)
        return settings.error();
    Error error;
    reports::qPreview(dm, templateFile, QString(), QString(), preview, 1, {settings->get()}, false, &error);
    // qPreview reports failure only through `error`; a non-empty text or detail counts as failure.
    if (!error.text.isEmpty() || !error.detail.isEmpty())
        return error;
    return Status::success();
}

Status runReportCommand(DataModuleMain& dm, const QString& report, const QString& caption, QWidget* parent)
{
    // The definition and the template are the company's: without one there is nothing to run.
    if (!dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    if (QFileInfo::exists(reports::parameterFile(dm.sPath, report)))
        return openParameterForm(dm, report, caption, parent);
    return previewOnSettings(dm, reports::templateFile(dm.sPath, report), previewWanted(dm));
}

} // namespace velmora
