/*
 * Picks the series of a key by testing every line of the memo as a substring of the key. The
 * configuration overload only reads column Series.
 */
#include "data/numbering/serie.h"

#include "data/services/configuration.h"

#include <QRegularExpression>

namespace velmora {

QString GetSerie(const QString& seriesMemo, const QString& key)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QString found;
    const QStringList lines = seriesMemo.split(lineBreak);
    // Each match overwrites found, so the last matching line wins.
    for (const QString& line : lines)
        if (!line.isEmpty() && key.contains(line))
            found = line;
    return found;
}

QString GetSerie(const Configuration& configuration, const QString& key)
{
    return GetSerie(configuration.text(QStringLiteral("Series")), key);
}

} // namespace velmora
