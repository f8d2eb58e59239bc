#pragma once
// BatchMailing: the rules of a batch mailing run, without windows. Each matching
// document is exported as <data folder>/<key>.pdf with its template ("3" for a
// corrective invoice), signed when it is a sales invoice and the settings hold a
// certificate, and mailed to its customer with the subject and body of the settings,
// their [Field] markers filled from the document. One SMTP session (one connection)
// serves the whole run.
//
// The run advances one document per step(), so that a window can run it on its own
// thread between events and stay responsive. A stop request lets the document in work
// finish; the next one is still produced and sent, and then the run ends.
//
// A failure of one document (no address, export, refusal by the server) is kept in
// its outcome and the run goes on. While the run lasts the configuration record reads
// NoVistaPrevia as true in memory; the stored value is never written and the previous
// value is back in memory when the run ends.

#include "data/result.h"
#include "reports/batch/batch_filter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora {
class DataModuleMain;
namespace recordset {
class Query;
}
} // namespace velmora

namespace velmora::reports {

class ReportExporter;

struct MailOutcome {
    QString key;
    QString address;
    bool sent = false;
    Error error;           // why it was not sent
    bool signatureRefused = false; // a certificate is set but the library refused it: sent unsigned
};

struct BatchMailOptions {
    QStringList signingLibraryDirs; // empty: the program's own folders
};

// The rows of the mailing list (the window's grid), opened on `filter`.
Result<std::unique_ptr<recordset::Query>> openMailingList(DataModuleMain& dm, const BatchFilter& filter);

// The value of `column` in the current row of a mailing list, whichever table of the
// join it came from ("INGRESOS.Nombre" or "Nombre").
QVariant mailingValue(const recordset::Query& rows, const QString& table, const QString& column);

class BatchMailing {
public:
    explicit BatchMailing(DataModuleMain& dm, BatchMailOptions options = {});
    ~BatchMailing();
    BatchMailing(const BatchMailing&) = delete;
    BatchMailing& operator=(const BatchMailing&) = delete;

    // Opens the documents and the delivery. Settings that cannot send anything (no
    // server, no sender) are an Error and nothing starts.
    Status start(const BatchFilter& filter);
    bool running() const { return m_running; }

    // Works on the next document. False once the run has ended (the last document is
    // done or a stop was requested); the run is then finished.
    bool step();
    // Runs step() until the end.
    void runToEnd();
    // Asks the run to stop: the current document and the next one are still sent.
    void requestStop() { m_stopRequested = true; }

    // Called before each document with its 1-based position among the rows.
    std::function<void(int position, const QString& key)> onDocument;

    int documentCount() const { return m_count; }
    int processedCount() const { return int(m_outcomes.size()); }
    const QList<MailOutcome>& outcomes() const { return m_outcomes; }
    int sentCount() const;
    // Connections opened to the SMTP server during the run (0 through the mail client).
    int connectionsOpened() const { return m_connections; }

private:
    struct Delivery;
    MailOutcome processCurrent();
    void finish();

    DataModuleMain& m_dm;
    BatchMailOptions m_options;
    BatchKind m_kind = BatchKind::SalesInvoices;
    std::unique_ptr<recordset::Query> m_rows;
    std::unique_ptr<ReportExporter> m_exporter;
    std::unique_ptr<Delivery> m_delivery;
    QString m_subject;
    QString m_body;
    QVariant m_savedNoPreview;
    bool m_running = false;
    bool m_stopRequested = false;
    int m_count = 0;
    int m_connections = 0;
    QList<MailOutcome> m_outcomes;
};

} // namespace velmora::reports
