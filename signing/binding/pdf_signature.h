#pragma once
// The program's side of libqPDF: PDFSignature of the preview / data module.

#include "data/result.h"
#include "signing/binding/signature_settings.h"

#include <QString>

namespace velmora::signing {

struct PdfSignatureReport {
    // False when the library or its export is missing: the PDF stays unsigned
    // and nothing is shown.
    bool libraryLoaded = false;
    int code = 0;  // 1 signed, 2..12 the failure (see signing/pdf/qpdf.h)
    QString text;  // SignFile result = <code> "<text>"
    QString detail; // the underlying reason of a failure, for logs; never shown in place of `text`
    bool signedOk() const { return code == 1; }
    // The program shows `text` in a message box when this holds.
    bool shouldShow() const { return libraryLoaded && code > 1; }
};

// Signs `sFileIn` into `sFileOut` through libqPDF, loaded for this call from
// env.libraryDirs, with the certificate, field name, reason, location and
// contact of env.settings. Signing in place reads from the scratch copy
// "temp.pdf.t" in env.scratchDir. Fails only when that copy cannot be made.
Result<PdfSignatureReport> PDFSignature(const QString& sFileIn, const QString& sFileOut, const SigningEnvironment& env);

} // namespace velmora::signing
