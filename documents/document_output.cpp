/*
 * Prints, exports and mails one commercial document. documentReportFile chooses the report:
 * nothing for a kind without one, the corrective layout for sales invoices marked Rectificativa,
 * and otherwise the kind's own. ImprimirDocumento opens the settings record and the document's
 * header and line datasets and hands them to the report service for preview or export;
 * printDocument builds its request. prepareDocumentMail reads the party's address and fills the
 * configured subject and body. sendDocument exports that PDF, passes it to invoice signing and
 * mails it, stopping at the first failure.
 */
#include "documents/document_output.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/services/send_email.h"
#include "reports/document_datasets.h"
#include "reports/invoice_signing.h"
#include "reports/report_files.h"
#include "reports/report_service.h"
#include "script/qscript.h"

#include <QDir>

namespace velmora::documents {

namespace {

// Lets script::FillVars read the query's current row: field names and their text, by position.
struct RecordFields : script::FieldSource {
    const recordset::RecordSet& set;
    explicit RecordFields(const recordset::RecordSet& s) : set(s) {}
    int fieldCount() const override { return set.fieldCount(); }
    QString fieldName(int i) const override { return set.field(i)->fieldName(); }
    QString fieldText(int i) const override { return set.field(i)->asString(); }
};

Result<bool> isCorrective(DataModuleMain& dm, const DocumentDescriptor& d, const QString& key)
{
    // Only sales invoices can be corrective; a null Rectificativa counts as not corrective.
    if (d.kind != DocumentKind::Sale)
        return false;
    auto v = dm.connection()->scalar(QStringLiteral("SELECT Rectificativa FROM INGRESOS WHERE ID_INGRESOS = :K"),
                                     {{QStringLiteral("K"), key}});
    if (!v)
        return v.error();
    return !v->isNull() && v->toBool();
}

// The subject and body columns of a kind's mail.
QPair<QString, QString> mailTexts(DocumentKind kind)
{
    // Quotes and sales invoices have their own subject and body columns; purchases and scheduled
    // templates share the generic pair.
    switch (kind) {
    case DocumentKind::Quote: return {QStringLiteral("EmailAsuntoPresupuesto"), QStringLiteral("EmailCuerpoPresupuesto")};
    case DocumentKind::Sale: return {QStringLiteral("EmailAsuntoFactura"), QStringLiteral("EmailCuerpoFactura")};
    default: return {QStringLiteral("EmailAsunto"), QStringLiteral("EmailCuerpo")};
    }
}

// A number names the exported file: path separators must not leave the folder.
QString fileSafe(QString key)
{
    // For example, "24/F1" becomes "24_F1", and a backslash is replaced the same way, so the file
    // name stays inside the company folder.
    return key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
}

} // namespace

Result<QString> documentReportFile(DataModuleMain& dm, DocumentKind kind, const QString& key)
{
    const DocumentDescriptor& d = descriptorOf(kind);
    // A kind with no report gives an empty path before the connection is checked; printDocument
    // takes empty as nothing to print.
    if (d.reportFile.isEmpty())
        return QString();
    if (!dm.connection())
        return Error(VTEXT("La base de datos no está abierta."));
    auto corrective = isCorrective(dm, d, key);
    if (!corrective)
        return corrective.error();
    // Corrective sales invoices use 3.fr3 in place of the kind's own file; the path is resolved
    // under INFORMES in the company folder.
    const QString file = *corrective ? QStringLiteral("3.fr3") : d.reportFile;
    return reports::resolvePath(dm.sPath, QStringLiteral("INFORMES/") + file);
}

Status ImprimirDocumento(DataModuleMain& dm, const PrintRequest& request)
{
    if (!dm.connection())
        return Error(VTEXT("La base de datos no está abierta."));
    reports::ReportService service(dm);
    auto settings = service.openSettingsRecord();
    if (!settings)
        return settings.error();
    // The datasets of this document for the requested copy kind. They are passed to the report
    // after the settings record, as header and then lines.
    auto datasets = reports::openDocumentDatasets(*dm.connection(), request.table, request.key, request.copyKind);
    if (!datasets)
        return datasets.error();
    reports::PreviewRequest preview;
    preview.reportFile = request.reportFile;
    preview.exportFile = request.exportFile;
    preview.filter = request.filter;
    preview.preview = request.preview;
    return service.qFRPreview(preview, {settings->get(), datasets->header.get(), datasets->lines.get()});
}

Status printDocument(DataModuleMain& dm, DocumentKind kind, const QString& key, const QString& copyKind, bool noPreview)
{
    auto file = documentReportFile(dm, kind, key);
    if (!file)
        return file.error();
    if (file->isEmpty())
        return {};
    PrintRequest r;
    r.reportFile = *file;
    r.table = descriptorOf(kind).table;
    r.key = key;
    r.copyKind = copyKind;
    // The report is previewed unless the caller or the configuration flag NoVistaPrevia turns
    // preview off.
    r.preview = !noPreview && !dm.QueryConfiguracion().flag(QStringLiteral("NoVistaPrevia"));
    return ImprimirDocumento(dm, r);
}

Result<QString> documentPartyEmail(DataModuleMain& dm, DocumentKind kind, const QString& key)
{
    const DocumentDescriptor& d = descriptorOf(kind);
    if (!dm.connection())
        return Error(VTEXT("La base de datos no está abierta."));
    // Joins the document to its party on the party key and returns the party's Email, trimmed.
    auto email = dm.connection()->scalar(
        QStringLiteral("SELECT ") + d.partyTable + QStringLiteral(".Email FROM ") + d.table + QStringLiteral(" INNER JOIN ") +
            d.partyTable + QStringLiteral(" ON ") + d.table + QLatin1Char('.') + d.partyKey + QStringLiteral(" = ") +
            d.partyTable + QLatin1Char('.') + d.partyKey + QStringLiteral(" WHERE ") + d.key + QStringLiteral(" = :K"),
        {{QStringLiteral("K"), key}});
    if (!email)
        return email.error();
    return email->toString().trimmed();
}

Result<DocumentMail> prepareDocumentMail(DataModuleMain& dm, DocumentKind kind, const QString& key)
{
    const DocumentDescriptor& d = descriptorOf(kind);
    if (!dm.connection())
        return Error(VTEXT("La base de datos no está abierta."));
    auto file = documentReportFile(dm, kind, key);
    if (!file)
        return file.error();
    if (file->isEmpty())
        return Error(VTEXT("Este documento no tiene informe."));
    // The document with its party: the address and the markers of subject and body.
    recordset::Query party(*dm.connection());
    party.setSql(QStringLiteral("SELECT * FROM ") + d.table + QStringLiteral(" INNER JOIN ") + d.partyTable +
                 QStringLiteral(" ON ") + d.table + QLatin1Char('.') + d.partyKey + QStringLiteral(" = ") + d.partyTable +
                 QLatin1Char('.') + d.partyKey + QStringLiteral(" WHERE ") + d.key + QStringLiteral(" = :K"));
    party.setParam(QStringLiteral("K"), key);
    if (Status s = party.open(); !s)
        return s.error();
    // Looks up the party-qualified name first, then the bare one, so that where the join yields
    // both tables' columns the party's value is taken; a missing field gives an empty string.
    auto text = [&party](const QString& column, const QString& qualified) {
        const recordset::Field* f = party.findField(qualified);
        if (!f)
            f = party.findField(column);
        return f ? f->asString().trimmed() : QString();
    };
    const QString to = text(QStringLiteral("Email"), d.partyTable + QStringLiteral(".Email"));
    // With no row, the error names the document number; with a row but no address, it names the
    // party.
    if (party.isEmpty() || to.isEmpty()) {
        QString name = text(QStringLiteral("Nombre"), d.partyTable + QStringLiteral(".Nombre"));
        if (party.isEmpty())
            name = key;
        return Error(VTEXT("%1 no dispone de dirección de correo electrónico."), {name});
    }
    const Configuration& cfg = dm.QueryConfiguracion();
    const auto [subjectColumn, bodyColumn] = mailTexts(kind);
    RecordFields fields(party);
    DocumentMail mail;
    mail.to = to;
    // Subject and body are the configured templates, with their markers filled from the row that
    // joins the document to its party.
    mail.subject = script::FillVars(fields, cfg.text(subjectColumn));
    mail.body = script::FillVars(fields, cfg.text(bodyColumn));
    // The PDF goes in the company folder, named after the cleaned document number.
    mail.pdf = QDir(dm.sPath).filePath(fileSafe(key) + QStringLiteral(".pdf"));
    mail.reportFile = *file;
    mail.reportKind = reports::reportKind(*file);
    return mail;
}

Result<SendOutcome> sendDocument(DataModuleMain& dm, DocumentKind kind, const QString& key, const QString& copyKind,
                                 const QStringList& signingLibraryDirs)
{
    auto mail = prepareDocumentMail(dm, kind, key);
    if (!mail)
        return mail.error();
    PrintRequest r;
    r.reportFile = mail->reportFile;
    r.table = descriptorOf(kind).table;
    r.key = key;
    r.copyKind = copyKind;
    // The report is exported to the mail's PDF path without a preview.
    r.filter = QStringLiteral("PDF");
    r.exportFile = mail->pdf;
    r.preview = false;
    if (Status s = ImprimirDocumento(dm, r); !s)
        return s.error();
    // Only sales and corrective invoices are signed (kinds 2 and 3).
    auto signing = reports::signExportedInvoice(dm.QueryConfiguracion(), mail->reportKind, mail->pdf, dm.sPath,
                                                signingLibraryDirs);
    // A signing error stops the send before any mail goes out.
    if (!signing)
        return signing.error();
    SendOutcome out;
    // The signing notice is kept only when signing was attempted and its report asks to be shown.
    if (signing->attempted && signing->report.shouldShow())
        out.signatureNotice = signing->report.text;
    if (Status s = SendEmail(dm.QueryConfiguracion(), mail->to, mail->subject, mail->body, {mail->pdf}); !s)
        return s.error();
    return out;
}

} // namespace velmora::documents
