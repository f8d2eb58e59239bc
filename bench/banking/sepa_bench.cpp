// The direct-debit file of a large selection: 100,000 invoices over 1,000 dates should
// be written in well under two seconds, and the time should grow with the number of
// invoices alone (ten times the invoices, about ten times the time).

#include "banking/sepa_writer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

using namespace velmora::banking;

namespace {

SepaRequest request(int invoices, int dates)
{
    SepaRequest r;
    r.presenterName = QStringLiteral("SOLUCIONES OFIMÁTICAS DEL TAJO, S.L.");
    r.presenterNIF = QStringLiteral("B86123452");
    r.presenterSuffix = QStringLiteral("000");
    r.iban = QStringLiteral("ES9121000418450200051332");
    r.date = QDate(2024, 6, 15);
    r.sequenceType = SepaSequenceType::RCUR;
    r.scheme = SepaScheme::CORE;
    r.filterEntry = SepaFilterEntry::Core;
    r.companyCountry = QStringLiteral("ES");
    r.creditorBIC = QStringLiteral("CAIXESBBXXX");
    const QStringList names = {QStringLiteral("Peña & Cía, S.L."), QStringLiteral("José Ángel Núñez"),
                               QStringLiteral("L'Hospitalet Serveis"), QStringLiteral("Müller Ibérica")};
    r.invoices.reserve(invoices);
    const int perDate = std::max(1, invoices / dates);
    for (int i = 0; i < invoices; ++i) {
        SepaInvoice inv;
        inv.number = QStringLiteral("24FA%1").arg(i, 7, 10, QLatin1Char('0'));
        inv.date = QDate(2020, 1, 1).addDays(i / perDate);
        // 5,000 customers, each with a name and account of its own; half the accounts
        // are stored as a CCC, so that the IBAN is computed.
        const int customer = i % 5000;
        inv.customerId = QStringLiteral("%1").arg(customer, 6, 10, QLatin1Char('0'));
        inv.name = names[customer % names.size()] + QLatin1Char(' ') + inv.customerId;
        inv.account = (customer % 2) ? QStringLiteral("ES7921000813610123456789")
                                     : QStringLiteral("2100 0418 45 02000%1").arg(customer, 5, 10, QLatin1Char('0'));
        inv.bic = QStringLiteral("CAIXESBBXXX");
        inv.total = 10.0 + (i % 1000) * 1.01;
        inv.countryCode = QStringLiteral("ES");
        if (i % 3 == 0) {
            inv.mandateId = QStringLiteral("MANDATO-") + inv.customerId;
            inv.mandateDate = QDate(2019, 1, 1);
        }
        r.invoices << inv;
    }
    return r;
}

void BM_SepaFile(benchmark::State& state)
{
    const SepaRequest r = request(int(state.range(0)), 1000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SEPA19.xml"));
    for (auto _ : state) {
        auto written = writeSepaDirectDebitFile(r, path);
        if (!written.ok()) {
            state.SkipWithError(written.error().message().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(written->totalCents);
    }
    state.SetComplexityN(state.range(0));
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
    state.counters["invoices/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
// A device that takes every byte and keeps none.
class DiscardDevice : public QIODevice {
public:
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override { return len; }
};

// The writer's own cost, without the disk: the same file handed to a device that
// discards it (a file of a million invoices is close to 900 MB, and the kernel's
// write-back of that much dirty data is what the file variant measures beyond this).
void BM_SepaStream(benchmark::State& state)
{
    const SepaRequest r = request(int(state.range(0)), 1000);
    for (auto _ : state) {
        DiscardDevice device;
        auto written = writeSepaDirectDebit(r, device);
        if (!written.ok()) {
            state.SkipWithError(written.error().message().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(written->totalCents);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SepaStream)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(3);

BENCHMARK(BM_SepaFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
