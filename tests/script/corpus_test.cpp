// Runs every program of tests/script/language and tests/script/host and compares
// its output (and error) with the expectations written in the file.

#include "corpus.h"
#include "script/qscript.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora::script;
using namespace velmora::script::testing;

namespace {

// Instantiated twice, with the .pas files of the language folder and of the host folder.
class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, OutputMatchesExpectation)
{
    const CorpusCase c = readCase(GetParam());
    ASSERT_FALSE(c.expectedOutput.isEmpty() && c.expectedError.isEmpty()) << "no expectation in " << GetParam();
    // A default host: no company environment is passed, so only what the interpreter itself
    // provides is available.
    TQScript host;
    QString out;
    host.interpreter().setOutput([&out](const QString& t) { out += t; });
    QString error;
    // A compile error skips execution. Its text is then compared with the expect error line.
    if (!host.CompileScript(c.path)) {
        error = host.interpreter().lastError().text();
    } else {
        auto r = host.ExecScript();
        if (!r.ok())
            error = host.interpreter().lastError().text();
    }
    EXPECT_EQ(out.toStdString(), c.expectedOutput.toStdString());
    EXPECT_EQ(error.toStdString(), c.expectedError.toStdString());
    // Halt's or RunError's code must match the expect exit line, which is 0 when the file has
    // none.
    EXPECT_EQ(exitCodeOf(host.interpreter()), c.expectedExit);
}

INSTANTIATE_TEST_SUITE_P(Language, Corpus, ::testing::ValuesIn(corpusFiles("language")),
                         [](const auto& info) { return caseName(info.param); });
INSTANTIATE_TEST_SUITE_P(Host, Corpus, ::testing::ValuesIn(corpusFiles("host")),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
