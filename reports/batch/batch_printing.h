#pragma once
// Batch printing without windows: every document of the filter, in key order, built
// with its kind's template ("2" for every sales invoice, corrective ones included) and
// handed to the print target as many times as there are copies, one document's
// copies in a row before the next document.

#include "data/result.h"
#include "reports/batch/batch_filter.h"
#include "reports/page_model.h"

#include <QList>
#include <QString>

#include <functional>

namespace velmora {
class DataModuleMain;
}

namespace velmora::reports {

// Prints one copy of a document; `documentName` names the print job.
using PrintTarget = std::function<Status(const PreparedReport& pages, const QString& documentName)>;

struct PrintFailure {
    QString key;
    Error error;
};

struct BatchPrintResult {
    QStringList printed;          // keys of the documents printed, each once
    QList<PrintFailure> failures; // documents that could not be built
    bool stopped = false;         // the printer failed: the documents after it were not printed
};

// The keys of the documents `filter` selects, in key order.
Result<QStringList> batchDocumentKeys(DataModuleMain& dm, const BatchFilter& filter);

// A document that cannot be built is listed and the run goes on; a failing printer
// ends the run (the next documents would fail the same way) with its error listed.
// Copies below 1 print once.
Result<BatchPrintResult> printBatch(DataModuleMain& dm, const BatchFilter& filter, int copies, const PrintTarget& target);

} // namespace velmora::reports
