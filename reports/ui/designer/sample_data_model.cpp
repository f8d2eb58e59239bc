/*
 * Builds a preview of a template on invented data: one in-memory record set for each dataset the
 * template reads, with each field as a memo column. buildSampleReport first tries sets that each
 * hold one appended, empty record. If building fails, it tries again with sets that hold no
 * records; when both attempts fail, it returns the error of the first attempt.
 */
#include "reports/ui/designer/sample_data_model.h"

#include "data/recordset/record_set.h"
#include "reports/report_engine.h"

#include <memory>

namespace velmora::reports::ui {
namespace {

using recordset::FieldDef;
using recordset::FieldKind;
using recordset::RecordSet;

Result<std::unique_ptr<RecordSet>> sampleSet(const DatasetFields& d, bool withRecord)
{
    auto set = std::make_unique<RecordSet>();
    set->setName(d.name);
    // A record set needs a field; a dataset the template only names gets a stand-in.
    const QStringList fields = d.fields.isEmpty() ? QStringList{QStringLiteral("Campo")} : d.fields;
    for (const QString& f : fields)
        if (Status s = set->addFieldDef(FieldDef::make(f, FieldKind::Memo)); !s)
            return s.error();
    if (Status s = set->createDataSet(); !s)
        return s.error();
    // append and post store one record with every field empty, and first moves the cursor onto it
    // so the report reads that record.
    if (withRecord) {
        if (Status s = set->append(); !s)
            return s.error();
        if (Status s = set->post(); !s)
            return s.error();
        if (Status s = set->first(); !s)
            return s.error();
    }
    return set;
}

Result<PreparedReport> buildWith(const ReportTemplate& report, const QString& dataFolder,
                                 const std::vector<DatasetFields>& datasets, bool withRecord)
{
    // data receives only raw pointers; owned keeps the sets alive until buildReport has returned
    // and then destroys them.
    std::vector<std::unique_ptr<RecordSet>> owned;
    ReportData data;
    data.dataFolder = dataFolder;
    for (const DatasetFields& d : datasets) {
        Result<std::unique_ptr<RecordSet>> set = sampleSet(d, withRecord);
        // The first set that cannot be built ends the whole attempt with its error.
        if (!set)
            return set.error();
        data.add(d.name, set->get());
        owned.push_back(std::move(*set));
    }
    ReportTemplate copy = report;
    copy.queries.clear(); // their names are sample datasets now
    return buildReport(copy, data);
}

} // namespace

Result<PreparedReport> buildSampleReport(const ReportTemplate& report, const QString& dataFolder,
                                         const std::vector<DatasetFields>& known)
{
    const std::vector<DatasetFields> datasets = templateDatasets(report, known);
    Result<PreparedReport> pages = buildWith(report, dataFolder, datasets, true);
    if (pages)
        return pages;
    Result<PreparedReport> empty = buildWith(report, dataFolder, datasets, false);
    // When the build on empty sets also fails, the error returned is the one from the attempt with
    // records.
    return empty ? empty : pages;
}

} // namespace velmora::reports::ui
