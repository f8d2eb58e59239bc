#pragma once
// Signing of an exported sales or corrective invoice (report kinds 2 and 3): the PDF
// is signed in place through libqPDF with the certificate of the settings
// (FirmaCertificado, FirmaCertificadoPassword, FirmaCampo, FirmaRazon,
// FirmaLocalizacion, FirmaContacto). Without a certificate and its password nothing
// is signed and nothing is reported; a refused signature leaves the unsigned PDF.

#include "data/result.h"
#include "signing/binding/pdf_signature.h"
#include "signing/binding/signature_settings.h"

#include <QString>
#include <QStringList>

namespace velmora {
class Configuration;
}

namespace velmora::reports {

// The signing columns of the open configuration record (absent columns are empty).
signing::SignatureSettings signatureSettings(const Configuration& cfg);

// Whether an exported PDF of this report kind is signed: "2" and "3" only.
bool signsExportedPdf(const QString& reportKind);

struct InvoiceSigning {
    bool attempted = false;              // a certificate and its password were configured
    signing::PdfSignatureReport report;  // the library's answer when attempted
    bool signedOk() const { return attempted && report.signedOk(); }
};

// Signs `pdf` in place when `reportKind` is 2 or 3 and the settings hold a
// certificate and its password. The scratch copy temp.pdf.t goes to `dataFolder`;
// `libraryDirs` empty means the program's own folders. An Error only when the
// scratch copy cannot be made.
Result<InvoiceSigning> signExportedInvoice(const Configuration& cfg, const QString& reportKind, const QString& pdf,
                                           const QString& dataFolder, const QStringList& libraryDirs = {});

} // namespace velmora::reports
