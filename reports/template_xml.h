#pragma once
// Reading and writing report templates. A malformed file is an Error with the line and
// column where the reader stopped; nothing in a template can crash the reader.

#include "data/result.h"
#include "reports/report_template.h"

#include <QByteArray>
#include <QString>

namespace velmora::reports {

Result<ReportTemplate> parseTemplate(const QByteArray& xml);
Result<ReportTemplate> loadTemplate(const QString& path);

QByteArray templateToXml(const ReportTemplate& report);
// Written atomically: a failed save leaves the old file.
Status saveTemplate(const ReportTemplate& report, const QString& path);

} // namespace velmora::reports
