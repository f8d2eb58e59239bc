#pragma once
// Brings a company database up to the program's schema from the rows of the Version
// table (Version.mdb): every row after configuracion.DBVersion, in ascending order.
// Each row runs inside one transaction and advances DBVersion with it, so a failing
// statement leaves the database exactly as the previous row left it, never half done.

#include "data/database.h"
#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

struct UpgradeRow {
    int id = 0;
    QString sql;
};

struct UpgradeReport {
    int fromVersion = 0;
    int toVersion = 0;
    int rowsApplied = 0;
};

// Statements of one row: lines are gathered until a line ends the buffer with ";"
// (the very last character, no trailing blanks); text after the last ";" never runs.
QStringList splitUpgradeStatements(const QString& sql);

// configuracion.DBVersion, or 0 when the table or the column does not exist.
int currentSchemaVersion(Database& db);

// Rows of a Version.mdb file with ID_VERSION above `after`, ascending.
Result<QList<UpgradeRow>> readUpgradeRows(const QString& versionFile, int after);

// Version.mdb in the current directory, then in the program's installed resources;
// empty when neither exists.
QString findVersionFile();

Result<UpgradeReport> applyUpgradeRows(Database& db, const QList<UpgradeRow>& rows);

// qUpdateDatabase: the two above with the Version.mdb found by findVersionFile()
// (or the given file).
Result<UpgradeReport> qUpdateDatabase(Database& db, const QString& versionFile = {});

} // namespace velmora
