// The writer against the reader: a document written and read back keeps what rich
// fields keep, the output is plain ASCII, and the output of the writer reads the
// same in older readers that know only the \pn bullets and \'xx text.

#include "document_dump.h"
#include "richtext/rtf_format.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using velmora::richtext::kProtectedProperty;
using velmora::richtext::plainTextToRtf;
using velmora::richtext::readRtf;
using velmora::richtext::writeRtf;
using velmora::richtext::test::dumpDocument;

namespace {

QTextCharFormat format(std::function<void(QTextCharFormat&)> set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// One of everything the toolbar can set, and the characters that need escaping.
void buildSample(QTextDocument& doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Normal "));
    c.insertText(QStringLiteral("negrita"), format([](auto& f) { f.setFontWeight(QFont::Bold); }));
    c.insertText(QStringLiteral(" cursiva"), format([](auto& f) { f.setFontItalic(true); }));
    c.insertText(QStringLiteral(" subrayado"), format([](auto& f) { f.setFontUnderline(true); }));
    c.insertText(QStringLiteral(" tachado"), format([](auto& f) { f.setFontStrikeOut(true); }));
    c.insertText(QStringLiteral(" rojo 14"), format([](auto& f) {
                     f.setForeground(QColor(200, 10, 20));
                     f.setFontPointSize(14);
                     f.setFontFamilies({QStringLiteral("Courier New")});
                 }));
    c.insertText(QStringLiteral(" fondo"), format([](auto& f) { f.setBackground(QColor(255, 255, 0)); }));
    c.insertText(QStringLiteral(" 10,5"), format([](auto& f) { f.setFontPointSize(10.5); }));
    c.insertText(QStringLiteral(" protegido"), format([](auto& f) { f.setProperty(kProtectedProperty, true); }));
    c.insertText(QStringLiteral(" x²"), format([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));

    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centre, QTextCharFormat());
    c.insertText(QStringLiteral("Canción, pingüino, 12 € {llaves} \\barra\\ \t tab"));
    c.insertText(QString(QChar::LineSeparator) + QStringLiteral("Ελληνικά 日本語 😀"));

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, QTextCharFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://velmora.example/?a=1&b=2 {c}"));
    c.insertText(QStringLiteral("enlace"), link);

    QTextBlockFormat justify;
    justify.setAlignment(Qt::AlignJustify);
    c.insertBlock(justify, QTextCharFormat());
    c.insertText(QStringLiteral("justificado"));

    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    c.insertText(QStringLiteral("uno"));
    c.insertBlock();
    c.insertText(QStringLiteral("dos"));

    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(1);
    c.createList(numbers);
    c.insertText(QStringLiteral("primero"));
    c.insertBlock();
    c.insertText(QStringLiteral("segundo"));

    c.insertBlock(QTextBlockFormat(), QTextCharFormat());  // an empty paragraph
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("fin"));
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());  // and an empty last one
}

TEST(RtfWriter, RoundTripKeepsTextAndFormats)
{
    QTextDocument original;
    buildSample(original);
    const QByteArray rtf = writeRtf(original);

    QTextDocument back;
    const auto status = readRtf(rtf, back);
    ASSERT_TRUE(status.ok()) << status.error().message().toStdString();
    EXPECT_EQ(dumpDocument(back).toStdString(), dumpDocument(original).toStdString()) << rtf.constData();

    // Written again, the same bytes: nothing drifts from one save to the next.
    EXPECT_EQ(writeRtf(back), rtf);
}

TEST(RtfWriter, OutputIsAsciiWithCodePageEscapes)
{
    QTextDocument doc;
    buildSample(doc);
    const QByteArray rtf = writeRtf(doc);
    for (char c : rtf)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << rtf.constData();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // Windows-1252 characters as \'xx, so that readers without Unicode read them;
    // others as \uN with a fallback.
    EXPECT_TRUE(rtf.contains("Canci\\'f3n"));
    EXPECT_TRUE(rtf.contains("\\'80"));
    EXPECT_TRUE(rtf.contains("\\u26085?"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));
    EXPECT_TRUE(rtf.contains("\\{llaves\\} \\\\barra\\\\"));
}

TEST(RtfWriter, EmptyDocumentsAndPlainText)
{
    QTextDocument empty;
    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(empty), back).ok());
    EXPECT_EQ(back.blockCount(), 1);
    EXPECT_TRUE(back.toPlainText().isEmpty());

    ASSERT_TRUE(readRtf(plainTextToRtf(QStringLiteral("línea 1\nlínea 2\n")), back).ok());
    EXPECT_EQ(back.toPlainText(), QStringLiteral("línea 1\nlínea 2\n"));
}

} // namespace
