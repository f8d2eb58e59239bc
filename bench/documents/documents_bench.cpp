// The document session on documents of 100 and 1,000 lines in an SQLite company:
//  - a change of one line's quantity, posted: the shipped f.fs recomputes the line and
//    the whole document's VAT groups and totals (goals: 100 lines < 1 ms, 1,000 < 5 ms;
//    on a shared machine read the CPU column, the wall time also counts waiting);
//  - opening a 1,000-line document for editing (goal < 100 ms).

#include "data/data_module.h"
#include "data/recordset/field.h"
#include "data/schema/builtin_steps.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "documents/document_script_file.h"
#include "documents/document_session.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

using namespace velmora;
using namespace velmora::documents;

namespace {

struct Company {
    QTemporaryDir dir;
    DataModuleMain dm;
    // One script environment shared by every session; the constructor binds the data module to it
    // before any session loads the script.
    std::shared_ptr<script::Environment> env = script::TQScript::newEnvironment();

    Company()
    {
        dm.sPath = dir.path();
        auto check = [](const Status& s) {
            if (!s)
                qFatal("%s", qPrintable(s.error().message()));
        };
        check(ensureDatabaseFile(dir.filePath(QStringLiteral("DB.mdb"))));
        check(dm.openConnection(QStringLiteral("Data Source=DB.mdb")));
        if (auto up = applyUpgradeRows(*dm.connection(), builtinVersionSteps()); !up)
            qFatal("%s", qPrintable(up.error().message()));
        // The configuration and lookup queries are opened once here, before session() creates any
        // DocumentSession.
        check(dm.QueryConfiguracion().open(*dm.connection()));
        check(dm.openLookupQueries());
        // Writes the document script into the company folder; session() ends the program if
        // loading it fails or leaves no script.
        if (auto fs = ensureDocumentScript(dir.path()); !fs)
            qFatal("%s", qPrintable(fs.error().message()));
        script::registerDataModule(env, dm);
        // Stores the invoices 26FA00100 and 26FA01000; BM_OpenDocument names the second one
        // directly.
        for (int lines : {100, 1000})
            store(lines);
    }

    // A stored invoice of `lines` lines at three VAT rates.
    void store(int lines)
    {
        Database& db = *dm.connection();
        Transaction tx = db.transaction();
        // lines = 100 gives 26FA00100; BM_ChangeQuantity rebuilds the same key from its argument.
        const QString key = QStringLiteral("26FA%1").arg(lines, 5, 10, QLatin1Char('0'));
        (void)db.execute(QStringLiteral("INSERT INTO INGRESOS (ID_INGRESOS, Fecha, Rectificativa, Pagado, SinIVA, ConRE, "
                                        "ConIRPF, Descuento) VALUES (:K, #2026-01-15#, false, false, false, false, false, 3)"),
                         {{QStringLiteral("K"), key}});
        const double rates[] = {21, 10, 4};
        for (int i = 0; i < lines; ++i)
            (void)db.execute(QStringLiteral("INSERT INTO INGRESOS_DATOS (ID_INGRESOS, Posicion, Descripcion, Cantidad, "
                                            "Precio, Descuento, IVA, Importe) VALUES (:K, :P, 'Línea', 2, 10.05, 0, :I, "
                                            "20.1)"),
                             {{QStringLiteral("K"), key}, {QStringLiteral("P"), i + 1}, {QStringLiteral("I"), rates[i % 3]}});
        (void)tx.commit();
    }
};

Company& company()
{
    static Company c;
    return c;
}

// A fresh session per benchmark, with f.fs loaded from the shared environment; without a script
// the quantity change would not recompute anything.
std::unique_ptr<DocumentSession> session()
{
    auto s = std::make_unique<DocumentSession>(company().dm, DocumentKind::Sale);
    if (Status loaded = s->loadScript(company().env); !loaded || !s->hasScript())
        qFatal("f.fs");
    return s;
}

void BM_ChangeQuantity(benchmark::State& state)
{
    const int lines = int(state.range(0));
    auto s = session();
    if (!s->openDocument(QStringLiteral("26FA%1").arg(lines, 5, 10, QLatin1Char('0'))))
        qFatal("open");
    // The detail lines of the open document; each iteration moves it to the middle record before
    // editing.
    recordset::RecordSet& l = s->ClientDataSetDetalles();
    double quantity = 1;
    for (auto _ : state) {
        (void)l.setRecNo(lines / 2);
        // Flips between 1 and 3, so every post is a real change to the quantity.
        quantity = quantity == 1 ? 3 : 1;
        if (!s->setLineValue(QStringLiteral("Cantidad"), quantity) || !s->postLine())
            state.SkipWithError("the change was refused");
    }
    // The document TOTAL after the last post, reported so a run shows the totals were recomputed;
    // 0 if the field has no value.
    state.counters["TOTAL"] = s->ClientDataSetMaster().findField(QStringLiteral("TOTAL"))->asFloat().valueOr(0);
}
BENCHMARK(BM_ChangeQuantity)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state)
{
    auto s = session();
    for (auto _ : state) {
        if (!s->openDocument(QStringLiteral("26FA01000")))
            state.SkipWithError("open");
        // Discards the open document, so every iteration opens it from scratch.
        s->discard();
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
