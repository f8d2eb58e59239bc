/*
 * Doubles single quotes so text can sit inside a quoted SQL literal.
 */
#include "data/services/query_text.h"

namespace velmora {

QString ParseQuery(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

} // namespace velmora
