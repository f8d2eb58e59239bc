/*
 * Shows a document's line record set in a table and drives its column layout, keyboard editing and
 * line reordering. setLines hands the record set to DocumentLinesModel. configureColumns then
 * hides the key and spare columns, puts the designed ones first with their captions and delegates,
 * and fitDescription gives the description the remaining width. The model keeps its own current
 * row. currentChanged asks the model to move there, which posts the line being left. syncCurrent
 * brings the view back to the model's row after inserts, removals, resets or a refused move, and
 * m_syncing stops that from feeding back. An application-wide event filter sends keys meant for
 * this grid or its editors to handleKey. Drags carry a line key and end in lineDropped, leaving
 * the actual move to the receiver.
 */
#include "documents/ui/document_lines_grid.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "documents/line_positions.h"
#include "documents/ui/document_line_delegates.h"
#include "forms/ui/main_config.h"
#include "forms/ui/related_components.h"
#include "forms/ui/repository_delegates.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

namespace velmora::documents::ui {

namespace {

// A type only this grid produces and accepts; the payload is the dragged line's key as UTF-8 text.
const QString kLineMime = QStringLiteral("application/x-velmora-document-line");

// The designed columns and their captions; any other column of the lines (a custom
// one of the field catalogue) shows under its own name.
struct DesignedColumn {
    // The field name looked up in the model; designed columns missing from the lines are skipped.
    const char* field;
    QString caption;
    const char* item;  // repository item of the cells; none for text
};
// The listed order is the visual order. Both description fields are listed, but configureColumns
// hides the one that UsarRTF does not select.
const DesignedColumn kColumns[] = {
    {"ID_PRODUCTOS", VTEXT("Código"), nullptr},   {"Lote", VTEXT("Lote"), nullptr},
    {"Descripcion", VTEXT("Descripción"), nullptr}, {"DescripcionRTF", VTEXT("Descripción"), nullptr},
    {"Cantidad", VTEXT("Cantidad"), "qFloat"},    {"Precio", VTEXT("Precio"), "qFloat"},
    {"Descuento", VTEXT("Descuento"), "qPercent2d"}, {"IVA", VTEXT("IVA"), "qPercent2d"},
    {"Importe", VTEXT("Importe"), "qMoney"},
};

} // namespace

DocumentLinesGrid::DocumentLinesGrid(DataModuleMain& dm, const DocumentDescriptor& descriptor, QWidget* parent)
    : QTableView(parent), m_dm(dm), m_desc(descriptor), m_model(new DocumentLinesModel(this))
{
    setObjectName(QStringLiteral("cxGridDetallesDBTableView1"));
    setModel(m_model);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell start editing it.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Drops are judged by dragMoveEvent and carried out by dropEvent, without an indicator line.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    verticalHeader()->setVisible(false);
    // Rows are the font height plus 10 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    horizontalHeader()->setHighlightSections(false);
    // Enter is this grid's own (next cell), never the program's Enter-as-Tab.
    setProperty("velmoraKeepsEnter", true);
    // Installed on the application so it sees keys sent to the cell editors, which are child
    // widgets, before they handle them; the destructor removes it.
    qApp->installEventFilter(this);
    // Queued, so syncCurrent runs from the event loop after the model change has been fully
    // delivered.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DocumentLinesGrid::syncCurrent, Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DocumentLinesGrid::syncCurrent, Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DocumentLinesGrid::syncCurrent, Qt::QueuedConnection);
}

DocumentLinesGrid::~DocumentLinesGrid() { qApp->removeEventFilter(this); }

void DocumentLinesGrid::setLines(recordset::RecordSet* lines)
{
    m_model->setDataSet(lines);
    // The existing rich delegate's record set pointer follows the new one.
    if (auto* rich = qobject_cast<RichDescriptionDelegate*>(itemDelegateForColumn(descriptionColumn())))
        rich->setLines(lines);
    configureColumns();
    syncCurrent();
}

int DocumentLinesGrid::descriptionColumn() const
{
    // A negative result, which fitDescription checks for, means the selected field is not among
    // the lines.
    const bool rich = m_dm.QueryConfiguracion().flag(QStringLiteral("UsarRTF"));
    return m_model->columnOf(rich ? QStringLiteral("DescripcionRTF") : QStringLiteral("Descripcion"));
}

int DocumentLinesGrid::codeColumn() const { return m_model->columnOf(QStringLiteral("ID_PRODUCTOS")); }

int DocumentLinesGrid::firstColumn() const
{
    const int code = codeColumn();
    // The code column when present, otherwise the first visible editable column in visual order.
    return code >= 0 ? code : nextColumn(-1);
}

void DocumentLinesGrid::configureColumns()
{
    const Configuration& cfg = m_dm.QueryConfiguracion();
    const forms::CaptionLabels labels = forms::CaptionLabels::fromConfiguration(cfg);
    const bool rich = cfg.flag(QStringLiteral("UsarRTF"));
    // Lote shows only when a lot label is configured; this overrides the hidden list below.
    const bool lote = !cfg.text(QStringLiteral("EtiquetaLote")).isEmpty();
    const QString companion = rich ? QStringLiteral("Descripcion") : QStringLiteral("DescripcionRTF");
    // The key, the link to the header, the position and the description not in use
    // stay hidden; every other column shows.
    const QStringList hidden{m_desc.lineKey(), m_desc.key, kPosicion, companion};
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The header's field-name role gives the field behind each column, matched without case.
        const QString field = m_model->headerData(c, Qt::Horizontal, forms::kFieldNameRole).toString();
        bool hide = hidden.contains(field, Qt::CaseInsensitive);
        if (field.compare(QLatin1String("Lote"), Qt::CaseInsensitive) == 0)
            hide = !lote;
        setColumnHidden(c, hide);
    }
    // Designed columns first, in their order, then the user's own.
    int visual = 0;
    for (const DesignedColumn& d : kColumns) {
        const int c = m_model->columnOf(QString::fromLatin1(d.field));
        if (c < 0)
            continue;
        // Only columns that are found take a visual slot, so absent designed columns leave no
        // gaps; for example, without Lote, Descripcion moves to position 1.
        horizontalHeader()->moveSection(horizontalHeader()->visualIndex(c), visual++);
        m_model->setHeaderData(c, Qt::Horizontal, labels.apply(m_dm.qLocalize(d.caption)));
        // A delegate owned by this grid is released when it is replaced; deleteLater defers the
        // deletion rather than destroying it inside this call.
        if (QAbstractItemDelegate* old = itemDelegateForColumn(c); old && old->parent() == this)
            old->deleteLater();
        QAbstractItemDelegate* delegate = nullptr;
        const QString field = QString::fromLatin1(d.field);
        if (field == QLatin1String("ID_PRODUCTOS")) {
            auto* code = new ProductCodeDelegate(this);
            connect(code, &ProductCodeDelegate::searchRequested, this, [this](QWidget* editor) {
                // The script fills the code; what was typed in the cell is dropped.
                closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                // The listener runs the product search.
                Q_EMIT productSearchRequested();
            });
            delegate = code;
        } else if (c == descriptionColumn()) {
            // The rich delegate starts with the current record set; the plain one shows the
            // product list unless NoListaProductos is set.
            delegate = rich ? static_cast<QAbstractItemDelegate*>(new RichDescriptionDelegate(m_dm, m_model->dataSet(), this))
                            : new DescriptionDelegate(m_dm, !cfg.flag(QStringLiteral("NoListaProductos")), this);
        } else if (d.item) {
            delegate = new forms::RepositoryDelegate(QString::fromLatin1(d.item), this);
        } else {
            delegate = new forms::GridCellDelegate(this);
        }
        setItemDelegateForColumn(c, delegate);
    }
    // Runs after hiding and reordering, because the description's width depends on the other
    // visible columns.
    fitDescription();
}

void DocumentLinesGrid::fitDescription()
{
    const int description = descriptionColumn();
    if (description < 0)
        return;
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (c != description && !isColumnHidden(c))
            others += columnWidth(c);
    // With a viewport of 900 and others totalling 500, the description gets 900 - 500 - 40 = 360;
    // if the others took 800, it stays at 160 and the grid scrolls.
    setColumnWidth(description, std::max(160, viewport()->width() - others - 40));
}

void DocumentLinesGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Refitted on every resize so the description absorbs the change.
    fitDescription();
}

int DocumentLinesGrid::nextColumn(int column) const
{
    QHeaderView* header = horizontalHeader();
    // Walks the visual order after the given column, or from the start when it is -1. Editability
    // is judged from row 0, and with no rows any visible column counts.
    for (int v = column < 0 ? 0 : header->visualIndex(column) + 1; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!isColumnHidden(c) && (m_model->flags(m_model->index(0, c)) & Qt::ItemIsEditable || m_model->rowCount() == 0))
            return c;
    }
    return -1;
}

QWidget* DocumentLinesGrid::openEditor() const
{
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    // The editor Qt keeps for the current cell, or null when nothing is being edited.
    return indexWidget(currentIndex()) ? indexWidget(currentIndex()) : nullptr;
}

bool DocumentLinesGrid::cellEditorOpen() const { return state() == QAbstractItemView::EditingState; }

void DocumentLinesGrid::editCell(int row, int column)
{
    // A negative row or column, or a row past the end, does nothing.
    if (row < 0 || column < 0 || row >= m_model->rowCount())
        return;
    setFocus(Qt::OtherFocusReason);
    const QModelIndex index = m_model->index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
    // A cell that cannot be edited is only made current.
    if (m_model->flags(index) & Qt::ItemIsEditable)
        edit(index);
}

// Starts on the model's current row, at the code column or the first editable one.
void DocumentLinesGrid::editFirstCell() { editCell(m_model->currentRow(), firstColumn()); }

void DocumentLinesGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Skipped while syncCurrent moves the view, so that syncing never asks the model to move.
    if (!m_syncing && current.isValid() && current.row() != m_model->currentRow()) {
        // Leaving a line posts it; a line the document refuses keeps the cursor.
        if (Status s = m_model->focusRow(current.row()); !s) {
            Q_EMIT errorOccurred(s.error());
            // Queued, so the view returns to the model's row after Qt finishes the current change.
            QMetaObject::invokeMethod(this, &DocumentLinesGrid::syncCurrent, Qt::QueuedConnection);
        }
    }
    QTableView::currentChanged(current, previous);
}

void DocumentLinesGrid::syncCurrent()
{
    const int row = m_model->currentRow();
    // There is nothing to do when the model has no current row or the view is already on it.
    if (row < 0 || row == currentIndex().row())
        return;
    // Keeps the column; with no valid current index it takes the first column, and -1 becomes 0.
    const int column = currentIndex().isValid() ? currentIndex().column() : firstColumn();
    m_syncing = true;
    setCurrentIndex(m_model->index(row, column < 0 ? 0 : column));
    m_syncing = false;
}

void DocumentLinesGrid::moveToNextCell()
{
    const QModelIndex current = currentIndex();
    int row = current.row();
    int column = nextColumn(current.column());
    if (column < 0) {
        if (row + 1 >= m_model->rowCount()) {
            // The end of the last line: the line is finished, the grid keeps the focus.
            if (Status s = m_model->focusRow(row); !s)
                Q_EMIT errorOccurred(s.error());
            // Each failure is reported, and the next step still runs.
            if (recordset::RecordSet* lines = m_model->dataSet())
                if (Status s = lines->checkBrowseMode(); !s)
                    Q_EMIT errorOccurred(s.error());
            return;
        }
        // Otherwise editing continues on the next line, at its first column.
        ++row;
        column = firstColumn();
    }
    editCell(row, column);
}

bool DocumentLinesGrid::handleKey(QKeyEvent* key)
{
    QWidget* editor = openEditor();
    const int k = key->key();
    // Ctrl+Tab and Ctrl+Shift+Tab commit and close an open editor before leaving.
    if ((k == Qt::Key_Tab || k == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the grid (Tab moves from cell to cell).
        if (editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        // Shift with Tab, or Backtab, moves backward.
        leaveGrid(k == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Ctrl, Alt or Meta with any other key is left alone; only plain, Shift and keypad keys are
    // handled below.
    if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    if (k == Qt::Key_Escape && editor) {
        // Only the cell's editor closes: the window stays open.
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        // A drop-down or pop-up editor closes first; the grid then moves on.
        if (auto* combo = editor ? qobject_cast<QComboBox*>(editor) : nullptr; combo && combo->view()->isVisible())
            combo->hidePopup();
        // Returning false lets the view's own Tab navigation move the cell.
        return false;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    if (auto* combo = editor ? qobject_cast<QComboBox*>(editor) : nullptr; combo && combo->view()->isVisible())
        return false;  // Enter chooses in the open drop-down
    const QModelIndex current = currentIndex();
    // Enter in the code cell of the model's insert row hands the typed code to productCodeEntered
    // instead of committing it.
    if (editor && current.column() == codeColumn() && m_model->isInsertRow(current.row())) {
        const QString code = ProductCodeDelegate::typedText(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        Q_EMIT productCodeEntered(code);
        return true;
    }
    if (editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        // If the model reports an error text after the commit, the error is shown and the same
        // cell is reopened.
        if (!m_model->lastError().text.isEmpty()) {
            Q_EMIT errorOccurred(m_model->lastError());
            editCell(current.row(), current.column());
            return true;
        }
        moveToNextCell();
        return true;
    }
    // With no editor open, Enter opens the current cell if it is editable, and otherwise moves on.
    if (current.isValid() && (m_model->flags(current) & Qt::ItemIsEditable)) {
        edit(current);
        return true;
    }
    moveToNextCell();
    return true;
}

void DocumentLinesGrid::leaveGrid(bool forward)
{
    QWidget* w = this;
    do {
        // Follows the focus chain, skipping the grid's own children and widgets that are hidden,
        // disabled or not reachable by Tab. If it wraps back to the grid, the focus stays where it
        // is.
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != this && (w == this || isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() ||
                           !w->isEnabled()));
    if (w != this)
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool DocumentLinesGrid::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // ShortcutOverride is watched as well, so Escape can be claimed before the window's shortcuts.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && isVisible()) {
        QWidget* focus = QApplication::focusWidget();
        const bool mine = focus && (focus == this || isAncestorOf(focus));
        // Each key once, where it is delivered first.
        if (mine && watched == focus) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (type == QEvent::ShortcutOverride) {
                // Escape in a cell editor is the cell's, not the window's Close.
                if (key->key() == Qt::Key_Escape && cellEditorOpen()) {
                    // Accepting the override makes Qt deliver Escape as a key press, which
                    // handleKey uses to close only the editor.
                    event->accept();
                    return true;
                }
            } else if (handleKey(key)) {
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- drag and drop

void DocumentLinesGrid::startDrag(Qt::DropActions)
{
    const QModelIndex current = currentIndex();
    // No drag starts without a current cell or while an editor is open.
    if (!current.isValid() || cellEditorOpen())
        return;
    auto* mime = new QMimeData;
    mime->setData(kLineMime, m_model->keyOf(current.row(), m_desc.lineKey()).toString().toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag only carries the key; the reorder happens through lineDropped.
    drag->exec(Qt::MoveAction);
}

int DocumentLinesGrid::dropRow(const QPoint& pos, const QMimeData* mime) const
{
    // Gives -1 for foreign data, for a point outside the rows, or for the dragged line itself.
    if (!mime || !mime->hasFormat(kLineMime))
        return -1;
    const QModelIndex over = indexAt(pos);
    if (!over.isValid())
        return -1;
    const QString dragged = QString::fromUtf8(mime->data(kLineMime));
    // Compared by key, so dropping a line onto itself is refused.
    if (m_model->keyOf(over.row(), m_desc.lineKey()).toString() == dragged)
        return -1;
    return over.row();
}

void DocumentLinesGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kLineMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DocumentLinesGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropRow(event->position().toPoint(), event->mimeData()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DocumentLinesGrid::dropEvent(QDropEvent* event)
{
    const int row = dropRow(event->position().toPoint(), event->mimeData());
    if (row < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropLine(QString::fromUtf8(event->mimeData()->data(kLineMime)), row);
}

void DocumentLinesGrid::dropLine(const QVariant& draggedKey, int targetRow)
{
    // The row is looked up again from the key; a key no longer present yields -1, and nothing
    // happens.
    const int from = m_model->rowOfKey(draggedKey, m_desc.lineKey());
    if (from < 0 || targetRow < 0 || from == targetRow)
        return;
    // Sends the model's positions of the two lines rather than row numbers.
    Q_EMIT lineDropped(m_model->positionOf(from), m_model->positionOf(targetRow));
}

} // namespace velmora::documents::ui
