/*
 * Collects the keys a batch filter selects and prints the documents one by one. batchDocumentKeys
 * runs the kind's print query and reads the key column. printBatch then uses one ReportExporter to
 * prepare each key's report and hands the pages to the caller's PrintTarget once per copy. A
 * document that cannot be built is recorded and skipped; a target failure is recorded and returns
 * at once with the partial result.
 */
#include "reports/batch/batch_printing.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "reports/report_job.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::reports {

Result<QStringList> batchDocumentKeys(DataModuleMain& dm, const BatchFilter& filter)
{
    if (!dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    const BatchQuery q = printQuery(filter);
    const BatchKindInfo k = batchKindInfo(filter.kind);
    Result<QSqlQuery> rows = dm.connection()->select(q.sql, q.params);
    if (!rows)
        return rows.error();
    QStringList keys;
    // The key column is looked up once by the kind's key name; if the result has no such column,
    // indexOf gives -1 and column 0 is read instead.
    const int column = rows->record().indexOf(k.key);
    while (rows->next())
        keys << rows->value(column < 0 ? 0 : column).toString();
    return keys;
}

Result<BatchPrintResult> printBatch(DataModuleMain& dm, const BatchFilter& filter, int copies, const PrintTarget& target)
{
    Result<QStringList> keys = batchDocumentKeys(dm, filter);
    if (!keys)
        return keys.error();
    const BatchKindInfo k = batchKindInfo(filter.kind);
    ReportExporter exporter(dm);
    BatchPrintResult result;
    for (const QString& key : *keys) {
        ExportJob job;
        job.report = k.report;
        job.key = key;
        Result<PreparedReport> pages = exporter.prepare(job);
        if (!pages) {
            result.failures << PrintFailure{key, pages.error()};
            continue;
        }
        // qMax makes copies of 0 or below print once; copies = 3 calls the target three times for
        // this key before the next key is prepared.
        for (int copy = 0; copy < qMax(1, copies); ++copy) {
            if (Status s = target(*pages, key); !s) {
                result.failures << PrintFailure{key, s.error()};
                result.stopped = true;
                return result;
            }
        }
        result.printed << key;
    }
    return result;
}

} // namespace velmora::reports
