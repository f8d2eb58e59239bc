// The language corpus compiled by Free Pascal (mode delphi): the compiled
// program's output and exit code must equal our interpreter's. Skipped when fpc
// is missing.

#include "corpus.h"
#include "script/qscript.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::script;
using namespace velmora::script::testing;

namespace {

class FreePascal : public ::testing::TestWithParam<std::string> {};

TEST_P(FreePascal, SameOutputAsCompiledProgram)
{
    // fpc is looked up on the PATH, and each case is skipped separately when it is not found.
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty())
        GTEST_SKIP() << "fpc not installed";
    const QString path = QString::fromStdString(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("prog"));
    QProcess compile;
    // -Mdelphi selects Delphi mode, -v0 silences the compiler's messages, -FE puts its output
    // files in the temporary folder, and -o names the program.
    compile.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-v0"), QStringLiteral("-FE") + dir.path(),
                        QStringLiteral("-o") + exe, path});
    ASSERT_TRUE(compile.waitForFinished(120000));
    // On failure, the compiler's output is shown.
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardOutput().toStdString();
    QProcess run;
    run.start(exe, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    // A crashed program has no exit code to compare.
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    const QString expected = QString::fromUtf8(run.readAllStandardOutput());

    TQScript host;
    QString out;
    host.interpreter().setOutput([&out](const QString& t) { out += t; });
    ASSERT_TRUE(host.CompileScript(path)) << host.interpreter().lastError().text().toStdString();
    // The one failure both share is RunError, whose code is compared below.
    if (!host.ExecScript().ok()) {
        // Only a RunError carries an exit code. Any other failure of the interpreter fails the
        // test here.
        EXPECT_TRUE(host.interpreter().lastError().exitCode) << host.interpreter().lastError().text().toStdString();
    }
    EXPECT_EQ(out.toStdString(), expected.toStdString());
    // Halt and RunError must end with the same code as the compiled program, and normal runs with
    // 0.
    EXPECT_EQ(exitCodeOf(host.interpreter()), run.exitCode());
}

INSTANTIATE_TEST_SUITE_P(Language, FreePascal, ::testing::ValuesIn(corpusFiles("language")),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
