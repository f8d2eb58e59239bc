/*
 * Creates and opens the demo company that the report benchmarks run on, by starting velmora-cli
 * init --demo and then connecting with the ConnectionString from the new folder's cfg.ini. It also
 * provides their main(), which creates a GUI application on the offscreen platform before running
 * the selected benchmarks.
 */
#include "demo_bench.h"

#include "data/data_module.h"
#include "data/services/ini_file.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace velmora::bench {

const char* openDemoCompany(DataModuleMain& dm, const QString& folder)
{
    QProcess init;
    init.start(QStringLiteral(VELMORA_CLI_PATH), {QStringLiteral("init"), folder, QStringLiteral("--demo")});
    // The init is given up to three minutes before its exit status is checked.
    init.waitForFinished(180000);
    if (init.exitStatus() != QProcess::NormalExit || init.exitCode() != 0)
        return "velmora-cli init --demo failed";
    const IniFile cfg = IniFile::load(QDir(folder).filePath(QStringLiteral("cfg.ini")));
    dm.sPath = folder;
    if (!dm.openConnection(cfg.value(QStringLiteral("Server"), QStringLiteral("ConnectionString"))) ||
        !dm.QueryConfiguracion().open(*dm.connection()))
        return "the demo company does not open";
    return nullptr;
}

} // namespace velmora::bench

int main(int argc, char** argv)
{
    // The offscreen platform is used only when QT_QPA_PLATFORM is unset, so a caller can still
    // choose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
