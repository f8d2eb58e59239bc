#pragma once
// The schema of a new company and the translation table, as the program ships them.
// Both are compiled in (resources/version/*.sql, resources/idioma/idioma.tsv), so a
// fresh machine can make Version.mdb and idioma.mdb with nothing but the program.

#include "data/result.h"
#include "data/services/schema_upgrade.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// One row of the Version table: ID_VERSION and its statements in the Access dialect,
// each ending with ";" at the end of a line.
using VersionStep = UpgradeRow;

// Every shipped step in ascending ID_VERSION (the number that starts each file name).
QList<VersionStep> builtinVersionSteps();

// The tables a company holds once the shipped steps up to `version` have run (those
// they create and do not drop again), as the steps spell them.
QStringList builtinSchemaTables(int version);

// Version.mdb: a SQLite file with table Version (ID_VERSION, SQL) holding the steps
// above. Written beside `path` and renamed over it, so a reader never sees half a file.
Status writeVersionFile(const QString& path);

// The languages of the Idioma table, in column order after `Native`.
QStringList idiomaLanguageColumns();

// One row of the translation table: the Spanish text as the program writes it, then
// one text per column of idiomaLanguageColumns() ("Español" first).
struct IdiomaRow {
    QString native;
    QStringList texts;
};

// Parses the shipped translation file (UTF-8, tab-separated, a header line naming the
// columns; "\t", "\n" and "\\" escape a tab, a line break and a backslash; lines
// starting with "##" and blank lines are ignored; an empty "Español" means the text
// itself). A malformed line is an error carrying its line number.
Result<QList<IdiomaRow>> parseIdiomaTsv(const QByteArray& utf8);

// The rows of the shipped resources/idioma/idioma.tsv.
Result<QList<IdiomaRow>> builtinIdiomaRows();

// idioma.mdb: a SQLite file with table Idioma (Native + the language columns) holding
// the shipped rows; written atomically like Version.mdb.
Status writeIdiomaFile(const QString& path);

// Adds to an existing idioma.mdb the shipped rows it lacks (by `Native`, ignoring case),
// so texts of a newer program reach a company made by an older one. Rows already there
// are kept as they are: a user may have changed their translations.
Status addMissingIdiomaRows(const QString& path);

} // namespace velmora
