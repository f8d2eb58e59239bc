/*
 * Reads and writes the ribbon arrangement as INI text and makes the edits the customisation dialog
 * applies to it. fromIni lays the file over the built-in layout: tab and group order, visibility
 * and buttons come from the file where it has them and from the defaults otherwise, and only
 * commands the table knows are kept. toIni goes the other way, clearing the program's own sections
 * before it writes them. load and save wrap both around a path, and save writes nothing when the
 * file is read-only.
 */
#include "app/core/ribbon_layout_file.h"

#include "data/services/ini_file.h"

#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

const QString kRibbon = QStringLiteral("Ribbon");

// Read-only means no write permission at all, as for every INI file of the program, so
// that even an administrator's session leaves a file the user protected alone.
bool readOnly(const QFileInfo& info)
{
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite));
}

QString tabSection(const QString& name) { return QStringLiteral("Tab ") + name; }
QString groupSection(const QString& name) { return QStringLiteral("Group ") + name; }

// Example: "A, ,B," gives [A, B]; blank parts never become names.
QStringList splitList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString t = part.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

RibbonLayout fromIni(const IniFile& ini, const RibbonLayout& defaults, const CommandTable& known)
{
    RibbonLayout out;
    // Tabs in the file's order, then any built-in tab the file does not name. A file
    // without the order (written by hand, or by an older program) still places its
    // groups' buttons, user commands included.
    QStringList order = splitList(ini.value(kRibbon, QStringLiteral("Tabs")));
    for (const RibbonTab& tab : defaults.tabs)
        if (!order.contains(tab.name))
            order << tab.name;
    for (const QString& tabName : order) {
        auto def = std::find_if(defaults.tabs.begin(), defaults.tabs.end(),
                                [&](const RibbonTab& t) { return t.name == tabName; });
        // A name in the file that no built-in tab has is dropped.
        if (def == defaults.tabs.end())
            continue;
        RibbonTab tab = *def;
        const QString ts = tabSection(tabName);
        if (ini.contains(ts, QStringLiteral("Visible")))
            tab.visible = ini.value(ts, QStringLiteral("Visible")) != u"0";
        // Without a Groups key the tab keeps its built-in groups in order; with one, unknown names
        // are dropped and the built-in groups it leaves out follow the named ones.
        if (ini.contains(ts, QStringLiteral("Groups"))) {
            QStringList groupOrder = splitList(ini.value(ts, QStringLiteral("Groups")));
            for (const RibbonGroup& g : def->groups)
                if (!groupOrder.contains(g.name))
                    groupOrder << g.name;
            tab.groups.clear();
            for (const QString& gName : groupOrder) {
                auto g = std::find_if(def->groups.begin(), def->groups.end(),
                                      [&](const RibbonGroup& x) { return x.name == gName; });
                if (g != def->groups.end())
                    tab.groups << *g;
            }
        }
        for (RibbonGroup& g : tab.groups) {
            const QString gs = groupSection(g.name);
            // A group with no Items key keeps its built-in buttons; an Items key, even an empty
            // one, replaces them.
            if (!ini.contains(gs, QStringLiteral("Items")))
                continue;
            g.items.clear();
            for (const QString& entry : splitList(ini.value(gs, QStringLiteral("Items")))) {
                // The last colon splits off the size: "ActionAyuda:s" is small, while
                // "ActionAyuda:X" and a bare "ActionAyuda" are large. An entry whose only colon
                // comes first keeps the colon in its name.
                const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
                const QString name = colon > 0 ? entry.left(colon) : entry;
                const bool large = colon > 0 ? entry.mid(colon + 1).compare(u"S", Qt::CaseInsensitive) != 0 : true;
                // Commands the table does not know are left out; repeated buttons are kept as
                // written.
                if (known.find(name))
                    g.items.append({name, large});
            }
        }
        out.tabs << tab;
    }
    // An empty QuickAccess key gives an empty bar; only a missing key restores the default one. A
    // repeated name keeps its first place.
    if (ini.contains(kRibbon, QStringLiteral("QuickAccess"))) {
        for (const QString& name : splitList(ini.value(kRibbon, QStringLiteral("QuickAccess"))))
            if (known.find(name) && !out.quickAccess.contains(name))
                out.quickAccess << name;
    } else {
        out.quickAccess = defaults.quickAccess;
    }
    return out;
}

IniFile toIni(const RibbonLayout& layout, IniFile ini)
{
    // Sections of ours are rewritten whole, so a removed button does not linger.
    for (const QString& section : ini.sections())
        if (section.compare(kRibbon, Qt::CaseInsensitive) == 0 || section.startsWith(u"Tab ", Qt::CaseInsensitive)
            || section.startsWith(u"Group ", Qt::CaseInsensitive))
            for (const QString& key : ini.keys(section))
                ini.remove(section, key);
    QStringList tabs;
    for (const RibbonTab& tab : layout.tabs) {
        tabs << tab.name;
        QStringList groups;
        for (const RibbonGroup& g : tab.groups) {
            groups << g.name;
            QStringList items;
            for (const RibbonItem& item : g.items)
                items << item.command + (item.large ? QStringLiteral(":L") : QStringLiteral(":S"));
            ini.setValue(groupSection(g.name), QStringLiteral("Items"), items.join(QLatin1Char(',')));
        }
        ini.setValue(tabSection(tab.name), QStringLiteral("Visible"), tab.visible ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(tabSection(tab.name), QStringLiteral("Groups"), groups.join(QLatin1Char(',')));
    }
    ini.setValue(kRibbon, QStringLiteral("Version"), QStringLiteral("1"));
    ini.setValue(kRibbon, QStringLiteral("Tabs"), tabs.join(QLatin1Char(',')));
    ini.setValue(kRibbon, QStringLiteral("QuickAccess"), layout.quickAccess.join(QLatin1Char(',')));
    return ini;
}

} // namespace

RibbonLayoutFile RibbonLayoutFile::load(const QString& path, const RibbonLayout& defaults, const CommandTable& known)
{
    RibbonLayoutFile f;
    f.m_path = path;
    const QFileInfo info(path);
    // Decided from the file as it stood at load; save() keeps to this decision.
    f.m_writable = !readOnly(info);
    const IniFile ini = IniFile::load(path);
    // The layout is built even from a missing file, and an empty INI gives the defaults.
    f.m_loaded = ini.exists();
    f.m_layout = fromIni(ini, defaults, known);
    return f;
}

Status RibbonLayoutFile::save(const RibbonLayout& layout) const
{
    if (!m_writable || m_path.isEmpty())
        return Status::success();
    // Re-checked at save time too: a file made read-only during the run is left alone.
    if (readOnly(QFileInfo(m_path)))
        return Status::success();
    // The file is read again so that sections other than the ribbon's survive the save.
    IniFile ini = toIni(layout, IniFile::load(m_path));
    return ini.save(m_path);
}

// A blank IniFile, so the text holds only the ribbon sections.
QString RibbonLayoutFile::toText(const RibbonLayout& layout) { return toIni(layout, IniFile()).toText(); }

RibbonLayout RibbonLayoutFile::fromText(const QString& text, const RibbonLayout& defaults, const CommandTable& known)
{
    return fromIni(IniFile::fromText(text), defaults, known);
}

namespace ribbon_edit {

bool addItem(RibbonLayout& layout, const QString& group, const QString& command, int position, bool large)
{
    RibbonGroup* g = layout.group(group);
    // A position equal to the number of buttons appends, and so does a negative one. The command
    // is not checked against the command table here.
    if (!g || command.isEmpty() || position > g->items.size())
        return false;
    if (position < 0)
        position = int(g->items.size());
    g->items.insert(position, {command, large});
    return true;
}

bool removeItem(RibbonLayout& layout, const QString& group, int index)
{
    RibbonGroup* g = layout.group(group);
    if (!g || index < 0 || index >= g->items.size())
        return false;
    g->items.removeAt(index);
    return true;
}

bool moveItem(RibbonLayout& layout, const QString& fromGroup, int index, const QString& toGroup, int position)
{
    RibbonGroup* from = layout.group(fromGroup);
    RibbonGroup* to = layout.group(toGroup);
    if (!from || !to || index < 0 || index >= from->items.size())
        return false;
    // Within one group the button is taken out before it is inserted, so the last valid position
    // is one less. Example: with three buttons, moving index 0 to position 2 puts it last, and
    // position 3 is refused.
    const int limit = int(to->items.size()) - (from == to ? 1 : 0);
    if (position < 0 || position > limit)
        return false;
    const RibbonItem item = from->items.takeAt(index);
    to->items.insert(position, item);
    return true;
}

bool setLarge(RibbonLayout& layout, const QString& group, int index, bool large)
{
    RibbonGroup* g = layout.group(group);
    if (!g || index < 0 || index >= g->items.size())
        return false;
    g->items[index].large = large;
    return true;
}

} // namespace ribbon_edit

} // namespace velmora
