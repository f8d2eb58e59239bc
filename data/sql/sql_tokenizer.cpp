/*
 * Splits an Access-dialect statement into tokens in a single left-to-right scan. Each token
 * records its offset, its span, and whether whitespace or a comment came before it. Forms are
 * tried in a fixed order: whitespace, comments, words, numbers, quoted text, brackets, dates,
 * parameters, placeholders, then two-character and one-character operators. Any leftover character
 * becomes a one-character Unknown token, so no input makes the scan fail. The list always ends
 * with exactly one End token.
 */
#include "data/sql/sql_tokenizer.h"

namespace velmora::sql {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // A '$' is accepted only after the first character, so "A$" is one word but "$A" begins with
    // an Unknown token.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

QList<Token> tokenizeAccessSql(const QString& sql, bool parseParameters)
{
    QList<Token> out;
    const int n = sql.size();
    int i = 0;
    bool space = false;
    // Every token is created here. It copies the pending whitespace flag into spaceBefore and then
    // clears it, so the flag only ever describes the gap before the next token.
    auto push = [&](TokenKind kind, QString text, int start, int end) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.pos = start;
        t.length = end - start;
        t.spaceBefore = space;
        out.append(t);
        space = false;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        // Comments are not Access syntax but appear in upgrade scripts written by hand.
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // The scan stops at the newline without consuming it; the next pass reads it as
            // whitespace.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            space = true;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unterminated block comment swallows the rest of the statement.
            i = close < 0 ? n : close + 2;
            space = true;
            continue;
        }
        const int start = i;
        if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(TokenKind::Identifier, sql.mid(start, i - start), start, i);
            continue;
        }
        // A leading dot starts a number only at the very start, after an operator, or after
        // whitespace. In "x .5" the ".5" is one Number, but in "T.5" the dot is an operator
        // followed by the number 5.
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit()
                            && (out.isEmpty() || out.last().kind == TokenKind::Operator || space))) {
            while (i < n && sql.at(i).isDigit())
                ++i;
            if (i < n && sql.at(i) == QLatin1Char('.')) {
                ++i;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            // An exponent is taken only if a digit follows the 'e' and its optional sign. "2e+5"
            // is one Number, while "2e" gives Number "2" and then the word "e".
            if (i < n && (sql.at(i) == QLatin1Char('e') || sql.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql.at(j) == QLatin1Char('+') || sql.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            push(TokenKind::Number, sql.mid(start, i - start), start, i);
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql.at(i) == c) {
                    // A doubled quote of the same kind stands for one quote, so 'it''s' yields
                    // it's. The other quote character is ordinary text inside.
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += sql.at(i++);
            }
            // pos and length cover the quotes, while text holds only the value. An unclosed quote
            // turns the rest of the statement into one Unknown token and ends the scan, because i
            // is already n.
            if (closed)
                push(TokenKind::String, value, start, i);
            else
                push(TokenKind::Unknown, sql.mid(start), start, n);
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int close = sql.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                push(TokenKind::Unknown, sql.mid(start), start, n);
                i = n;
            } else {
                push(TokenKind::Bracketed, sql.mid(i + 1, close - i - 1), start, close + 1);
                i = close + 1;
            }
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int close = sql.indexOf(QLatin1Char('#'), i + 1);
            // A '#' with no closing '#' within 40 characters becomes a lone Unknown '#'. Scanning
            // resumes right after it rather than swallowing the rest.
            if (close < 0 || close - i > 40) {
                push(TokenKind::Unknown, QString(c), start, i + 1);
                ++i;
            } else {
                push(TokenKind::Date, sql.mid(i + 1, close - i - 1).trimmed(), start, close + 1);
                i = close + 1;
            }
            continue;
        }
        // When parameters are off, or no word start follows, the colon falls through to the
        // operator table below.
        if (c == QLatin1Char(':') && parseParameters && i + 1 < n && isWordStart(sql.at(i + 1))) {
            ++i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(TokenKind::Parameter, sql.mid(start + 1, i - start - 1), start, i);
            continue;
        }
        if (c == QLatin1Char('?')) {
            ++i;
            push(TokenKind::Placeholder, QStringLiteral("?"), start, i);
            continue;
        }
        static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "||", "=="};
        bool matched = false;
        // Two-character operators are tried first so that "<>" or ">=" is not split into two
        // tokens.
        if (i + 1 < n) {
            const QString two = sql.mid(i, 2);
            for (const char* op : twoChar) {
                if (two == QLatin1String(op)) {
                    push(TokenKind::Operator, two, start, i + 2);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        static const QString single = QStringLiteral("(),.;+-*/\\^&=<>:%!");
        if (single.contains(c)) {
            push(TokenKind::Operator, QString(c), start, i + 1);
            ++i;
            continue;
        }
        push(TokenKind::Unknown, QString(c), start, i + 1);
        ++i;
    }
    // The End token sits at offset n with zero length, and its spaceBefore keeps any trailing
    // whitespace.
    Token end;
    end.kind = TokenKind::End;
    end.pos = n;
    end.spaceBefore = space;
    out.append(end);
    return out;
}

} // namespace velmora::sql
