#pragma once
// A Windows INI file (cfg.ini, ribbon.ini, layout.ini): [sections] and key=value lines,
// names compared without case as Windows does. Lines, comments and order are kept, so
// a file edited by hand survives a save. Saving is atomic and never touches a file
// that is read-only.

#include "data/result.h"

#include <QString>
#include <QStringList>

namespace velmora {

class IniFile {
public:
    IniFile() = default;
    // Reads the file; a missing file gives an empty one (exists() tells which).
    static IniFile load(const QString& path);
    static IniFile fromText(const QString& text);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool contains(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString toText() const;
    // Writes to path() (or `path`). A read-only file is left as it is and reported.
    Status save(const QString& path = {}) const;

private:
    struct Line {
        QString section; // the section this line belongs to (folded), empty before the first
        QString key;     // empty for comments, blanks and headers
        QString text;    // the line as written
    };
    int find(const QString& section, const QString& key) const;

    QString m_path;
    bool m_exists = false;
    QList<Line> m_lines;
};

// True when the file exists and nobody may write it: such a file is never rewritten.
bool isReadOnlyFile(const QString& path);

} // namespace velmora
