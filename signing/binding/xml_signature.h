#pragma once
// The program's side of libqXades: the data module's XMLSignature and the script
// function qSignXMLFile.

#include "data/result.h"
#include "signing/binding/signature_settings.h"

#include <QString>

namespace velmora::signing {

enum class SigningOutcome {
    Signed,
    // The library or its export is not there: nothing was signed and, as the
    // program behaves, nothing is reported. Tools may say so.
    LibraryMissing,
};

// Signs `sFileIn` into `sFileOut` with the configured certificate through
// libqXades, loaded for this call from env.libraryDirs. Signing in place reads
// from the scratch copy "temp.xml.t" in env.scratchDir. A failure of the
// library is returned with its own words as the error's detail.
Result<SigningOutcome> XMLSignature(const QString& sFileIn, const QString& sFileOut, const SigningEnvironment& env);

// The script function qSignXMLFile(sFileIn, sFileOut): string. Calls
// XMLSignature and returns an empty text; a signing failure is the error the
// script host reports.
Result<QString> qSignXMLFile(const QString& sFileIn, const QString& sFileOut, const SigningEnvironment& env);

} // namespace velmora::signing
