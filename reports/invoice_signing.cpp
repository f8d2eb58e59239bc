/*
 * Decides whether an exported invoice PDF gets signed and, if so, signs it in place. The signing
 * columns are read from the configuration. The call returns an unattempted result early when the
 * report kind or the settings rule signing out, and otherwise passes the library's report back
 * with attempted set.
 */
#include "reports/invoice_signing.h"

#include "data/services/configuration.h"

namespace velmora::reports {

signing::SignatureSettings signatureSettings(const Configuration& cfg)
{
    const auto text = [&cfg](const char* column) {
        const QString name = QString::fromLatin1(column);
        // A closed record or an absent column gives an empty text, so a configuration without the
        // signing columns simply yields empty settings.
        return cfg.isOpen() && cfg.has(name) ? cfg.text(name) : QString();
    };
    signing::SignatureSettings s;
    s.certificateFile = text("FirmaCertificado");
    s.password = text("FirmaCertificadoPassword");
    s.fieldName = text("FirmaCampo");
    s.reason = text("FirmaRazon");
    s.location = text("FirmaLocalizacion");
    s.contactInfo = text("FirmaContacto");
    return s;
}

bool signsExportedPdf(const QString& reportKind)
{
    return reportKind == QLatin1String("2") || reportKind == QLatin1String("3");
}

Result<InvoiceSigning> signExportedInvoice(const Configuration& cfg, const QString& reportKind, const QString& pdf,
                                           const QString& dataFolder, const QStringList& libraryDirs)
{
    InvoiceSigning out;
    if (!signsExportedPdf(reportKind))
        return out;
    signing::SigningEnvironment env;
    env.settings = signatureSettings(cfg);
    if (!signing::pdfSigningConfigured(env.settings))
        return out;
    env.scratchDir = dataFolder;
    if (!libraryDirs.isEmpty())
        env.libraryDirs = libraryDirs;
    // The same path is passed as source and target, so the signed file replaces the exported one.
    Result<signing::PdfSignatureReport> report = signing::PDFSignature(pdf, pdf, env);
    // A library failure is returned as the caller's error rather than as an unsuccessful
    // InvoiceSigning.
    if (!report)
        return report.error();
    out.attempted = true;
    out.report = *report;
    return out;
}

} // namespace velmora::reports
