#pragma once
// The document script file, f.fs in the data folder. The program ships one
// (resources/documents/f.fs) and puts it into a company that has none: a new company
// at its first start, an existing one at the next start or upgrade. A company's own
// f.fs is the user's and is never replaced.

#include "data/result.h"

#include <QByteArray>
#include <QString>

namespace velmora::documents {

inline const QString kDocumentScriptFile = QStringLiteral("f.fs");

// The shipped script, as compiled into the program.
QByteArray shippedDocumentScript();

// Writes the shipped f.fs into `dataFolder` unless a file of that name is there.
// Returns whether it wrote one. The file is made under a temporary name and linked
// into place only if the name is still free, so a user's script that appears
// meanwhile is kept.
Result<bool> ensureDocumentScript(const QString& dataFolder);

} // namespace velmora::documents
