/*
 * Parses INI text into a list of lines, each keeping its exact text, the folded section it falls
 * under, and its folded key. Lookups compare folded names against these fields. setValue rewrites
 * a matching line or inserts a new one, and toText joins the lines back in their original order.
 * load decodes UTF-8 with or without a BOM and falls back to windows-1252. save refuses read-only
 * targets and writes the result as UTF-8 through writeFileAtomically.
 */
#include "data/services/ini_file.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace velmora {

namespace {

QString fold(const QString& s) { return s.trimmed().toCaseFolded(); }

// INI files written by the Windows edition are in the ANSI code page; ours are UTF-8.
QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless decoding lets hasError() report any invalid UTF-8 sequence. Bytes written in the
    // ANSI code page fail that check and go to the windows-1252 decoder, or to Latin-1 when that
    // codec is unavailable.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? cp1252.decode(bytes) : QString::fromLatin1(bytes);
}

} // namespace

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // A text ending in "\n" splits into a final empty entry. "a=1\n" gives ["a=1", ""], and
        // only "a=1" is kept, so toText gives back "a=1\n" without an extra blank line.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the final newline
        const QString t = raw.trimmed();
        Line line{section, QString(), raw};
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // Section names are stored trimmed and folded: "[ Datos ]" and "[datos]" are the same
            // section.
            section = fold(t.mid(1, t.size() - 2));
            line.section = section;
            line.key = QString(); // header
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = raw.indexOf(QLatin1Char('='));
            // A line starting with '=' (eq == 0) or with no '=' gets no key and is kept only as
            // text.
            if (eq > 0)
                line.key = fold(raw.left(eq));
        }
        ini.m_lines << line;
    }
    return ini;
}

IniFile IniFile::load(const QString& path)
{
    IniFile ini;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        ini = fromText(decode(f.readAll()));
    // A file that exists but cannot be read still reports exists() as true, with no lines.
    ini.m_exists = f.exists();
    ini.m_path = path;
    return ini;
}

int IniFile::find(const QString& section, const QString& key) const
{
    const QString s = fold(section), k = fold(key);
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].section == s && m_lines[i].key == k && !k.isEmpty())
            return i;
    return -1;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const int i = find(section, key);
    if (i < 0)
        return fallback;
    const QString& raw = m_lines[i].text;
    // Only the first '=' separates key from value: "Path = a=b" gives "a=b".
    return raw.mid(raw.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool IniFile::contains(const QString& section, const QString& key) const { return find(section, key) >= 0; }

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Rewriting an existing line replaces its spacing and comment text with key=value.
    const QString text = key.trimmed() + QLatin1Char('=') + value;
    const int i = find(section, key);
    if (i >= 0) {
        m_lines[i].text = text;
        return;
    }
    const QString s = fold(section);
    int last = -1;
    bool hasHeader = false;
    // Finds the last non-blank line of the section, the header included. The new key then goes
    // before the blank lines that separate it from the next section. With "[A]\nx=1\n\n[B]",
    // setting y in A inserts it as the third line.
    for (int j = 0; j < m_lines.size(); ++j) {
        if (m_lines[j].section == s) {
            hasHeader = true;
            if (!m_lines[j].text.trimmed().isEmpty())
                last = j;
        }
    }
    if (!hasHeader) {
        // A blank separator is added before a new section unless the file already ends with one.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines << Line{m_lines.last().section, QString(), QString()};
        // The new header keeps the caller's spelling, trimmed. The stored section is folded so
        // that find() matches it.
        m_lines << Line{s, QString(), QLatin1Char('[') + section.trimmed() + QLatin1Char(']')};
        last = int(m_lines.size()) - 1;
    }
    m_lines.insert(last + 1, Line{s, fold(key), text});
}

void IniFile::remove(const QString& section, const QString& key)
{
    const int i = find(section, key);
    if (i >= 0)
        m_lines.removeAt(i);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& l : m_lines) {
        const QString t = l.text.trimmed();
        // Sections come in file order and spelling; a header written twice is listed twice.
        if (l.key.isEmpty() && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            out << t.mid(1, t.size() - 2).trimmed();
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const QString s = fold(section);
    for (const Line& l : m_lines)
        if (l.section == s && !l.key.isEmpty())
            out << l.text.left(l.text.indexOf(QLatin1Char('='))).trimmed();
    return out;
}

QString IniFile::toText() const
{
    QString out;
    for (const Line& l : m_lines)
        out += l.text + QLatin1Char('\n');
    return out;
}

bool isReadOnlyFile(const QString& path)
{
    const QFileInfo fi(path);
    // Read-only means no write permission at all, so that even an administrator's
    // session leaves a file the user protected as it is.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // A file counts as read-only when this process cannot write it or when no write permission bit
    // is set at all.
    return fi.exists() && (!fi.isWritable() || !(fi.permissions() & anyWrite));
}

Status IniFile::save(const QString& path) const
{
    const QString target = path.isEmpty() ? m_path : path;
    if (isReadOnlyFile(target))
        return Error(VTEXT("El archivo %1 es de solo lectura y no se ha modificado."), {target});
    return writeFileAtomically(target, toText().toUtf8());
}

} // namespace velmora
