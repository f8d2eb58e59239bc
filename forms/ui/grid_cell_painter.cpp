#include "forms/ui/grid_cell_painter.h"

#include <QColor>
#include <QPalette>
#include <QStyle>

namespace velmora::forms {

void qGridCustomDrawCell(const QAbstractItemView* view, const QModelIndex& index, QStyleOptionViewItem& option)
{
    if (!view)
        return;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || index.row() != current.row())
        return;
    // The rest of the focused row keeps the row colour while the grid has the focus,
    // rather than the style's selection highlight.
    const bool focusedCell = view->hasFocus() && index.column() == current.column();
    option.backgroundBrush = QColor(focusedCell ? kFocusedCellColor : kUnfocusedRowColor);
    // The colours replace the style's selection highlight for these cells.
    option.state &= ~QStyle::State_Selected;
    option.state &= ~QStyle::State_HasFocus;
    option.palette.setColor(QPalette::Text, Qt::black);
    option.palette.setColor(QPalette::HighlightedText, Qt::black);
}

GridCellDelegate::GridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The view paints through its delegates and names itself in the option.
    qGridCustomDrawCell(qobject_cast<const QAbstractItemView*>(option->widget), index, *option);
}

} // namespace velmora::forms
