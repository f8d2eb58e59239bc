#pragma once
// The customization dialog of a layout control: a tree of its groups and items where
// the user drags elements between groups, moves them up and down, hides and shows
// them, renames captions, sets an item's size and adds groups. Aceptar applies the
// result to the control; Cancelar leaves it as it was.

#include "forms/layout_arrangement.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class QSpinBox;

namespace velmora::forms {

class LayoutControl;

class LayoutCustomizer : public QDialog {
    Q_OBJECT
public:
    explicit LayoutCustomizer(LayoutControl* control);

    // The arrangement the tree shows now (what Aceptar applies).
    LayoutArrangement editedArrangement() const;
    QTreeWidget* tree() const { return m_tree; }

    void moveSelected(int delta);
    void addGroup();
    // Aceptar: the tree's arrangement applied to the control.
    void accept() override;

private:
    void fill();
    void selectionChanged();

    LayoutControl* m_control;
    QTreeWidget* m_tree;
    QSpinBox* m_width;
    QSpinBox* m_height;
    LayoutArrangement m_original;
    int m_newGroups = 0;
};

} // namespace velmora::forms
