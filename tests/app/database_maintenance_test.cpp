// The database commands of the main window without their dialogs: backup to a chosen
// file, restore of a copy, compaction; and velmora-cli killed in the middle of them.

#include "app/core/database_maintenance.h"
#include "app/core/startup_sequence.h"
#include "data/schema/builtin_steps.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "data/services/sqlite_maintenance.h"
#include "tests/support/result_assert.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct QuietHost final : StartupHost {
    void reportError(const Error& e) override { errors << e.message(); }
    void showAlert(const QString&, const QString&) override {}
    bool askAccessPassword(const std::function<bool(const QString&)>&) override { return true; }
    QStringList errors;
};

QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Creates or truncates the file and writes the bytes; an empty array leaves a zero-length file,
// which the restore test uses as its empty case.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Counts CLIENTES rows on the module's current connection, so after a restore or compaction it
// reads whatever file the connection now has. A failed query is reported through EXPECT_OK and
// gives -1, which never matches an expected count.
int customers(DataModuleMain& dm)
{
    auto n = dm.connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"));
    EXPECT_OK(n);
    return n ? n->toInt() : -1;
}

// Each test gets a fresh company in its own temporary directory, prepared by the same startup
// sequence the main window uses, holding one customer, "001". Members are built in declaration
// order, so dm exists before maintenance is constructed from it.
class Maintenance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory must exist before its path becomes the startup's current directory, where
        // database() expects DB.mdb.
        ASSERT_TRUE(dir.isValid());
        StartupEnvironment env;
        env.currentDir = dir.path();
        StartupSequence startup(dm, host, env);
        // The streamed text is printed only on failure and lists every error QuietHost collected
        // during startup.
        ASSERT_TRUE(startup.prepareMainWindow()) << host.errors.join(QLatin1Char('\n')).toStdString();
        addCustomer(QStringLiteral("001"));
    }
    void addCustomer(const QString& key)
    {
        // K and N are bound by name; a key such as "001" gets the name "Cliente 001".
        ASSERT_OK(dm.connection()->execute(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES (:K, :N)"),
                                           {{QStringLiteral("K"), key}, {QStringLiteral("N"), QStringLiteral("Cliente ") + key}}));
    }
    QString database() const { return dir.filePath(QStringLiteral("DB.mdb")); }
    QString message(const Error& e) const { return e.text; }

    QTemporaryDir dir;
    DataModuleMain dm;
    QuietHost host;
    DatabaseMaintenance maintenance{dm};
};

} // namespace

// backupTarget adds ".mdb" only when the file name itself has no dot, whatever the folders
// contain. proposedBackupName writes the day and month zero-padded and the four-digit year, joined
// by dashes.
TEST(BackupNames, ADotlessNameTakesMdbAndTheProposalIsTodaysDate)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/copia", "/tmp/copia.mdb"},
        {"/tmp/copia.bak", "/tmp/copia.bak"},
        {"/tmp/copia.mdb", "/tmp/copia.mdb"},
        {"/tmp/carpeta.v2/copia", "/tmp/carpeta.v2/copia.mdb"}, // a dot of the folder does not count
    };
    for (const auto& [chosen, target] : cases)
        EXPECT_EQ(DatabaseMaintenance::backupTarget(QString::fromUtf8(chosen)), QString::fromUtf8(target)) << chosen;
    EXPECT_EQ(DatabaseMaintenance::proposedBackupName(QDate(2024, 3, 7)), QStringLiteral("07-03-2024.mdb"));
}

TEST_F(Maintenance, BackupIsACheckedCopyAndNeverTheDatabaseItself)
{
    // Onto DB.mdb, named in full or without its extension: refused, nothing touched.
    const QByteArray before = digest(database());
    // Three spellings of the same file: the full path, the path without extension that
    // backupTarget completes to DB.mdb, and a path through a folder that does not exist which
    // resolves back to it. All three must be refused the same way, so the comparison has to be
    // made on resolved paths.
    for (const QString& chosen : {database(), dir.filePath(QStringLiteral("DB")),
                                  dir.filePath(QStringLiteral("./sub/../DB.mdb"))}) {
        auto made = maintenance.createBackup(chosen);
        ASSERT_FALSE(made) << chosen.toStdString();
        EXPECT_EQ(made.error().text, QStringLiteral("Error: No se puede usar el archivo origen como destino."));
    }
    // The unchanged SHA-256 shows that none of the refused attempts wrote to the database.
    EXPECT_EQ(digest(database()), before);

    QTemporaryDir out;
    // A target without extension comes back with ".mdb" added, and that completed path is what the
    // call returns.
    auto made = maintenance.createBackup(out.filePath(QStringLiteral("copia")));
    ASSERT_OK(made);
    EXPECT_EQ(*made, out.filePath(QStringLiteral("copia.mdb")));
    EXPECT_OK(checkCompanyCopy(*made));
    // After the copy, the process's current directory must be the company folder again.
    EXPECT_EQ(QDir::currentPath(), QDir(dm.sPath).absolutePath());

    // A place no folder can be made in (under a file): the failure is said, no file is left.
    writeFile(out.filePath(QStringLiteral("archivo")), "x");
    auto refused = maintenance.createBackup(out.filePath(QStringLiteral("archivo/copia")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, QStringLiteral("Error: No ha sido posible crear la copia de seguridad."));
    // Hidden entries are listed too, so a temporary or partial file left by the failed attempt
    // would show up beside the two expected files.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("archivo"), QStringLiteral("copia.mdb")}));
}

TEST_F(Maintenance, RestoreRefusesWhatIsNotACopyOfOursAndChangesNothing)
{
    QTemporaryDir files;
    // A zeroed 2048-byte file whose start carries the Jet header text. That is enough for restore
    // to recognise the Windows edition's format and answer with its own message.
    QByteArray jet(2048, '\0');
    jet.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    jet.replace(4, 15, QByteArray("Standard Jet DB"));
    writeFile(files.filePath(QStringLiteral("windows.mdb")), jet);
    writeFile(files.filePath(QStringLiteral("texto.mdb")), "Esto no es una base de datos.\n");
    writeFile(files.filePath(QStringLiteral("vacio.mdb")), {});
    // An SQLite database, but not a company: no configuracion.
    {
        // The named connection "other" keeps this file apart from the company's connection. The
        // QSqlDatabase object goes out of scope before removeDatabase, so Qt can remove the
        // connection without reporting it as still in use.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(files.filePath(QStringLiteral("ajena.mdb")));
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // A copy of ours cut short.
    ASSERT_OK(maintenance.createBackup(files.filePath(QStringLiteral("cortada.mdb"))));
    {
        QFile cut(files.filePath(QStringLiteral("cortada.mdb")));
        // Halving the size keeps the file's beginning but drops the later half of its pages.
        // Restore must therefore call it damaged rather than foreign.
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }

    const std::pair<const char*, const char*> cases[] = {
        {"windows.mdb", "El archivo %1 es una base de datos de Access de la edición para Windows: no se puede restaurar "
                        "como copia de seguridad. Sus datos se pasan con la importación de datos."},
        {"texto.mdb", "El archivo %1 no es una copia de seguridad de la base de datos."},
        {"vacio.mdb", "El archivo %1 no es una copia de seguridad de la base de datos."},
        {"ajena.mdb", "El archivo %1 no es una copia de seguridad de la base de datos."},
        {"cortada.mdb", "El archivo %1 está dañado y no se puede restaurar."},
        {"falta.mdb", "No se encuentra el archivo %1."},
    };
    const QByteArray before = digest(database());
    // After every refusal the company stays connected, DB.mdb is byte-for-byte unchanged and no
    // .bak exists. So every check must happen before anything is closed or moved aside.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const Status restored = maintenance.restoreBackup(files.filePath(QString::fromUtf8(name)));
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error().text, QString::fromUtf8(text));
        EXPECT_TRUE(dm.connected());
        EXPECT_EQ(digest(database()), before);
        EXPECT_FALSE(QFileInfo::exists(database() + QStringLiteral(".bak")));
    }
    // Restoring the database onto itself is refused with the same text as a backup onto itself,
    // and the one customer from SetUp is still there.
    const Status self = maintenance.restoreBackup(database());
    ASSERT_FALSE(self);
    EXPECT_EQ(self.error().text, QStringLiteral("Error: No se puede usar el archivo origen como destino."));
    EXPECT_EQ(customers(dm), 1);
}

TEST_F(Maintenance, RestoreOfAnOlderCopyAppliesTheMissingStepsAndKeepsTheReplacedDatabase)
{
    // A copy made before the last schema step, holding customers 001 and 002.
    const QList<VersionStep> steps = builtinVersionSteps();
    ASSERT_GE(steps.size(), 2);
    QTemporaryDir files;
    const QString old = files.filePath(QStringLiteral("antigua.mdb"));
    {
        // Applying every step but the last leaves the copy one version behind, at the id of the
        // second-to-last step, as checked below.
        ASSERT_OK(ensureDatabaseFile(old));
        auto db = Database::open(ConnectionSettings::sqliteFile(old));
        ASSERT_OK(db);
        ASSERT_OK(applyUpgradeRows(**db, steps.mid(0, steps.size() - 1)));
        for (const char* key : {"001", "002"})
            ASSERT_OK((*db)->execute(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES (:K, 'Antiguo')"),
                                     {{QStringLiteral("K"), QString::fromLatin1(key)}}));
        ASSERT_EQ(currentSchemaVersion(**db), steps[steps.size() - 2].id);
    }
    // The open company now holds three customers and the copy holds two, so the counts show which
    // file each connection reads.
    addCustomer(QStringLiteral("003"));
    addCustomer(QStringLiteral("004"));

    ASSERT_OK(maintenance.restoreBackup(old));
    ASSERT_TRUE(dm.connected());
    // The restore applied the missing last step, so the version equals the last step's id and each
    // table of the final schema exists.
    EXPECT_EQ(currentSchemaVersion(*dm.connection()), steps.last().id);
    for (const QString& table : builtinSchemaTables(steps.last().id))
        EXPECT_FALSE(dm.connection()->schema().tableName(table).isEmpty()) << table.toStdString();
    EXPECT_EQ(customers(dm), 2);
    EXPECT_TRUE(dm.QueryConfiguracion().isOpen());
    EXPECT_EQ(QDir::currentPath(), QDir(dm.sPath).absolutePath());

    // The database it replaced, with its three customers.
    auto kept = Database::open(ConnectionSettings::sqliteFile(database() + QStringLiteral(".bak")));
    ASSERT_OK(kept);
    EXPECT_EQ((*kept)->scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))->toInt(), 3);
}

TEST_F(Maintenance, CompactionKeepsTheDataAndWaitsForWindowsAndOtherPrograms)
{
    // Keys are zero-padded to three digits, so 2 becomes "002". The DELETE compares text: "011"
    // through "300" sort after "010", leaving "001" to "010", ten customers, and many freed pages
    // for compaction to reclaim.
    for (int i = 2; i <= 300; ++i)
        addCustomer(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    ASSERT_OK(dm.connection()->execute(QStringLiteral("DELETE FROM CLIENTES WHERE ID_CLIENTES > '010'")));

    // A window open: refused before anything is closed.
    const Status withWindow = maintenance.compact(1);
    ASSERT_FALSE(withWindow);
    EXPECT_EQ(withWindow.error().text, QStringLiteral("Debe cerrar todas las ventanas antes de proceder."));
    EXPECT_TRUE(dm.connected());

    // Another program connected to the file: refused, the company reopened as it was.
    {
        // The query has read its row but is not finished, so this second connection still holds
        // the file while compact runs. finish and close come only after the checks.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(database());
        ASSERT_TRUE(other.open());
        QSqlQuery read(other);
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")) && read.next());
        const Status busy = maintenance.compact(0);
        ASSERT_FALSE(busy);
        EXPECT_EQ(busy.error().text, QStringLiteral("Se ha producido un error al compactar la base de datos."));
        // The top-level text is generic; only the detail names the other program.
        EXPECT_TRUE(busy.error().detail.contains(QStringLiteral("abierta en otro programa"))) << busy.error().detail.toStdString();
        // The company was reopened after the failed attempt, with its ten customers.
        EXPECT_EQ(customers(dm), 10);
        read.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    ASSERT_OK(maintenance.compact(0));
    EXPECT_EQ(customers(dm), 10);
    EXPECT_TRUE(dm.QueryConfiguracion().isOpen());
    EXPECT_OK(checkCompanyCopy(database()));
    // A successful compaction leaves no temp.mdb in the company folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("temp.mdb"))));
    // The connection works on the new file.
    addCustomer(QStringLiteral("999"));
    EXPECT_EQ(customers(dm), 11);
}

// velmora-cli compact and restore killed at random moments: DB.mdb is always a whole,
// working company, either the one before or the one after.
TEST(MaintenanceKilled, LeavesAWorkingDatabaseAtAnyMoment)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("empresa"));
    // Runs the built command-line program with the given arguments, waiting at most 120000 ms. It
    // expects exit code 0, reporting stderr if not, and returns trimmed stdout.
    const auto cli = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(VELMORA_CLI), args);
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString() << ": "
                                   << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    ASSERT_EQ(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}), dir);
    const QString copy = tmp.filePath(QStringLiteral("copia.mdb"));
    ASSERT_EQ(cli({QStringLiteral("backup"), dir, copy}), copy);
    // The baseline count works for both outcomes: compaction keeps the data, and the copy was
    // taken from this same company, so "before" and "after" hold the same customers.
    const QString customers = cli({QStringLiteral("sql"), dir, QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTES")});

    // A fixed seed makes the kill moments the same on every run, so a failing round can be
    // repeated.
    QRandomGenerator random(20240607);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        // Even rounds compact and odd rounds restore, twelve of each.
        p.start(QStringLiteral(VELMORA_CLI), round % 2 ? QStringList{QStringLiteral("restore"), dir, copy}
                                                       : QStringList{QStringLiteral("compact"), dir});
        ASSERT_TRUE(p.waitForStarted());
        // bounded's upper limit is exclusive, so the process is killed between 5 and 159 ms after
        // it starts.
        QThread::msleep(random.bounded(5, 160));
        p.kill();
        p.waitForFinished();
        // What was killed left a database that the program opens with its data (a write cut
        // short leaves a journal that this first opening rolls back) and that passes its check.
        EXPECT_EQ(cli({QStringLiteral("sql"), dir, QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTES")}), customers);
        EXPECT_OK(checkCompanyCopy(QDir(dir).filePath(QStringLiteral("DB.mdb"))));
    }
}

// A company on a PostgreSQL server: every command says the server's tools do this, and
// nothing is copied or replaced.
TEST(MaintenanceOnAServer, EveryCommandPointsToTheServersTools)
{
    // The test runs only when the environment names a server; the value is passed unchanged to
    // openConnection.
    const QString server = qEnvironmentVariable("VELMORA_TEST_PG");
    if (server.isEmpty())
        GTEST_SKIP() << "VELMORA_TEST_PG is not set";
    QTemporaryDir dir;
    DataModuleMain dm;
    dm.sPath = dir.path();
    ASSERT_OK(dm.openConnection(server));
    DatabaseMaintenance maintenance(dm);
    const QString copy = dir.filePath(QStringLiteral("copia"));
    // All three commands run before any assertion, so each one is attempted even if an earlier one
    // unexpectedly succeeds.
    const auto made = maintenance.createBackup(copy);
    const Status restored = maintenance.restoreBackup(copy);
    const Status compacted = maintenance.compact(0);
    ASSERT_FALSE(made);
    ASSERT_FALSE(restored);
    ASSERT_FALSE(compacted);
    for (const Error& e : {made.error(), restored.error(), compacted.error()}) {
        EXPECT_TRUE(e.text.startsWith(QStringLiteral("La base de datos está en el servidor PostgreSQL")));
        EXPECT_TRUE(e.text.contains(QStringLiteral("pg_dump")));
    }
    EXPECT_TRUE(dm.connected());
    // Not even the "copia" target was written, so the refusal comes before any file is touched.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
