#pragma once
// The colour schemes of the compose window's font and background colour galleries:
// eight colours each, as 0xRRGGBB.

#include <QList>
#include <QString>

#include <array>

namespace velmora::mail {

struct ColourScheme {
    QString name;
    std::array<unsigned, 8> colours;
};

// "Default" first, then "Theme1" to "Theme5".
const QList<ColourScheme>& colourSchemes();

// The value the editor's ForeColor and BackColor commands take: "#" and six
// hexadecimal digits, red, green, blue.
QString colourCommandValue(unsigned rgb);

} // namespace velmora::mail
