// The compiled-in steps and translations against the files they come from, and the two
// files the program writes from them.

#include "data/schema/builtin_steps.h"
#include "data/services/schema_upgrade.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace velmora;

namespace {

QString sourcePath(const QString& rel)
{
    // VELMORA_SOURCE_DIR is joined to the literal at compile time, so the test reads the files in
    // the source tree.
    return QStringLiteral(VELMORA_SOURCE_DIR "/") + rel;
}

} // namespace

TEST(BuiltinSteps, EveryFileOfTheVersionFolderIsCompiledInUnchanged)
{
    const QDir dir(sourcePath(QStringLiteral("resources/version")));
    // The files are sorted by name, so file i pairs with step i. Its first four characters are
    // read as the step number.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    const QList<VersionStep> steps = builtinVersionSteps();
    ASSERT_EQ(steps.size(), files.size()) << "a step file is missing from data/schema/velmora_schema.qrc";
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(steps.at(i).id, files.at(i).left(4).toInt());
        EXPECT_EQ(steps.at(i).id, int(i + 1)) << "step numbers run 1, 2, 3... without gaps";
        QFile f(dir.filePath(files.at(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The compiled-in text must equal the file read as UTF-8.
        EXPECT_EQ(steps.at(i).sql, QString::fromUtf8(f.readAll())) << files.at(i).toStdString();
    }
}

TEST(BuiltinSteps, EveryStatementEndsItsLineAndNothingIsLeftOver)
{
    for (const VersionStep& step : builtinVersionSteps()) {
        const QStringList statements = splitUpgradeStatements(step.sql);
        EXPECT_FALSE(statements.isEmpty()) << step.id;
        // The runner drops whatever follows the last ";": it must be blank.
        const QString rest = step.sql.mid(step.sql.lastIndexOf(QLatin1Char(';')) + 1);
        EXPECT_TRUE(rest.trimmed().isEmpty()) << "step " << step.id << " ends with text that would never run";
        for (const QString& s : statements) {
            EXPECT_FALSE(s.trimmed().startsWith(QStringLiteral("--"))) << "comments are not Access SQL";
            // A blank line inside a statement would suggest that two statements were joined
            // together by a missing ";".
            EXPECT_FALSE(s.contains(QStringLiteral("\n\n"))) << "blank line inside a statement of step " << step.id;
        }
    }
}

TEST(BuiltinSteps, VersionFileHoldsTheStepsAndIsReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Version.mdb"));
    // The file starts with content that is not a database, so writeVersionFile must replace it
    // rather than open it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a database");
    old.close();

    ASSERT_TRUE(writeVersionFile(path).ok());
    // With 0 as the second argument every step is returned. With the last id minus one, only the
    // last step is returned.
    auto rows = readUpgradeRows(path, 0);
    ASSERT_TRUE(rows.ok()) << rows.error().message().toStdString();
    const QList<VersionStep> steps = builtinVersionSteps();
    ASSERT_EQ(rows->size(), steps.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(rows->at(i).id, steps.at(i).id);
        EXPECT_EQ(rows->at(i).sql, steps.at(i).sql);
    }
    auto after = readUpgradeRows(path, steps.last().id - 1);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Version.mdb")})
        << "no temporary file stays behind";
}

TEST(BuiltinSteps, AFailedWriteLeavesNothing)
{
    QTemporaryDir dir;
    // The folder does not exist, so the write fails and no file is created.
    const QString path = dir.filePath(QStringLiteral("missing-folder/Version.mdb"));
    EXPECT_FALSE(writeVersionFile(path).ok());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(writeIdiomaFile(dir.filePath(QStringLiteral("missing-folder/idioma.mdb"))).ok());
}

TEST(IdiomaFile, ParsesEscapesCommentsAndReportsTheBadLine)
{
    // The header has Native and seven language columns, separated by tabs.
    const QByteArray header = "Native\tEspañol\tEnglish\tCatalà\tDeutsch\tFrançais\tChinese\tJapanese\n";
    auto ok = parseIdiomaTsv(header + "## a comment\n\nUno\\tDos\\nTres\t\tOne\\\\Two\tu\td\tf\tc\tj\n");
    ASSERT_TRUE(ok.ok()) << ok.error().message().toStdString();
    ASSERT_EQ(ok->size(), 1);
    EXPECT_EQ(ok->at(0).native, QStringLiteral("Uno\tDos\nTres"));
    EXPECT_EQ(ok->at(0).texts.at(0), ok->at(0).native) << "an empty Español column means the text itself";
    EXPECT_EQ(ok->at(0).texts.at(1), QStringLiteral("One\\Two"));

    auto shortLine = parseIdiomaTsv(header + "Uno\t\tOne\n");
    ASSERT_FALSE(shortLine.ok());
    EXPECT_EQ(shortLine.error().line, 2);
    // A header without every language column is refused, and so is the unknown escape \q.
    EXPECT_FALSE(parseIdiomaTsv("Native\tEnglish\n").ok());
    EXPECT_FALSE(parseIdiomaTsv(header + "Mal\\q\t\ta\tb\tc\td\te\tf\n").ok());
}

TEST(IdiomaFile, ShippedTableIsCompleteAndWrittenForCaseInsensitiveLookup)
{
    auto rows = builtinIdiomaRows();
    ASSERT_TRUE(rows.ok()) << rows.error().message().toStdString() << " line " << rows.error().line;
    ASSERT_GT(rows->size(), 100);
    QSet<QString> seen;
    for (const IdiomaRow& r : *rows) {
        // Duplicates are checked in lower case because the written table is searched without
        // regard to case.
        EXPECT_FALSE(seen.contains(r.native.toLower())) << "repeated row: " << r.native.toStdString();
        seen.insert(r.native.toLower());
        for (const QString& t : r.texts)
            EXPECT_FALSE(t.trimmed().isEmpty()) << "untranslated: " << r.native.toStdString();
        // Placeholders must survive translation, or messages lose their arguments.
        for (int n = 1; n <= 3; ++n) {
            // arg replaces the %1 inside "%%1", so n = 2 gives "%2".
            const QString ph = QStringLiteral("%%1").arg(n);
            for (const QString& t : r.texts)
                EXPECT_EQ(r.native.contains(ph), t.contains(ph)) << r.native.toStdString() << " / " << t.toStdString();
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idioma.mdb"));
    ASSERT_TRUE(writeIdiomaFile(path).ok());
    {
        // The written file is opened with the SQLite driver under its own connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("idioma-test"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // COLLATE NOCASE makes ACEPTAR match the row however its case is stored.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM Idioma WHERE Native = 'ACEPTAR' COLLATE NOCASE")));
        ASSERT_TRUE(q.next());
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.record().fieldName(i);
        EXPECT_EQ(columns, QStringList{QStringLiteral("Native")} + idiomaLanguageColumns());
        EXPECT_EQ(q.value(QStringLiteral("English")).toString(), QStringLiteral("OK"));
        EXPECT_EQ(q.value(QStringLiteral("Deutsch")).toString(), QStringLiteral("OK"));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Idioma")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), rows->size());
    }
    // The database and query objects went out of scope in the block above, so the connection is no
    // longer in use when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("idioma-test"));
}

// A company made by an older program has an idioma.mdb without the newer texts; opening it
// with this program adds them and keeps what the user translated.
TEST(BuiltinSteps, AnOlderIdiomaFileGetsTheMissingRowsAndKeepsTheUsersOwn)
{
    auto rows = builtinIdiomaRows();
    ASSERT_TRUE(rows.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("idioma.mdb"));
    const QString connection = QStringLiteral("idioma-old");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Older files lack the Japanese column; the user's own row and edited row stay.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Idioma (Native LONGTEXT, \"Español\" LONGTEXT, English LONGTEXT, "
                                          "\"Català\" LONGTEXT, Deutsch LONGTEXT, \"Français\" LONGTEXT, Chinese LONGTEXT)")));
        // The user's row "aceptar" is in lower case with their own English text. "Mi campo" exists
        // only in the user's file.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Idioma (Native, English) VALUES ('aceptar', 'Fine'), ('Mi campo', 'My field')")));
    }
    QSqlDatabase::removeDatabase(connection);

    // Calling it twice checks that rows already present are not added again.
    ASSERT_TRUE(addMissingIdiomaRows(path).ok());
    ASSERT_TRUE(addMissingIdiomaRows(path).ok()) << "a second start adds nothing twice";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT English FROM Idioma WHERE Native = 'ACEPTAR' COLLATE NOCASE")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Fine"));
        EXPECT_FALSE(q.next()) << "the shipped ACEPTAR row is not added beside the user's";
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Idioma")));
        ASSERT_TRUE(q.next());
        // Every shipped row is present except ACEPTAR, which matches the user's row. Adding the
        // user's "Mi campo" gives the shipped count plus one.
        EXPECT_EQ(q.value(0).toInt(), rows->size() + 1);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Deutsch FROM Idioma WHERE Native = 'Cancelar'")));
        ASSERT_TRUE(q.next());
        // A row added by the upgrade has its German text filled in, even though the old table was
        // created without the Japanese column.
        EXPECT_FALSE(q.value(0).toString().isEmpty());
    }
    QSqlDatabase::removeDatabase(connection);
}
