#pragma once
// Scanner of the script language: case-insensitive keywords, the three comment
// styles (compiler directives are comments), 'it''s' and #13#10 string pieces,
// $FF hexadecimal numbers.

#include "script/errors.h"

#include <QString>

#include <vector>

namespace velmora::script {

enum class Tok : uint8_t {
    End, Ident, IntLit, RealLit, StrLit,
    // symbols
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge, Assign, LParen, RParen, LBracket, RBracket,
    Comma, Semi, Colon, Dot, DotDot, Caret, At,
    // keywords
    KwAnd, KwArray, KwAs, KwBegin, KwCase, KwClass, KwConst, KwDiv, KwDo, KwDownto, KwElse, KwEnd,
    KwExcept, KwFinally, KwFor, KwFunction, KwGoto, KwIf, KwIn, KwIs, KwLabel, KwMod, KwNil, KwNot,
    KwOf, KwOr, KwOut, KwProcedure, KwProgram, KwRaise, KwRecord, KwRepeat, KwSet, KwShl, KwShr,
    KwThen, KwTo, KwTry, KwType, KwUntil, KwUses, KwVar, KwWhile, KwWith, KwXor, KwPacked,
};

struct Token {
    Tok kind = Tok::End;
    SourcePos pos;
    QString text;   // identifier as written, or the string literal's value
    QString lower;  // identifier in lower case
    int64_t ival = 0;
    double dval = 0;
};

class Lexer {
public:
    explicit Lexer(const QString& source);
    // Scans the whole text; throws CompileError on a bad character or an unclosed
    // comment or string.
    std::vector<Token> scanAll();

private:
    Token next();
    void skipBlanks();
    QChar peek(int ahead = 0) const
    {
        const int i = m_pos + ahead;
        return i < m_src.size() ? m_src[i] : QChar();
    }
    void advance();
    [[noreturn]] void fail(const QString& message, SourcePos pos) const;

    QString m_src;
    int m_pos = 0;
    int m_line = 1;
    int m_col = 1;
};

const char* tokenText(Tok kind);

} // namespace velmora::script
