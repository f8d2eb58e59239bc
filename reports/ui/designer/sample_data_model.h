#pragma once
// Data for a preview from the designer: every dataset the template reads, with the
// fields it reads, as one record of empty values, so that each data band prints once
// and the layout can be judged without a company's data. The template's own queries
// become such records too, since the designer has no database to run them on.

#include "data/result.h"
#include "reports/page_model.h"
#include "reports/report_template.h"
#include "reports/ui/designer/expression_model.h"

#include <QString>

#include <vector>

namespace velmora::reports::ui {

// Builds the pages of `report` on sample records (one empty record per dataset; when
// the template cannot be built on those, on datasets without records).
Result<PreparedReport> buildSampleReport(const ReportTemplate& report, const QString& dataFolder,
                                         const std::vector<DatasetFields>& known = {});

} // namespace velmora::reports::ui
