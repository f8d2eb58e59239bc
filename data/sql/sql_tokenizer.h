#pragma once
// Splits a statement of the Access dialect into tokens. Knows the dialect's lexical
// forms: [bracketed] names, 'single' and "double" quoted texts (both are text in
// Access), #date# literals and :NAME parameters. Never fails: an unterminated form
// becomes a token of kind Unknown holding the rest of the text.

#include <QList>
#include <QString>

namespace velmora::sql {

enum class TokenKind {
    Identifier,   // bare word (keywords too: the parser decides)
    Bracketed,    // [name]: text holds the name without brackets
    String,       // 'x' or "x": text holds the value, quotes undone
    Number,       // 12, 1.5, .5, 1e3
    Date,         // #...#: text holds what is between the hashes
    Parameter,    // :NAME: text holds NAME
    Placeholder,  // a bare ?
    Operator,     // punctuation and operators: ( ) , . ; + - * / \ ^ & = <> < > <= >= :
    Unknown,      // unterminated literal or a character the dialect does not use
    End
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int pos = 0;        // offset in the statement
    int length = 0;     // characters the token spans in the statement
    bool spaceBefore = false;
    bool is(const char* op) const { return kind == TokenKind::Operator && text == QLatin1String(op); }
    // Case-insensitive keyword test on a bare word.
    bool isWord(const char* word) const
    {
        return kind == TokenKind::Identifier && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};

// parseParameters=false keeps a colon as an Operator token.
QList<Token> tokenizeAccessSql(const QString& sql, bool parseParameters);

} // namespace velmora::sql
