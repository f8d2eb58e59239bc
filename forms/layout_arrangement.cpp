/*
 * Reads and writes a window's layout items as numbered keys of the kLayoutSection section of an
 * INI file. fromIni and toIni translate in both directions; the public functions only choose where
 * the IniFile comes from: a file on disk or a text. Entry i is named by ElementI, and its settings
 * sit under ElementI plus a suffix (Kind, Parent, Caption, Visible...). Count says how many
 * indices to read.
 */
#include "forms/layout_arrangement.h"

#include "data/services/ini_file.h"

#include <QFileInfo>

namespace velmora::forms {

namespace {

QString kindText(LayoutArrangementEntry::Kind kind)
{
    switch (kind) {
    case LayoutArrangementEntry::Kind::Item: return QStringLiteral("Item");
    case LayoutArrangementEntry::Kind::Group: return QStringLiteral("Group");
    case LayoutArrangementEntry::Kind::TabbedGroup: return QStringLiteral("TabbedGroup");
    }
    return QStringLiteral("Item");
}

// The comparison ignores case; any other text, including empty or misspelled text, reads as Item.
LayoutArrangementEntry::Kind kindFromText(const QString& text)
{
    if (text.compare(QLatin1String("Group"), Qt::CaseInsensitive) == 0)
        return LayoutArrangementEntry::Kind::Group;
    if (text.compare(QLatin1String("TabbedGroup"), Qt::CaseInsensitive) == 0)
        return LayoutArrangementEntry::Kind::TabbedGroup;
    return LayoutArrangementEntry::Kind::Item;
}

QString boolText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A blank value keeps fallback; otherwise only "1" or "true" in any case is true, so "yes" or "2"
// read as false.
bool boolFrom(const QString& text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Text that is not a whole integer, such as "12px" or an empty value, gives fallback.
int intFrom(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The highest count a file may claim; protects against a hand-edited huge number.
constexpr int kMaxEntries = 100000;

LayoutArrangement fromIni(const IniFile& ini)
{
    LayoutArrangement result;
    const QString& s = kLayoutSection;
    // Count is clamped to 0..kMaxEntries, so a negative or unreadable Count reads no entries.
    const int count = qBound(0, intFrom(ini.value(s, QStringLiteral("Count")), 0), kMaxEntries);
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("Element%1").arg(i);
        // The first missing ElementI ends reading, so Count 5 with only Element0..Element2 gives
        // three entries; a blank name skips only that entry.
        if (!ini.contains(s, key))
            break;
        LayoutArrangementEntry e;
        e.name = ini.value(s, key).trimmed();
        if (e.name.isEmpty())
            continue;
        e.kind = kindFromText(ini.value(s, key + QLatin1String("Kind")));
        e.parent = ini.value(s, key + QLatin1String("Parent")).trimmed();
        e.caption = ini.value(s, key + QLatin1String("Caption"));
        e.visible = boolFrom(ini.value(s, key + QLatin1String("Visible")), true);
        e.border = boolFrom(ini.value(s, key + QLatin1String("Border")), true);
        e.horizontal = boolFrom(ini.value(s, key + QLatin1String("Horizontal")), false);
        const int w = intFrom(ini.value(s, key + QLatin1String("Width")), 0);
        const int h = intFrom(ini.value(s, key + QLatin1String("Height")), 0);
        // A size is kept only if both sides are positive; otherwise e.size stays an invalid QSize.
        if (w > 0 && h > 0)
            e.size = QSize(w, h);
        e.currentPage = intFrom(ini.value(s, key + QLatin1String("Page")), -1);
        result.entries.append(e);
    }
    return result;
}

void toIni(IniFile& ini, const LayoutArrangement& arrangement)
{
    const QString& s = kLayoutSection;
    // Old entries beyond the new count are dropped, so that a shorter arrangement does
    // not leave stale keys behind.
    for (const QString& key : ini.keys(s))
        ini.remove(s, key);
    // Count equals the number of entries written, so fromIni reads back exactly Element0 through
    // ElementN-1.
    ini.setValue(s, QStringLiteral("Count"), QString::number(arrangement.entries.size()));
    for (int i = 0; i < arrangement.entries.size(); ++i) {
        const LayoutArrangementEntry& e = arrangement.entries[i];
        const QString key = QStringLiteral("Element%1").arg(i);
        ini.setValue(s, key, e.name);
        ini.setValue(s, key + QLatin1String("Kind"), kindText(e.kind));
        ini.setValue(s, key + QLatin1String("Parent"), e.parent);
        ini.setValue(s, key + QLatin1String("Caption"), e.caption);
        ini.setValue(s, key + QLatin1String("Visible"), boolText(e.visible));
        // Border and Horizontal are written only for groups; for an item, fromIni falls back to
        // true and false.
        if (e.kind != LayoutArrangementEntry::Kind::Item) {
            ini.setValue(s, key + QLatin1String("Border"), boolText(e.border));
            ini.setValue(s, key + QLatin1String("Horizontal"), boolText(e.horizontal));
        }
        // Width and Height are written as a pair only for a valid, non-empty size, which matches
        // fromIni keeping only positive pairs.
        if (e.size.isValid() && !e.size.isEmpty()) {
            ini.setValue(s, key + QLatin1String("Width"), QString::number(e.size.width()));
            ini.setValue(s, key + QLatin1String("Height"), QString::number(e.size.height()));
        }
        // Only tabbed groups store a page; every other entry reads back -1.
        if (e.kind == LayoutArrangementEntry::Kind::TabbedGroup)
            ini.setValue(s, key + QLatin1String("Page"), QString::number(e.currentPage));
    }
}

} // namespace

// Returns the first entry whose name matches ignoring case; the pointer points into entries and is
// valid only while entries is not changed.
const LayoutArrangementEntry* LayoutArrangement::find(const QString& name) const
{
    for (const LayoutArrangementEntry& e : entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

Result<LayoutArrangement> readLayoutArrangement(const QString& iniPath)
{
    // A missing file gives an empty arrangement, not an error.
    if (!QFileInfo::exists(iniPath))
        return LayoutArrangement{};
    const IniFile ini = IniFile::load(iniPath);
    return fromIni(ini);
}

Status writeLayoutArrangement(const QString& iniPath, const LayoutArrangement& arrangement)
{
    // Other sections of the file (if a user keeps notes there) survive.
    IniFile ini = IniFile::load(iniPath);
    toIni(ini, arrangement);
    return ini.save(iniPath);
}

LayoutArrangement parseLayoutArrangement(const QString& iniText)
{
    return fromIni(IniFile::fromText(iniText));
}

QString layoutArrangementText(const LayoutArrangement& arrangement)
{
    // Starting from an empty IniFile means the text holds only the layout section.
    IniFile ini;
    toIni(ini, arrangement);
    return ini.toText();
}

} // namespace velmora::forms
