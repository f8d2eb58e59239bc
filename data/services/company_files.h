#pragma once
// The files a company's data folder needs before the program can open it. A first run
// on a fresh machine finds none of them and makes an embedded SQLite company.

#include "data/result.h"

#include <QString>

namespace velmora {

// The connection string of the embedded company: DB.mdb beside cfg.ini.
QString embeddedConnectionString();

// cfg.ini naming no data folder (so the start counts as a first run) and the
// embedded company.
Status writeDefaultCfgIni(const QString& folder);

// An empty SQLite database at `path` when there is no file there.
Status ensureDatabaseFile(const QString& path);

// idioma.mdb in the data folder: the copy the program ships when missing, else the
// existing file with the shipped rows it lacks added.
Status ensureIdiomaFile(const QString& dataFolder);

} // namespace velmora
