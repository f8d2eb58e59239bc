#pragma once
// The signing work behind QSignXML, in plain C++ so the C boundary stays a thin
// translation of strings and errors.

#include <optional>
#include <string>

namespace velmora::signing {

// Signs `inputFile` with the certificate and writes the result to `outputFile`.
// Returns the failure text, or nothing when the signed file was written.
std::optional<std::string> signXmlFile(const std::string& certificateFile, const std::string& password,
                                       const std::string& inputFile, const std::string& outputFile);

} // namespace velmora::signing
