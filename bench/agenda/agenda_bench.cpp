// The agenda's month view over 100,000 appointments in SQLite, 1,000 of them recurring
// series (daily, weekly, monthly, none ending) with changed occurrences: opening the
// agenda on a month (the store's first read included), and switching to the next or
// previous month as the navigation buttons do. Goal: under 100 ms a switch.

#include "agenda/calendar_store.h"
#include "agenda/scheduler_controller.h"
#include "data/database.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <memory>

using namespace velmora;
using namespace velmora::agenda;

namespace {

// Rows with index below kSeries are written as recurring series; the rest are single appointments.
constexpr int kRows = 100'000;
constexpr int kSeries = 1'000;
const QDate kFirstDay(2016, 1, 1);
// Single appointments fall within 3650 days from kFirstDay.
constexpr int kDays = 10 * 365;

// QCoreApplication keeps references to argc and argv, so both are static and outlive the
// application, which is created once and never deleted.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "agenda_bench";
    static char* argv[] = {name, nullptr};
    static auto* a = new QCoreApplication(argc, argv);
    return *a;
}

QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

void fill(Database& d)
{
    QFile sql(QStringLiteral(VELMORA_SOURCE_DIR "/resources/version/0004-agenda.sql"));
    if (!sql.open(QIODevice::ReadOnly))
        qFatal("cannot read the agenda's table");
    (void)d.execute(QStringLiteral("DROP TABLE CALENDARIO"));
    // The script is split on every semicolon, so a semicolon inside a single statement would break
    // it apart.
    for (const QString& statement : QString::fromUtf8(sql.readAll()).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            if (auto made = d.execute(statement); !made)
                qFatal("%s", qPrintable(made.error().message()));
    // All the inserts share one transaction and are committed together at the end.
    Transaction tx = d.transaction();
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO CALENDARIO (ID_CALENDARIO, Comienzo, Fin, Asunto, Ubicacion, Mensaje, Estado, "
                             "Color, Tipo, Opciones, ParentID, RecurrenciaInfo, AvisoMinutos, ID_RECURSOS) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    static const char* rules[] = {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=DAILY",
                                  "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", "RRULE:FREQ=MONTHLY;BYDAY=-1FR",
                                  "RRULE:FREQ=MONTHLY;BYMONTHDAY=15", "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"};
    int id = 0;
    for (int i = 0; i < kRows; ++i) {
        // The product wraps modulo 2^32 and spreads the values: for i = 1, h is 2654435761, so h %
        // 10 is 1 and h % 4 is 1, giving a start at 09:15 lasting 1800 × 2 seconds, one hour.
        const quint32 h = quint32(i) * 2654435761u;
        const bool series = i < kSeries;
        // Series start within the first five years, so their occurrences keep running through the
        // rest of the span.
        const QDateTime start(kFirstDay.addDays(series ? h % (5 * 365) : h % kDays), QTime(8 + h % 10, (h % 4) * 15));
        q.addBindValue(++id);
        q.addBindValue(stamp(start));
        q.addBindValue(stamp(start.addSecs(1800 * (1 + h % 4))));
        q.addBindValue(QStringLiteral("Cita %1 con cliente %2").arg(i).arg(h % 5000));
        q.addBindValue(QStringLiteral("Sala %1").arg(h % 12));
        q.addBindValue(QStringLiteral("Revisar el pedido %1").arg(h % 100000));
        q.addBindValue(int(h % 4));
        // Only rows whose hash is divisible by three get a colour; the others store NULL.
        q.addBindValue(h % 3 == 0 ? QVariant(0x9FC2E7) : QVariant());
        q.addBindValue(series ? 1 : 0);
        q.addBindValue(2);
        q.addBindValue(0);
        // The rule is chosen from the six above by h % 6.
        q.addBindValue(series ? QString::fromLatin1(rules[h % 6]) : QString());
        q.addBindValue(15);
        if (!q.exec())
            qFatal("insert failed");
    }
    if (!tx.commit().ok())
        qFatal("commit failed");
    // The table was dropped and recreated above, so the schema the Database holds is invalidated.
    d.invalidateSchema();
}

Database& db()
{
    // Built on first use and then shared by both benchmarks; the file persists between runs and is
    // refilled only when counting the rows fails or does not give kRows.
    static std::unique_ptr<Database> instance = [] {
        QDir().mkpath(QStringLiteral(VELMORA_BENCH_DATA));
        const QString path = QStringLiteral(VELMORA_BENCH_DATA "/agenda_100k.db");
        // An empty file is created first so that opening it as SQLite finds it.
        if (!QFile::exists(path))
            QFile(path).open(QIODevice::WriteOnly);
        auto opened = Database::open(ConnectionSettings::sqliteFile(path));
        if (!opened)
            qFatal("cannot open %s", qPrintable(path));
        std::unique_ptr<Database> d = std::move(opened.value());
        auto count = d->scalar(QStringLiteral("SELECT COUNT(*) FROM CALENDARIO"));
        if (!count || count->toInt() != kRows)
            fill(*d);
        return d;
    }();
    return *instance;
}

void BM_OpenAgendaOnAMonth(benchmark::State& state)
{
    app();
    db();
    // Store and controller are rebuilt each iteration, so every measurement includes the store's
    // first read.
    for (auto _ : state) {
        CalendarStore store(db());
        if (!store.refreshColumns())
            qFatal("no agenda table");
        SchedulerController controller(store);
        controller.showDate(QDate(2020, 3, 17));  // reads the month it shows
        benchmark::DoNotOptimize(controller.events().size());
    }
}
BENCHMARK(BM_OpenAgendaOnAMonth)->Unit(benchmark::kMillisecond);

// One store and controller serve every iteration, so only the month switches are measured.
void BM_SwitchMonth(benchmark::State& state)
{
    app();
    CalendarStore store(db());
    if (!store.refreshColumns())
        qFatal("no agenda table");
    SchedulerController controller(store);
    controller.showDate(QDate(2020, 3, 17));
    int step = 1;
    qint64 shown = 0;
    for (auto _ : state) {
        // Forward a year, then back, as a user paging through months.
        const QDate month = controller.period().first;
        // The step flips at March 2021 and March 2020, so the view moves back and forth over about
        // twelve months.
        if (month >= QDate(2021, 3, 1))
            step = -1;
        else if (month <= QDate(2020, 3, 1))
            step = 1;
        controller.navigate(step);
        shown += controller.events().size();
    }
    // The average number of events shown per switch.
    state.counters["events_per_month"] = benchmark::Counter(double(shown) / double(state.iterations()));
}
BENCHMARK(BM_SwitchMonth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
