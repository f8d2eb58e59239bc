#pragma once
// qDegrade's colours: one colour per pixel column of a horizontal gradient from
// `from` to `to` over `width` columns (channel + ceil(n × (to − from) / width)).
// The painting itself is done by the window with these colours.

#include <QList>
#include <cstdint>

namespace velmora {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

QList<Rgb> degradeColumns(Rgb from, Rgb to, int width);

} // namespace velmora
