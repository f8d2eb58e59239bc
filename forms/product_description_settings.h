#pragma once
// How the product description editor is set up: from the configuration, whether
// descriptions are rich text at all (UsarRTF) and whether they are kept without
// formatting (RTFPlano); from the data folder's cfg.ini, section [RTF], the default
// font of the editor (FontName, FontSize, FontColor; Tahoma, 8 and 0 when missing).
//
// FontColor is a colour number as the Windows edition of the program wrote it: red in
// the lowest byte, then green, then blue (255 is red). Values outside 0..0xFFFFFF (the
// system colours) are taken as black.

#include "data/result.h"

#include <QString>

namespace velmora {
class Configuration;
}

namespace velmora::forms {

struct DescriptionFont {
    QString name = QStringLiteral("Tahoma");
    int size = 8;
    int color = 0;  // 0x00BBGGRR

    bool operator==(const DescriptionFont&) const = default;

    // The colour as 0xRRGGBB, and back.
    unsigned rgb() const;
    static int colorFromRgb(unsigned rgb);
};

struct DescriptionSettings {
    bool richText = false;   // UsarRTF: the settings below apply
    bool plain = false;      // RTFPlano: no formatting, no toolbars
    DescriptionFont font;    // read from cfg.ini only for rich, formatted descriptions

    // The font is the user's, and goes back to cfg.ini when the editor goes away.
    bool keepsFont() const { return richText && !plain; }
};

// The settings for the two flags; the font is read from `cfgIni` (the data folder's
// cfg.ini) only for rich, formatted descriptions. Unreadable numbers keep the default.
DescriptionSettings descriptionSettings(bool richText, bool plain, const QString& cfgIni);
// The same with the flags of the company (UsarRTF, RTFPlano).
DescriptionSettings readDescriptionSettings(const Configuration& cfg, const QString& cfgIni);

// Writes `font` into [RTF] of `cfgIni`. A file that already holds that font, a missing
// file (cfg.ini belongs to the start-up, which makes it) and a read-only file are left
// untouched; the write itself is atomic.
Status writeDescriptionFont(const QString& cfgIni, const DescriptionFont& font);

} // namespace velmora::forms
