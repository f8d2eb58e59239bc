#pragma once
// Conversions at the C boundary of the signing libraries: callers pass
// NUL-terminated UTF-16 strings, OpenSSL, libxml2 and PoDoFo work in UTF-8.

#include <string>

namespace velmora::signing {

// A null pointer reads as the empty string. Unpaired surrogates become U+FFFD.
std::string utf8FromUtf16(const char16_t* text);
std::u16string utf16FromUtf8(const std::string& text);

} // namespace velmora::signing
