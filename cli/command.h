#pragma once
// velmora-cli commands. Each command file registers itself with a static
// CommandRegistration; main() finds the command by its first word(s).
// A command prints its result alone on one line on standard output and returns 0;
// on bad input it prints one line on standard error and returns non-zero.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace velmora::cli {

struct Io {
    QTextStream& out;
    QTextStream& err;
    int fail(const QString& message, int code = 1) const; // writes one line to err
};

struct Command {
    QString name;   // "next-id", or two words such as "bank validate"
    QString usage;  // arguments after the name, for the usage text
    std::function<int(const QStringList& args, const Io& io)> run;
};

const QList<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// Booleans print as the words the scripts expect.
inline QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace velmora::cli
