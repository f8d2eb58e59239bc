/*
 * Keeps the galleries' colour schemes in one function-local static list, built on the first call
 * and returned by reference. Also formats a colour for the editor's colour commands.
 */
#include "mail/colour_schemes.h"

namespace velmora::mail {

const QList<ColourScheme>& colourSchemes()
{
    static const QList<ColourScheme> schemes = {
        {QStringLiteral("Default"), {0x8CB4D2, 0x8B0000, 0xFF0000, 0x0000FF, 0x2F6B55, 0x800080, 0x00FFFF, 0x00A5FF}},
        {QStringLiteral("Theme1"), {0x1F497D, 0xEEECE1, 0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646}},
        {QStringLiteral("Theme2"), {0x69676D, 0xC9C2D1, 0xCEB966, 0x9CB084, 0x6BB1C9, 0x6585CF, 0x7E6BC9, 0xA379BB}},
        {QStringLiteral("Theme3"), {0x323232, 0xE3DED1, 0xF07F09, 0x9F2936, 0x1B587C, 0x4E8542, 0x604878, 0xC19859}},
        {QStringLiteral("Theme4"), {0x646B86, 0xC5D1D7, 0xD16349, 0xCCB400, 0x8CADAE, 0x8C7B70, 0x8FB08C, 0xD19049}},
        {QStringLiteral("Theme5"), {0x464646, 0xDEF5FA, 0x2DA2BF, 0xDA1F28, 0xEB641B, 0x39639D, 0x474B78, 0x7D3C4A}},
    };
    return schemes;
}

QString colourCommandValue(unsigned rgb)
{
    // Bits above the low 24 are dropped, and the hex is zero-padded to six digits and upper-cased.
    // For example, 0xAB gives "#0000AB" and 0x1ABCDEF gives "#ABCDEF".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace velmora::mail
