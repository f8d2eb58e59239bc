#pragma once
// Building the pages of a report: the bands of a template filled from its datasets and
// laid out on pages. Page headers and footers repeat, data overflows onto new pages,
// headers marked so are printed again, a data band kept together moves whole to the
// next page, and a template that shows TotalPages# is built twice.

#include "data/result.h"
#include "reports/page_model.h"
#include "reports/report_script.h"
#include "reports/report_template.h"

#include <QHash>
#include <QVariantMap>

#include <functional>
#include <QString>

namespace velmora::recordset {
class RecordSet;
}

namespace velmora::reports {

struct ReportData {
    // By the names templates use ("frxDBDataset1", "frxQR1"...), any case.
    QHash<QString, recordset::RecordSet*> datasets;
    MoneyDecimals decimals;
    // Where picture files named by templates are looked for.
    QString dataFolder;

    // Opens a query of the template on the company's database (null: templates with
    // queries cannot be built). The record set belongs to the caller's `owner` list.
    std::function<Result<recordset::RecordSet*>(const ReportQuery& query, const QVariantMap& params)> openQuery;

    void add(const QString& name, recordset::RecordSet* set) { datasets.insert(name.toLower(), set); }
};

Result<PreparedReport> buildReport(const ReportTemplate& report, const ReportData& data);

} // namespace velmora::reports
