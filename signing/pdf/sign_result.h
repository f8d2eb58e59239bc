#pragma once
// Result codes of a PDF signing operation and the report text shown for them.

#include <string>

namespace velmora::signing {

enum SignResult : int {
    SignedSuccessfully = 1,
    InputNotFound = 2,
    InputUnreadable = 3,
    InputPasswordIncorrect = 4,
    CertificateNotFound = 5,
    CertificateInvalid = 6,
    CertificatePasswordIncorrect = 7,
    CertificateFormatUnknown = 8,
    NoPrivateKey = 9,
    OutputNotWritable = 10,
    SignatureNotApplied = 11,
    FieldNotFound = 12,
};

// The fixed English text of a code; empty for a code outside the table.
std::string signResultText(int code);

// SignFile result = <code> "<text>"
std::string signResultReport(int code);

} // namespace velmora::signing
