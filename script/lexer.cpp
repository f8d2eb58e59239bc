/*
 * Turns script source text into a vector of tokens. scanAll calls next until it gets an End token,
 * and next first calls skipBlanks to drop whitespace and comments. next then picks a branch from
 * the first character: identifiers and keywords, decimal numbers, $ hexadecimal numbers, string
 * literals, or symbols. All scanning goes through peek and advance, which share the position, line
 * and column, so each token's pos is the line and column where its first character sits. Errors
 * throw CompileError through fail, carrying the token's start or the opening of an unclosed
 * comment or string.
 */
#include "script/lexer.h"

#include <QHash>

#include <cmath>

namespace velmora::script {

namespace {

// The map is a function-local static, so it is built once on first use and shared by every Lexer.
// Keys are lower case, and next looks them up with the lower-cased word.
const QHash<QString, Tok>& keywords()
{
    static const QHash<QString, Tok> map = {
        {QStringLiteral("and"), Tok::KwAnd}, {QStringLiteral("array"), Tok::KwArray},
        {QStringLiteral("as"), Tok::KwAs}, {QStringLiteral("begin"), Tok::KwBegin},
        {QStringLiteral("case"), Tok::KwCase}, {QStringLiteral("class"), Tok::KwClass},
        {QStringLiteral("const"), Tok::KwConst}, {QStringLiteral("div"), Tok::KwDiv},
        {QStringLiteral("do"), Tok::KwDo}, {QStringLiteral("downto"), Tok::KwDownto},
        {QStringLiteral("else"), Tok::KwElse}, {QStringLiteral("end"), Tok::KwEnd},
        {QStringLiteral("except"), Tok::KwExcept}, {QStringLiteral("finally"), Tok::KwFinally},
        {QStringLiteral("for"), Tok::KwFor}, {QStringLiteral("function"), Tok::KwFunction},
        {QStringLiteral("goto"), Tok::KwGoto}, {QStringLiteral("if"), Tok::KwIf},
        {QStringLiteral("in"), Tok::KwIn}, {QStringLiteral("is"), Tok::KwIs},
        {QStringLiteral("label"), Tok::KwLabel}, {QStringLiteral("mod"), Tok::KwMod},
        {QStringLiteral("nil"), Tok::KwNil}, {QStringLiteral("not"), Tok::KwNot},
        {QStringLiteral("of"), Tok::KwOf}, {QStringLiteral("or"), Tok::KwOr},
        {QStringLiteral("out"), Tok::KwOut}, {QStringLiteral("procedure"), Tok::KwProcedure},
        {QStringLiteral("program"), Tok::KwProgram}, {QStringLiteral("raise"), Tok::KwRaise},
        {QStringLiteral("record"), Tok::KwRecord}, {QStringLiteral("repeat"), Tok::KwRepeat},
        {QStringLiteral("set"), Tok::KwSet}, {QStringLiteral("shl"), Tok::KwShl},
        {QStringLiteral("shr"), Tok::KwShr}, {QStringLiteral("then"), Tok::KwThen},
        {QStringLiteral("to"), Tok::KwTo}, {QStringLiteral("try"), Tok::KwTry},
        {QStringLiteral("type"), Tok::KwType}, {QStringLiteral("until"), Tok::KwUntil},
        {QStringLiteral("uses"), Tok::KwUses}, {QStringLiteral("var"), Tok::KwVar},
        {QStringLiteral("while"), Tok::KwWhile}, {QStringLiteral("with"), Tok::KwWith},
        {QStringLiteral("xor"), Tok::KwXor}, {QStringLiteral("packed"), Tok::KwPacked},
    };
    return map;
}

// QChar::isLetter accepts any Unicode letter, so identifiers are not limited to ASCII; digits may
// follow the first character but not start an identifier.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

// Gives the short wording used when a token kind appears in a message. IntLit and RealLit both
// read "number", and any keyword without its own case falls to the generic "keyword".
const char* tokenText(Tok kind)
{
    switch (kind) {
    case Tok::End: return "end of file";
    case Tok::Ident: return "identifier";
    case Tok::IntLit: case Tok::RealLit: return "number";
    case Tok::StrLit: return "string";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Gt: return "'>'";
    case Tok::Le: return "'<='";
    case Tok::Ge: return "'>='";
    case Tok::Assign: return "':='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semi: return "';'";
    case Tok::Colon: return "':'";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    case Tok::Caret: return "'^'";
    case Tok::At: return "'@'";
    case Tok::KwBegin: return "'begin'";
    case Tok::KwEnd: return "'end'";
    case Tok::KwThen: return "'then'";
    case Tok::KwDo: return "'do'";
    case Tok::KwOf: return "'of'";
    case Tok::KwTo: return "'to'";
    case Tok::KwUntil: return "'until'";
    default: return "keyword";
    }
}

Lexer::Lexer(const QString& source) : m_src(source) {}

// Moves one character and keeps line and column in step: a newline starts the next line at column
// 1. At the end of the text it does nothing, so scanning loops that call it after peek returns
// null cannot run past the source.
void Lexer::advance()
{
    if (m_pos < m_src.size()) {
        if (m_src[m_pos] == QLatin1Char('\n')) {
            ++m_line;
            m_col = 1;
        } else {
            ++m_col;
        }
        ++m_pos;
    }
}

void Lexer::fail(const QString& message, SourcePos pos) const { throw CompileError{message, pos}; }

// Loops until the next character starts a token, because whitespace and comments may alternate any
// number of times, as in "  { a } // b".
void Lexer::skipBlanks()
{
    for (;;) {
        const QChar c = peek();
        if (c.isNull())
            return;
        if (c.isSpace()) {
            advance();
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
            // A // comment stops before the newline; the next pass consumes the newline as
            // whitespace, so line counting stays in advance.
            while (!peek().isNull() && peek() != QLatin1Char('\n'))
                advance();
        } else if (c == QLatin1Char('{')) {
            // The start is saved so an unclosed comment is reported where it opened, not at the
            // end of the file. Braces do not nest: the first '}' closes the comment.
            const SourcePos start{m_line, m_col};
            while (!peek().isNull() && peek() != QLatin1Char('}'))
                advance();
            if (peek().isNull())
                fail(QStringLiteral("Unterminated comment"), start);
            advance();
        } else if (c == QLatin1Char('(') && peek(1) == QLatin1Char('*')) {
            const SourcePos start{m_line, m_col};
            advance();
            advance();
            while (!peek().isNull() && !(peek() == QLatin1Char('*') && peek(1) == QLatin1Char(')')))
                advance();
            if (peek().isNull())
                fail(QStringLiteral("Unterminated comment"), start);
            advance();
            advance();
        } else {
            return;
        }
    }
}

std::vector<Token> Lexer::scanAll()
{
    std::vector<Token> out;
    for (;;) {
        out.push_back(next());
        if (out.back().kind == Tok::End)
            return out;
    }
}

Token Lexer::next()
{
    skipBlanks();
    Token t;
    t.pos = {m_line, m_col};
    const QChar c = peek();
    if (c.isNull()) {
        t.kind = Tok::End;
        return t;
    }
    // The whole word is taken before the lookup, so "beginning" stays an identifier rather than
    // matching "begin".
    if (isIdentStart(c)) {
        const int start = m_pos;
        while (isIdentPart(peek()))
            advance();
        t.text = m_src.mid(start, m_pos - start);
        t.lower = t.text.toLower();
        // Unknown words default to Ident. Because the lower-cased text is the key, "BEGIN" and
        // "Begin" both give KwBegin, while text keeps the spelling as written.
        t.kind = keywords().value(t.lower, Tok::Ident);
        return t;
    }
    // The first digit must be ASCII; a Unicode digit from another script does not start a number
    // here and ends up as an illegal character.
    if (c.isDigit() && c.unicode() < 128) {
        const int start = m_pos;
        while (peek().isDigit())
            advance();
        bool real = false;
        // The dot counts only when a digit follows it, so in "1..5" the number stops at 1 and ".."
        // becomes DotDot.
        if (peek() == QLatin1Char('.') && peek(1).isDigit()) {
            real = true;
            advance();
            while (peek().isDigit())
                advance();
        }
        // The exponent is taken only when a digit follows 'e', or a sign and then a digit. "1e5"
        // gives RealLit 100000, while in "2e" the 'e' is left to start an identifier.
        if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))
            && (peek(1).isDigit() || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
            real = true;
            advance();
            if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
                advance();
            while (peek().isDigit())
                advance();
        }
        const QString text = m_src.mid(start, m_pos - start);
        if (real) {
            t.kind = Tok::RealLit;
            t.dval = text.toDouble();
        } else {
            bool ok = false;
            t.ival = text.toLongLong(&ok);
            // A decimal integer too large for qint64, such as 9223372036854775808, is kept as a
            // RealLit rather than rejected.
            if (!ok) {
                t.kind = Tok::RealLit;
                t.dval = text.toDouble();
            } else {
                t.kind = Tok::IntLit;
            }
        }
        return t;
    }
    if (c == QLatin1Char('$')) {
        advance();
        const int start = m_pos;
        while (peek().isDigit() || (peek().toLower() >= QLatin1Char('a') && peek().toLower() <= QLatin1Char('f')))
            advance();
        // A lone '$' with no hex digit after it is an error, reported at the '$'.
        if (m_pos == start)
            fail(QStringLiteral("Invalid hexadecimal number"), t.pos);
        bool ok = false;
        // The text is parsed as unsigned 64-bit and cast, so $FFFFFFFFFFFFFFFF becomes -1. More
        // than 16 hex digits fail the parse.
        t.ival = qint64(m_src.mid(start, m_pos - start).toULongLong(&ok, 16));
        if (!ok)
            fail(QStringLiteral("Invalid hexadecimal number"), t.pos);
        t.kind = Tok::IntLit;
        return t;
    }
    // A '#' alone, as in #13#10, starts a string just as a quote does.
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
        // A string is a run of quoted pieces and #n characters with nothing between.
        QString value;
        int pieces = 0;
        for (;;) {
            if (peek() == QLatin1Char('\'')) {
                const SourcePos start{m_line, m_col};
                advance();
                for (;;) {
                    const QChar ch = peek();
                    // A quoted piece cannot span lines: meeting a newline or the end of the text
                    // reports the piece's opening quote.
                    if (ch.isNull() || ch == QLatin1Char('\n'))
                        fail(QStringLiteral("Unterminated string"), start);
                    advance();
                    if (ch == QLatin1Char('\'')) {
                        // A doubled quote inside a piece stands for one quote, so 'it''s' yields
                        // it's; a single quote ends the piece.
                        if (peek() == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            advance();
                            continue;
                        }
                        break;
                    }
                    value += ch;
                }
                ++pieces;
            } else if (peek() == QLatin1Char('#')) {
                const SourcePos start{m_line, m_col};
                advance();
                qint64 code = 0;
                // #$ takes the code in hexadecimal; plain # takes decimal digits. Both forms
                // reject a '#' with no digits.
                if (peek() == QLatin1Char('$')) {
                    advance();
                    const int s = m_pos;
                    while (peek().isDigit() || (peek().toLower() >= QLatin1Char('a') && peek().toLower() <= QLatin1Char('f')))
                        advance();
                    code = m_src.mid(s, m_pos - s).toLongLong(nullptr, 16);
                    if (m_pos == s)
                        fail(QStringLiteral("Invalid character code"), start);
                } else {
                    const int s = m_pos;
                    while (peek().isDigit())
                        advance();
                    if (m_pos == s)
                        fail(QStringLiteral("Invalid character code"), start);
                    // Only the first eight digits are converted, which keeps the value within
                    // qint64. The 0xFFFF check below then rejects codes that need more than one
                    // UTF-16 unit.
                    code = m_src.mid(s, std::min(m_pos - s, 8)).toLongLong();
                }
                if (code > 0xFFFF)
                    fail(QStringLiteral("Invalid character code"), start);
                value += QChar(char16_t(code));
                ++pieces;
            } else {
                // The string ends at the first character that is neither a quote nor '#', so
                // 'a'#13'b' is one StrLit and 'a' 'b' is two.
                break;
            }
        }
        t.kind = Tok::StrLit;
        t.text = value;
        return t;
    }
    // The first character is consumed before the switch, so peek inside two and in the cases looks
    // at the second character.
    advance();
    // Returns yes and consumes the second character when it matches, otherwise returns no and
    // leaves it in place.
    auto two = [&](QChar second, Tok yes, Tok no) {
        if (peek() == second) {
            advance();
            return yes;
        }
        return no;
    };
    switch (c.unicode()) {
    case '+': t.kind = Tok::Plus; break;
    case '-': t.kind = Tok::Minus; break;
    case '*': t.kind = Tok::Star; break;
    case '/': t.kind = Tok::Slash; break;
    case '=': t.kind = Tok::Eq; break;
    case '<':
        // '<>' is tested before two, so "<>" gives Ne and "<=" gives Le.
        if (peek() == QLatin1Char('>')) {
            advance();
            t.kind = Tok::Ne;
        } else {
            t.kind = two(QLatin1Char('='), Tok::Le, Tok::Lt);
        }
        break;
    case '>': t.kind = two(QLatin1Char('='), Tok::Ge, Tok::Gt); break;
    case ':': t.kind = two(QLatin1Char('='), Tok::Assign, Tok::Colon); break;
    case '(': t.kind = Tok::LParen; break;
    case ')': t.kind = Tok::RParen; break;
    case '[': t.kind = Tok::LBracket; break;
    case ']': t.kind = Tok::RBracket; break;
    case ',': t.kind = Tok::Comma; break;
    case ';': t.kind = Tok::Semi; break;
    // ".." is matched here as one token; numbers stop before a dot that is not followed by a
    // digit, so "1..5" reaches this case.
    case '.': t.kind = two(QLatin1Char('.'), Tok::DotDot, Tok::Dot); break;
    case '^': t.kind = Tok::Caret; break;
    case '@': t.kind = Tok::At; break;
    // fail does not return, so t is never handed back with an unset kind.
    default: fail(QStringLiteral("Illegal character '%1'").arg(c), t.pos);
    }
    return t;
}

} // namespace velmora::script
