/*
 * Encodes text as Code 128 bar widths and as a QR module matrix. code128Widths chooses start code
 * C or B from the leading digit run, walks the text switching between the two code sets, appends
 * the weighted checksum and the stop symbol, and expands every symbol value through kPatterns into
 * module widths. code128Pattern exposes the same table by value. qrMatrix asks libqrencode for a
 * symbol and copies its dark bits into a QrMatrix.
 */
#include "reports/barcode.h"

#include "data/localization/shown_text.h"

#include <qrencode.h>

#include <memory>

namespace velmora::reports {
namespace {

// Indexed by symbol value, 0 to 106. Each string lists widths as digit characters, which
// code128Widths reads with *p - '0'.
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// Symbol values for the two start codes, the code-set switches and the stop, used both in the
// value list and as indices into kPatterns.
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeB = 100;
constexpr int kCodeC = 99;
constexpr int kStop = 106;

// Counts consecutive ASCII digits starting at `from`. isDigit alone would also accept digits of
// other scripts, hence the test below 128.
int digitRun(const QString& s, qsizetype from)
{
    int n = 0;
    while (from + n < s.size() && s[from + n].isDigit() && s[from + n].unicode() < 128)
        ++n;
    return n;
}

} // namespace

// Values outside 0..106 give nullptr instead of reading past the table.
const char* code128Pattern(int value) { return value >= 0 && value <= 106 ? kPatterns[value] : nullptr; }

Result<QVector<int>> code128Widths(const QString& text)
{
    if (text.isEmpty())
        return Error(VTEXT("El código de barras está vacío."));
    // Only printable ASCII 32..126 is accepted, so every character in B maps to a value c - 32
    // from 0 to 94.
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return Error(VTEXT("El código de barras contiene caracteres no válidos: %1"), {text});
    // Code C packs two digits per symbol: worth it for a run of four or more (or the
    // whole text when it is an even run of digits).
    QVector<int> values;
    qsizetype i = 0;
    bool inC = false;
    const int firstRun = digitRun(text, 0);
    // Start in C when the text opens with four or more digits, or is all digits of even length. So
    // 1234 and 12 start in C, while 123 and A1 start in B.
    if (firstRun >= 4 || (firstRun == text.size() && firstRun % 2 == 0)) {
        values << kStartC;
        inC = true;
    } else {
        values << kStartB;
    }
    while (i < text.size()) {
        const int run = digitRun(text, i);
        if (inC) {
            // In C each pair of digits becomes one value; the pair 34 gives 34.
            if (run >= 2) {
                values << text.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            // With fewer than two digits left, switch to B and let the code below encode the
            // current character.
            values << kCodeB;
            inC = false;
        }
        // In B, a run of four or more switches to C. For A12345: A gives 33; the run of five
        // digits is odd, so 1 goes in B as 17; then CodeC and the pairs 23 and 45 follow.
        if (run >= 4) {
            // Odd runs: one digit in B first, then pairs in C.
            if (run % 2 == 1) {
                values << text[i].unicode() - 32;
                ++i;
            }
            values << kCodeC;
            inC = true;
            continue;
        }
        // Any other character is one B value, for example A (65) gives 33.
        values << text[i].unicode() - 32;
        ++i;
    }
    // The checksum is the start value plus each later value times its position, modulo 103. For
    // AB: 104 + 1×33 + 2×34 = 205, and 205 % 103 = 102.
    int checksum = values[0];
    for (int k = 1; k < values.size(); ++k)
        checksum += k * values[k];
    values << checksum % 103 << kStop;
    QVector<int> widths;
    // Each value, checksum and stop included, expands to its pattern's digits, so the result
    // alternates bar and space widths.
    for (int v : values)
        for (const char* p = kPatterns[v]; *p; ++p)
            widths << (*p - '0');
    return widths;
}

Result<QrMatrix> qrMatrix(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Text that is empty as UTF-8 is refused before the library is called.
    if (utf8.isEmpty())
        return Error(VTEXT("El código QR está vacío."));
    // Version 0 lets libqrencode pick the smallest symbol that fits, at error-correction level M.
    // The unique_ptr frees the symbol with QRcode_free on every return.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    // On failure libqrencode sets errno, and its text goes into the error's detail.
    if (!code)
        return Error(VTEXT("No se puede generar el código QR."), {}, QString::fromLocal8Bit(strerror(errno)));
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(m.size * m.size);
    for (int k = 0; k < m.size * m.size; ++k)
        m.dark[k] = code->data[k] & 1;
    return m;
}

} // namespace velmora::reports
