/*
 * Reads and writes the product description editor's settings. Two company flags decide the mode,
 * and the font comes from the [RTF] section of cfg.ini only when descriptions are rich and
 * formatted. The stored colour is byte-swapped by rgb() and colorFromRgb() to and from 0xRRGGBB.
 * Writing leaves the file alone when it is missing, read-only or already holds the same font.
 */
#include "forms/product_description_settings.h"

#include "data/services/configuration.h"
#include "data/services/ini_file.h"

namespace velmora::forms {

namespace {

const QString kSection = QStringLiteral("RTF");
const QString kName = QStringLiteral("FontName");
const QString kSize = QStringLiteral("FontSize");
const QString kColor = QStringLiteral("FontColor");

// A positive whole number of the file, or `fallback`.
int numberIn(const IniFile& ini, const QString& key, int fallback, int low, int high)
{
    bool ok = false;
    const int n = ini.value(kSection, key).trimmed().toInt(&ok);
    // Any text that is not an integer, or that falls outside [low, high], gives the fallback; " 12
    // " reads as 12 because it is trimmed first.
    return ok && n >= low && n <= high ? n : fallback;
}

} // namespace

unsigned DescriptionFont::rgb() const
{
    const unsigned c = unsigned(color);
    // Swaps the lowest and third bytes and keeps green in place: 255 (0x0000FF) becomes 0xFF0000.
    // Any top byte is dropped.
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

int DescriptionFont::colorFromRgb(unsigned rgb)
{
    // The same swap as rgb(), which is its own inverse, so colorFromRgb(font.rgb()) returns the
    // colour for values within 0..0xFFFFFF.
    return int(((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu));
}

DescriptionSettings readDescriptionSettings(const Configuration& cfg, const QString& cfgIni)
{
    return descriptionSettings(cfg.flag(QStringLiteral("UsarRTF")), cfg.flag(QStringLiteral("RTFPlano")), cfgIni);
}

DescriptionSettings descriptionSettings(bool richText, bool plain, const QString& cfgIni)
{
    DescriptionSettings s;
    s.richText = richText;
    // RTFPlano only counts when UsarRTF is on.
    s.plain = richText && plain;
    // Plain or non-rich descriptions keep the default Tahoma, 8 and 0 without opening cfg.ini.
    if (!s.keepsFont())
        return s;
    const IniFile ini = IniFile::load(cfgIni);
    const QString name = ini.value(kSection, kName).trimmed();
    // A blank FontName keeps the default name instead of an empty font.
    if (!name.isEmpty())
        s.font.name = name;
    s.font.size = numberIn(ini, kSize, s.font.size, 1, 1638);
    s.font.color = numberIn(ini, kColor, s.font.color, 0, 0xFFFFFF);
    return s;
}

Status writeDescriptionFont(const QString& cfgIni, const DescriptionFont& font)
{
    IniFile ini = IniFile::load(cfgIni);
    // Both cases return success, so the caller cannot tell a skipped write from a written one.
    if (!ini.exists() || isReadOnlyFile(cfgIni))
        return Status::success();
    const QString size = QString::number(font.size);
    const QString color = QString::number(font.color);
    // The stored strings are compared exactly, so a stored " 8" differs from "8" and leads to a
    // rewrite.
    if (ini.value(kSection, kName) == font.name && ini.value(kSection, kSize) == size
        && ini.value(kSection, kColor) == color)
        return Status::success();
    ini.setValue(kSection, kName, font.name);
    ini.setValue(kSection, kSize, size);
    ini.setValue(kSection, kColor, color);
    return ini.save();
}

} // namespace velmora::forms
