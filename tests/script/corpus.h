#pragma once
// The script corpus: one program per behaviour with its expected output in
// "// expect: " lines (and "// expect error: line:column: message", and
// "// expect exit: n" for a program that ends through Halt or RunError).

#include "script/interpreter.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace velmora::script::testing {

struct CorpusCase {
    QString path;
    QString expectedOutput;
    QString expectedError; // empty: the program must succeed
    int expectedExit = 0;
};

inline std::vector<std::string> corpusFiles(const char* folder)
{
    std::vector<std::string> out;
    const QDir dir(QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(folder));
    for (const QString& f : dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name))
        out.push_back(dir.filePath(f).toStdString());
    return out;
}

inline CorpusCase readCase(const std::string& path)
{
    CorpusCase c;
    c.path = QString::fromStdString(path);
    QFile f(c.path);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("// expect error: ")))
            c.expectedError = l.mid(17);
        else if (l.startsWith(QLatin1String("// expect exit: ")))
            c.expectedExit = l.mid(16).toInt();
        else if (l.startsWith(QLatin1String("// expect: ")))
            c.expectedOutput += l.mid(11) + QLatin1Char('\n');
        else if (l == QLatin1String("// expect:"))
            c.expectedOutput += QLatin1Char('\n');
    }
    return c;
}

// The exit code a run ends with: Halt's, RunError's, 0 otherwise.
inline int exitCodeOf(const Interpreter& in)
{
    if (in.halted())
        return in.exitCode();
    return in.lastError().exitCode.value_or(0);
}

inline std::string caseName(const std::string& path)
{
    std::string n = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

} // namespace velmora::script::testing
