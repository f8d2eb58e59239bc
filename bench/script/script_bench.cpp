// The same five programs in our interpreter and in Lua 5.4. Each benchmark runs
// our program and reports `lua_ratio`: the CPU time of our best run over that of
// the best of five runs of `lua5.4` on the twin program, taken in turns with ours,
// in CPU time of the child process (start-up included, a millisecond or two). CPU time rather than wall time keeps the ratio
// honest on a loaded machine, where wall time mostly measures waiting for a core.
// The record-set walk runs twice: over a bare host object (the interpreter's own
// cost) and over a real client dataset through TClientDataSet/TField, where Edit
// and the implicit Post of Next are part of the work.

#include "data/recordset/record_set.h"
#include "script/convert.h"
#include "script/dataset_classes.h"
#include "script/object.h"
#include "script/qscript.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <ctime>

using namespace velmora::script;

namespace {

QString programText(const char* name, const char* ext)
{
    QFile f(QStringLiteral(VELMORA_BENCH_PROGRAMS "/%1.%2").arg(QLatin1String(name), QLatin1String(ext)));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// CPU time (user + system) of the children this process has waited for.
double childrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One run of `lua5.4` on the twin program, in CPU time of the child process
// (start-up included); 0 when Lua is not installed.
double luaSeconds(const char* name)
{
    static const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    if (lua.isEmpty())
        return 0;
    const double before = childrenCpuSeconds();
    QProcess p;
    p.start(lua, {QStringLiteral(VELMORA_BENCH_PROGRAMS "/%1.lua").arg(QLatin1String(name))});
    p.waitForFinished(-1);
    return childrenCpuSeconds() - before;
}

// 10,000 records with Cantidad, Precio and Importe behind DataSet.FieldByName().AsFloat.
struct BenchData : ObjectBase {
    std::vector<std::array<double, 3>> rows;
    size_t pos = 0;
    using ObjectBase::ObjectBase;
};
struct BenchField : ObjectBase {
    BenchData* data;
    int column;
    BenchField(const ClassInfo* c, BenchData* d, int col) : ObjectBase(c), data(d), column(col) {}
};

std::shared_ptr<Environment> benchEnvironment()
{
    auto env = Environment::standard();
    ClassInfo& field = env->addClass(QStringLiteral("TBenchField"));
    const ClassInfo* fieldCls = &field;
    field.property(
        QStringLiteral("AsFloat"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            auto* f = static_cast<BenchField*>(o);
            return Value::real(f->data->rows[f->data->pos][size_t(f->column)]);
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            auto* f = static_cast<BenchField*>(o);
            f->data->rows[f->data->pos][size_t(f->column)] = toDouble(v, rt.fs);
        });
    ClassInfo& ds = env->addClass(QStringLiteral("TBenchDataSet"));
    ds.method(QStringLiteral("First"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        static_cast<BenchData*>(o)->pos = 0;
        return Value();
    });
    ds.method(QStringLiteral("Next"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        static_cast<BenchData*>(o)->pos++;
        return Value();
    });
    ds.property(QStringLiteral("Eof"), [](Runtime&, ObjectBase* o, const Value*, int) {
        auto* d = static_cast<BenchData*>(o);
        return Value::boolean(d->pos >= d->rows.size());
    });
    ds.method(QStringLiteral("FieldByName"), 1, 1, [fieldCls](Runtime&, ObjectBase* o, Value* a, int) {
        const QString& n = a[0].deref().str();
        const int col = n == QLatin1String("Cantidad") ? 0 : n == QLatin1String("Precio") ? 1 : 2;
        return Value::heap(VT::Object, new BenchField(fieldCls, static_cast<BenchData*>(o), col));
    });
    return env;
}

void runProgram(benchmark::State& state, const char* name, const char* luaName = nullptr, bool realDataSet = false)
{
    static const auto env = benchEnvironment();
    static const auto programEnv = TQScript::newEnvironment();
    Interpreter in(realDataSet ? programEnv : env);
    QString out;
    in.setOutput([&out](const QString& t) { out += t; });
    velmora::recordset::RecordSet records;
    if (realDataSet) {
        using velmora::recordset::FieldDef;
        using velmora::recordset::FieldKind;
        records.setName(QStringLiteral("DataSet"));
        (void)records.setFieldDefs({FieldDef::make(QStringLiteral("Cantidad"), FieldKind::Float),
                                    FieldDef::make(QStringLiteral("Precio"), FieldKind::Float),
                                    FieldDef::make(QStringLiteral("Importe"), FieldKind::Float)});
        (void)records.createDataSet();
        for (int i = 1; i <= 10000; ++i) {
            (void)records.append();
            (void)records.field(0)->setAsFloat(double(i % 7 + 1));
            (void)records.field(1)->setAsFloat((i % 13) * 1.5);
            (void)records.field(2)->setAsFloat(0);
            (void)records.post();
        }
        records.mergeChangeLog();
        in.addObject(QStringLiteral("DataSet"), wrapRecordSet(*programEnv, &records));
    } else {
        auto* data = new BenchData(env->findClass(QStringLiteral("TBenchDataSet")));
        for (int i = 1; i <= 10000; ++i)
            data->rows.push_back({double(i % 7 + 1), (i % 13) * 1.5, 0});
        in.addObject(QStringLiteral("DataSet"), Value::heap(VT::Object, data));
    }
    if (in.compile(programText(name, "pas")) != ScriptResult::Ok) {
        state.SkipWithError(in.lastError().text().toUtf8().constData());
        return;
    }
    // CPU time of one run of our program; negative when it failed.
    auto runOurs = [&]() {
        const double started = threadCpuSeconds();
        if (in.run() != ScriptResult::Ok) {
            state.SkipWithError(in.lastError().text().toUtf8().constData());
            return -1.0;
        }
        return threadCpuSeconds() - started;
    };
    // Both sides by their best run: on a shared machine the slow runs measure the
    // neighbours, and the best one is the closest to what the code costs.
    double ours = 1e9;
    for (auto _ : state) {
        const double t = runOurs();
        if (t < 0)
            return;
        ours = std::min(ours, t);
    }
    // Then five rounds of one Lua run and one of ours, so that both sides are timed
    // under the same load.
    double lua = 1e9;
    for (int round = 0; round < 5; ++round) {
        const double l = luaSeconds(luaName ? luaName : name);
        if (l <= 0)
            return; // no Lua: the time alone
        lua = std::min(lua, l);
        const double t = runOurs();
        if (t < 0)
            return;
        ours = std::min(ours, t);
    }
    state.counters["lua_ratio"] = ours / lua;
}

void BM_Fibonacci(benchmark::State& s) { runProgram(s, "fib"); }
void BM_FloatLoop(benchmark::State& s) { runProgram(s, "floats"); }
void BM_StringBuilding(benchmark::State& s) { runProgram(s, "strings"); }
void BM_SortArray(benchmark::State& s) { runProgram(s, "sort"); }
void BM_RecordSetFieldsBareHost(benchmark::State& s) { runProgram(s, "fields"); }
void BM_RecordSetFields(benchmark::State& s) { runProgram(s, "fields_dataset", "fields", true); }

BENCHMARK(BM_Fibonacci)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordSetFieldsBareHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordSetFields)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
