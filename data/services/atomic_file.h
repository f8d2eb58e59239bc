#pragma once
// Every file the program writes goes through here: written beside its target under a
// temporary name, flushed, then renamed over it, so a crash leaves the old file or the
// new one, never half of either.

#include "data/result.h"

#include <QByteArray>
#include <QString>

namespace velmora {

Status writeFileAtomically(const QString& path, const QByteArray& contents);

// Moves a finished temporary file over `target` (same folder), replacing it atomically.
Status replaceFile(const QString& temporary, const QString& target);

// A name in the folder of `target` that no other file has, for a temporary copy.
QString temporaryNameFor(const QString& target);

} // namespace velmora
