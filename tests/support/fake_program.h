#pragma once
// A stand-in for a program the code starts by name (xdg-email): a shell script first
// on PATH for the test's lifetime that records the arguments of every call and exits
// with the code given, after writing `errorText` to standard error. With
// PathMode::Only it is the only thing on PATH, so every other program is missing.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test {

class FakeProgram {
public:
    enum class PathMode { Prepend, Only };
    explicit FakeProgram(const QString& name, int exitCode = 0, const QString& errorText = {},
                         PathMode mode = PathMode::Prepend);
    ~FakeProgram();
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    // The arguments of each call so far, in order.
    QList<QStringList> calls() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace velmora::test
