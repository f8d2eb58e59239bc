/*
 * Reads RTF into a QTextDocument. The tokenizer's tokens drive a stack of group states; a new
 * group copies its parent's state, and the destination in that state decides whether words and
 * text build the font, colour, style, list or override tables, collect a field instruction, set
 * \pn numbering, are dropped, or become document text. Document text waits in two buffers:
 * undecoded bytes of one code page and character state, then decoded text of one state; it goes to
 * the cursor as one run whenever the state changes, at a paragraph end and at the end. Paragraph
 * and list formats are applied to a block when it ends. A Reader reads one input: run clears the
 * document and must be called once.
 */
#include "richtext/rtf_reader.h"

#include "data/localization/shown_text.h"
#include "richtext/rtf_code_pages.h"
#include "richtext/rtf_format.h"
#include "richtext/rtf_tokenizer.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace velmora::richtext {

namespace {

// Deeper nesting than this is no document anyone wrote; the reader stops descending
// (the text is still read) so that a crafted file cannot grow the stack of states.
constexpr int kMaxDepth = 512;
// A style based on a style based on ... ends here (cycles in \sbasedon).
constexpr int kMaxStyleChain = 16;

// Destinations are inherited by the groups nested in them through the state copy, and end when the
// group that set them closes.
enum class Dest {
    Text,        // document text
    Skip,        // ignored destination
    FontTable,
    ColorTable,
    StyleSheet,
    ListTable,
    ListOverrides,
    FieldInst,   // collected: HYPERLINK "..."
    Numbering,   // \pn of WordPad bullets
};

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// Two states that compare equal can share one text run; any difference, the link target included,
// splits the text into separate runs.
struct CharState {
    int font = -1;         // -1: the document's default font (\deff)
    int halfPoints = 0;    // 0: not set
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool protect = false;
    bool hidden = false;
    int vertical = 0;      // 1 superscript, -1 subscript
    int color = 0;         // index in the colour table; 0 is "auto"
    int background = 0;
    QString href;

    bool operator==(const CharState&) const = default;
};

// Applied to a block only when it ends, so the state in force at \par decides the paragraph's
// alignment and list.
struct ParaState {
    Qt::Alignment align = {};
    int listOverride = 0;  // \ls
    int level = 0;         // \ilvl
    ListKind numbering = ListKind::None;  // \pn
};

// The opens... flags are cleared for child groups, so only the group that set one finishes that
// table entry when it closes.
struct GroupState {
    CharState ch;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Text;
    bool opensList = false;       // this group holds a \list of the list table
    bool opensOverride = false;   // this group holds a \listoverride
    bool opensStyle = false;      // this group is one entry of the style sheet
    bool opensFieldInst = false;
};

// name gathers the raw bytes of the font name until its ';', when it is decoded into decodedName.
struct FontEntry {
    QByteArray name;
    int codePage = 0;
    QString decodedName;
};

// One formatting word recorded in the style sheet, replayed later by applyStyle as if it stood in
// the text.
struct StyleWord {
    QByteArray word;
    int param = 0;
    bool hasParam = false;
};

// basedOn is -1 when the style names no parent.
struct Style {
    int basedOn = -1;
    std::vector<StyleWord> words;
};

// Codes not listed count as Decimal, so an unfamiliar numbering still gives a numbered list; 255
// gives no list.
ListKind listKindOfNfc(int nfc)
{
    switch (nfc) {
    case 0: return ListKind::Decimal;
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23: return ListKind::Bullet;
    case 255: return ListKind::None;
    default: return ListKind::Decimal;
    }
}

// Bullet, and anything not numbered, is drawn as a disc; None never gets here because
// applyParagraph returns first.
QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal: return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Destinations whose content is not document text.
bool isSkippedDestination(const QByteArray& w)
{
    // Built once on first use; membership is an exact, case-sensitive match on the word.
    static const QSet<QByteArray> words = {
        "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "pict", "object", "objdata", "nonshppict", "shp", "shpinst",
        "shppict", "themedata", "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl", "rsidtbl", "generator", "pgdsctbl", "revtbl", "listtext", "pntext",
        "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor", "author", "operator",
        "title", "subject", "keywords", "comment", "doccomm", "xe", "tc", "txe", "template",
        "userprops", "mmathPr", "wgrffmtfilter", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
        "aftnsepc", "aftncn", "falt", "panose", "fchars", "lchars", "listpicture",
        "pnseclvl", "pntxta", "pntxtb", "leveltext", "levelnumbers", "fontemb", "fontfile",
        "file", "filetbl", "private", "buptim", "creatim", "revtim", "printim", "company",
        "manager", "category", "hlinkbase", "docvar", "background", "pgptbl", "protusertbl",
        "passwordhash", "field_data", "formfield", "datafield", "sp", "sn", "sv",
        "factoidname", "htmltag", "mhtmltag", "macro", "blipuid",
    };
    return words.contains(w);
}

// Control words that start a destination this reader understands even after \*.
bool isKnownDestination(const QByteArray& w)
{
    // After \*, a word that is neither here nor in the skipped set turns the whole group into a
    // skipped destination.
    return w == "fonttbl" || w == "colortbl" || w == "stylesheet" || w == "listtable"
           || w == "listoverridetable" || w == "fldinst" || w == "fldrslt" || w == "pn"
           || w == "field" || w == "cs" || w == "ds" || w == "ts";
}

class Reader {
public:
    Reader(const QByteArray& input, QTextDocument& doc)
        : m_tokens(input), m_doc(doc), m_cursor(&doc) {}

    Status run();

private:
    // The stack is never empty once run has pushed the root state, and closeGroup never pops the
    // root.
    GroupState& state() { return m_stack.back(); }
    // What \plain resets to: every property off and the font -1, which means the \deff font.
    CharState defaultChar() const { return {}; }

    void handleWord(const RtfToken& t);
    void handleSymbol(char symbol);
    void handleByte(unsigned char byte);
    void handleText(const QByteArray& text);
    void openGroup();
    void closeGroup();

    // Character and paragraph formatting words; also replayed from the style sheet.
    bool applyFormatting(const QByteArray& w, int param, bool hasParam);
    void applyStyle(int id, bool character, int depth = 0);

    void appendText(const QString& text);
    void flushBytes();
    void flushText();
    void endParagraph();
    void applyParagraph(QTextBlock block);
    void finish();

    int codePageOfFont(int font) const;
    int currentCodePage() const;
    QTextCharFormat charFormat(const CharState& ch) const;
    Error errorAt(const QString& text, qsizetype pos) const;

    RtfTokenizer m_tokens;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    // Groups opened past the depth limit are only counted; closeGroup consumes these counts before
    // it pops anything.
    int m_droppedDepth = 0;   // groups not pushed past kMaxDepth
    // Set when the root group's closing brace is read; run stops there and ignores anything after
    // it.
    bool m_rootClosed = false;

    // Document header.
    int m_codePage = 1252;
    // The \deff font number; -1 until the header gives one.
    int m_defaultFont = -1;
    QHash<int, FontEntry> m_fonts;
    int m_fontBeingDefined = -1;
    QList<QColor> m_colors;   // index 0 is usually "auto" (invalid colour)
    // Components of the colour table entry being read; -1 means the component was not given.
    int m_red = -1, m_green = -1, m_blue = -1;
    QHash<int, Style> m_paraStyles;
    QHash<int, Style> m_charStyles;
    // The style whose words are being recorded; -1 when no entry of the style sheet is open.
    int m_styleBeingDefined = -1;
    bool m_styleIsChar = false;

    // List table: list id -> kind of each level; \ls -> list id.
    QHash<int, QList<ListKind>> m_lists;
    // Kinds of the levels of the list being read, one per \listlevel; stored under m_listId when
    // the list's group closes.
    QList<ListKind> m_listLevels;
    int m_listId = -1;
    QHash<int, int> m_overrides;
    // The list id and \ls number of the override being read; both must be seen for it to be
    // stored.
    int m_overrideList = -1, m_overrideLs = -1;

    // Pending text of the current run.
    QString m_text;
    // The character state of all of m_text.
    CharState m_textState;
    QByteArray m_bytes;
    // m_bytes share one code page and one state; a change of either decodes the bytes read so far
    // first.
    int m_bytesCodePage = 0;
    CharState m_bytesState;
    int m_skip = 0;               // characters still to drop after \uN
    bool m_ignoreNext = false;    // after \*
    QByteArray m_fieldInst;
    bool m_paragraphStarted = false;  // something was written to the current block
    int m_paragraphs = 0;             // \par seen

    // Consecutive list paragraphs share one QTextList.
    QPointer<QTextList> m_list;
    // The \ls, level and kind m_list was made for; a paragraph with the same three joins it.
    int m_listKeyLs = 0, m_listKeyLevel = 0;
    ListKind m_listKeyKind = ListKind::None;

    // Only the first error is kept, and reading goes on after it, so the document still gets what
    // could be read.
    Error m_firstError;
    bool m_hasError = false;
};

Error Reader::errorAt(const QString& text, qsizetype pos) const
{
    int line = 0, column = 0;
    // The tokenizer turns a byte position into line and column for the message.
    m_tokens.lineColumn(pos, line, column);
    return Error::at(text, line, column);
}

int Reader::codePageOfFont(int font) const
{
    const auto it = m_fonts.constFind(font);
    // A font's own \cpg or \fcharset code page wins; a font without one, or not in the table, uses
    // the document's code page.
    if (it != m_fonts.cend() && it->codePage != 0)
        return it->codePage;
    return m_codePage;
}

int Reader::currentCodePage() const
{
    const int font = m_stack.back().ch.font;
    // Font -1 stands for the \deff font.
    return codePageOfFont(font < 0 ? m_defaultFont : font);
}

QTextCharFormat Reader::charFormat(const CharState& ch) const
{
    // Only properties that are set go into the format; the rest stays unset and follows the
    // document's defaults.
    QTextCharFormat f;
    // Text in the \deff font carries no family: it is the document's default font.
    const auto it = ch.font < 0 ? m_fonts.cend() : m_fonts.constFind(ch.font);
    if (it != m_fonts.cend() && !it->decodedName.isEmpty())
        f.setFontFamilies({it->decodedName});
    if (ch.halfPoints > 0)
        f.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
        f.setFontWeight(QFont::Bold);
    if (ch.italic)
        f.setFontItalic(true);
    if (ch.underline)
        f.setFontUnderline(true);
    if (ch.strike)
        f.setFontStrikeOut(true);
    if (ch.protect)
        f.setProperty(kProtectedProperty, true);
    if (ch.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Index 0 and empty table entries (invalid colours) set no colour; an index past the table is
    // ignored as well.
    if (ch.color > 0 && ch.color < m_colors.size() && m_colors[ch.color].isValid())
        f.setForeground(m_colors[ch.color]);
    if (ch.background > 0 && ch.background < m_colors.size() && m_colors[ch.background].isValid())
        f.setBackground(m_colors[ch.background]);
    if (!ch.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(ch.href);
    }
    return f;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // The whole pending byte run is decoded at once, so multi-byte sequences (double-byte or UTF-8
    // code pages) are decoded together.
    const QString text = decodeCodePage(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    // The decoded text joins pending text only when both have the same state; otherwise the
    // pending run is written first.
    if (!m_text.isEmpty() && !(m_textState == m_bytesState))
        flushText();
    if (m_text.isEmpty())
        m_textState = m_bytesState;
    m_text += text;
}

void Reader::flushText()
{
    if (m_text.isEmpty())
        return;
    // Pending text becomes one run at the cursor with the format of the state it was read in.
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.clear();
    m_paragraphStarted = true;
}

void Reader::appendText(const QString& text)
{
    // Hidden (\v) text is dropped.
    if (text.isEmpty() || state().ch.hidden)
        return;
    // Pending bytes are decoded first so text keeps its order in the document.
    flushBytes();
    if (!m_text.isEmpty() && !(m_textState == state().ch))
        flushText();
    if (m_text.isEmpty())
        m_textState = state().ch;
    m_text += text;
}

void Reader::applyParagraph(QTextBlock block)
{
    const ParaState& p = state().para;
    QTextBlockFormat bf;
    // The block format is replaced, so an alignment of a previous paragraph does not carry over;
    // with no alignment the block gets a default format.
    if (p.align)
        bf.setAlignment(p.align);
    QTextCursor c(block);
    c.setBlockFormat(bf);

    ListKind kind = p.numbering;
    // \ls goes through the override table to a list id and then to the kind of the paragraph's
    // level. Example: \ls2\ilvl1, where override 2 names list 7 with levels [Decimal, LowerAlpha],
    // gives LowerAlpha; a level past the list's end uses its first level.
    if (p.listOverride > 0) {
        const auto ov = m_overrides.constFind(p.listOverride);
        const auto list = ov == m_overrides.cend() ? m_lists.cend() : m_lists.constFind(*ov);
        if (list == m_lists.cend())
            kind = ListKind::Bullet;  // \ls without a table: a list all the same
        else if (p.level >= 0 && p.level < list->size())
            kind = list->at(p.level);
        else
            kind = list->isEmpty() ? ListKind::Bullet : list->front();
    }
    if (kind == ListKind::None) {
        // A paragraph that is not in a list ends the shared list, so the next list paragraph
        // starts a new one.
        m_list = nullptr;
        return;
    }
    // Levels 0..8 give list indents 1..9.
    const int level = std::clamp(p.level, 0, 8);
    // m_list is a QPointer and reads as null once the list is gone; a paragraph with another \ls,
    // level or kind starts a new list.
    if (m_list && m_listKeyLs == p.listOverride && m_listKeyLevel == level && m_listKeyKind == kind) {
        m_list->add(block);
        return;
    }
    QTextListFormat lf;
    lf.setStyle(listStyle(kind));
    lf.setIndent(level + 1);
    m_list = c.createList(lf);
    m_listKeyLs = p.listOverride;
    m_listKeyLevel = level;
    m_listKeyKind = kind;
}

void Reader::endParagraph()
{
    // Pending text is written before the block's format is set and before the new block is
    // inserted, so it stays in the paragraph that is ending.
    flushBytes();
    flushText();
    applyParagraph(m_cursor.block());
    // The new block gets empty formats, so the next paragraph inherits nothing from the one that
    // ended.
    m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_paragraphStarted = false;
    ++m_paragraphs;
}

void Reader::finish()
{
    flushBytes();
    flushText();
    const auto deff = m_fonts.constFind(m_defaultFont);
    if (deff != m_fonts.cend() && !deff->decodedName.isEmpty()) {
        // The \deff font becomes the document's default font, since text in that font carries no
        // family of its own.
        QFont font = m_doc.defaultFont();
        font.setFamilies({deff->decodedName});
        m_doc.setDefaultFont(font);
    }
    // Writers end every paragraph with \par, the last one too: the empty block after
    // it is not a paragraph of the text.
    if (m_paragraphs > 0 && !m_paragraphStarted && m_cursor.block().length() <= 1) {
        m_cursor.deletePreviousChar();
    } else if (m_paragraphStarted || m_paragraphs == 0) {
        // Text after the last \par, or text with no \par at all, still gets its paragraph and list
        // format.
        applyParagraph(m_cursor.block());
    }
}

void Reader::openGroup()
{
    flushBytes();
    m_skip = 0;
    if (int(m_stack.size()) >= kMaxDepth) {
        ++m_droppedDepth;
        // Only the first overflow is reported; the deep group's text is still read in the current
        // state.
        if (!m_hasError) {
            m_firstError = errorAt(VTEXT("El texto RTF tiene demasiados grupos anidados."), m_tokens.position());
            m_hasError = true;
        }
        return;
    }
    // The child starts with a copy of the parent's state, which it then changes freely.
    GroupState s = m_stack.back();
    // An entry of the style sheet is a group directly inside it.
    s.opensStyle = s.dest == Dest::StyleSheet && !s.opensStyle;
    s.opensList = s.opensOverride = s.opensFieldInst = false;
    m_stack.push_back(s);
}

void Reader::closeGroup()
{
    flushBytes();
    m_skip = 0;
    m_ignoreNext = false;
    // A dropped group was never pushed, so its close pops nothing.
    if (m_droppedDepth > 0) {
        --m_droppedDepth;
        return;
    }
    const GroupState closing = m_stack.back();
    // Pending text whose state differs from the closing group's is written out now; text in that
    // same state stays pending and may join the next text if the parent's state equals it.
    if (closing.dest == Dest::Text && !m_text.isEmpty() && !(m_textState == closing.ch))
        flushText();
    if (closing.opensList) {
        // A list without \listid is not stored.
        if (m_listId >= 0)
            m_lists.insert(m_listId, m_listLevels);
        m_listId = -1;
        m_listLevels.clear();
    }
    if (closing.opensOverride) {
        // An override missing its list id or its \ls number is not stored.
        if (m_overrideList >= 0 && m_overrideLs >= 0)
            m_overrides.insert(m_overrideLs, m_overrideList);
        m_overrideList = m_overrideLs = -1;
    }
    if (closing.opensStyle)
        m_styleBeingDefined = -1;
    if (m_stack.size() == 1) {
        // The root stays on the stack so state() remains valid for finish.
        m_rootClosed = true;
        return;
    }
    m_stack.pop_back();
}

void Reader::applyStyle(int id, bool character, int depth)
{
    const auto& styles = character ? m_charStyles : m_paraStyles;
    const auto it = styles.constFind(id);
    // An unknown style does nothing; chains longer than kMaxStyleChain stop, which also ends
    // \sbasedon cycles.
    if (it == styles.cend() || depth > kMaxStyleChain)
        return;
    const Style style = *it;
    // The parent's words go first, so the style's own words override them; a style based on itself
    // skips that step.
    if (style.basedOn >= 0 && style.basedOn != id)
        applyStyle(style.basedOn, character, depth + 1);
    for (const StyleWord& w : style.words)
        applyFormatting(w.word, w.param, w.hasParam);
}

bool Reader::applyFormatting(const QByteArray& w, int param, bool hasParam)
{
    CharState& ch = state().ch;
    ParaState& para = state().para;
    // A word with no parameter or a non-zero one turns a property on: \b and \b1 on, \b0 off.
    const bool on = !hasParam || param != 0;
    if (w == "plain") {
        // \plain resets every character property, the link target and hidden state included, but
        // leaves the paragraph alone.
        ch = defaultChar();
    } else if (w == "b") {
        ch.bold = on;
    } else if (w == "i") {
        ch.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd"
               || w == "uldb" || w == "ulhwave" || w == "ulldash" || w == "ulth" || w == "ulthd"
               || w == "ulthdash" || w == "ulthdashd" || w == "ulthdashdd" || w == "ulthldash"
               || w == "ululdbwave" || w == "ulw" || w == "ulwave") {
        ch.underline = on;
    } else if (w == "ulnone") {
        ch.underline = false;
    } else if (w == "strike" || w == "striked") {
        ch.strike = on;
    } else if (w == "protect") {
        ch.protect = on;
    } else if (w == "v") {
        ch.hidden = on;
    } else if (w == "super") {
        ch.vertical = 1;
    } else if (w == "sub") {
        ch.vertical = -1;
    } else if (w == "nosupersub") {
        ch.vertical = 0;
    } else if (w == "f") {
        // \f with no number goes back to the \deff font.
        ch.font = hasParam ? param : -1;
    } else if (w == "fs") {
        // Half points; 24 is the size RTF assumes when none is given.
        ch.halfPoints = hasParam ? std::clamp(param, 1, 3276) : 24;
    } else if (w == "cf") {
        ch.color = std::max(0, param);
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
        ch.background = std::max(0, param);
    } else if (w == "pard") {
        para = ParaState{};
    } else if (w == "ql") {
        para.align = Qt::AlignLeft;
    } else if (w == "qc") {
        para.align = Qt::AlignHCenter;
    } else if (w == "qr") {
        para.align = Qt::AlignRight;
    } else if (w == "qj" || w == "qd") {
        para.align = Qt::AlignJustify;
    } else if (w == "ls") {
        para.listOverride = std::max(0, param);
    } else if (w == "ilvl") {
        para.level = std::clamp(param, 0, 8);
    } else {
        // Unknown words change nothing; the return value tells whether the word was a formatting
        // word.
        return false;
    }
    return true;
}

void Reader::handleWord(const RtfToken& t)
{
    const QByteArray& w = t.word;
    // \* applies to the next control word only; it is cleared here whatever that word turns out to
    // be.
    const bool ignorable = m_ignoreNext;
    m_ignoreNext = false;
    GroupState& s = state();

    if (w == "bin") {
        // Binary data: never text, whatever the destination.
        m_tokens.skipBytes(t.hasParam ? t.param : 0);
        return;
    }

    if (s.dest == Dest::Skip)
        return;

    // Destinations.
    if (isSkippedDestination(w) || (ignorable && !isKnownDestination(w))) {
        flushBytes();
        // Only this group and the groups inside it are skipped; the parent's state is untouched
        // and comes back when the group closes.
        s.dest = Dest::Skip;
        return;
    }

    switch (s.dest) {
    case Dest::FontTable:
        // \f in the font table starts a new entry, replacing any earlier entry of that number.
        if (w == "f" && t.hasParam) {
            m_fontBeingDefined = t.param;
            m_fonts[t.param] = FontEntry{};
        } else if (w == "fcharset" && m_fonts.contains(m_fontBeingDefined)) {
            FontEntry& e = m_fonts[m_fontBeingDefined];
            // \fcharset only fills a code page not set yet, while \cpg always overwrites, so \cpg
            // wins in either order.
            if (e.codePage == 0)
                e.codePage = codePageOfCharset(t.param);
        } else if (w == "cpg" && m_fonts.contains(m_fontBeingDefined)) {
            m_fonts[m_fontBeingDefined].codePage = t.param;
        } else if (w == "u" && m_fonts.contains(m_fontBeingDefined)) {
            m_skip = s.uc;
        }
        return;
    case Dest::ColorTable:
        // Components are only remembered; the ';' that ends the entry, seen in handleText, creates
        // the colour.
        if (w == "red")
            m_red = std::clamp(t.param, 0, 255);
        else if (w == "green")
            m_green = std::clamp(t.param, 0, 255);
        else if (w == "blue")
            m_blue = std::clamp(t.param, 0, 255);
        return;
    case Dest::StyleSheet:
        if ((w == "s" || w == "cs" || w == "ds" || w == "ts") && s.opensStyle) {
            // \ds and \ts entries get -1, so their words are not recorded.
            m_styleIsChar = w == "cs";
            m_styleBeingDefined = (w == "s" || w == "cs") ? std::max(0, t.param) : -1;
            if (m_styleBeingDefined >= 0)
                (m_styleIsChar ? m_charStyles : m_paraStyles)[m_styleBeingDefined] = Style{};
        } else if (w == "sbasedon" && m_styleBeingDefined >= 0) {
            (m_styleIsChar ? m_charStyles : m_paraStyles)[m_styleBeingDefined].basedOn = t.param;
        } else if (s.opensStyle) {
            // A formatting word in an entry with no style number yet starts style 0, unless style
            // 0 exists already.
            if (m_styleBeingDefined < 0 && !m_paraStyles.contains(0) && w != "ds" && w != "ts") {
                // The first entry often carries no \s: it is style 0.
                m_styleBeingDefined = 0;
                m_styleIsChar = false;
                m_paraStyles[0] = Style{};
            }
            if (m_styleBeingDefined >= 0)
                (m_styleIsChar ? m_charStyles : m_paraStyles)[m_styleBeingDefined].words.push_back(
                    StyleWord{w, t.param, t.hasParam});
        }
        return;
    case Dest::ListTable:
        if (w == "list") {
            s.opensList = true;
            m_listLevels.clear();
            m_listId = -1;
        } else if (w == "listlevel") {
            // Each level is Decimal until its \levelnfc says otherwise.
            m_listLevels.append(ListKind::Decimal);
        } else if ((w == "levelnfc" || w == "levelnfcn") && !m_listLevels.isEmpty()) {
            // \levelnfc before any \listlevel is ignored.
            m_listLevels.back() = listKindOfNfc(t.param);
        } else if (w == "listid") {
            m_listId = t.param;
        }
        return;
    case Dest::ListOverrides:
        if (w == "listoverride") {
            s.opensOverride = true;
            m_overrideList = m_overrideLs = -1;
        } else if (w == "listid") {
            m_overrideList = t.param;
        } else if (w == "ls") {
            m_overrideLs = t.param;
        }
        return;
    case Dest::Numbering: {
        // \pn describes the numbering of the paragraph around its group.
        GroupState* owner = nullptr;
        // The nearest enclosing group that is not itself \pn is the paragraph's group; the kind is
        // written into its state and stays after the \pn group closes.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
            if (it->dest != Dest::Numbering) {
                owner = &*it;
                break;
            }
        if (!owner)
            return;
        ListKind& kind = owner->para.numbering;
        if (w == "pnlvlblt")
            kind = ListKind::Bullet;
        else if ((w == "pnlvlbody" || w == "pnlvlcont" || w == "pnlvl") && kind == ListKind::None)
            kind = ListKind::Decimal;
        else if (w == "pndec")
            kind = ListKind::Decimal;
        else if (w == "pnlcltr")
            kind = ListKind::LowerAlpha;
        else if (w == "pnucltr")
            kind = ListKind::UpperAlpha;
        else if (w == "pnlcrm")
            kind = ListKind::LowerRoman;
        else if (w == "pnucrm")
            kind = ListKind::UpperRoman;
        return;
    }
    case Dest::FieldInst:
        // Words of a field instruction are dropped; its text and escaped symbols are collected in
        // m_fieldInst.
        return;
    case Dest::Skip:
    case Dest::Text:
        break;
    }

    // Document text.
    if (w == "fonttbl") {
        flushBytes();
        s.dest = Dest::FontTable;
    } else if (w == "colortbl") {
        s.dest = Dest::ColorTable;
        // A new colour table replaces any earlier one.
        m_colors.clear();
        m_red = m_green = m_blue = -1;
    } else if (w == "stylesheet") {
        s.dest = Dest::StyleSheet;
    } else if (w == "listtable") {
        s.dest = Dest::ListTable;
    } else if (w == "listoverridetable") {
        s.dest = Dest::ListOverrides;
    } else if (w == "pn") {
        s.dest = Dest::Numbering;
    } else if (w == "fldinst") {
        s.dest = Dest::FieldInst;
        s.opensFieldInst = true;
        m_fieldInst.clear();
    } else if (w == "fldrslt") {
        // The instruction collected from \fldinst decides the link. Example: HYPERLINK "target" \o
        // "tip" gives target; an unquoted target ends at its first space, and an unclosed quote
        // takes the rest.
        const QByteArray inst = m_fieldInst.trimmed();
        if (inst.startsWith("HYPERLINK")) {
            QByteArray target = inst.mid(9).trimmed();
            if (target.startsWith('"')) {
                const qsizetype end = target.indexOf('"', 1);
                target = target.mid(1, end < 0 ? -1 : end - 1);
            } else {
                target = target.left(target.indexOf(' '));
            }
            // The target goes into the \fldrslt group's own state, so the link covers the result
            // text and ends when that group closes.
            s.ch.href = QString::fromUtf8(target);
        }
    } else if (w == "field") {
        m_fieldInst.clear();
    } else if (w == "ansicpg") {
        // \ansicpg0 leaves the code page as it is.
        if (t.param > 0)
            m_codePage = t.param;
    } else if (w == "ansi") {
        m_codePage = 1252;
    } else if (w == "mac") {
        m_codePage = 10000;
    } else if (w == "pc") {
        m_codePage = 437;
    } else if (w == "pca") {
        m_codePage = 850;
    } else if (w == "deff") {
        m_defaultFont = t.param;
    } else if (w == "uc") {
        // The fallback count lives in the group state, so it returns to the parent's value when
        // the group closes; it is clamped to 0..16.
        s.uc = std::clamp(t.param, 0, 16);
    } else if (w == "u" && t.hasParam) {
        int code = t.param;
        if (code < 0)
            code += 65536;
        appendText(QString(QChar(char16_t(code >= 0 && code <= 0xFFFF ? code : 0xFFFD))));
        // The next s.uc characters are the fallback for readers without Unicode and are dropped by
        // run.
        m_skip = s.uc;
    } else if (w == "par" || w == "sect" || w == "page" || w == "row" || w == "nestrow") {
        // Table rows and cells are flattened: a row ends a paragraph and a cell becomes a tab, as
        // does \tab.
        if (!s.ch.hidden)
            endParagraph();
    } else if (w == "line") {
        appendText(QString(QChar::LineSeparator));
    } else if (w == "tab" || w == "cell" || w == "nestcell") {
        appendText(QStringLiteral("\t"));
    } else if (w == "emdash") {
        appendText(QString(QChar(0x2014)));
    } else if (w == "endash") {
        appendText(QString(QChar(0x2013)));
    } else if (w == "emspace") {
        appendText(QString(QChar(0x2003)));
    } else if (w == "enspace") {
        appendText(QString(QChar(0x2002)));
    } else if (w == "qmspace") {
        appendText(QString(QChar(0x2005)));
    } else if (w == "bullet") {
        appendText(QString(QChar(0x2022)));
    } else if (w == "lquote") {
        appendText(QString(QChar(0x2018)));
    } else if (w == "rquote") {
        appendText(QString(QChar(0x2019)));
    } else if (w == "ldblquote") {
        appendText(QString(QChar(0x201C)));
    } else if (w == "rdblquote") {
        appendText(QString(QChar(0x201D)));
    } else if (w == "s") {
        // Styles are replayed from what the style sheet has defined so far.
        applyStyle(t.param, false);
    } else if (w == "cs") {
        applyStyle(t.param, true);
    } else {
        applyFormatting(w, t.param, t.hasParam);
    }
}

void Reader::handleSymbol(char symbol)
{
    GroupState& s = state();
    if (symbol == '*') {
        // Only the next control word sees this; group openings, bytes and text clear it in run.
        m_ignoreNext = true;
        return;
    }
    m_ignoreNext = false;
    if (s.dest == Dest::FieldInst) {
        // Escaped braces and backslashes belong to the instruction text, for example inside a
        // quoted target.
        if (symbol == '\\' || symbol == '{' || symbol == '}')
            m_fieldInst.append(symbol);
        return;
    }
    if (s.dest == Dest::FontTable && (symbol == '\\' || symbol == '{' || symbol == '}')) {
        // Escaped braces and backslashes in a font name are part of the name.
        if (m_fonts.contains(m_fontBeingDefined))
            m_fonts[m_fontBeingDefined].name.append(symbol);
        return;
    }
    if (s.dest != Dest::Text)
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        appendText(QString(QLatin1Char(symbol)));
        break;
    case '~':
        appendText(QString(QChar(0x00A0)));
        break;
    case '_':
        appendText(QString(QChar(0x2011)));
        break;
    case '\n':
    case '\r':
        // A backslash before a line break is a paragraph end, like \par.
        if (!s.ch.hidden)
            endParagraph();
        break;
    case '\t':
        appendText(QStringLiteral("\t"));
        break;
    default:
        // \- (optional hyphen), \: and \| are no visible text.
        break;
    }
}

void Reader::handleByte(unsigned char byte)
{
    GroupState& s = state();
    switch (s.dest) {
    case Dest::FontTable:
        // Font name bytes are kept raw and decoded with the font's code page at the ';'.
        if (m_fonts.contains(m_fontBeingDefined))
            m_fonts[m_fontBeingDefined].name.append(char(byte));
        return;
    case Dest::FieldInst:
        m_fieldInst.append(char(byte));
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    if (s.ch.hidden)
        return;
    const int codePage = currentCodePage();
    // Bytes gather while code page and state stay the same; a change decodes what came before.
    if (!m_bytes.isEmpty() && (m_bytesCodePage != codePage || !(m_bytesState == s.ch)))
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytesState = s.ch;
    m_bytes.append(char(byte));
}

void Reader::handleText(const QByteArray& text)
{
    GroupState& s = state();
    switch (s.dest) {
    case Dest::FontTable: {
        for (char c : text) {
            if (!m_fonts.contains(m_fontBeingDefined))
                break;
            FontEntry& e = m_fonts[m_fontBeingDefined];
            if (c == ';') {
                const int cp = e.codePage != 0 ? e.codePage : m_codePage;
                // The name is decoded with the font's code page, or the document's when the font
                // has none, and the entry is closed.
                e.decodedName = decodeCodePage(e.name, cp).trimmed();
                m_fontBeingDefined = -1;
            } else {
                e.name.append(c);
            }
        }
        return;
    }
    case Dest::ColorTable:
        for (char c : text) {
            if (c != ';')
                continue;
            // An entry with no components at all, such as the leading ';', is an invalid colour,
            // which charFormat treats as auto.
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.append(QColor());
            else
                m_colors.append(QColor(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue)));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Dest::FieldInst:
        m_fieldInst.append(text);
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    const int codePage = currentCodePage();
    const bool doubleByte = isDoubleByteCodePage(codePage);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const auto c = end ? 0 : static_cast<unsigned char>(text[i]);
        // Bytes above 127 (and, in double-byte code pages, a trail byte after a lead
        // byte) go through the code page; plain ASCII is taken as it is.
        const bool encoded = !end && (c >= 0x80 || (doubleByte && !m_bytes.isEmpty()));
        if (end || encoded) {
            if (i > start)
                appendText(QString::fromLatin1(text.constData() + start, i - start));
            if (encoded)
                handleByte(c);
            start = i + 1;
        }
    }
}

Status Reader::run()
{
    // Reading starts from an empty document, whatever it held before.
    m_doc.clear();
    m_cursor = QTextCursor(&m_doc);
    m_stack.push_back(GroupState{});

    RtfToken t = m_tokens.next();
    // The input must open with a group whose first word is \rtf; anything else is rejected before
    // the document is touched further.
    if (t.kind != RtfToken::Kind::GroupOpen) {
        return errorAt(VTEXT("El texto no está en formato RTF."), t.pos);
    }
    const RtfToken rtf = m_tokens.next();
    if (rtf.kind != RtfToken::Kind::Word || rtf.word != "rtf")
        return errorAt(VTEXT("El texto no está en formato RTF."), rtf.pos);

    for (;;) {
        t = m_tokens.next();
        if (t.kind == RtfToken::Kind::End)
            break;
        if (m_skip > 0) {
            // The fallback of \uN: each character, \'xx, control word or symbol
            // counts as one; a group boundary ends the fallback.
            if (t.kind == RtfToken::Kind::Text) {
                const qsizetype drop = std::min<qsizetype>(m_skip, t.word.size());
                m_skip -= int(drop);
                t.word.remove(0, drop);
                if (t.word.isEmpty())
                    continue;
            } else if (t.kind == RtfToken::Kind::Byte || t.kind == RtfToken::Kind::Word
                       || t.kind == RtfToken::Kind::Symbol) {
                --m_skip;
                // A \bin inside a fallback still has its bytes skipped so they are not read as
                // tokens.
                if (t.kind == RtfToken::Kind::Word && t.word == "bin")
                    m_tokens.skipBytes(t.hasParam ? t.param : 0);
                continue;
            } else {
                // A group opening or closing ends the fallback, and the token is then handled as
                // usual.
                m_skip = 0;
            }
        }
        switch (t.kind) {
        case RtfToken::Kind::GroupOpen:
            m_ignoreNext = false;
            openGroup();
            break;
        case RtfToken::Kind::GroupClose:
            closeGroup();
            break;
        case RtfToken::Kind::Word:
            // Words in groups past the depth limit are ignored, so those groups cannot change the
            // state their text is read in.
            if (m_droppedDepth == 0)
                handleWord(t);
            break;
        case RtfToken::Kind::Symbol:
            handleSymbol(t.symbol);
            break;
        case RtfToken::Kind::Byte:
            m_ignoreNext = false;
            handleByte(t.byte);
            break;
        case RtfToken::Kind::Text:
            m_ignoreNext = false;
            handleText(t.word);
            break;
        case RtfToken::Kind::End:
            break;
        }
        if (m_rootClosed)
            break;
    }
    finish();
    // Input that ends before the root group closes is reported as incomplete, after the text read
    // so far has been written.
    if (!m_rootClosed && !m_hasError) {
        m_firstError = errorAt(VTEXT("El texto RTF está incompleto."), m_tokens.position());
        m_hasError = true;
    }
    // The document keeps what was read even when an error is returned.
    if (m_hasError)
        return m_firstError;
    return Status::success();
}

// A database value is text; RTF is bytes. ASCII passes as it is; other characters
// are written the way an RTF writer would have escaped them.
QByteArray rtfBytesOfValue(const QString& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
        } else if (const auto b = toWindows1252(c)) {
            out.append(char(*b));
        } else {
            out.append("\\u");
            out.append(QByteArray::number(qint16(c.unicode())));
            out.append("?");
        }
    }
    return out;
}

} // namespace

bool looksLikeRtf(const QByteArray& text)
{
    // Leading and trailing blanks are ignored for the check.
    return text.trimmed().startsWith("{\\rtf");
}

bool looksLikeRtf(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

Status readRtf(const QByteArray& rtf, QTextDocument& document)
{
    QByteArray input = rtf;
    // Leading blanks before "{\rtf" are common in values pasted by hand.
    qsizetype first = 0;
    // The reader requires "{" as the first token, so leading blanks are removed here.
    while (first < input.size() && (input[first] == ' ' || input[first] == '\t' || input[first] == '\r'
                                    || input[first] == '\n'))
        ++first;
    if (first > 0)
        input.remove(0, first);
    Reader reader(input, document);
    return reader.run();
}

Status readRtf(const QString& rtf, QTextDocument& document)
{
    return readRtf(rtfBytesOfValue(rtf), document);
}

QString rtfToPlainText(const QString& value)
{
    // Values that are not RTF are returned unchanged.
    if (!looksLikeRtf(value))
        return value;
    QTextDocument doc;
    (void)readRtf(value, doc);  // best effort: a damaged value still gives its text
    return doc.toPlainText();
}

QString rtfToHtml(const QString& value)
{
    QTextDocument doc;
    // Non-RTF values are taken as plain text, so the result is HTML either way.
    if (!looksLikeRtf(value))
        doc.setPlainText(value);
    else
        (void)readRtf(value, doc);
    return doc.toHtml();
}

} // namespace velmora::richtext
