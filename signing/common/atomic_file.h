#pragma once
// Output of the signing libraries is written beside its destination and renamed
// over it, so a failure never leaves a half-signed file, and signing a file onto
// itself never truncates the input before it is read.

#include <string>

namespace velmora::signing {

// Creates an empty, uniquely named file in the directory of `destination`
// (mode 0666 minus the umask). Returns its path, or an empty string with `error` set.
std::string createSiblingTempFile(const std::string& destination, std::string& error);

// Flushes `tempPath` to disk and renames it over `destination`. Removes the
// temporary file when that fails.
bool commitTempFile(const std::string& tempPath, const std::string& destination, std::string& error);

// Writes `data` to a sibling temporary file and commits it over `destination`.
bool writeFileAtomically(const std::string& destination, const std::string& data, std::string& error);

} // namespace velmora::signing
