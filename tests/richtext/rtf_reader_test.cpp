// What the reader makes of the pieces of RTF that rich values hold: Unicode with
// its fallbacks, code pages, escapes, destinations that are not text, and input that
// is damaged or hostile.

#include "richtext/rtf_reader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using velmora::richtext::readRtf;
using velmora::richtext::rtfToHtml;
using velmora::richtext::rtfToPlainText;

namespace {

QString plain(const char* rtf)
{
    QTextDocument doc;
    const auto status = readRtf(QByteArray(rtf), doc);
    EXPECT_TRUE(status.ok()) << rtf << ": " << (status.ok() ? "" : status.error().message().toStdString());
    // The raw text: toPlainText() would turn non-breaking spaces and line breaks
    // into plain ones.
    return doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

struct TextCase {
    const char* rtf;
    const char16_t* text;
};

TEST(RtfReaderText, UnicodeCodePagesAndEscapes)
{
    const TextCase cases[] = {
        // \uN and its one-character fallback (\'xx, a letter, a control word)
        {R"({\rtf1 ping\u252\'fcino})", u"pingüino"},
        {R"({\rtf1 \u225?rbol})", u"árbol"},
        {R"({\rtf1 \u8364\'80 y \u8364\euro x})", u"€ y €x"},
        // \uc changes the fallback length, in its group only
        {R"({\rtf1 {\uc2\u26085\'93\'fa}\u26412?})", u"日本"},
        {R"({\rtf1\uc0 \u225 b})", u"áb"},
        // a group boundary ends the fallback early
        {R"({\rtf1\uc3 \u225{x}y})", u"áxy"},
        // negative values and surrogate pairs
        {R"({\rtf1 \u-3913?\u-10179?\u-8704?})", u"\xF0B7\U0001F600"},
        // code pages: the document's, a font's charset, a font's \cpg
        {R"({\rtf1\ansi\ansicpg1252 \'80 \'e1\'f1})", u"€ áñ"},
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 A;}}\f0 \'cf\'f0})", u"Пр"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 A;}{\f1\fcharset0 B;}}\f0\'e4\f1\'e4})", u"дä"},
        {R"({\rtf1\ansi{\fonttbl{\f0\cpg1253 A;}}\f0\'e1})", u"α"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 A;}}\f0\'82\'a0\'93\'fa})", u"あ日"},
        // raw bytes above 127 are taken in the code page too
        {"{\\rtf1\\ansi \xe1rbol}", u"árbol"},
        // escapes and special characters
        {R"({\rtf1 a\\b\{c\}d\~e\_f\-g})", u"a\\b{c}d\xA0" u"e\x2011" u"fg"},
        {R"({\rtf1 a\tab b\line c\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         u"a\tb\x2028" u"c\x2014\x2013\x2022\x2018\x2019\x201C\x201D"},
        {"{\\rtf1 uno\\par\r\ndos\\\ntres}", u"uno\ndos\ntres"},
        // line breaks in the file are not text
        {"{\\rtf1 con\r\ntinuado}", u"continuado"},
        // destinations that are not text
        {R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}}{\info{\title T}}x})", u"x"},
        {R"({\rtf1 a{\*\unknowndest ignored{nested}}b})", u"ab"},
        {R"({\rtf1 a{\pict\pngblip 89504e47}b})", u"ab"},
        {R"({\rtf1 a{\*\shppict{\pict 00}}{\nonshppict{\pict 00}}b})", u"ab"},
        {"{\\rtf1 a\\bin3 }{x b}", u"a b"},
        {R"({\rtf1 visible\v hidden\v0  again})", u"visible again"},
        {R"({\rtf1 {\listtext 1.\tab}uno})", u"uno"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x.es/"}{\fldrslt enlace}}})", u"enlace"},
        // table cells as tab-separated text
        {R"({\rtf1\trowd\cellx1000\cellx2000 a\cell b\cell\row c})", u"a\tb\t\nc"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(plain(c.rtf).toStdU16String(), std::u16string(c.text)) << c.rtf;
}

TEST(RtfReaderText, TrailingParagraphMarkIsNoParagraph)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray(R"({\rtf1 uno\par dos\par})"), doc).ok());
    EXPECT_EQ(doc.blockCount(), 2);
    ASSERT_TRUE(readRtf(QByteArray(R"({\rtf1 uno\par\par})"), doc).ok());
    EXPECT_EQ(doc.blockCount(), 2);  // the empty second paragraph is kept
    ASSERT_TRUE(readRtf(QByteArray(R"({\rtf1 })"), doc).ok());
    EXPECT_EQ(doc.blockCount(), 1);
}

TEST(RtfReaderFormat, StylesHyperlinksAndScopes)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray(R"({\rtf1\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;})"
                                   R"({\stylesheet{\s1\b\fs40 Heading;}}\f0)"
                                   R"(\pard\s1 T\par\pard\plain {\b\i b}{\f1\cf1\ul c}d)"
                                   R"({\field{\*\fldinst HYPERLINK "https://velmora.example/a b"}{\fldrslt e}}\protect p})"),
                        doc)
                    .ok());
    const QTextBlock heading = doc.begin();
    const QTextCharFormat h = heading.begin().fragment().charFormat();
    EXPECT_EQ(h.fontWeight(), QFont::Bold);  // from the style sheet
    EXPECT_EQ(h.fontPointSize(), 20.0);
    QTextBlock body = heading.next();
    auto it = body.begin();
    const QTextCharFormat b = it.fragment().charFormat();
    EXPECT_EQ(it.fragment().text(), QStringLiteral("b"));
    EXPECT_TRUE(b.fontWeight() == QFont::Bold && b.fontItalic());
    const QTextCharFormat c = (++it).fragment().charFormat();
    EXPECT_EQ(c.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
    EXPECT_EQ(c.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(c.fontUnderline());
    const QTextCharFormat d = (++it).fragment().charFormat();  // the group ended: plain again
    EXPECT_FALSE(d.fontUnderline() || d.fontWeight() == QFont::Bold || d.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_TRUE(d.fontFamilies().toStringList().isEmpty());
    EXPECT_EQ(doc.defaultFont().family(), QStringLiteral("Arial"));  // \plain is the \deff font
    const QTextCharFormat e = (++it).fragment().charFormat();
    EXPECT_TRUE(e.isAnchor());
    EXPECT_EQ(e.anchorHref(), QStringLiteral("https://velmora.example/a b"));
}

// Damaged and hostile values: never a crash, never a hang, the text that can be
// read is kept and the status tells that the value was not whole.
TEST(RtfReaderDamaged, ErrorsAndBestEffortText)
{
    struct Case {
        QByteArray rtf;
        bool ok;
        const char16_t* text;
    };
    const Case cases[] = {
        {"", false, u""},
        {"texto plano", false, u""},
        {"{\\rtf", false, u""},
        {"{\\rtf1 abc", false, u"abc"},
        {"{\\rtf1 {\\b negrita", false, u"negrita"},
        {"{\\rtf1 a\\'", false, u"a"},
        {"{\\rtf1 a\\'zz b}", true, u"azz b"},
        {"{\\rtf1 a\\u", false, u"a"},
        {"{\\rtf1 a\\", false, u"a"},
        {"{\\rtf1 a}}}}garbage{{", true, u"a"},
        {"  \r\n{\\rtf1 leading blanks}", true, u"leading blanks"},
        {"{\\rtf1 a\\bin2147483647 b}", false, u"a"},
        {"{\\rtf1 a\\bin-5 b}", true, u"ab"},
        {"{\\rtf1 \\u99999999? \\u-99999999?}", true, u"\xFFFD \xFFFD"},
        {"{\\rtf1\\uc2147483647 \\u225 abc}", true, u"á"},
        {"{\\rtf1{\\colortbl;\\red999\\green-4\\blue7;}\\cf1 x\\cf77 y\\cf-2 z}", true, u"xyz"},
        {"{\\rtf1\\fs2147483647 big\\fs-9 small\\fs0 zero}", true, u"bigsmallzero"},
        {"{\\rtf1{\\stylesheet{\\s1\\sbasedon1 A;}{\\s2\\sbasedon3 B;}{\\s3\\sbasedon2 C;}}\\s1 x\\s2 y}", true, u"xy"},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz123456789012345 x}", true, u"x"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        const auto status = readRtf(c.rtf, doc);
        EXPECT_EQ(status.ok(), c.ok) << c.rtf.constData();
        EXPECT_EQ(doc.toPlainText().toStdU16String(), std::u16string(c.text)) << c.rtf.constData();
    }
}

TEST(RtfReaderDamaged, DeepNestingIsAnErrorNotACrash)
{
    QByteArray rtf = "{\\rtf1 ";
    rtf += QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "}";
    QTextDocument doc;
    const auto status = readRtf(rtf, doc);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("deep"));
}

TEST(RtfReaderDamaged, ErrorsCarryLineAndColumn)
{
    QTextDocument doc;
    const auto status = readRtf(QByteArray("{\\rtf1\nuno\ndos"), doc);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().line, 3);
    EXPECT_EQ(status.error().column, 4);
}

TEST(RtfConvenience, PlainValuesPassThroughAndDatabaseTextIsRead)
{
    EXPECT_EQ(rtfToPlainText(QStringLiteral("sin formato {llaves}")), QStringLiteral("sin formato {llaves}"));
    EXPECT_EQ(rtfToPlainText(QStringLiteral("{\\rtf1 a\\par b\\par}")), QStringLiteral("a\nb"));
    // A value already decoded by the database layer, with characters outside ASCII
    // written in it unescaped.
    EXPECT_EQ(rtfToPlainText(QStringLiteral("{\\rtf1\\ansi canción 12 € 日本}")), QStringLiteral("canción 12 € 日本"));
    EXPECT_TRUE(rtfToHtml(QStringLiteral("{\\rtf1 {\\b n}}")).contains(QStringLiteral("font-weight:700")));
    EXPECT_TRUE(rtfToHtml(QStringLiteral("a < b")).contains(QStringLiteral("a &lt; b")));
}

} // namespace
