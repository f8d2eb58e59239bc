#pragma once
// qGridCustomDrawCell: the focused-row colours every grid of the program uses. While
// the grid has the focus its focused cell is painted #7EB5ED and the rest of the row
// #E1E1E1; while it does not, every cell of the focused row is painted #E1E1E1, always
// with black text, so the row stays visible when the user works elsewhere in the window.

#include "data/result.h"

#include <QAbstractItemView>
#include <QModelIndex>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace velmora::forms {

inline constexpr QRgb kFocusedCellColor = 0x7EB5ED;
inline constexpr QRgb kUnfocusedRowColor = 0xE1E1E1;

// Adjusts the painting options of one cell of `view` (background, text colour, and the
// selection highlight, which the focused-row colours replace).
void qGridCustomDrawCell(const QAbstractItemView* view, const QModelIndex& index, QStyleOptionViewItem& option);

// A delegate that paints with qGridCustomDrawCell, for the view it paints in; every
// delegate of a grid column derives from it, so that no column loses the focused row.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject* parent = nullptr);

Q_SIGNALS:
    // A typed cell value was not written (not a number, not an entry of the list): the
    // cell keeps its value and the grid's owner tells the user.
    void valueRefused(const velmora::Error& error);

protected:
    void refuse(const velmora::Error& error) const { Q_EMIT const_cast<GridCellDelegate*>(this)->valueRefused(error); }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace velmora::forms
