#pragma once
// The signing work behind QSignFile, in plain C++ (strings in UTF-8).

#include <string>

namespace velmora::signing {

struct PdfSignRequest {
    std::string certificateFile;
    std::string password;
    std::string inputFile;
    std::string outputFile;
    std::string fieldName;
    std::string reason;
    std::string location;
    std::string contactInfo;
};

struct PdfSignOutcome {
    int code = 0;        // a SignResult
    std::string detail;  // the underlying reason, for diagnostics
};

PdfSignOutcome signPdfFile(const PdfSignRequest& request);

} // namespace velmora::signing
