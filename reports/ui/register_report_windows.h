#pragma once
// Connects the report entry point to the windows: previews show TFormPreview modally,
// direct printing goes to the printer, with the printer dialog when asked.

#include "data/result.h"
#include "reports/report_service.h"

#include <QList>

namespace velmora {
class DataModuleMain;
namespace recordset {
class RecordSet;
}
} // namespace velmora

namespace velmora::reports::ui {

void registerReportWindows(DataModuleMain& dm);

// What the registered handler does with prepared pages. `datasets` are those the
// report was built with; other models of the report are built with them.
Status showPreparedReport(DataModuleMain& dm, const PreparedReport& pages, const ReportTemplate& report,
                          const PreviewRequest& request, const QList<recordset::RecordSet*>& datasets);

} // namespace velmora::reports::ui
