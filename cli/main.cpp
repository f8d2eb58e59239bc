// velmora-cli: the second client of the core libraries. Automation for users and the
// way tests and checks drive the core without a window.

#include "cli/command.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using namespace velmora::cli;

namespace {

QList<Command>& registry()
{
    static QList<Command> list;
    return list;
}

int usage(QTextStream& err)
{
    err << "usage: velmora-cli COMMAND [ARGS...]\n";
    QList<Command> sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const Command& c : sorted)
        err << "  " << c.name << (c.usage.isEmpty() ? QString() : QStringLiteral(" ") + c.usage) << "\n";
    err.flush();
    return 2;
}

} // namespace

namespace velmora::cli {

int Io::fail(const QString& message, int code) const
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    err << line << "\n";
    err.flush();
    return code;
}

const QList<Command>& commands() { return registry(); }

CommandRegistration::CommandRegistration(Command command) { registry().append(std::move(command)); }

} // namespace velmora::cli

// Commands answer on one line; Qt's own notices (a missing XDG_RUNTIME_DIR, font
// fallbacks) would add lines to standard error, so only its critical errors pass.
static void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        QTextStream err(stderr);
        err << message << "\n";
    }
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietQtMessages);
    // Reports draw text, which needs the GUI kind of application; the command line
    // never shows a window, so it needs no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h"))
        return usage(err);

    // Longest name first, so "bank validate" wins over a command "bank".
    const Command* found = nullptr;
    int words = 0;
    for (const Command& c : commands()) {
        const QStringList parts = c.name.split(QLatin1Char(' '));
        if (parts.size() > args.size() || parts.size() <= words)
            continue;
        if (std::equal(parts.begin(), parts.end(), args.begin())) {
            found = &c;
            words = int(parts.size());
        }
    }
    if (!found) {
        err << "velmora-cli: unknown command '" << args[0] << "'\n";
        return usage(err);
    }
    const Io io{out, err};
    const int rc = found->run(args.mid(words), io);
    out.flush();
    err.flush();
    return rc;
}
