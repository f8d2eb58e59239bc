/*
 * Converts between NUL-terminated UTF-16 and UTF-8 strings by hand, one code point at a time, with
 * appendUtf8 as the shared encoder for the UTF-16 to UTF-8 direction. Each malformed unit or byte
 * sequence becomes U+FFFD, so neither direction fails or throws on bad input.
 */
#include "signing/common/utf16.h"

namespace velmora::signing {

namespace {

// Picks 1 to 4 bytes by the code point's range; for example U+00E9 becomes C3 A9. Callers pass at
// most U+10FFFF.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string utf8FromUtf16(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t u = *p;
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x1F600. At the end of
        // the string p[1] is the terminator, so a trailing high surrogate becomes U+FFFD without
        // reading past it.
        if (u >= 0xD800 && u <= 0xDBFF) {
            const char16_t low = p[1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                ++p;
            } else {
                appendUtf8(out, kReplacement);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::u16string utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, since a four-byte sequence gives two units.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t c = kReplacement;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > n) {
                len = 1;
            } else {
                // Keeps the lead byte's payload bits: the mask is 0x1F for two bytes, 0x0F for
                // three and 0x07 for four.
                c = b & (0xFF >> (len + 1));
                for (size_t k = 1; k < len; ++k) {
                    if ((s[i + k] & 0xC0) != 0x80) {
                        c = kReplacement;
                        // Only the bytes before the bad one are consumed, so that byte is read
                        // again as the start of a new sequence.
                        len = k;
                        break;
                    }
                    c = (c << 6) | (s[i + k] & 0x3F);
                }
            }
        }
        i += len;
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += char16_t(kReplacement);
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

} // namespace velmora::signing
