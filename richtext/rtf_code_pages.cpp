/*
 * Converts between RTF text bytes and Unicode for the code pages RTF declares. Windows-1252, and
 * code page 0, which stands for "not given", are decoded from the table here; the other known code
 * pages go through Qt's string decoder by name, and anything the decoder cannot take falls back to
 * 1252. The table also serves toWindows1252, the reverse lookup a writer uses to pick a \'xx byte.
 */
#include "richtext/rtf_code_pages.h"

#include <QStringDecoder>

#include <array>

namespace velmora::richtext {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1. Kept here so the
// most common case never depends on ICU being available.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0xFFFD,
};

// Every byte gives one character: 0x80..0x9F through the table, every other byte as the character
// of the same value, so 0x41 gives 'A'; the output is never shorter than the input.
QString decode1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out.append(u >= 0x80 && u < 0xA0 ? QChar(kCp1252High[u - 0x80]) : QChar(char16_t(u)));
    }
    return out;
}

const char* codecName(int codePage)
{
    // Code pages not listed give nullptr, and decodeCodePage then falls back to 1252.
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 28591: return "ISO-8859-1";
    case 28605: return "ISO-8859-15";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

} // namespace

int codePageOfCharset(int charset)
{
    // Maps \fcharset values to code pages; for example \fcharset204 gives 1251 and \fcharset238
    // gives 1250, and any value not listed gives 0.
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 850;
    default: return 0;
    }
}

bool isDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    // Empty input gives an empty string before any decoder is created.
    if (bytes.isEmpty())
        return {};
    if (codePage == 1252 || codePage == 0)
        return decode1252(bytes);
    if (const char* name = codecName(codePage)) {
        // Stateless: each call decodes its bytes on their own, with no bytes carried over from an
        // earlier call.
        QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            // A decoder error is accepted when it still produced text; only an invalid codec or an
            // empty erroring result falls back to 1252.
            if (!decoder.hasError() || !text.isEmpty())
                return text;
        }
    }
    return decode1252(bytes);
}

std::optional<unsigned char> toWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII and 0xA0..0xFF map to the byte of the same value.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    // The table is searched for 0x80..0x9F; the U+FFFD entries are skipped, so U+FFFD never gets a
    // byte and returns nullopt like any other character outside the code page.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == u && u != 0xFFFD)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace velmora::richtext
