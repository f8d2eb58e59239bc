#pragma once
// ribbon.ini: the user's arrangement of the ribbon, kept in the data folder.
//
//   [Ribbon]
//   Tabs=Ventas,Compras,...            tab order (ids of the built-in tabs)
//   QuickAccess=ActionAyuda            quick-access bar, left to right
//   [Tab Ventas]
//   Visible=1
//   Groups=BarArchivosVenta,...        group order inside the tab
//   [Group BarArchivosVenta]
//   Items=ActionListProductos:L,ActionListClientes:S     buttons, L large / S small
//
// Tabs and groups are the built-in ones (a name the program no longer has is dropped, one
// the file lacks is added where the built-in layout has it); buttons are any command the
// table knows, the user commands of COMANDOS included, restored by name.

#include "app/core/command_table.h"
#include "data/result.h"

#include <QString>

namespace velmora {

class RibbonLayoutFile {
public:
    // Reads `path`; a missing or unreadable file gives `defaults`. Commands that
    // `known` does not hold are left out.
    static RibbonLayoutFile load(const QString& path, const RibbonLayout& defaults, const CommandTable& known);

    const RibbonLayout& layout() const { return m_layout; }
    bool loadedFromFile() const { return m_loaded; }
    // False when the file existed read-only at load: the layout then lives only for this
    // run and save() writes nothing.
    bool writable() const { return m_writable; }

    // Writes `layout` to the file (atomically); does nothing when the file is not writable.
    Status save(const RibbonLayout& layout) const;

    static QString toText(const RibbonLayout& layout);
    static RibbonLayout fromText(const QString& text, const RibbonLayout& defaults, const CommandTable& known);

private:
    QString m_path;
    RibbonLayout m_layout;
    bool m_loaded = false;
    bool m_writable = true;
};

// Edits the customisation dialog makes. Each returns false (and changes nothing) when
// the group or position does not exist.
namespace ribbon_edit {
bool addItem(RibbonLayout& layout, const QString& group, const QString& command, int position = -1, bool large = true);
bool removeItem(RibbonLayout& layout, const QString& group, int index);
// Moves a button inside its group or into another group (position in the target group).
bool moveItem(RibbonLayout& layout, const QString& fromGroup, int index, const QString& toGroup, int position);
bool setLarge(RibbonLayout& layout, const QString& group, int index, bool large);
} // namespace ribbon_edit

} // namespace velmora
