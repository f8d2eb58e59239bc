/*
 * Builds the program's shipped schema steps and translation table from compiled-in resources and
 * writes them out as SQLite files. Version steps are read from numbered .sql resources and sorted
 * by their number, and builtinSchemaTables replays their CREATE TABLE and DROP TABLE statements to
 * learn which tables a version holds. Translation rows come from idioma.tsv and then the other
 * area files, parsed by parseIdiomaTsv with its escape decoder. writeVersionFile and
 * writeIdiomaFile both go through writeSqliteFile, which fills a temporary file inside one
 * transaction before moving it over the target, while addMissingIdiomaRows edits an existing file
 * in place. Each function that reads the resources registers them first.
 */
#include "data/schema/builtin_steps.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"
#include "data/sql/sql_tokenizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <functional>

// The data library is static: its compiled-in resources are registered only when some
// code names them, so every entry point below calls this first.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(velmora_schema);
}

namespace velmora {

namespace {

// Resource folder of the version steps; only names of the form NNNN-name.sql are taken as steps.
const QString kVersionFolder = QStringLiteral(":/velmora/version");
// idioma.tsv first, then one file per area of the program (forms.tsv, reports.tsv...),
// so that areas add their texts without touching each other's rows.
const QString kIdiomaFolder = QStringLiteral(":/velmora/idioma");
// Listed first in builtinIdiomaRows, so its rows come before any area file's rows.
const QString kIdiomaFile = kIdiomaFolder + QStringLiteral("/idioma.tsv");

// Every SQLite failure in this file is reported as a failure to write `path`, even when the
// temporary file or a single query failed, with the driver's text as the detail.
Error sqliteError(const QString& path, const QString& detail)
{
    return Error(VTEXT("No se ha podido escribir el archivo %1."), {QDir::toNativeSeparators(path)}, detail);
}

// Fills a fresh SQLite file at a temporary name through `fill`, then moves it over
// `path`. The connection is gone before the rename, so nothing holds the file open.
Status writeSqliteFile(const QString& path, const std::function<Status(QSqlDatabase&)>& fill)
{
    // A leftover temporary from an earlier failed run is removed, so the file starts empty and
    // CREATE TABLE does not meet an old table.
    const QString temporary = temporaryNameFor(path);
    QFile::remove(temporary);
    // A unique connection name keeps this connection apart from the default one and from any other
    // writer open at the same time.
    const QString connection = QStringLiteral("velmora-write-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Status result;
    {
        // The QSqlDatabase handle lives only inside this block, because Qt's removeDatabase below
        // expects no handle to the connection to remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temporary);
        if (!db.open()) {
            result = sqliteError(path, db.lastError().text());
        } else {
            QSqlQuery begin(db);
            // All of fill runs in one transaction, so a failing fill leaves nothing committed
            // before the temporary file is deleted.
            if (!begin.exec(QStringLiteral("BEGIN"))) {
                result = sqliteError(path, begin.lastError().text());
            } else {
                result = fill(db);
                QSqlQuery end(db);
                // COMMIT is tried only after a successful fill. A failed fill is rolled back and
                // keeps its own error, and a failed COMMIT becomes the error.
                if (result.ok() && !end.exec(QStringLiteral("COMMIT")))
                    result = sqliteError(path, end.lastError().text());
                else if (!result.ok())
                    end.exec(QStringLiteral("ROLLBACK"));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // On any failure the temporary file is deleted and `path` is left as it was.
    if (!result.ok()) {
        QFile::remove(temporary);
        return result;
    }
    // Only a completely filled and committed file reaches replaceFile. If the move fails, the
    // temporary copy is removed too and the move's error is returned.
    Status moved = replaceFile(temporary, path);
    if (!moved.ok())
        QFile::remove(temporary);
    return moved;
}

// Runs one statement without parameters; a failure names `path` and carries the driver's message.
Status run(QSqlDatabase& db, const QString& path, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return sqliteError(path, q.lastError().text());
    return {};
}

// Decodes the three escapes of the translation file. For example, a, backslash, t, b becomes a, a
// tab, b. A backslash at the end, or before any other character, sets *ok to false and returns an
// empty string. *ok is never set back to true, so one flag can collect the result of all the
// fields of a row.
QString unescapeField(const QString& field, bool* ok)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= field.size()) {
            *ok = false;
            return {};
        }
        switch (field.at(i).unicode()) {
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: *ok = false; return {};
        }
    }
    return out;
}

} // namespace

// Lists the version folder by name, keeps the files whose name matches, and takes the four leading
// digits as the step id, so 0012-clientes.sql gives 12. A file that does not match or cannot be
// opened is skipped without an error. The result is sorted by id, so callers may stop at the first
// id beyond a version.
QList<VersionStep> builtinVersionSteps()
{
    initSchemaResources();
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression numbered(QStringLiteral("^(\\d{4})-[A-Za-z0-9_-]+\\.sql$"));
    QList<VersionStep> steps;
    const QStringList files = QDir(kVersionFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const auto m = numbered.match(name);
        if (!m.hasMatch())
            continue;
        QFile f(kVersionFolder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        steps << VersionStep{m.captured(1).toInt(), QString::fromUtf8(f.readAll())};
    }
    std::sort(steps.begin(), steps.end(), [](const VersionStep& a, const VersionStep& b) { return a.id < b.id; });
    return steps;
}

// Replays the steps in id order up to `version`, keeping a list of tables. CREATE TABLE adds a
// name not yet there, ignoring case, and DROP TABLE removes every spelling of it. If step 3
// creates Clientes and step 9 drops CLIENTES, version 5 lists Clientes and version 9 does not.
// Each call reads all steps from the resources again.
QStringList builtinSchemaTables(int version)
{
    QStringList tables;
    for (const VersionStep& step : builtinVersionSteps()) {
        // The steps are sorted, so the first one past `version` ends the loop.
        if (step.id > version)
            break;
        for (const QString& statement : splitUpgradeStatements(step.sql)) {
            // The first words say it all: CREATE TABLE name / DROP TABLE name. Only the
            // start of a statement is read; the seed steps hold long INSERTs.
            const QList<sql::Token> t = sql::tokenizeAccessSql(statement.left(300), false);
            // Statements other than CREATE TABLE and DROP TABLE, and those whose third token is
            // neither a plain nor a bracketed name, leave the list unchanged.
            if (t.size() < 3 || !t[1].isWord("TABLE")
                || (t[2].kind != sql::TokenKind::Identifier && t[2].kind != sql::TokenKind::Bracketed))
                continue;
            if (t[0].isWord("CREATE") && !tables.contains(t[2].text, Qt::CaseInsensitive))
                tables << t[2].text;
            else if (t[0].isWord("DROP"))
                tables.removeIf([&](const QString& n) { return n.compare(t[2].text, Qt::CaseInsensitive) == 0; });
        }
    }
    return tables;
}

Status writeVersionFile(const QString& path)
{
    const QList<VersionStep> steps = builtinVersionSteps();
    // An empty step list is an error rather than a Version table with no rows.
    if (steps.isEmpty())
        return Error(VTEXT("El programa no contiene los pasos de actualización de la base de datos."));
    return writeSqliteFile(path, [&](QSqlDatabase& db) -> Status {
        // LONGTEXT rather than MEMO: SQLite gives MEMO numeric affinity.
        if (Status s = run(db, path, QStringLiteral("CREATE TABLE Version (ID_VERSION INTEGER NOT NULL PRIMARY KEY, SQL LONGTEXT)")); !s)
            return s;
        // One prepared statement serves every step; each step binds its id and its text in
        // placeholder order before exec.
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Version (ID_VERSION, SQL) VALUES (?, ?)"));
        for (const VersionStep& step : steps) {
            insert.addBindValue(step.id);
            insert.addBindValue(step.sql);
            if (!insert.exec())
                return sqliteError(path, insert.lastError().text());
        }
        return {};
    });
}

// This order is the order of the TSV header after Native, of IdiomaRow::texts and of the Idioma
// table's columns, and all three must agree.
QStringList idiomaLanguageColumns()
{
    return {QStringLiteral("Español"), QStringLiteral("English"), QStringLiteral("Català"),
            QStringLiteral("Deutsch"), QStringLiteral("Français"), QStringLiteral("Chinese"),
            QStringLiteral("Japanese")};
}

// Line numbers count every physical line from 1, skipped ones included, so an error points to the
// line an editor shows. The first line that is neither blank nor a ## comment must equal the
// header exactly, field by field: Native, then the seven languages. Every later line needs exactly
// eight tab-separated fields.
Result<QList<IdiomaRow>> parseIdiomaTsv(const QByteArray& utf8)
{
    const QStringList languages = idiomaLanguageColumns();
    const QStringList expectedHeader = QStringList{QStringLiteral("Native")} + languages;
    QList<IdiomaRow> rows;
    QString text = QString::fromUtf8(utf8);
    // CRLF is folded to LF so that a file with Windows line ends does not leave a carriage return
    // at the end of its last field.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool headerSeen = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        const int lineNumber = int(n) + 1;
        // A line of only spaces counts as blank, and a ## line is skipped even before the header.
        if (line.trimmed().isEmpty() || line.startsWith(QStringLiteral("##")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (!headerSeen) {
            if (fields != expectedHeader)
                return Error::at(VTEXT("La cabecera del archivo de traducciones no es válida."), lineNumber, 1);
            headerSeen = true;
            continue;
        }
        // The first line with a wrong field count stops parsing; no partial list of rows is
        // returned.
        if (fields.size() != expectedHeader.size())
            return Error::at(VTEXT("La línea %1 del archivo de traducciones no tiene %2 columnas."), lineNumber, 1,
                             {QString::number(lineNumber), QString::number(expectedHeader.size())});
        IdiomaRow row;
        // One flag serves the whole row, so a bad escape in any field makes the row invalid.
        bool ok = true;
        row.native = unescapeField(fields.at(0), &ok);
        for (qsizetype i = 1; i < fields.size(); ++i)
            row.texts << unescapeField(fields.at(i), &ok);
        // Native is the lookup key, so a row without it is refused.
        if (!ok || row.native.isEmpty())
            return Error::at(VTEXT("La línea %1 del archivo de traducciones no es válida."), lineNumber, 1,
                             {QString::number(lineNumber)});
        // texts always holds seven entries at this point, so index 0, the Español column, exists.
        if (row.texts.at(0).isEmpty())
            row.texts[0] = row.native;
        rows << row;
    }
    // A file holding only blank and comment lines has no header and fails without a position.
    if (!headerSeen)
        return Error(VTEXT("La cabecera del archivo de traducciones no es válida."));
    return rows;
}

// Reads idioma.tsv and then every other .tsv file of the folder in name order, appending their
// rows in that order. The first file that is missing or malformed ends the call with its error.
// Duplicate texts across files are not checked here.
Result<QList<IdiomaRow>> builtinIdiomaRows()
{
    initSchemaResources();
    QStringList files{kIdiomaFile};
    QStringList areas = QDir(kIdiomaFolder).entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    // idioma.tsv is already first in the list; removing it from the folder listing keeps it from
    // being read twice.
    areas.removeAll(QStringLiteral("idioma.tsv"));
    for (const QString& name : areas)
        files << kIdiomaFolder + QLatin1Char('/') + name;
    QList<IdiomaRow> all;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Error(VTEXT("No se encuentra el archivo %1."), {path});
        auto rows = parseIdiomaTsv(f.readAll());
        if (!rows)
            return rows.error();
        all << *rows;
    }
    return all;
}

Status writeIdiomaFile(const QString& path)
{
    auto rows = builtinIdiomaRows();
    if (!rows)
        return rows.error();
    const QStringList languages = idiomaLanguageColumns();
    return writeSqliteFile(path, [&](QSqlDatabase& db) -> Status {
        // The table is built from idiomaLanguageColumns, so its column order matches each row's
        // texts and the bindings below. Column names are double-quoted, so names such as Español
        // are taken exactly as written.
        QStringList columns{QStringLiteral("\"Native\" LONGTEXT")};
        QStringList placeholders{QStringLiteral("?")};
        for (const QString& l : languages) {
            columns << QLatin1Char('"') + l + QStringLiteral("\" LONGTEXT");
            placeholders << QStringLiteral("?");
        }
        if (Status s = run(db, path, QStringLiteral("CREATE TABLE Idioma (%1)").arg(columns.join(QStringLiteral(", ")))); !s)
            return s;
        // The lookup ignores letter case, as the original Access table did.
        if (Status s = run(db, path, QStringLiteral("CREATE INDEX IX_Idioma_Native ON Idioma (Native COLLATE NOCASE)")); !s)
            return s;
        QStringList quoted{QStringLiteral("\"Native\"")};
        for (const QString& l : languages)
            quoted << QLatin1Char('"') + l + QLatin1Char('"');
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO Idioma (%1) VALUES (%2)")
                           .arg(quoted.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
        // Each row binds one Native and seven texts, matching the eight placeholders.
        for (const IdiomaRow& row : *rows) {
            insert.addBindValue(row.native);
            for (const QString& t : row.texts)
                insert.addBindValue(t);
            if (!insert.exec())
                return sqliteError(path, insert.lastError().text());
        }
        return {};
    });
}

// Works on the file in place rather than through a temporary copy, so rows a user added or edited
// stay. Nothing is written when no shipped row is missing.
Status addMissingIdiomaRows(const QString& path)
{
    auto rows = builtinIdiomaRows();
    if (!rows)
        return rows.error();
    // As in writeSqliteFile, the unique connection is used only inside the block below, so it can
    // be removed afterwards.
    const QString connection = QStringLiteral("velmora-idioma-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Status result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            result = sqliteError(path, db.lastError().text());
        } else {
            result = [&]() -> Status {
                // Only the language columns the file has: an older file may lack a newer
                // language, and a user's own columns are left alone.
                QSqlQuery info(db);
                // table_info returns one row per column, with the column's name in field 1. A file
                // without the table gives no rows and so fails the Native check.
                if (!info.exec(QStringLiteral("PRAGMA table_info(Idioma)")))
                    return sqliteError(path, info.lastError().text());
                QSet<QString> fileColumns;
                while (info.next())
                    fileColumns.insert(info.value(1).toString());
                if (!fileColumns.contains(QStringLiteral("Native")))
                    return sqliteError(path, QStringLiteral("no table Idioma (Native)"));
                const QStringList languages = idiomaLanguageColumns();
                // usedLanguages holds positions in idiomaLanguageColumns, which are also positions
                // in IdiomaRow::texts, so the values bound below line up with the names in
                // `quoted`.
                QList<int> usedLanguages;
                QStringList quoted{QStringLiteral("\"Native\"")};
                QStringList placeholders{QStringLiteral("?")};
                for (int i = 0; i < languages.size(); ++i) {
                    if (!fileColumns.contains(languages[i]))
                        continue;
                    usedLanguages << i;
                    quoted << QLatin1Char('"') + languages[i] + QLatin1Char('"');
                    placeholders << QStringLiteral("?");
                }
                // The lookup ignores letter case, so a row is present whatever its case.
                QSet<QString> present;
                QSqlQuery existing(db);
                if (!existing.exec(QStringLiteral("SELECT Native FROM Idioma")))
                    return sqliteError(path, existing.lastError().text());
                while (existing.next())
                    present.insert(existing.value(0).toString().toCaseFolded());
                QList<const IdiomaRow*> missing;
                // Each added row's key also goes into `present`, so a text shipped twice in any
                // letter case is inserted once, and the first occurrence wins.
                for (const IdiomaRow& row : *rows)
                    if (!present.contains(row.native.toCaseFolded())) {
                        // These pointers into *rows stay valid because rows is not changed after
                        // this point.
                        missing << &row;
                        present.insert(row.native.toCaseFolded());
                    }
                if (missing.isEmpty())
                    return {};
                // All missing rows go in one transaction, and a failed insert rolls back the rows
                // inserted before it.
                if (Status s = run(db, path, QStringLiteral("BEGIN")); !s)
                    return s;
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("INSERT INTO Idioma (%1) VALUES (%2)")
                                   .arg(quoted.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
                for (const IdiomaRow* row : missing) {
                    insert.addBindValue(row->native);
                    for (int i : usedLanguages)
                        insert.addBindValue(row->texts.value(i));
                    if (!insert.exec()) {
                        const Status failed = sqliteError(path, insert.lastError().text());
                        run(db, path, QStringLiteral("ROLLBACK"));
                        return failed;
                    }
                }
                // The status of COMMIT is the result of the whole call.
                return run(db, path, QStringLiteral("COMMIT"));
            }();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

} // namespace velmora
