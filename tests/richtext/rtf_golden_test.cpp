// Golden files: RTF written by a word processor (converted from the HTML pages in
// golden/source) and by the WordPad-era rich edit that stored older descriptions,
// each beside the dump of the document it must read as. Set
// VELMORA_UPDATE_GOLDEN=1 to rewrite the dumps after a deliberate change.

#include "document_dump.h"
#include "richtext/rtf_reader.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

using velmora::richtext::readRtf;
using velmora::richtext::test::dumpDocument;

namespace {

QString goldenDir() { return QStringLiteral(VELMORA_TEST_DATA "/golden"); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RtfGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(RtfGolden, ReadsAsItsDump)
{
    const QString base = goldenDir() + QLatin1Char('/') + QLatin1String(GetParam());
    const QByteArray rtf = readAll(base + QStringLiteral(".rtf"));
    ASSERT_FALSE(rtf.isEmpty()) << base.toStdString();
    QTextDocument doc;
    const auto status = readRtf(rtf, doc);
    ASSERT_TRUE(status.ok()) << status.error().message().toStdString();
    const QString dump = dumpDocument(doc);
    const QString expectedPath = base + QStringLiteral(".expected");
    if (qEnvironmentVariableIntValue("VELMORA_UPDATE_GOLDEN") == 1) {
        QFile out(expectedPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump.toUtf8());
    }
    EXPECT_EQ(dump.toStdString(), QString::fromUtf8(readAll(expectedPath)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Files, RtfGolden,
                         ::testing::Values("accents", "formats", "alignment", "bullets", "wordpad_1252",
                                           "wordpad_1251", "shift_jis"));

// Every prefix of a real file, as a value cut by a too-short column or a failed
// copy: no crash, an error for every cut before the closing brace, and the
// paragraphs finished before the cut read as in the whole file.
TEST(RtfGoldenTruncated, EveryPrefixReadsBestEffort)
{
    for (const char* name : {"formats", "bullets", "wordpad_1252"}) {
        const QByteArray rtf = readAll(goldenDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".rtf"));
        ASSERT_FALSE(rtf.isEmpty());
        QTextDocument whole;
        ASSERT_TRUE(readRtf(rtf, whole).ok());
        const QStringList wholeLines = whole.toPlainText().split(QLatin1Char('\n'));
        const qsizetype closing = rtf.lastIndexOf('}');
        for (qsizetype n = 0; n < closing; ++n) {
            QTextDocument doc;
            const auto status = readRtf(rtf.left(n), doc);
            ASSERT_FALSE(status.ok()) << name << " cut at " << n;
            QStringList lines = doc.toPlainText().split(QLatin1Char('\n'));
            lines.removeLast();  // the paragraph being read when the text ended
            ASSERT_LE(lines.size(), wholeLines.size()) << name << " cut at " << n;
            ASSERT_EQ(lines, wholeLines.mid(0, lines.size())) << name << " cut at " << n;
        }
    }
}

} // namespace
