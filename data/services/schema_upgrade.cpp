/*
 * Upgrades a company database from Version.mdb, a SQLite file with one row per version holding an
 * id and a SQL script. The current DBVersion is read from configuracion. The rows above it are
 * applied in ascending order, each in its own transaction together with the DBVersion update that
 * records it.
 */
#include "data/services/schema_upgrade.h"

#include "data/localization/shown_text.h"
#include "data/services/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace velmora {

QStringList splitUpgradeStatements(const QString& sql)
{
    QStringList statements;
    QString buffer;
    QString text = sql;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        buffer += line;
        // A statement ends only on a line whose last character is ';'. "CREATE TABLE t(\na
        // INT);\nUPDATE x SET y=1;" gives two statements. A ';' in mid-line or followed by spaces
        // does not split, and text after the last ';' is not returned.
        if (buffer.endsWith(QLatin1Char(';'))) {
            statements << buffer;
            buffer.clear();
        } else {
            buffer += QLatin1Char('\n');
        }
    }
    return statements;
}

int currentSchemaVersion(Database& db)
{
    const QString table = db.schema().tableName(QStringLiteral("configuracion"));
    // With no configuracion table or no DBVersion column the version is 0, so every row applies.
    if (table.isEmpty())
        return 0;
    bool hasColumn = false;
    for (const auto& c : db.schema().columns(table))
        hasColumn = hasColumn || c.name.compare(QStringLiteral("DBVersion"), Qt::CaseInsensitive) == 0;
    if (!hasColumn)
        return 0;
    auto v = db.scalar(QStringLiteral("SELECT MAX(DBVersion) FROM configuracion"));
    return v ? v->toInt() : 0;
}

Result<QList<UpgradeRow>> readUpgradeRows(const QString& versionFile, int after)
{
    auto opened = Database::open(ConnectionSettings::sqliteFile(versionFile));
    if (!opened)
        return opened.error();
    Database& vdb = **opened;
    // Rows come sorted by ID_VERSION, and only those above `after` are read.
    auto q = vdb.select(QStringLiteral("SELECT * FROM Version WHERE ID_VERSION > %1 ORDER BY ID_VERSION ").arg(after));
    if (!q)
        return q.error();
    QList<UpgradeRow> rows;
    const int idCol = q->record().indexOf(QStringLiteral("ID_VERSION"));
    const int sqlCol = q->record().indexOf(QStringLiteral("SQL"));
    // A file that lacks either column is reported by name rather than read as having no rows.
    if (idCol < 0 || sqlCol < 0)
        return Error(VTEXT("El archivo %1 no contiene la tabla de versiones."), {versionFile});
    while (q->next())
        rows << UpgradeRow{q->value(idCol).toInt(), q->value(sqlCol).toString()};
    return rows;
}

QString findVersionFile()
{
    // A Version.mdb in the working directory takes precedence over the shipped one.
    const QFileInfo local(QDir::current(), QStringLiteral("Version.mdb"));
    if (local.exists())
        return local.absoluteFilePath();
    return resourcePath(QStringLiteral("Version.mdb"));
}

Result<UpgradeReport> applyUpgradeRows(Database& db, const QList<UpgradeRow>& rows)
{
    UpgradeReport report;
    report.fromVersion = report.toVersion = currentSchemaVersion(db);
    // Colons in these statements are text (defaults, times), never parameters.
    const sql::TranslateOptions noParameters{false};
    for (const UpgradeRow& row : rows) {
        // Rows at or below the version already reached are skipped. That covers rows already in
        // the database and, when the list is not ascending, lower ids that come after a higher
        // one.
        if (row.id <= report.toVersion)
            continue;
        Transaction tx = db.transaction();
        for (const QString& statement : splitUpgradeStatements(row.sql)) {
            auto r = db.execute(statement, {}, noParameters);
            if (!r) {
                // The detail falls back to the error's message when the database gave no detail.
                Error e(VTEXT("La actualización %1 de la base de datos ha fallado."), {QString::number(row.id)},
                        r.error().detail.isEmpty() ? r.error().message() : r.error().detail);
                return e;
            }
        }
        // The version travels with the row's statements: both are kept or neither.
        if (!db.schema().tableName(QStringLiteral("configuracion")).isEmpty()) {
            auto r = db.execute(QStringLiteral("UPDATE configuracion SET DBVersion = %1").arg(row.id), {}, noParameters);
            if (!r)
                return Error(VTEXT("La actualización %1 de la base de datos ha fallado."), {QString::number(row.id)},
                             r.error().detail);
        }
        if (Status s = tx.commit(); !s)
            return s.error();
        // The version advances only after a commit. When a later row fails, an error is returned,
        // and the rows committed before it stay applied.
        report.toVersion = row.id;
        ++report.rowsApplied;
    }
    return report;
}

Result<UpgradeReport> qUpdateDatabase(Database& db, const QString& versionFile)
{
    const QString file = versionFile.isEmpty() ? findVersionFile() : versionFile;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return Error(VTEXT("No se encuentra el archivo %1."), {QStringLiteral("Version.mdb")});
    // The current version is read here to limit the rows fetched, and again inside
    // applyUpgradeRows.
    auto rows = readUpgradeRows(file, currentSchemaVersion(db));
    if (!rows)
        return rows.error();
    return applyUpgradeRows(db, *rows);
}

} // namespace velmora
