// velmora-cli as users and scripts call it: one result line, non-zero exit and one
// line on standard error for bad input.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    // Stays -1 unless the process sets a code.
    int code = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList& args)
{
    QProcess p;
    // VELMORA_CLI is a path given at build time. The wait allows two minutes, and both streams are
    // decoded as UTF-8.
    p.start(QStringLiteral(VELMORA_CLI), args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QStringList args(const std::vector<const char*>& words)
{
    // UTF-8 decoding keeps arguments such as "Peña & Cía" intact.
    QStringList out;
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

QString line(const QStringList& args)
{
    // Expects exit code 0 and drops one trailing newline only, so output of several lines keeps
    // its inner newlines.
    const CliRun r = cli(args);
    EXPECT_EQ(r.code, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
    return r.out.endsWith(QLatin1Char('\n')) ? r.out.chopped(1) : r.out;
}

} // namespace

TEST(Cli, CommandsWithoutACompany)
{
    struct Case {
        std::vector<const char*> words;
        const char* expected;
    };
    // next-index keeps the prefix and the width, but grows past the width when it must: "9999"
    // with 4 gives "10000". round takes halves away from zero by default, so -2.5 gives -3. With
    // half-even, 2.5 gives 2. clean-sepa-text strips accents and escapes XML: "&" becomes "&amp;".
    const Case cases[] = {
        {{"next-index", "000041"}, "000042"},
        {{"next-index", "16F00041"}, "16F00042"},
        {{"next-index", "9999", "4"}, "10000"},
        {{"bank", "validate", "ES91 2100 0418 4502 0005 1332"}, "true"},
        {{"bank", "validate", "ES92 2100 0418 4502 0005 1332"}, "false"},
        {{"bank", "sepa-iban", "2100-0418-45-0200051332", "ES"}, "ES9121000418450200051332"},
        {{"bank", "creditor-id", "B12345678", "ES", "000"}, "ES97000B12345678"},
        {{"bank", "clean-sepa-text", "Peña & Cía <S.L.>"}, "Pena &amp; Cia &lt;S.L.&gt;"},
        {{"round", "2.675", "2"}, "2.68"},
        {{"round", "-2.5", "0"}, "-3"},
        {{"round", "1.005", "2"}, "1.01"},
        {{"round", "2.5", "0", "half-even"}, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(args(c.words)), QString::fromUtf8(c.expected)) << args(c.words).join(QLatin1Char(' ')).toStdString();

    const std::vector<std::vector<const char*>> bads = {
        {"round", "abc", "2"}, {"next-index"}, {"nonsense"}, {"sql", "/nonexistent", "SELECT 1"}};
    for (const auto& words : bads) {
        const QStringList bad = args(words);
        const CliRun r = cli(bad);
        EXPECT_NE(r.code, 0) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(Cli, ACompanyFromInitToBackup)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("empresa"));
    // init with --demo prints the company folder it made.
    EXPECT_EQ(line({QStringLiteral("init"), dir, QStringLiteral("--demo")}), dir);
    for (const char* f : {"cfg.ini", "DB.mdb", "idioma.mdb", "last.mdb"})
        EXPECT_TRUE(QDir(dir).exists(QString::fromLatin1(f))) << f;
    EXPECT_NE(cli({QStringLiteral("init"), dir}).code, 0); // never over an existing company
    // The copies made at init hold the demo company, not the empty one it started as.
    const QString dayCopy = QStringLiteral("Copias/") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb");
    for (const QString& copy : {QStringLiteral("last.mdb"), dayCopy}) {
        // The copy's path doubles as the connection name, so the two connections coexist. They are
        // removed only after the loop, once the QSqlDatabase handles scoped inside it are gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copy);
        db.setDatabaseName(QDir(dir).filePath(copy));
        ASSERT_TRUE(db.open()) << copy.toStdString();
        QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"), db);
        EXPECT_TRUE(q.next() && q.value(0).toInt() > 0) << copy.toStdString();
    }
    for (const QString& copy : {QStringLiteral("last.mdb"), dayCopy})
        QSqlDatabase::removeDatabase(copy);

    const QString rows = line({QStringLiteral("sql"), dir,
                               QStringLiteral("SELECT ID_PAISES, Nombre FROM PAISES WHERE ID_PAISES IN ('ES', 'FR') ORDER BY ID_PAISES")});
    // The header row comes first, then one row per record, with tabs between columns.
    EXPECT_EQ(rows, QStringLiteral("ID_PAISES\tNombre\nES\tEspaña\nFR\tFrancia"));
    // A statement that returns no rows prints the number of rows it changed.
    EXPECT_EQ(line({QStringLiteral("sql"), dir, QStringLiteral("UPDATE PAISES SET Nacionalidad = 'española' WHERE ID_PAISES = 'ES'")}),
              QStringLiteral("1"));
    EXPECT_EQ(line({QStringLiteral("sql"), dir, QStringLiteral("SELECT Nacionalidad FROM PAISES WHERE ID_PAISES = 'FR'")}),
              QStringLiteral("Nacionalidad\n")); // NULL prints empty

    // Invoice ids start with the two-digit year, then the series and a five-digit number. A series
    // with no invoices yet, such as Z, starts at yy + Z00001.
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const QString next = line({QStringLiteral("invoicing-id"), dir, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"),
                               QStringLiteral("FA")});
    EXPECT_TRUE(next.startsWith(yy + QStringLiteral("FA"))) << next.toStdString();
    EXPECT_EQ(line({QStringLiteral("invoicing-id"), dir, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"),
                    QStringLiteral("Z")}),
              yy + QStringLiteral("Z00001"));
    EXPECT_EQ(line({QStringLiteral("next-id"), dir, QStringLiteral("CLIENTES"), QStringLiteral("ID_CLIENTES")}),
              QStringLiteral("013"));
    EXPECT_EQ(line({QStringLiteral("serie"), dir, yy + QStringLiteral("FA00003")}), QStringLiteral("A"));
    EXPECT_EQ(line({QStringLiteral("bank"), QStringLiteral("swift"), dir, QStringLiteral("ES9121000418450200051332")}),
              QStringLiteral("CAIXESBBXXX"));
    // With a language the word is translated. Without one it comes back as given.
    EXPECT_EQ(line({QStringLiteral("localize"), dir, QStringLiteral("Aceptar"), QStringLiteral("English")}), QStringLiteral("OK"));
    EXPECT_EQ(line({QStringLiteral("localize"), dir, QStringLiteral("Aceptar")}), QStringLiteral("Aceptar"));
    EXPECT_GT(line({QStringLiteral("upgrade"), dir}).toInt(), 0);
    // Prints nothing, because init already made today's copy.
    EXPECT_EQ(line({QStringLiteral("backup"), dir}), QString()); // made by init today: nothing due
}

TEST(Cli, CommandsOnACompanyWhoseDatabaseIsGoneChangeNothing)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("empresa"));
    ASSERT_EQ(line({QStringLiteral("init"), dir}), dir);
    const QString db = QDir(dir).filePath(QStringLiteral("DB.mdb"));
    const QString last = QDir(dir).filePath(QStringLiteral("last.mdb"));
    // Only the database file goes. cfg.ini and the copies stay, so each command must fail to find
    // the data rather than the company.
    ASSERT_TRUE(QFile::remove(db));
    // The daily copy is due: an old copy that a fresh empty database would replace.
    {
        QFile f(last);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Dated a day back, last.mdb makes a backup due, so a command that wrongly recreated an
        // empty database could also copy it over the copies.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The copies and cfg.ini, byte for byte.
    const auto copies = [&] {
        QStringList files{last, QDir(dir).filePath(QStringLiteral("cfg.ini"))};
        const QDir numbered(QDir(dir).filePath(QStringLiteral("Copias")));
        for (const QString& name : numbered.entryList(QDir::Files | QDir::Hidden))
            files << numbered.filePath(name);
        QList<QByteArray> contents;
        for (const QString& f : files)
            contents << f.toUtf8() + '\n' + bytes(f);
        return contents;
    };
    const QList<QByteArray> before = copies();
    // At least last.mdb, cfg.ini and today's numbered copy.
    ASSERT_GE(before.size(), 3) << "init made last.mdb and the numbered copy of today";

    QFile script(tmp.filePath(QStringLiteral("s.pas")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // An empty program, so that the script command can fail only because of the missing database.
    script.write("begin end.\n");
    script.close();
    const QString out = tmp.filePath(QStringLiteral("out.pdf"));
    const QList<QStringList> commands = {
        {QStringLiteral("sql"), dir, QStringLiteral("SELECT COUNT(*) FROM CLIENTES")},
        {QStringLiteral("next-id"), dir, QStringLiteral("CLIENTES"), QStringLiteral("ID_CLIENTES")},
        {QStringLiteral("invoicing-id"), dir, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("FA")},
        {QStringLiteral("serie"), dir, QStringLiteral("25FA00001")},
        {QStringLiteral("bank"), QStringLiteral("swift"), dir, QStringLiteral("ES9121000418450200051332")},
        {QStringLiteral("localize"), dir, QStringLiteral("Aceptar")},
        {QStringLiteral("upgrade"), dir},
        {QStringLiteral("backup"), dir},
        {QStringLiteral("export"), dir, QStringLiteral("2"), QStringLiteral("pdf"), out, QStringLiteral("--key"), QStringLiteral("25FA00001")},
        {QStringLiteral("report"), dir, QStringLiteral("2.fr3"), QStringLiteral("--out"), out},
        {QStringLiteral("script"), script.fileName(), dir},
        {QStringLiteral("sepa"), dir, QStringLiteral("--out"), out, QStringLiteral("--scheme"), QStringLiteral("CORE"),
         QStringLiteral("--seq"), QStringLiteral("OOFF"), QStringLiteral("--date"), QStringLiteral("2025-03-14"),
         QStringLiteral("25FA00001")},
    };
    for (const QStringList& command : commands) {
        const CliRun r = cli(command);
        const std::string shown = command.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(r.code, 0) << shown;
        EXPECT_TRUE(r.out.isEmpty()) << shown << ": " << r.out.toStdString();
        // The message must name the database path it looked for.
        EXPECT_TRUE(r.err.contains(QStringLiteral("No se encuentra el archivo de datos %1.").arg(db))) << shown << ": " << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(db)) << shown;
        EXPECT_TRUE(copies() == before) << shown;
    }
    // Neither export, report nor sepa may leave an output file behind.
    EXPECT_FALSE(QFileInfo::exists(out));
}

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

TEST(Cli, ACompanyOnAPostgreSQLServer)
{
    const QString server = qEnvironmentVariable("VELMORA_TEST_PG");
    // Skipped unless a server connection string is given. It must contain "Database=velmora_test"
    // for the replacement below to apply.
    if (server.isEmpty())
        GTEST_SKIP() << "VELMORA_TEST_PG is not set";
    // A database of its own, so that the company's tables meet no other test's.
    const QString name = QStringLiteral("velmora_cli_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        // Kept under the name "admin", so the drop at the end can fetch the same connection again.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setDatabaseName(QStringLiteral("velmora_test"));
        admin.setUserName(QStringLiteral("velmora"));
        admin.setPassword(QStringLiteral("velmora"));
        ASSERT_TRUE(admin.open());
        QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + name);
    }
    QString connection = server;
    connection.replace(QStringLiteral("Database=velmora_test"), QStringLiteral("Database=") + name);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("empresa"));
    {
        // The server's notices (an index name it had to cut, "already exists, skipping")
        // never reach the user's terminal.
        const CliRun init = cli({QStringLiteral("init"), dir, QStringLiteral("--demo"), QStringLiteral("--connection"), connection});
        EXPECT_EQ(init.code, 0) << init.err.toStdString();
        EXPECT_EQ(init.out, dir + QLatin1Char('\n'));
        // Standard error must be empty even though the server reports notices during init.
        EXPECT_EQ(init.err, QString());
    }
    // A server company has no local database file. The daily copy is still written to the folder.
    EXPECT_FALSE(QDir(dir).exists(QStringLiteral("DB.mdb")));
    EXPECT_TRUE(QDir(dir).exists(QStringLiteral("last.mdb"))); // the daily copy of the server's company
    EXPECT_EQ(line({QStringLiteral("sql"), dir, QStringLiteral("SELECT COUNT(*) AS N FROM PROVINCIAS")}),
              QStringLiteral("N\n52"));
    EXPECT_EQ(line({QStringLiteral("next-id"), dir, QStringLiteral("CLIENTES"), QStringLiteral("ID_CLIENTES")}),
              QStringLiteral("013"));
    {
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
        // The company's database is dropped through the admin connection. removeDatabase runs only
        // after this scope ends and the handle is released.
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE ") + name);
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}
