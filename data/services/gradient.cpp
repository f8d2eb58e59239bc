#include "data/services/gradient.h"

namespace velmora {

namespace {

int channel(int from, int to, int n, int width)
{
    // Integer ceiling of n × (to − from) / width, for either sign.
    const long long num = static_cast<long long>(n) * (to - from);
    long long q = num / width;
    if (num % width != 0 && ((num > 0) == (width > 0)))
        ++q;
    return int(from + q);
}

} // namespace

QList<Rgb> degradeColumns(Rgb from, Rgb to, int width)
{
    QList<Rgb> out;
    if (width <= 0)
        return out;
    out.reserve(width);
    for (int n = 0; n < width; ++n)
        out << Rgb{channel(from.r, to.r, n, width), channel(from.g, to.g, n, width), channel(from.b, to.b, n, width)};
    return out;
}

} // namespace velmora
