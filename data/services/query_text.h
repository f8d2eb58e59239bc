#pragma once
// Building SQL text safely where a statement must be text (user filters, LIKE patterns).

#include <QString>

namespace velmora {

// ParseQuery: every single quote doubled, for a value placed between single quotes.
QString ParseQuery(const QString& text);

} // namespace velmora
