/*
 * Mails one PDF per document of a batch, one document per step. start checks the delivery
 * settings, opens the mailing query, reads the subject and body templates and forces NoVistaPrevia
 * on. Each step exports the current row's document to a PDF in the data folder, fills the
 * templates from the row, sends it through the desktop mail client or one shared SMTP session, and
 * records a MailOutcome. finish runs at the end of the rows, after a stop request or from the
 * destructor: it closes the session, frees the run's objects and restores NoVistaPrevia. Calls go
 * start first, then step until it returns false.
 */
#include "reports/batch/batch_mailing.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/services/desktop_mail_client.h"
#include "mail/smtp_session.h"
#include "mail/smtp_settings.h"
#include "reports/report_job.h"
#include "script/qscript.h"

#include <QDir>

namespace velmora::reports {

namespace {

const QString kNoPreview = QStringLiteral("NoVistaPrevia");

// Exposes the current row to FillVars as name and text pairs, so markers such as [Email] resolve
// against the row being mailed.
struct RowFields : script::FieldSource {
    const recordset::RecordSet& rs;
    explicit RowFields(const recordset::RecordSet& r) : rs(r) {}
    int fieldCount() const override { return rs.fieldCount(); }
    QString fieldName(int i) const override
    {
        // Markers name a column without its table: [Nombre], [Email].
        const QString name = rs.field(i)->fieldName();
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // For CLIENTES.Email the dot is at index 8 and the name becomes Email; a name with no dot
        // is kept whole.
        return dot < 0 ? name : name.mid(dot + 1);
    }
    QString fieldText(int i) const override { return rs.field(i)->asString(); }
};

// A key becomes a file name in the data folder: nothing in it may lead elsewhere.
bool safeFileKey(const QString& key)
{
    // Refuses blank keys, any slash or backslash, and the names . and .., so a key such as ../x or
    // a/b never builds a path outside the folder.
    return !key.trimmed().isEmpty() && !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\')) &&
           key != QLatin1String(".") && key != QLatin1String("..");
}

} // namespace

// native selects the desktop client. session and settings are filled only for SMTP, and the one
// session serves every document of the run.
struct BatchMailing::Delivery {
    bool native = false;
    std::unique_ptr<mail::SmtpSession> session;
    mail::SmtpSettings settings;
};

Result<std::unique_ptr<recordset::Query>> openMailingList(DataModuleMain& dm, const BatchFilter& filter)
{
    // Without a connection the error comes back before any SQL is built.
    if (!dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    const BatchQuery q = mailQuery(filter);
    auto rows = std::make_unique<recordset::Query>(*dm.connection());
    rows->setSql(q.sql);
    // Every parameter from mailQuery is bound by name before the query opens.
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
        rows->setParam(it.key(), it.value());
    if (Status s = rows->open(); !s)
        return s.error();
    return rows;
}

QVariant mailingValue(const recordset::Query& rows, const QString& table, const QString& column)
{
    // The qualified name is tried first, then the bare one. If neither exists the result is an
    // invalid QVariant, which reads as empty text or false.
    if (recordset::Field* f = rows.findField(table + QLatin1Char('.') + column))
        return f->value();
    if (recordset::Field* f = rows.findField(column))
        return f->value();
    return {};
}

BatchMailing::BatchMailing(DataModuleMain& dm, BatchMailOptions options) : m_dm(dm), m_options(std::move(options)) {}

BatchMailing::~BatchMailing()
{
    // A run still open at destruction is finished, so the session closes and NoVistaPrevia is
    // restored.
    if (m_running)
        finish();
}

Status BatchMailing::start(const BatchFilter& filter)
{
    // Refused while running, so a second start cannot replace the live rows and session.
    if (m_running)
        return Error(VTEXT("Ya hay un envío en curso."));
    Configuration& cfg = m_dm.QueryConfiguracion();
    auto delivery = std::make_unique<Delivery>();
    delivery->native = mail::usesNativeMailClient(cfg);
    // The settings and the query are checked before any member changes, so a failed start leaves
    // the object as it was.
    if (!delivery->native) {
        Result<mail::SmtpSettings> settings = mail::smtpSettings(cfg);
        if (!settings)
            return settings.error();
        delivery->settings = *settings;
        delivery->session = std::make_unique<mail::SmtpSession>(*settings);
    }
    Result<std::unique_ptr<recordset::Query>> rows = openMailingList(m_dm, filter);
    if (!rows)
        return rows.error();

    m_kind = filter.kind;
    const bool invoices = m_kind == BatchKind::SalesInvoices;
    m_subject = cfg.text(invoices ? QStringLiteral("EmailAsuntoFactura") : QStringLiteral("EmailAsuntoPresupuesto"));
    m_body = cfg.text(invoices ? QStringLiteral("EmailCuerpoFactura") : QStringLiteral("EmailCuerpoPresupuesto"));
    m_rows = std::move(*rows);
    m_count = m_rows->recordCount();
    (void)m_rows->first();
    m_delivery = std::move(delivery);
    m_exporter = std::make_unique<ReportExporter>(m_dm);
    m_outcomes.clear();
    m_connections = 0;
    m_stopRequested = false;
    // Anything that prints while the run lasts prints without preview.
    m_savedNoPreview = cfg.value(kNoPreview);
    cfg.setInMemory(kNoPreview, true);
    m_running = true;
    return Status::success();
}

bool BatchMailing::step()
{
    if (!m_running)
        return false;
    // An empty list, or rows already at the end, finish the run on the first step.
    if (m_rows->eof()) {
        finish();
        return false;
    }
    // A stop asked for before this document lets it be sent, then the run ends.
    const bool last = m_stopRequested;
    // onDocument receives the record number and key before the document is processed.
    if (onDocument)
        onDocument(m_rows->recNo(),
                   mailingValue(*m_rows, batchKindInfo(m_kind).table, batchKindInfo(m_kind).key).toString());
    // Every document adds one outcome, failed or not, and the run goes on to the next document.
    m_outcomes << processCurrent();
    (void)m_rows->next();
    if (last || m_rows->eof()) {
        finish();
        return false;
    }
    return true;
}

void BatchMailing::runToEnd()
{
    // Steps until the rows end or a stop takes effect; the last step finishes the run itself.
    while (step()) {
    }
}

int BatchMailing::sentCount() const
{
    int n = 0;
    // Counts the outcomes with sent set; failed ones carry their error instead.
    for (const MailOutcome& o : m_outcomes)
        n += o.sent ? 1 : 0;
    return n;
}

MailOutcome BatchMailing::processCurrent()
{
    const BatchKindInfo k = batchKindInfo(m_kind);
    MailOutcome out;
    out.key = mailingValue(*m_rows, k.table, k.key).toString();
    // The address is the party table's Email, trimmed. A document without a party reads as empty
    // and fails here.
    out.address = mailingValue(*m_rows, k.party, QStringLiteral("Email")).toString().trimmed();
    if (out.address.isEmpty()) {
        out.error = Error(VTEXT("El cliente no tiene dirección de correo electrónico."));
        return out;
    }
    // The key names the PDF file, so it is checked after the address and before anything is
    // written.
    if (!safeFileKey(out.key)) {
        out.error = Error(VTEXT("El número del documento no es válido para un nombre de archivo: %1"), {out.key});
        return out;
    }
    const bool corrective = mailingValue(*m_rows, k.table, QStringLiteral("Rectificativa")).toBool();
    ExportJob job;
    // A sales invoice marked Rectificativa uses report 3; every other document uses its kind's
    // report.
    job.report = corrective && m_kind == BatchKind::SalesInvoices ? QStringLiteral("3") : k.report;
    job.output = QDir(m_dm.sPath).filePath(out.key + QStringLiteral(".pdf"));
    job.key = out.key;
    // Only sales invoices ask for a signature, using the option's signingLibraryDirs.
    job.sign = m_kind == BatchKind::SalesInvoices;
    job.signingLibraryDirs = m_options.signingLibraryDirs;
    Result<ExportOutcome> exported = m_exporter->run(job);
    if (!exported) {
        out.error = exported.error();
        return out;
    }
    // A refused signature is noted in the outcome, but the mail still goes out with the exported
    // PDF.
    out.signatureRefused = exported->signing.attempted && !exported->signing.signedOk();

    const RowFields fields(*m_rows);
    // The templates are filled for each row from the fields RowFields exposes.
    const QString subject = script::FillVars(fields, m_subject);
    const QString body = script::FillVars(fields, m_body);
    Status sent = Status::success();
    if (m_delivery->native) {
        MailMessage message;
        message.to = out.address;
        // On the desktop client path, CC and BCC are read from the configuration for each
        // document.
        message.cc = m_dm.QueryConfiguracion().text(QStringLiteral("SMTPEmailCC"));
        message.bcc = m_dm.QueryConfiguracion().text(QStringLiteral("SMTPEmailBCC"));
        message.subject = subject;
        message.body = body;
        message.attachments = {job.output};
        sent = openInDesktopMailClient(message);
    } else {
        // The SMTP message starts from the run's settings, and the recipient, texts and PDF are
        // set for this document.
        mail::OutgoingMail message = mail::OutgoingMail::fromSettings(m_delivery->settings);
        message.to = out.address;
        message.subject = subject;
        message.body = body;
        message.attachments = {job.output};
        // The same session is reused for every document and is closed in finish.
        sent = m_delivery->session->send(message);
    }
    if (!sent)
        out.error = sent.error();
    else
        out.sent = true;
    return out;
}

void BatchMailing::finish()
{
    // Closed before connectionsOpened is read, so the count covers the whole run.
    if (m_delivery && m_delivery->session) {
        m_delivery->session->close();
        m_connections = m_delivery->session->connectionsOpened();
    }
    m_delivery.reset();
    m_exporter.reset();
    m_rows.reset();
    // Restores the value that start saved.
    m_dm.QueryConfiguracion().setInMemory(kNoPreview, m_savedNoPreview);
    // Cleared last; step and the destructor check it.
    m_running = false;
}

} // namespace velmora::reports
