// velmora-cli script FILE [DIR]          runs the main block; WriteLn goes to stdout.
//                                        With DIR, the company of that data folder is
//                                        opened first (its connection, configuration,
//                                        translations and lookup lists) and the
//                                        script sees the data module's queries.
// velmora-cli script run FILE [FUNCTION [ARG]]
//                                        the main block, or one function whose result
//                                        is printed on the last line
// A compile or run-time error prints "line:column: message" on stderr and exits
// with 1 (compile) or 2 (run time); Halt(n) and RunError(n) exit with n.

#include "cli/command.h"
#include "cli/company.h"
#include "data/localization/shown_text.h"
#include "script/convert.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <QFileInfo>

#include <cstdio>

using namespace velmora;
using namespace velmora::cli;
using velmora::script::ScriptResult;
using velmora::script::TQScript;

namespace {

int report(const Io& io, const script::ScriptError& e)
{
    io.err << e.text() << "\n";
    io.err.flush();
    if (e.kind == ScriptResult::CompileError)
        return 1;
    return e.exitCode.value_or(2); // RunError(n) ends with n
}

int runScript(const QString& file, const QString& dataFolder, const QString& function, const QString* argument, const Io& io)
{
    if (!QFileInfo::exists(file) && (dataFolder.isEmpty() || !QFileInfo::exists(dataFolder + QLatin1Char('/') + file)))
        return io.fail(Error(VTEXT("No se encuentra el archivo %1."), {file}).message());
    // The data module lives as long as the run; its binding goes with it.
    DataModuleMain dm;
    if (!dataFolder.isEmpty()) {
        if (Status s = openCompany(dm, dataFolder); !s)
            return io.fail(s.error().message());
        const QString idioma = dm.dataFile(QStringLiteral("idioma.mdb"));
        if (QFileInfo::exists(idioma))
            (void)dm.openTranslations(idioma); // without it texts stay in Spanish
        if (Status s = dm.openLookupQueries(); !s)
            return io.fail(s.error().message());
        script::registerDataModule(TQScript::globalEnvironment(), dm);
    }
    TQScript host(TQScript::globalEnvironment(), dataFolder.isEmpty() ? QString() : dm.sPath);
    host.interpreter().setOutput([&io](const QString& text) {
        io.out << text;
        io.out.flush();
    });
    if (!host.CompileScript(file))
        return report(io, host.interpreter().lastError());
    auto result = argument ? host.ExecScript(function, *argument) : host.ExecScript(function);
    if (!result.ok())
        return report(io, host.interpreter().lastError());
    if (host.interpreter().halted())
        return host.interpreter().exitCode();
    if (!function.isEmpty()) {
        io.out << script::varToStr(*result, host.interpreter().formatSettings()) << "\n";
        io.out.flush();
    }
    return 0;
}

const CommandRegistration scriptCmd(Command{
    QStringLiteral("script"), QStringLiteral("FILE [DIR]"), [](const QStringList& args, const Io& io) {
        if (args.isEmpty() || args.size() > 2)
            return io.fail(QStringLiteral("uso: script FICHERO [CARPETA]"), 2);
        return runScript(args[0], args.value(1), QString(), nullptr, io);
    }});

const CommandRegistration scriptRunCmd(Command{
    QStringLiteral("script run"), QStringLiteral("FILE [FUNCTION [ARG]]"), [](const QStringList& args, const Io& io) {
        if (args.isEmpty() || args.size() > 3)
            return io.fail(QStringLiteral("uso: script run FICHERO [FUNCION [ARGUMENTO]]"), 2);
        const QString arg = args.value(2);
        return runScript(args[0], QString(), args.value(1), args.size() == 3 ? &arg : nullptr, io);
    }});

} // namespace
