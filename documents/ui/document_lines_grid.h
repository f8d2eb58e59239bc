#pragma once
// "Lista de conceptos": the lines grid of the document editor, over the document's
// lines in the order of Posicion. Cells are edited in place: Enter commits and moves
// on to the next cell, opening its editor; Tab does the same without leaving the
// grid, Ctrl+Tab leaves it; Escape inside a cell editor drops what was typed in the cell and goes no
// further (the editor window stays open). Enter in the "Código" cell of a new line
// hands the code to the editor (productCodeEntered), which asks the document for the
// next line. A line is dragged onto another to move it there (lineDropped).
//
// The keys are watched for the whole application while a cell editor of this grid
// has the focus, since window shortcuts (Esc closes the editor window) come first.

#include "documents/document_kind.h"
#include "documents/ui/document_lines_model.h"

#include <QTableView>

namespace velmora {
class DataModuleMain;
}

namespace velmora::documents::ui {

class DocumentLinesGrid : public QTableView {
    Q_OBJECT
public:
    DocumentLinesGrid(DataModuleMain& dm, const DocumentDescriptor& descriptor, QWidget* parent = nullptr);
    ~DocumentLinesGrid() override;

    DocumentLinesModel* linesModel() const { return m_model; }

    // The lines of the document now open.
    void setLines(recordset::RecordSet* lines);
    // Columns as the configuration wants them now: the description bound to
    // DescripcionRTF (rich text) or Descripcion, as a product drop-down or plain text,
    // "Lote" shown or not. Captions translated, with the configured labels.
    void configureColumns();
    int descriptionColumn() const;
    int codeColumn() const;
    // The first column the user writes in (the product code).
    int firstColumn() const;

    // Focuses `column` of `row`, gives the grid the focus and opens the cell's editor.
    void editCell(int row, int column);
    // The current line's first cell, its editor open.
    void editFirstCell();
    bool cellEditorOpen() const;

    // A line (by key) dropped on the line of `targetRow`: what a drop does.
    void dropLine(const QVariant& draggedKey, int targetRow);
    // The description column takes the grid's width left by the other columns.
    void fitDescription();

Q_SIGNALS:
    void productCodeEntered(const QString& code);
    void productSearchRequested();
    void lineDropped(int draggedPosition, int targetPosition);
    // A move to another line that the document refused (a fourth VAT rate...).
    void errorOccurred(const velmora::Error& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* openEditor() const;
    bool handleKey(QKeyEvent* key);
    void moveToNextCell();
    // The focus to the next (previous) control of the window outside the grid.
    void leaveGrid(bool forward);
    int nextColumn(int column) const;
    // The row under a drop position when it may take the dragged line.
    int dropRow(const QPoint& pos, const QMimeData* mime) const;
    void syncCurrent();

    DataModuleMain& m_dm;
    DocumentDescriptor m_desc;
    DocumentLinesModel* m_model;
    bool m_syncing = false;
};

} // namespace velmora::documents::ui
