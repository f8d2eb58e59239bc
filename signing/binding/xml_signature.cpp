/*
 * Signs an XML file through the qXades library, which is loaded only for this call. A missing
 * library is returned as the LibraryMissing outcome, not as an error. A non-OK return from the
 * signing export becomes an error that carries the library's last error text. qSignXMLFile wraps
 * this for scripts, and both successful outcomes become an empty string.
 */
#include "signing/binding/xml_signature.h"

#include "signing/binding/signing_library.h"
#include "signing/xades/qxades.h"

namespace velmora::signing {

Result<SigningOutcome> XMLSignature(const QString& sFileIn, const QString& sFileOut, const SigningEnvironment& env)
{
    ScopedSigningLibrary library(QStringLiteral("qXades"), env.libraryDirs);
    const auto sign = library.resolve<QSignXMLFunction>("QSignXML");
    if (!sign)
        return SigningOutcome::LibraryMissing;
    // This export is optional; without it a failure is reported with an empty detail.
    const auto lastError = library.resolve<QSignXMLLastErrorFunction>("QSignXMLLastError");

    const Result<QString> input = inputForSigning(sFileIn, sFileOut, env.scratchDir, QStringLiteral("temp.xml.t"));
    if (!input)
        return input.error();

    const QString certificate = env.settings.certificateFile;
    const QString password = env.settings.password;
    const QString inputPath = *input;
    const QString outputPath = sFileOut;
    if (sign(utf16(certificate), utf16(password), utf16(inputPath), utf16(outputPath)) != QXADES_OK) {
        const QString detail = lastError ? fromUtf16(lastError()) : QString();
        // The message names the caller's sFileIn even when the scratch copy was the file read.
        return Error(QStringLiteral("No se pudo firmar el archivo %1."), {sFileIn}, detail);
    }
    return SigningOutcome::Signed;
}

Result<QString> qSignXMLFile(const QString& sFileIn, const QString& sFileOut, const SigningEnvironment& env)
{
    const Result<SigningOutcome> result = XMLSignature(sFileIn, sFileOut, env);
    if (!result)
        return result.error();
    return QString();
}

} // namespace velmora::signing
