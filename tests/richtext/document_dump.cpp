/*
 * Writes a QTextDocument as lines of text. Each block gets a "P" line with its alignment and, for
 * list items, the list's style, indent and one-based item number. Under it, each fragment gets an
 * indented line with its character properties and its escaped text in quotes. Font family, size,
 * colours and link appear only when set on the format, while weight, italic, underline, strike-out
 * and the protected flag are tested on their values.
 */
#include "document_dump.h"

#include "richtext/rtf_format.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace velmora::richtext::test {

namespace {

// Flags are checked in this order, so a value holding several horizontal flags reports the first
// match; anything else, including no alignment at all, reads as left.
QString alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// Styles not named here, such as circle or square, all dump as "other".
QString listName(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListDisc: return QStringLiteral("disc");
    case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("upper-alpha");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("lower-roman");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("upper-roman");
    default: return QStringLiteral("other");
    }
}

// Escapes tab, line separator, quote and backslash so the text reads unambiguously between the
// quotes; for example a tab between a and b becomes a\tb.
QString visible(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QChar::LineSeparator)
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

} // namespace

QString dumpDocument(const QTextDocument& document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        out += QStringLiteral("P ") + alignmentName(block.blockFormat().alignment());
        // itemNumber counts from zero, so the second item of a decimal list at indent 1 gives "
        // list=decimal/1#2".
        if (QTextList* list = block.textList())
            out += QStringLiteral(" list=%1/%2#%3")
                       .arg(listName(list->format().style()))
                       .arg(list->format().indent())
                       .arg(list->itemNumber(block) + 1);
        out += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            QStringList props;
            // Only the first font family is written.
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty())
                props << QStringLiteral("font=") + families.front();
            if (f.hasProperty(QTextFormat::FontPointSize))
                props << QStringLiteral("size=") + QString::number(f.fontPointSize());
            // Any weight of DemiBold or heavier counts as bold.
            if (f.fontWeight() >= QFont::DemiBold)
                props << QStringLiteral("b");
            if (f.fontItalic())
                props << QStringLiteral("i");
            if (f.fontUnderline())
                props << QStringLiteral("u");
            if (f.fontStrikeOut())
                props << QStringLiteral("s");
            // The protected flag is a custom property that reads as false when it is absent.
            if (f.property(kProtectedProperty).toBool())
                props << QStringLiteral("protected");
            // Colours appear only when a brush is set on the format, written as #rrggbb with no
            // alpha.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                props << QStringLiteral("color=") + f.foreground().color().name();
            if (f.hasProperty(QTextFormat::BackgroundBrush))
                props << QStringLiteral("background=") + f.background().color().name();
            if (f.isAnchor())
                props << QStringLiteral("href=") + f.anchorHref();
            // For example, a bold Arial run "Hi" yields the line [font=Arial b] "Hi", indented by
            // two spaces.
            out += QStringLiteral("  [%1] \"%2\"\n").arg(props.join(QLatin1Char(' ')), visible(fragment.text()));
        }
    }
    return out;
}

} // namespace velmora::richtext::test
