// Mails 500 sales invoices of a demo company in one batch run to the local test SMTP
// server (plain, loopback): seconds per document, and the connections the run opened
// (it should be one).

#include "data/data_module.h"
#include "reports/batch/batch_mailing.h"

#include "demo_bench.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace velmora;
using namespace velmora::reports;

namespace {

// Number of copied invoices mailed in the single batch run.
constexpr int kInvoices = 500;

void BM_MailInvoicesInOneBatch(benchmark::State& state)
{
    QTemporaryDir dir;
    DataModuleMain dm;
    if (const char* failed = bench::openDemoCompany(dm, dir.filePath(QStringLiteral("empresa")))) {
        state.SkipWithError(failed);
        return;
    }
    // The test SMTP server, stopped when its standard input closes.
    QProcess server;
    // The server is given a spool folder inside the temporary directory.
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELMORA_SOURCE_DIR "/tests/support/smtp_test_server.py"), dir.filePath(QStringLiteral("spool"))});
    // The server's first line of output signals that it is up; the wait is bounded at 30 s.
    if (!server.waitForReadyRead(30000)) {
        state.SkipWithError("the test SMTP server did not start");
        return;
    }
    // That first line is a JSON object of ports; only the "plain" one is used.
    const QJsonObject ports = QJsonDocument::fromJson(server.readLine()).object();

    Database& db = *dm.connection();
    // The company's SMTP settings point at the loopback server's plain port, with no TLS and no
    // user.
    bool ok = db.execute(QStringLiteral("UPDATE configuracion SET SMTPNativo = false, SMTPServidor = '127.0.0.1', "
                                        "SMTPPuerto = :p, SMTPTLS = '', SMTPUsuario = '', SMTPEmail = 'facturas@velmora.test'"),
                         {{QStringLiteral("p"), ports.value(QStringLiteral("plain")).toInt()}})
                  .ok();
    // Every customer gets the same address, so every invoice has a recipient.
    ok = ok && db.execute(QStringLiteral("UPDATE CLIENTES SET Email = 'cliente@velmora.test'")).ok();
    // The demo's first invoice, copied 500 times into 2030 (lines and all).
    for (int i = 0; ok && i < kInvoices; ++i) {
        // Keys run from 30FB00001 to 30FB00500; dates wrap with i % 365, so invoices 365 and later
        // reuse the first days of 2030.
        const QVariantMap p{{QStringLiteral("k"), QStringLiteral("30FB%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                            {QStringLiteral("f"), QDateTime(QDate(2030, 1, 1).addDays(i % 365), QTime(0, 0))}};
        ok = db.execute(QStringLiteral("INSERT INTO INGRESOS (ID_INGRESOS, Fecha, ID_CLIENTES, Nombre, NIF, Pagado, "
                                       "Rectificativa, TOTAL) SELECT :k, :f, ID_CLIENTES, Nombre, NIF, Pagado, false, "
                                       "TOTAL FROM INGRESOS WHERE ID_INGRESOS = '25FA00001'"),
                        p)
                 .ok();
    }
    // The configuration query is reopened so that the SMTP settings just written are the ones
    // read.
    if (!ok || !dm.QueryConfiguracion().open(db)) {
        state.SkipWithError("the invoices of the run could not be made");
        return;
    }
    // The filter covers only 2030, so it selects just the copies made above.
    BatchFilter filter;
    filter.from = QDate(2030, 1, 1);
    filter.to = QDate(2030, 12, 31);
    int sent = 0, connections = 0;
    double seconds = 0;
    // A single iteration, because each run mails every invoice and leaves them sent.
    for (auto _ : state) {
        BatchMailing run(dm);
        const auto start = std::chrono::steady_clock::now();
        if (Status s = run.start(filter); !s) {
            state.SkipWithError(s.error().message().toUtf8().constData());
            return;
        }
        run.runToEnd();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sent = run.sentCount();
        connections = run.connectionsOpened();
    }
    // Closing the server's standard input makes it stop, and the wait is bounded at 10 s.
    server.closeWriteChannel();
    server.waitForFinished(10000);
    state.counters["documents_sent"] = sent;
    // Guarded so that a run that sent nothing reports 0 instead of dividing by zero.
    state.counters["seconds_per_document"] = sent > 0 ? seconds / sent : 0;
    state.counters["connections_opened"] = connections;
}

BENCHMARK(BM_MailInvoicesInOneBatch)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
