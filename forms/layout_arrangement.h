#pragma once
// The stored arrangement of an editor's layout control, in the section "AnyForm" of
// "Layout<class>.ini": one entry per item or group, written in the order of a depth
// first walk, so that an element's parent comes before it and siblings are in order.
//
//   [AnyForm]
//   Count=3
//   Element0=dxLayoutControlGroup_Root
//   Element0Kind=Group
//   Element0Parent=
//   Element1=LayoutCLIENTESNotas
//   Element1Kind=Item
//   Element1Parent=dxLayoutControlGroup_Root
//   Element1Caption=Notas:
//   ...
//
// Reading never trusts the file: missing or malformed keys take their defaults, an
// entry without a name is skipped, and a count beyond the entries present stops at the
// first missing one.

#include "data/result.h"

#include <QList>
#include <QSize>
#include <QString>

namespace velmora::forms {

struct LayoutArrangementEntry {
    enum class Kind { Item, Group, TabbedGroup };

    QString name;
    Kind kind = Kind::Item;
    QString parent;      // empty for the root group
    QString caption;
    bool visible = true;
    bool border = true;  // groups
    bool horizontal = false;  // groups
    QSize size;          // items; empty for the natural size
    int currentPage = -1;  // tabbed groups

    bool operator==(const LayoutArrangementEntry&) const = default;
};

struct LayoutArrangement {
    QList<LayoutArrangementEntry> entries;

    const LayoutArrangementEntry* find(const QString& name) const;  // ignores case
    bool operator==(const LayoutArrangement&) const = default;
};

inline const QString kLayoutSection = QStringLiteral("AnyForm");

// A missing file gives an empty arrangement (the designed one stays).
Result<LayoutArrangement> readLayoutArrangement(const QString& iniPath);
// Written atomically; a read-only file is never rewritten (an Error then).
Status writeLayoutArrangement(const QString& iniPath, const LayoutArrangement& arrangement);

LayoutArrangement parseLayoutArrangement(const QString& iniText);
QString layoutArrangementText(const LayoutArrangement& arrangement);

} // namespace velmora::forms
