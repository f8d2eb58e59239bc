/*
 * Maps each SignResult code to its fixed English text and builds the one-line report from the code
 * and that text.
 */
#include "signing/pdf/sign_result.h"

namespace velmora::signing {

std::string signResultText(int code)
{
    switch (code) {
    case SignedSuccessfully: return "The file was signed successfully";
    case InputNotFound: return "Input PDF not found";
    case InputUnreadable: return "Input PDF cannot be read";
    case InputPasswordIncorrect: return "Input PDF password incorrect";
    case CertificateNotFound: return "Certificate file not found";
    case CertificateInvalid: return "Certificate file is invalid";
    case CertificatePasswordIncorrect: return "Incorrect certificate password";
    case CertificateFormatUnknown: return "Unknown certificate format";
    case NoPrivateKey: return "No private key found in certificate file";
    case OutputNotWritable: return "Could not write output file";
    case SignatureNotApplied: return "Could not apply signature";
    case FieldNotFound: return "Signature fieldname not found";
    default: return {};
    }
}

std::string signResultReport(int code)
{
    // Code 7 gives SignFile result = 7 "Incorrect certificate password"; a code outside the table,
    // such as 0, ends with an empty pair of quotes.
    return "SignFile result = " + std::to_string(code) + " \"" + signResultText(code) + "\"";
}

} // namespace velmora::signing
