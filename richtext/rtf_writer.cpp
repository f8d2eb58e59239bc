/*
 * Turns a QTextDocument into an RTF byte string. writeRtf walks the blocks and their fragments and
 * builds the body first, while a Tables value collects every font family and colour the runs refer
 * to. Only then is the header with \fonttbl and \colortbl put in front, so each \fN and \cfN index
 * names an entry that exists. appendEscaped does all text escaping, so body text, font names and
 * hyperlink targets all come out as 7-bit ASCII. plainTextToRtf reuses the same path through a
 * temporary document.
 */
#include "richtext/rtf_writer.h"

#include "richtext/rtf_code_pages.h"
#include "richtext/rtf_format.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <cmath>

namespace velmora::richtext {

namespace {

void appendEscaped(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case '\\': out.append("\\\\"); continue;
        case '{': out.append("\\{"); continue;
        case '}': out.append("\\}"); continue;
        case '\t': out.append("\\tab "); continue;
        case '\n':
        case 0x2028: out.append("\\line "); continue;
        case 0x00A0: out.append("\\~"); continue;
        case 0xFFFC: continue;  // an embedded object: not kept
        default: break;
        }
        if (u >= 0x20 && u < 0x80) {
            out.append(char(u));
        } else if (u < 0x20) {
            continue;  // control characters have no place in text
        } else if (const auto b = toWindows1252(c)) {
            out.append("\\'");
            // Lower-case hex padded to two digits, as \'xx requires; a code-page byte 0xE9 is
            // written \'e9.
            out.append(QByteArray::number(*b, 16).rightJustified(2, '0'));
        } else {
            // Signed 16-bit as RTF wants it; "?" is what readers without Unicode show.
            out.append("\\u");
            out.append(QByteArray::number(qint16(u)));
            out.append('?');
        }
    }
}

// Only the first of the format's font families is used. An empty result means the run names no
// family and gets no \f word.
QString familyOf(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.front();
}

// Collects fonts and colours in first-use order. The index a run is given is the entry's position
// in the tables written later.
struct Tables {
    QStringList fonts;
    QList<QColor> colors;  // written from index 1; 0 is "auto"

    int font(const QString& family)
    {
        const qsizetype i = fonts.indexOf(family);
        if (i >= 0)
            return int(i);
        fonts.append(family);
        return int(fonts.size() - 1);
    }
    // Colours are matched by rgb(), which leaves out alpha, so colours that differ only in
    // transparency share one entry. The index returned is one more than the list position, because
    // entry 0 of \colortbl is the empty auto colour.
    int color(const QColor& c)
    {
        const QColor rgb = c.toRgb();
        for (qsizetype i = 0; i < colors.size(); ++i)
            if (colors[i].rgb() == rgb.rgb())
                return int(i + 1);
        colors.append(rgb);
        return int(colors.size());
    }
};

// Builds one run's control words in the order below, with no trailing space; the caller adds the
// space that ends the last word. Size is written only when it is set and positive, in half-points:
// 10.5 pt gives \fs21. Any weight from DemiBold up counts as bold.
QByteArray runProperties(const QTextCharFormat& f, Tables& tables)
{
    QByteArray p;
    const QString family = familyOf(f);
    if (!family.isEmpty())
        p += "\\f" + QByteArray::number(tables.font(family));
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        p += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
    if (f.fontWeight() >= QFont::DemiBold)
        p += "\\b";
    if (f.fontItalic())
        p += "\\i";
    if (f.fontUnderline())
        p += "\\ul";
    if (f.fontStrikeOut())
        p += "\\strike";
    if (f.property(kProtectedProperty).toBool())
        p += "\\protect";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p += "\\sub";
    // Only brushes that are set and have a style add a colour to the table.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p += "\\cf" + QByteArray::number(tables.color(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p += "\\highlight" + QByteArray::number(tables.color(f.background().color()));
    return p;
}

// The tests run in this order, so a value with both the centre and justify bits is written \qc.
// Anything without one of the bits tested here falls back to \ql.
QByteArray alignmentWord(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return "\\qc";
    if (a & Qt::AlignRight)
        return "\\qr";
    if (a & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

// WordPad's paragraph numbering: the \pn destination says what the number is, and
// \pntext holds the number as text for readers that do not number by themselves.
QByteArray numbering(const QTextBlock& block)
{
    // Blocks outside a list get nothing. For list blocks, every style without its own case below
    // is written as a bullet.
    QTextList* list = block.textList();
    if (!list)
        return {};
    const QTextListFormat lf = list->format();
    const int indent = std::max(1, lf.indent());
    QByteArray kind;
    QByteArray shown;
    switch (lf.style()) {
    case QTextListFormat::ListDecimal: kind = "\\pnlvlbody\\pndec"; break;
    case QTextListFormat::ListLowerAlpha: kind = "\\pnlvlbody\\pnlcltr"; break;
    case QTextListFormat::ListUpperAlpha: kind = "\\pnlvlbody\\pnucltr"; break;
    case QTextListFormat::ListLowerRoman: kind = "\\pnlvlbody\\pnlcrm"; break;
    case QTextListFormat::ListUpperRoman: kind = "\\pnlvlbody\\pnucrm"; break;
    default: kind = "\\pnlvlblt"; break;
    }
    QByteArray out;
    // Bullets need no item text, because their \pntext and \pntxtb groups hold a fixed byte.
    // Numbered items take their marker text from the list and escape it like any other text.
    if (kind == "\\pnlvlblt") {
        out += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}";
    } else {
        QByteArray text;
        appendEscaped(text, list->itemText(block));
        out += "{\\pntext " + text + "\\tab}{\\*\\pn" + kind + "\\pnstart1\\pnindent0{\\pntxta .}}";
    }
    // RTF measures these in twips. Each list level indents by 720, and the first line hangs back
    // 360 for the marker, so indent 0 or 1 gives \li720 and indent 2 gives \li1440.
    out += "\\fi-360\\li" + QByteArray::number(360 * 2 * indent);
    return out;
}

} // namespace

QByteArray writeRtf(const QTextDocument& document)
{
    Tables tables;
    // Font 0 is the document's own font, so text without a font of its own keeps it.
    tables.font(document.defaultFont().family());

    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        // \pard\plain resets paragraph and character properties, so nothing carries over from the
        // previous paragraph. The space added below ends the last control word before the text.
        body += "\\pard\\plain";
        body += numbering(block);
        body += alignmentWord(bf.alignment());
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat cf = fragment.charFormat();
            QByteArray text;
            appendEscaped(text, fragment.text());
            // A fragment whose text escapes to nothing, such as one made only of control
            // characters or object placeholders, is dropped rather than written as an empty group
            // with properties.
            if (text.isEmpty())
                continue;
            const QByteArray props = runProperties(cf, tables);
            // Each run sits in its own group, so its properties end with it.
            QByteArray run = "{" + props + (props.isEmpty() ? "" : " ") + text + "}";
            if (cf.isAnchor() && !cf.anchorHref().isEmpty()) {
                // The target is quoted in the field instruction: a quote in it is
                // written as a URL escape.
                QByteArray href;
                appendEscaped(href, QString(cf.anchorHref()).replace(QLatin1Char('"'), QStringLiteral("%22")));
                // The formatted run becomes the field result, so a reader that ignores fields
                // still shows the text.
                run = "{\\field{\\*\\fldinst HYPERLINK \"" + href + "\"}{\\fldrslt " + run + "}}";
            }
            body += run;
        }
        // The newline after \par only makes the output easier to read; line breaks are not text in
        // RTF.
        body += "\\par\n";
    }

    // \deff0 makes font 0 the default, and font 0 is the document's default font added above.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < tables.fonts.size(); ++i) {
        QByteArray name;
        appendEscaped(name, tables.fonts[i]);
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + name + ";}";
    }
    out += "}\n";
    // The colour table is written only when some run used a colour. Its leading ; is the empty
    // auto entry 0.
    if (!tables.colors.isEmpty()) {
        out += "{\\colortbl ;";
        for (const QColor& c : tables.colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
                   + "\\blue" + QByteArray::number(c.blue()) + ";";
        out += "}\n";
    }
    out += "\\viewkind4\n";
    out += body;
    out += "}\n";
    return out;
}

// setPlainText makes each line its own block, so each line becomes one \pard paragraph.
QByteArray plainTextToRtf(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return writeRtf(doc);
}

} // namespace velmora::richtext
