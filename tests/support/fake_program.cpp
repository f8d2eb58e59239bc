/*
 * Writes a shell script into a temporary folder that appends each call's arguments to a log file
 * there, puts that folder on PATH until destruction, and reads the log back as one argument list
 * per call.
 */
#include "tests/support/fake_program.h"

#include <QFile>

namespace velmora::test {

FakeProgram::FakeProgram(const QString& name, int exitCode, const QString& errorText, PathMode mode)
    : m_oldPath(qgetenv("PATH"))
{
    // Each call appends its argument count and its arguments, each ended by a NUL.
    const QString log = m_dir.filePath(QStringLiteral("calls"));
    QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> '%1'\n").arg(log);
    if (!errorText.isEmpty())
        script += QStringLiteral("printf '%s\\n' '%1' >&2\n").arg(errorText);
    script += QStringLiteral("exit %1\n").arg(exitCode);
    QFile f(m_dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(script.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray dir = QFile::encodeName(m_dir.path());
    // Without an old PATH the folder stands alone, so no empty entry follows the colon.
    qputenv("PATH", mode == PathMode::Only || m_oldPath.isEmpty() ? dir : dir + ':' + m_oldPath);
}

FakeProgram::~FakeProgram() { qputenv("PATH", m_oldPath); }

QList<QStringList> FakeProgram::calls() const
{
    QFile f(m_dir.filePath(QStringLiteral("calls")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = f.readAll().split('\0');
    QList<QStringList> out;
    // The log ends with a NUL, so split leaves an empty last field; e.g. "2\0a\0b\0" gives four
    // fields, one call {a, b}, and the loop stops at the empty one.
    for (qsizetype i = 0; i + 1 < fields.size();) {
        const int n = fields[i++].toInt();
        QStringList args;
        for (int k = 0; k < n && i < fields.size(); ++k)
            args << QString::fromUtf8(fields[i++]);
        out << args;
    }
    return out;
}

} // namespace velmora::test
