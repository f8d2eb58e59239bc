#pragma once
// Splits RTF bytes into groups, control words, control symbols, \'xx bytes and runs
// of plain text. It never fails: whatever follows a backslash is a token of some
// kind, and the end of input is a token too. Line breaks in the text are not text in
// RTF and are dropped here.

#include <QByteArray>

namespace velmora::richtext {

struct RtfToken {
    enum class Kind { GroupOpen, GroupClose, Word, Symbol, Byte, Text, End };
    Kind kind = Kind::End;
    QByteArray word;     // Word: the letters; Text: the bytes
    int param = 0;       // Word: the number after the letters
    bool hasParam = false;
    char symbol = 0;     // Symbol: the character after the backslash
    unsigned char byte = 0;  // Byte: the value of \'xx
    qsizetype pos = 0;   // offset of the token in the input
};

class RtfTokenizer {
public:
    explicit RtfTokenizer(const QByteArray& input) : m_in(input) {}

    RtfToken next();
    // Skips the data of \bin (clamped to what is left).
    void skipBytes(qint64 count);
    bool atEnd() const { return m_pos >= m_in.size(); }
    qsizetype position() const { return m_pos; }
    // 1-based line and column of an offset, for error messages.
    void lineColumn(qsizetype pos, int& line, int& column) const;

private:
    const QByteArray& m_in;
    qsizetype m_pos = 0;
};

} // namespace velmora::richtext
