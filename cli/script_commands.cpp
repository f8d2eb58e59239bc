// velmora-cli script FILE [DIR]          runs the main block; WriteLn goes to stdout.
//                                        With DIR, the company of that data folder is
//                                        opened first (its connection, configuration,
//                                        translations and lookup lists) and the
//                                        script sees the data module's queries.
// velmora-cli script run FILE [FUNCTION [ARG]]
//                                        the main block, or one function whose result
//                                        is printed on the last line
// A compile or run-time error prints "line:column: message" on stderr and exits
// with 1 (compile) or 2 (run time); Halt(n) and RunError(n) exit with n. The script's
// messages print on stdout; its questions are asked on the terminal, or answered
// No / Cancel without one.

#include "cli/command.h"
#include "cli/company.h"
#include "data/localization/shown_text.h"
#include "richtext/rtf_reader.h"
#include "script/convert.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace velmora;
using namespace velmora::cli;
using velmora::script::ScriptResult;
using velmora::script::TQScript;

namespace {

// The dialogs of a script on the console: messages on standard output; a question is
// asked on the terminal when there is one (Enter takes the first button), and
// without one, or at the end of input, it gets the answer of a box nobody answered:
// No, Cancel. A script run unattended never says Yes by itself.
class ConsoleUi : public script::ScriptUi {
public:
    explicit ConsoleUi(const Io& io) : m_io(io) {}

    void showMessage(const QString& text) override
    {
        m_io.out << text << "\n";
        m_io.out.flush();
    }

    int messageDlg(const QString& text, int, int buttons) override
    {
        static const std::pair<int, QString> answers[] = {
            {6, QStringLiteral("Sí")},     {7, QStringLiteral("No")},        {1, QStringLiteral("Aceptar")},
            {2, QStringLiteral("Cancelar")}, {3, QStringLiteral("Abortar")}, {4, QStringLiteral("Reintentar")},
            {5, QStringLiteral("Ignorar")}, {8, QStringLiteral("Todos")},     {9, QStringLiteral("No a todos")},
            {10, QStringLiteral("Sí a todos")}};
        const int declining = script::unansweredResult(buttons);
        QList<std::pair<int, QString>> offered;
        for (int bit = 0; bit < 10; ++bit)
            if (buttons & (1 << bit))
                offered << answers[bit];
        if (!isatty(STDIN_FILENO) || offered.isEmpty()) {
            showMessage(text);
            return declining;
        }
        QStringList words;
        for (const auto& [result, word] : offered)
            words << word;
        for (;;) {
            m_io.out << text << " (" << words.join(QLatin1Char('/')) << ") ";
            m_io.out.flush();
            const std::optional<QString> line = readLine();
            if (!line)
                return declining;
            if (line->isEmpty())
                return offered.first().first;
            for (const auto& [result, word] : offered)
                if (plain(word) == plain(*line))
                    return result;
        }
    }

    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        if (!isatty(STDIN_FILENO))
            return false;
        m_io.out << caption << " - " << prompt << " [" << value << "] ";
        m_io.out.flush();
        const std::optional<QString> line = readLine();
        if (!line)
            return false;
        if (!line->isEmpty())
            value = *line;
        return true;
    }

private:
    static QString plain(const QString& s)
    {
        return s.trimmed().normalized(QString::NormalizationForm_D).remove(QRegularExpression(QStringLiteral("\\p{Mn}"))).toLower();
    }

    static std::optional<QString> readLine()
    {
        static QTextStream in(stdin);
        QString line;
        if (!in.readLineInto(&line))
            return std::nullopt;
        return line.trimmed();
    }

    const Io& m_io;
};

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
    script::scriptServices().plainText = [](const QString& rtf) { return richtext::rtfToPlainText(rtf); };
    TQScript host(TQScript::globalEnvironment(), dataFolder.isEmpty() ? QString() : dm.sPath);
    host.interpreter().setOutput([&io](const QString& text) {
        io.out << text;
        io.out.flush();
    });
    ConsoleUi console(io);
    host.interpreter().setUi(&console);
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
