/*
 * Signs a PDF through the qPDF library, which is loaded only for this call. It resolves the
 * signing export and three optional reporting exports, and it picks the input path through the
 * scratch-copy rule. The settings are passed as UTF-16 strings, and afterwards the library's
 * result code, report text and detail are read back. A missing library gives a report with
 * libraryLoaded false rather than an error.
 */
#include "signing/binding/pdf_signature.h"

#include "signing/binding/signing_library.h"
#include "signing/pdf/qpdf.h"

namespace velmora::signing {

Result<PdfSignatureReport> PDFSignature(const QString& sFileIn, const QString& sFileOut, const SigningEnvironment& env)
{
    PdfSignatureReport report;
    ScopedSigningLibrary library(QStringLiteral("qPDF"), env.libraryDirs);
    const auto sign = library.resolve<QSignFileFunction>("QSignFile");
    // The report then keeps libraryLoaded false and code 0, so shouldShow() is false and nothing
    // is displayed.
    if (!sign)
        return report;
    const auto lastResult = library.resolve<QSignFileLastResultFunction>("QSignFileLastResult");
    const auto lastReport = library.resolve<QSignFileLastReportFunction>("QSignFileLastReport");
    const auto lastDetail = library.resolve<QSignFileLastDetailFunction>("QSignFileLastDetail");

    const Result<QString> input = inputForSigning(sFileIn, sFileOut, env.scratchDir, QStringLiteral("temp.pdf.t"));
    if (!input)
        return input.error();

    const SignatureSettings& s = env.settings;
    const QString inputPath = *input;
    const QString outputPath = sFileOut;
    // The outcome is not taken from this call; it is read afterwards through the last-result
    // export.
    sign(utf16(s.certificateFile), utf16(s.password), utf16(inputPath), utf16(outputPath), utf16(s.fieldName),
         utf16(s.reason), utf16(s.location), utf16(s.contactInfo));
    report.libraryLoaded = true;
    // Without the result export the code stays 0, so neither signedOk() nor shouldShow() holds.
    report.code = lastResult ? lastResult() : 0;
    report.text = lastReport ? fromUtf16(lastReport()) : QString();
    report.detail = lastDetail ? fromUtf16(lastDetail()) : QString();
    return report;
}

} // namespace velmora::signing
