#pragma once
// Reports run from a command (the main window's report buttons, user report commands):
// a report with a definition file INFORMES/<report>.txt asks its parameters in the
// parameter form, opened by its class name; one without goes straight to the preview
// with the settings record as its only dataset.

#include "data/result.h"

#include <QString>

class QWidget;

namespace velmora {

class DataModuleMain;

// The parameter form of `report`, captioned `caption`, shown modally and freed when it
// closes. An unreadable definition or a failing choice query is returned and no
// window opens.
Status openParameterForm(DataModuleMain& dm, const QString& report, const QString& caption, QWidget* parent);

// `templateFile` previewed (or printed) on the settings record.
Status previewOnSettings(DataModuleMain& dm, const QString& templateFile, bool preview);

// A report command of the main window: the parameter form when the report has a
// definition, otherwise the preview (or the printer when NoVistaPrevia is set).
Status runReportCommand(DataModuleMain& dm, const QString& report, const QString& caption, QWidget* parent);

} // namespace velmora
