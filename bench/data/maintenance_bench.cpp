// Backup and compaction of a company of 1,000,000 customers (SQLite), each reported as a
// ratio to `cp` of the same file (counter ratio_to_cp): what the consistent copy and the
// checked rewrite cost over a plain file copy.

#include "data/data_module.h"
#include "data/schema/builtin_steps.h"
#include "data/services/backup.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "data/services/sqlite_maintenance.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace velmora;

namespace {

constexpr int kCustomers = 1000000;

// Any failed status ends the whole run.
void check(const Status& s)
{
    if (!s)
        qFatal("%s", qPrintable(s.error().message()));
}

struct Company {
    // dir is declared before file, so it is constructed first and file can take its path; the
    // directory and everything in it go away with the Company.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("DB.mdb"));

    Company()
    {
        // The data module lives only during construction; the benchmarks open the file on their
        // own connections.
        DataModuleMain dm;
        dm.sPath = dir.path();
        check(ensureDatabaseFile(file));
        // sPath is set first, and the connection string names only DB.mdb, the file just created
        // in dir.
        check(dm.openConnection(QStringLiteral("Data Source=DB.mdb")));
        // Creates the tables, CLIENTES included, before the inserts.
        if (auto up = applyUpgradeRows(*dm.connection(), builtinVersionSteps()); !up)
            qFatal("%s", qPrintable(up.error().message()));
        Database& db = *dm.connection();
        Transaction tx = db.transaction();
        QSqlQuery insert(db.connection());
        insert.prepare(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre, NIF, Direccion, Ciudad, Email) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kCustomers; ++i) {
            // IDs are zero-padded to seven digits so that the text comparison in the DELETE below
            // orders them as numbers.
            insert.bindValue(0, QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
            insert.bindValue(1, QStringLiteral("Cliente número %1, S.L.").arg(i));
            insert.bindValue(2, QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0')));
            insert.bindValue(3, QStringLiteral("Calle Mayor, %1").arg(i % 300));
            insert.bindValue(4, QStringLiteral("Zaragoza"));
            insert.bindValue(5, QStringLiteral("cliente%1@example.com").arg(i));
            if (!insert.exec())
                qFatal("insert");
        }
        check(tx.commit());
        // Half of them gone: something for compaction to reclaim.
        if (auto r = db.execute(QStringLiteral("DELETE FROM CLIENTES WHERE ID_CLIENTES > '0500000'")); !r)
            qFatal("%s", qPrintable(r.error().message()));
    }

    // Seconds of `cp` of the database file.
    double cpSeconds()
    {
        // Wall time of the external process, including its start-up; the copy is deleted
        // afterwards.
        QElapsedTimer t;
        t.start();
        if (QProcess::execute(QStringLiteral("cp"), {file, dir.filePath(QStringLiteral("cp.mdb"))}) != 0)
            qFatal("cp");
        const double s = t.nsecsElapsed() / 1e9;
        QFile::remove(dir.filePath(QStringLiteral("cp.mdb")));
        return s;
    }
};

Company& company()
{
    // Built on first call, before the timed loop of whichever benchmark runs first.
    static Company c;
    return c;
}

void BM_Backup(benchmark::State& state)
{
    Company& c = company();
    auto opened = Database::open(ConnectionSettings::sqliteFile(c.file));
    if (!opened)
        qFatal("open");
    double ours = 0, cp = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Each iteration overwrites the same target file.
        check(copyDatabase(**opened, c.dir.filePath(QStringLiteral("copia.mdb"))));
        ours += t.nsecsElapsed() / 1e9;
        // The cp is taken out of the benchmark's time and tracked in its own sum for the ratio.
        state.PauseTiming();
        cp += c.cpSeconds();
        state.ResumeTiming();
    }
    // A ratio of sums over the iterations, not an average of per-iteration ratios.
    state.counters["ratio_to_cp"] = ours / cp;
}
BENCHMARK(BM_Backup)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Compact(benchmark::State& state)
{
    Company& c = company();
    double ours = 0, cp = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // cp runs before each compaction, so the first iteration copies the file before compaction
        // and later ones the compacted file.
        cp += c.cpSeconds();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // Rewrites the database file in place, going through the temporary file in the same
        // directory.
        check(compactSqliteDatabase(c.file, c.dir.filePath(QStringLiteral("temp.mdb"))));
        ours += t.nsecsElapsed() / 1e9;
    }
    state.counters["ratio_to_cp"] = ours / cp;
}
BENCHMARK(BM_Compact)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
