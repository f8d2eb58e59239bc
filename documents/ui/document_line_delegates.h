#pragma once
// The cell editors of the lines grid that the shared repository does not have: the
// product code with its search button, the description as a drop-down of product
// names, and the rich description, shown formatted and edited in a pop-up holding the
// product editor's description panel.

#include "forms/ui/grid_cell_painter.h"

#include <QPointer>

namespace velmora {
class DataModuleMain;
namespace recordset {
class RecordSet;
}
} // namespace velmora

namespace velmora::documents::ui {

// "Código": a text with a button; the button asks for the product search.
class ProductCodeDelegate : public forms::GridCellDelegate {
    Q_OBJECT
public:
    explicit ProductCodeDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The text typed in an editor this delegate made.
    static QString typedText(QWidget* editor);

Q_SIGNALS:
    void searchRequested(QWidget* editor);
};

// "Descripción" without rich text: an editable drop-down of the products' names (at
// least 200 pixels high), or plain text when the settings say NoListaProductos.
class DescriptionDelegate : public forms::GridCellDelegate {
    Q_OBJECT
public:
    DescriptionDelegate(DataModuleMain& dm, bool productList, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    DataModuleMain& m_dm;
    bool m_productList;
};

// "Descripción" with rich text (UsarRTF): painted formatted; edited in a pop-up over
// the cell holding the description panel of the product editor, bound to
// DescripcionRTF of the current line of `lines` (the panel writes it when it loses
// the focus).
class RichDescriptionDelegate : public forms::GridCellDelegate {
    Q_OBJECT
public:
    RichDescriptionDelegate(DataModuleMain& dm, recordset::RecordSet* lines, QObject* parent = nullptr);
    void setLines(recordset::RecordSet* lines);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DataModuleMain& m_dm;
    QPointer<recordset::RecordSet> m_lines;
};

// The plain text of a rich description, for cells and the details pane.
QString richDescriptionText(const QString& rtf);

} // namespace velmora::documents::ui
