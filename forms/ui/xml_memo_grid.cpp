/*
 * Shows an XML data packet held in one memo field of a record as an editable nested grid with a
 * toolbar of row commands. The constructor parents a RecordSet and DataSource to the window (or to
 * this frame when there is none), builds the view and its RecordSetTableModel, and loads the
 * template packet, which is Valores with its column parameters removed. load() copies the field's
 * XML into the nested set and rebuilds the columns, and store() writes the nested rows back into
 * the field. applyColumns() picks a delegate for each column from the parameters in Valores, then
 * applyLayout() lays the user's stored arrangement over the result. NoDBAwareComponents drives
 * load or store for every such grid under a parent.
 */
#include "forms/ui/xml_memo_grid.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/recordset/data_packet.h"
#include "data/recordset/query.h"
#include "data/recordset/record_set.h"
#include "forms/edit_repository.h"
#include "forms/field_catalogue.h"
#include "forms/ui/db_grid_model.h"
#include "forms/ui/grid_cell_painter.h"
#include "forms/ui/main_config.h"
#include "forms/ui/repository_delegates.h"

#include <QApplication>
#include <functional>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace velmora::forms {

using recordset::DataSetState;
using recordset::FieldKind;

// Enter outside an editor moves to the next visible cell, wrapping to the first visible column of
// the next row and from the last row back to row 0. Example: 3 rows, 4 columns, column 3 hidden,
// current cell (2,2): col becomes 3, which is hidden, then 4, so col resets to 0 and row becomes
// (2+1)%3 = 0, giving (0,0). With no current cell the first visible column of row 0 is taken.
void XmlMemoGridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState && model()) {
        const QModelIndex at = currentIndex();
        const int rows = model()->rowCount();
        const int cols = model()->columnCount();
        if (rows > 0 && cols > 0) {
            int row = at.isValid() ? at.row() : 0;
            int col = at.isValid() ? at.column() + 1 : 0;
            while (col < cols && isColumnHidden(col))
                ++col;
            // Reached when no visible column lies right of the current one; if every column is
            // hidden, col stays at cols and the current cell does not change.
            if (col >= cols) {
                col = 0;
                row = (row + 1) % rows;
                while (col < cols && isColumnHidden(col))
                    ++col;
            }
            if (col < cols)
                setCurrentIndex(model()->index(row, col));
        }
        // Enter is consumed even when the model has no rows or columns, so the base class never
        // handles it outside editing.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

XmlMemoGrid::XmlMemoGrid(QWidget* window, Database& db, const QString& table, const QString& field,
                         const QString& valores, DataSource* record, DataSource* lookupMaster, QWidget* parent)
    : QFrame(parent), m_db(db), m_window(window), m_table(table), m_field(field), m_valores(valores),
      m_template(stripColumnParams(valores)), m_record(record), m_lookupMaster(lookupMaster)
{
    setObjectName(names::panel(table, field));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);

    // With a window the record set and data source are children of the window, so they are
    // destroyed with it rather than with this frame.
    QObject* owner = window ? static_cast<QObject*>(window) : this;
    m_set = new recordset::RecordSet(owner);
    m_set->setName(names::memoDataSet(table, field));
    m_source = new DataSource(owner, QStringLiteral("DataSource") + names::memoDataSet(table, field));
    m_source->setDataSet(m_set);
    // Changes in the nested rows reach the list's script as the record's own do.
    if (lookupMaster)
        m_source->setHandlers(lookupMaster->handlers());

    m_navigator = new QToolBar(this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator"));
    m_navigator->setIconSize(QSize(16, 16));
    // Each action calls a member function or a lambda taking the grid through std::invoke; a
    // failed Status is reported through errorOccurred instead of being returned.
    auto add = [this](const QString& text, auto slot) {
        QAction* a = m_navigator->addAction(uiText(text));
        connect(a, &QAction::triggered, this, [this, slot] {
            Status s = std::invoke(slot, this);
            if (!s)
                Q_EMIT errorOccurred(s.error());
        });
    };
    add(VTEXT("Insertar"), &XmlMemoGrid::appendRow);
    add(VTEXT("Eliminar"), &XmlMemoGrid::deleteRow);
    add(VTEXT("Editar"), [](XmlMemoGrid* g) -> Status { return g->m_set->edit(); });
    add(VTEXT("Guardar"), &XmlMemoGrid::postRow);
    // Cancel has nothing to report, so it always yields success.
    add(VTEXT("Cancelar"), [](XmlMemoGrid* g) -> Status {
        g->cancelRow();
        return {};
    });

    m_grid = new XmlMemoGridView(this);
    m_grid->setObjectName(names::control(table, field));
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setTabKeyNavigation(true);
    m_grid->setWordWrap(true);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->horizontalHeader()->setFixedHeight(20);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(button); outline: 0; }"));
    m_grid->setWhatsThis(field);
    m_grid->setItemDelegate(new GridCellDelegate(m_grid));

    m_model = new RecordSetTableModel(m_grid);
    m_model->setObjectName(names::view(table, field));
    m_model->setDataSet(m_set);
    m_grid->setModel(m_model);
    connect(m_model, &RecordSetTableModel::writeFailed, this, &XmlMemoGrid::errorOccurred);
    auto* level = new QObject(m_grid);
    level->setObjectName(names::level(table, field));
    // Moving the current cell to another row moves the record set's cursor as well, so Edit,
    // Delete and Save act on the row the user sees as current.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_model->focusRow(current.row());
            });

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(0);
    box->addWidget(m_navigator);
    box->addWidget(m_grid, 1);

    // The packet of Valores is the grid's data until a record is loaded.
    if (Status s = m_set->setXmlData(m_template); !s)
        Q_EMIT errorOccurred(s.error());
    // Columns are built for the template's fields; load() rebuilds them whenever a record brings
    // another packet.
    applyColumns();
}

void XmlMemoGrid::applyColumns()
{
    // The per-column delegates of the previous packet are removed first because the new packet may
    // have other fields; deleteLater defers their destruction until the event loop runs again.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (QAbstractItemDelegate* old = m_grid->itemDelegateForColumn(c)) {
            m_grid->setItemDelegateForColumn(c, nullptr);
            old->deleteLater();
        }
    }
    // Column parameters come from the field's own Valores: a stored packet may lack them.
    QVariantMap params;
    // A Valores that cannot be read leaves params empty, so every column is shown with its own
    // caption and no editor.
    if (Result<recordset::DataPacket> p = recordset::readDataPacket(m_valores); p)
        params = p->params;
    for (int c = 0; c < m_set->fieldCount(); ++c) {
        recordset::Field* f = m_set->field(c);
        const PacketColumn pc = packetColumnFor(params, f->fieldName());
        // A column is hidden only when its parameters say so explicitly; no visibility setting
        // means shown.
        m_grid->setColumnHidden(c, pc.visible.has_value() && !*pc.visible);
        if (pc.label)
            m_model->setCaption(c, *pc.label);
        QString item;
        // Float fields default to the qFloat item; an editor named in the parameters and present
        // in the shared repository replaces it.
        if (f->kind() == FieldKind::Float)
            item = QStringLiteral("qFloat");
        if (!pc.editor.isEmpty() && EditRepository::shared().contains(pc.editor))
            item = pc.editor;
        QAbstractItemDelegate* delegate = nullptr;
        // ComboBox and LookupComboBox are checked before the repository item, so a Float field
        // with editor ComboBox gets a ComboDelegate whose choices are editorValues split at ';'.
        if (pc.editor == QLatin1String("ComboBox")) {
            delegate = new ComboDelegate(pc.editorValues.split(QLatin1Char(';')), m_grid);
        } else if (pc.editor == QLatin1String("LookupComboBox")) {
            // The lookup query runs the SQL held in editorValues, linked to the lookup master's
            // data set when there is one; if it fails to open, the error is reported and the
            // delegate is still built from whatever field definitions the query has.
            QObject* owner = m_window ? static_cast<QObject*>(m_window.data()) : this;
            auto* q = new recordset::Query(m_db, owner);
            q->setName(names::control(m_table, m_field) + f->fieldName() + QStringLiteral("Q"));
            q->setSql(pc.editorValues);
            if (m_lookupMaster)
                q->setMaster(m_lookupMaster->dataSet());
            if (Status s = q->open(); !s)
                Q_EMIT errorOccurred(s.error());
            QStringList columns;
            for (const auto& d : q->fieldDefs())
                columns << d.name;
            const LookupFields lf = lookupFieldsFor(columns, f->fieldName());
            delegate = new LookupDelegate(q, lf.keyField, lf.listField, m_grid);
        } else if (item == QLatin1String("qMemo")) {
            delegate = new RepositoryDelegate(QStringLiteral("qMemoPopup"), m_grid);
        } else if (!item.isEmpty() && item != QLatin1String("qCheckBox")) {
            delegate = new RepositoryDelegate(item, m_grid);
        }
        if (delegate) {
            delegate->setObjectName(names::control(m_table, m_field) + f->fieldName());
            // Only delegates derived from GridCellDelegate can refuse a value, and that refusal is
            // passed on as errorOccurred.
            if (auto* cell = qobject_cast<GridCellDelegate*>(delegate))
                connect(cell, &GridCellDelegate::valueRefused, this, &XmlMemoGrid::errorOccurred);
            m_grid->setItemDelegateForColumn(c, delegate);
        }
    }
    // The stored layout comes last so the user's arrangement overrides the visibility set from the
    // parameters.
    applyLayout();
}

QString XmlMemoGrid::viewName() const { return names::view(m_table, m_field); }

// Columns are listed in on-screen (visual) order; a hidden column gets width -1, and a header
// section without a field is skipped.
GridColumns XmlMemoGrid::columns() const
{
    GridColumns out;
    QHeaderView* header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        recordset::Field* f = c >= 0 && c < m_set->fieldCount() ? m_set->field(c) : nullptr;
        if (!f)
            continue;
        GridColumn column;
        column.name = names::control(m_table, m_field) + f->fieldName();
        column.fieldName = f->fieldName();
        column.caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        column.visible = !m_grid->isColumnHidden(c);
        column.width = column.visible ? m_grid->columnWidth(c) : -1;
        out.append(column);
    }
    return out;
}

Status XmlMemoGrid::storeLayout(const GridLayoutStore& store, const QString& className) const
{
    return store.store(className, viewName(), columns());
}

Status XmlMemoGrid::restoreLayout(const GridLayoutStore& store, const QString& className)
{
    // The loaded layout is kept so that every later load() can lay it over the rebuilt columns
    // again; this method always reports success.
    m_layout = store.load(className, viewName());
    applyLayout();
    return {};
}

// Loading a record rebuilds the columns from the packet; the user's arrangement is laid
// over them again each time.
void XmlMemoGrid::applyLayout()
{
    if (!m_layout)
        return;
    GridColumns current = columns();
    GridLayoutStore::restoreInto(current, *m_layout, false);
    QHeaderView* header = m_grid->horizontalHeader();
    // Field names are compared case-insensitively; a stored field the current packet lacks gives
    // -1 and is skipped.
    auto sectionOf = [this](const QString& fieldName) {
        for (int c = 0; c < m_set->fieldCount(); ++c)
            if (m_set->field(c)->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    for (int i = 0; i < current.size(); ++i) {
        const int c = sectionOf(current[i].fieldName);
        if (c < 0)
            continue;
        // Moving entry i to visual position i, in list order, builds the stored order from left to
        // right: for the list [B, A], B moves to 0 and then A to 1.
        header->moveSection(header->visualIndex(c), i);
        m_grid->setColumnHidden(c, !current[i].visible);
        // Only positive widths of visible columns are applied, so the -1 kept for hidden columns
        // never reaches setColumnWidth.
        if (current[i].visible && current[i].width > 0)
            m_grid->setColumnWidth(c, current[i].width);
    }
}

Status XmlMemoGrid::load()
{
    QString xml;
    // No record, no such field or an empty record set all leave xml empty, and blank XML loads the
    // template.
    if (m_record && m_record->dataSet()) {
        if (recordset::Field* f = m_record->dataSet()->findField(m_field); f && !m_record->dataSet()->isEmpty())
            xml = f->asString();
    }
    // Painting is suspended while the packet and its columns are replaced.
    m_grid->setUpdatesEnabled(false);
    Status s = m_set->setXmlData(xml.trimmed().isEmpty() ? m_template : xml);
    if (!s) {
        // A damaged value shows the empty template rather than the previous record's rows.
        (void)m_set->setXmlData(m_template);
    }
    applyColumns();
    m_grid->setUpdatesEnabled(true);
    // The caller receives the original failure even though the template is now shown.
    return s;
}

Status XmlMemoGrid::store()
{
    // Without a record there is nowhere to write, so nothing happens and success is returned.
    if (!m_record || !m_record->dataSet())
        return {};
    recordset::RecordSet* record = m_record->dataSet();
    recordset::Field* f = record->findField(m_field);
    if (!f)
        return Error(VTEXT("No se encuentra el campo %1."), {m_field});
    if (m_set->active()) {
        // An unfinished row edit has to be settled first; if that fails, nothing is written to the
        // record.
        if (Status s = m_set->checkBrowseMode(); !s)
            return s;
        m_set->mergeChangeLog();
    }
    // An inactive or empty nested set is written as an empty string rather than as an empty
    // packet.
    const QString value = (m_set->active() && !m_set->isEmpty()) ? m_set->xmlData() : QString();
    // The write is skipped when the text is unchanged, except that an empty value over a non-null
    // field is still written; a null field with an empty value is left alone.
    if (f->asString() == value && !(value.isEmpty() && !f->isNull()))
        return {};
    // Only a browsing record is put into edit; one already inserting or editing takes the value as
    // it is.
    if (record->state() == DataSetState::Browse) {
        if (Status s = record->edit(); !s)
            return s;
    }
    return f->setValue(value);
}

Status XmlMemoGrid::appendRow()
{
    if (Status s = m_set->append(); !s)
        return s;
    // The appended row is taken to be the model's last row.
    const int row = m_model->rowCount() - 1;
    // The first cell of a new row takes the focus.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c)) {
            m_grid->setCurrentIndex(m_model->index(row, c));
            break;
        }
    return {};
}

Status XmlMemoGrid::deleteRow()
{
    if (m_set->isEmpty() && m_set->state() != DataSetState::Insert)
        return {};
    // A row that was never posted is cancelled instead of deleted.
    if (m_set->state() == DataSetState::Insert) {
        m_set->cancel();
        return {};
    }
    const QModelIndex at = m_grid->currentIndex();
    // The record set's cursor is moved to the current cell's row so that row is the one deleted.
    if (at.isValid())
        m_model->focusRow(at.row());
    return m_set->deleteRecord();
}

Status XmlMemoGrid::postRow()
{
    if (m_set->state() == DataSetState::Browse)
        return {};
    return m_set->post();
}

void XmlMemoGrid::cancelRow()
{
    m_set->cancel();
}

// When a window closes without the application terminating, web views are first pointed at a blank
// page. Then each XmlMemoGrid under the parent stores into its record (closing) or loads from it
// (opening); the first failure is returned and the remaining grids are skipped.
Status NoDBAwareComponents(QObject* parent, bool closing, bool terminating)
{
    if (!parent)
        return {};
    if (closing && !terminating)
        for (QWebEngineView* view : parent->findChildren<QWebEngineView*>())
            view->setUrl(QUrl(QStringLiteral("about:blank")));
    for (XmlMemoGrid* grid : parent->findChildren<XmlMemoGrid*>()) {
        Status s = closing ? grid->store() : grid->load();
        if (!s)
            return s;
    }
    return {};
}

} // namespace velmora::forms
