/*
 * Splits an RTF byte string into tokens, one per call: group braces, runs of plain text, control
 * words with an optional signed number, \'xx bytes and control symbols. Each call to next moves a
 * shared read position. skipBytes moves that same position, so a caller can jump over bytes before
 * the next token is read. Line breaks and NUL bytes are dropped wherever text is read. lineColumn
 * turns a token's recorded position back into a 1-based line and column.
 */
#include "richtext/rtf_tokenizer.h"

#include <algorithm>
#include <limits>

namespace velmora::richtext {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control words longer than this are not RTF; the rest of the letters are read and
// dropped so that one junk word stays one token.
constexpr int kMaxWordLength = 32;

} // namespace

RtfToken RtfTokenizer::next()
{
    RtfToken t;
    const qsizetype size = m_in.size();
    // Breaks and NULs between tokens are not content, so the recorded pos points at the token's
    // first real byte.
    while (m_pos < size && (m_in[m_pos] == '\r' || m_in[m_pos] == '\n' || m_in[m_pos] == '\0'))
        ++m_pos;
    t.pos = m_pos;
    if (m_pos >= size)
        return t;

    const char c = m_in[m_pos];
    if (c == '{') {
        ++m_pos;
        t.kind = RtfToken::Kind::GroupOpen;
        return t;
    }
    if (c == '}') {
        ++m_pos;
        t.kind = RtfToken::Kind::GroupClose;
        return t;
    }
    if (c != '\\') {
        t.kind = RtfToken::Kind::Text;
        while (m_pos < size) {
            const char d = m_in[m_pos];
            if (d == '\\' || d == '{' || d == '}')
                break;
            if (d != '\r' && d != '\n' && d != '\0')
                t.word.append(d);
            ++m_pos;
        }
        return t;
    }

    ++m_pos;  // the backslash
    if (m_pos >= size) {
        t.kind = RtfToken::Kind::Symbol;
        t.symbol = 0;  // a lone backslash at the very end escapes nothing
        return t;
    }
    const char d = m_in[m_pos];
    if (isLetter(d)) {
        t.kind = RtfToken::Kind::Word;
        while (m_pos < size && isLetter(m_in[m_pos])) {
            if (t.word.size() < kMaxWordLength)
                t.word.append(m_in[m_pos]);
            ++m_pos;
        }
        bool negative = false;
        // A minus counts only before a digit, so "\li-x" yields the word "li" with no parameter,
        // and the "-" is read next as text.
        if (m_pos + 1 < size && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < size && isDigit(m_in[m_pos])) {
            qint64 value = 0;
            while (m_pos < size && isDigit(m_in[m_pos])) {
                value = std::min<qint64>(value * 10 + (m_in[m_pos] - '0'), std::numeric_limits<int>::max());
                ++m_pos;
            }
            t.hasParam = true;
            t.param = int(negative ? -value : value);
        }
        // One space ends the word and is consumed: "\fs24 x" gives the word "fs" with 24, then the
        // text "x".
        if (m_pos < size && m_in[m_pos] == ' ')
            ++m_pos;
        return t;
    }
    if (d == '\'') {
        ++m_pos;
        const int hi = m_pos < size ? hexValue(m_in[m_pos]) : -1;
        const int lo = m_pos + 1 < size ? hexValue(m_in[m_pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            // A broken escape is dropped; the characters after it stay text.
            t.kind = RtfToken::Kind::Symbol;
            t.symbol = 0;
            return t;
        }
        m_pos += 2;
        t.kind = RtfToken::Kind::Byte;
        t.byte = static_cast<unsigned char>(hi * 16 + lo);
        return t;
    }
    ++m_pos;
    t.kind = RtfToken::Kind::Symbol;
    t.symbol = d;
    return t;
}

void RtfTokenizer::skipBytes(qint64 count)
{
    // A zero or negative count leaves the position unchanged, and a count past the end stops at
    // the end of the input.
    if (count <= 0)
        return;
    m_pos = qsizetype(std::min<qint64>(qint64(m_in.size()), qint64(m_pos) + count));
}

void RtfTokenizer::lineColumn(qsizetype pos, int& line, int& column) const
{
    line = 1;
    column = 1;
    // A position past the input counts as its end. Only '\n' starts a line, so in a "\r\n" pair
    // the '\r' adds a column.
    const qsizetype end = std::min(pos, m_in.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (m_in[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

} // namespace velmora::richtext
