/*
 * A table view over a server-mode source, reached through a presentation model. The view keeps the
 * designed column list (m_columns) and maps it onto the header: column order, visibility, width,
 * lookup texts and per-column delegates. columns() reads the user's arrangement back into that
 * list. Sorting and filtering are handed to the source rather than done in the view. The focused
 * row is found again by its key after each re-read. Model resets would drop the header
 * arrangement, so the view saves it just before a reset and applies it again afterwards, with
 * m_applying guarding its own resets.
 */
#include "forms/ui/server_mode_grid_view.h"

#include "data/localization/shown_text.h"
#include "forms/ui/grid_cell_painter.h"
#include "forms/ui/grid_presentation_model.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace velmora::forms {

ServerModeGridView::ServerModeGridView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("cxGrid1ServerModeTableView1"));
    m_presentation = new GridPresentationModel(this);
    setModel(m_presentation);
    setItemDelegate(new GridCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setSortingEnabled(false); // sorting goes to the database through headerClicked
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6, for example 20 pixels for a 14-pixel
    // font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 shows no sort arrow until applyColumns() sets the database's sort.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ServerModeGridView::headerClicked);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, &ServerModeGridView::headerMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Q_EMIT contextMenuRequested(viewport()->mapToGlobal(pos)); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                Q_EMIT focusedRowChanged(current.isValid() ? current.row() : -1);
                viewport()->update();
            });
    // A reset (sort, filter, refresh) clears the header's arrangement: keep what the
    // user made of it and put it back afterwards.
    connect(m_presentation, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // m_applying is set while the view itself resets the model, so the old header arrangement
        // is not taken as the new one.
        if (!m_applying && m_source && m_source->columnCount() > 0)
            m_columns = columns();
    });
    connect(m_presentation, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_applying)
            applyColumns();
    });
}

ServerModeGridView::~ServerModeGridView() = default;

QString ServerModeGridView::tr_(const QString& text) const
{
    return m_localize ? m_localize(text) : text;
}

Status ServerModeGridView::report(Status s)
{
    // The status is returned unchanged, so a caller can both report an error and pass it on.
    if (!s.ok())
        Q_EMIT errorOccurred(s.error());
    return s;
}

void ServerModeGridView::setSource(ServerModeSource* source)
{
    if (m_source == source)
        return;
    // Every connection from the previous source to this view is cut, not only errorOccurred.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_presentation->setSourceModel(source);
    if (source)
        connect(source, &ServerModeSource::errorOccurred, this, &ServerModeGridView::errorOccurred);
    applyColumns();
}

void ServerModeGridView::setColumns(const GridColumns& columns)
{
    m_columns = columns;
    if (m_source) {
        // Sort and filters designed into the columns reach the database.
        QMap<QString, QString> filters;
        // A column with an empty field name or filter text sends no filter. When two columns share
        // a field, the later filter replaces the earlier one in the map.
        for (const GridColumn& c : m_columns)
            if (!c.fieldName.isEmpty() && !c.filterText.isEmpty())
                filters.insert(c.fieldName, c.filterText);
        // The re-read must not take the header's old arrangement for the new columns.
        m_applying = true;
        const Status s = m_source->setSortAndFilters(sortSpecsOf(m_columns), filters);
        m_applying = false;
        (void)report(s);
    }
    // Runs after the flag is cleared, because the reset handler skipped the re-apply.
    applyColumns();
}

GridColumns ServerModeGridView::columns() const
{
    GridColumns shown;
    GridColumns rest;
    QList<std::pair<int, GridColumn>> byVisual;
    // Each column is taken by value, so m_columns itself is not changed here.
    for (GridColumn c : m_columns) {
        const int section = m_source ? m_source->fieldIndex(c.fieldName) : -1;
        // Columns whose field the source does not have keep their stored values and go to the end,
        // in their original order.
        if (section < 0) {
            rest.append(c);
            continue;
        }
        c.visible = !isColumnHidden(section);
        // A hidden column keeps the width it last had, since a hidden section has no width of its
        // own.
        if (c.visible)
            c.width = columnWidth(section);
        c.filterText = m_source->columnFilter(c.fieldName);
        c.sortIndex = -1;
        const QList<SortSpec> sort = m_source->sortOrder();
        // The match ignores case. With a sort of [Name ascending, Date descending], the Date
        // column gets sortIndex 1 and descending order.
        for (int i = 0; i < sort.size(); ++i)
            if (sort[i].field.compare(c.fieldName, Qt::CaseInsensitive) == 0) {
                c.sortIndex = i;
                c.sortOrder = sort[i].order;
            }
        byVisual.append({horizontalHeader()->visualIndex(section), c});
    }
    // Columns follow the header's visual order; the stable sort keeps list order for equal
    // indexes.
    std::stable_sort(byVisual.begin(), byVisual.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : byVisual)
        shown.append(p.second);
    return shown + rest;
}

int ServerModeGridView::addAllFieldColumns()
{
    if (!m_source)
        return 0;
    // Takes the user's current arrangement first, so the added columns are appended to it rather
    // than to the design.
    m_columns = columns();
    const int added = AddAllFieldsToQueries(m_columns, m_source->fieldNames(), objectName());
    // Nothing is re-applied when no column was added.
    if (added > 0)
        applyColumns();
    return added;
}

void ServerModeGridView::setLocalize(Localize localize)
{
    m_localize = localize;
    m_presentation->setLocalize(std::move(localize));
}

void ServerModeGridView::setColumnDelegateFactory(DelegateFactory factory)
{
    m_delegateFactory = std::move(factory);
    applyColumns();
}

void ServerModeGridView::applyColumns()
{
    m_applying = true;
    m_presentation->setColumns(m_columns);
    // Each old column delegate is first removed from every section that uses it, then deleted
    // later rather than at once.
    for (QAbstractItemDelegate* d : std::as_const(m_columnDelegates)) {
        for (int s = 0; s < model()->columnCount(); ++s)
            if (itemDelegateForColumn(s) == d)
                setItemDelegateForColumn(s, nullptr);
        d->deleteLater();
    }
    m_columnDelegates.clear();

    const int count = m_source ? m_source->columnCount() : 0;
    QHeaderView* header = horizontalHeader();
    // Order: designed columns first, in their order; fields without a column stay hidden.
    int visual = 0;
    QList<bool> placed(count, false);
    for (const GridColumn& c : std::as_const(m_columns)) {
        const int section = m_source ? m_source->fieldIndex(c.fieldName) : -1;
        // Only the first column for a field is applied; a second column of the same field is
        // skipped.
        if (section < 0 || placed[section])
            continue;
        placed[section] = true;
        // Example with sections A=0, B=1, C=2 and columns [C, A]: C moves from visual 2 to visual
        // 0, and A, now at visual 1, stays. B has no column and is hidden below.
        const int from = header->visualIndex(section);
        if (from != visual)
            header->moveSection(from, visual);
        ++visual;
        setColumnHidden(section, !c.visible);
        if (c.visible && c.width > 0)
            setColumnWidth(section, c.width);
        // Loaded only when the column has lookup SQL, no display text, no list yet, and the source
        // has a database. The first result column is the key and the second the shown text. A
        // failed query is reported, and the other columns are still applied.
        if (!c.lookupSql.isEmpty() && !c.displayText && !m_presentation->hasLookup(c.fieldName) && m_source->database()) {
            // A lookup list is small (payment methods, countries): read once.
            QHash<QString, QString> texts;
            Result<QSqlQuery> q = m_source->database()->select(c.lookupSql);
            if (q) {
                while (q->next())
                    texts.insert(q->value(0).toString(), q->value(1).toString());
                m_presentation->setLookup(c.fieldName, std::move(texts));
            } else {
                Q_EMIT errorOccurred(q.error());
            }
        }
        // Delegates are made only for visible columns; a factory returning null leaves the view's
        // default delegate on that column.
        if (c.visible && m_delegateFactory) {
            if (QAbstractItemDelegate* d = m_delegateFactory(c, this)) {
                setItemDelegateForColumn(section, d);
                m_columnDelegates.append(d);
            }
        }
    }
    for (int s = 0; s < count; ++s)
        if (!placed[s])
            setColumnHidden(s, true);

    // The header shows the database's sort.
    const QList<SortSpec> sort = m_source ? m_source->sortOrder() : QList<SortSpec>();
    // Only the first sort field gets the arrow; with no sort the section is -1, which shows no
    // arrow.
    const int sortSection = sort.isEmpty() ? -1 : m_source->fieldIndex(sort.first().field);
    header->setSortIndicator(sortSection, sort.isEmpty() ? Qt::AscendingOrder : sort.first().order);
    m_applying = false;
}

// ---------------------------------------------------------------------------------------
// Focus

int ServerModeGridView::focusedRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QVariantList ServerModeGridView::focusedKey() const
{
    const int row = focusedRow();
    return m_source && row >= 0 ? m_source->keyOfRow(row) : QVariantList();
}

bool ServerModeGridView::focusRow(int row)
{
    // Returns false, leaving the focus unchanged, for a missing source or a row out of range.
    if (!m_source || row < 0 || row >= m_source->rowCount())
        return false;
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    // A hidden or missing current column is replaced by the first visible one in visual order, or
    // by column 0 when all are hidden.
    if (column < 0 || isColumnHidden(column)) {
        column = -1;
        for (int v = 0; v < horizontalHeader()->count() && column < 0; ++v) {
            const int s = horizontalHeader()->logicalIndex(v);
            if (!isColumnHidden(s))
                column = s;
        }
    }
    if (column < 0)
        column = 0;
    const QModelIndex i = model()->index(row, column);
    setCurrentIndex(i);
    scrollTo(i);
    return true;
}

bool ServerModeGridView::focusKey(const QVariantList& key)
{
    if (!m_source || key.isEmpty())
        return false;
    Result<int> row = m_source->rowOfKey(key);
    // A failed lookup and a key that is no longer listed both return false.
    if (!row || *row < 0)
        return false;
    return focusRow(*row);
}

QVariant ServerModeGridView::currentValue(const QString& fieldName) const
{
    const int row = focusedRow();
    if (!m_source || row < 0 || m_source->fieldIndex(fieldName) < 0)
        return {};
    return m_source->value(row, fieldName);
}

Status ServerModeGridView::refreshKeepingFocus(const QVariantList& key)
{
    if (!m_source)
        return Status::success();
    // An empty key means the focused row's key, taken before the re-read.
    const QVariantList wanted = key.isEmpty() ? focusedKey() : key;
    const int oldRow = focusedRow();
    // An open source is refreshed; a closed one is opened.
    Status s = m_source->isOpen() ? m_source->refresh() : m_source->open();
    if (!s.ok())
        return report(s);
    if (!wanted.isEmpty() && focusKey(wanted))
        return s;
    // The record left the list: the row that took its place keeps the focus.
    if (m_source->rowCount() > 0)
        focusRow(std::clamp(oldRow, 0, m_source->rowCount() - 1));
    return s;
}

void ServerModeGridView::fitColumns()
{
    for (int s = 0; s < horizontalHeader()->count(); ++s)
        if (!isColumnHidden(s))
            resizeColumnToContents(s); // header and the rows on screen only
}

// ---------------------------------------------------------------------------------------
// Sorting and filtering

Status ServerModeGridView::sortByField(const QString& fieldName, Qt::SortOrder order)
{
    if (!m_source)
        return Status::success();
    const QVariantList key = focusedKey();
    // An empty field name clears the sort.
    Status s = fieldName.isEmpty() ? m_source->setSortOrder({}) : m_source->setSortOrder({{fieldName, order}});
    if (!s.ok())
        return report(s);
    // The same record is focused again, since sorting moves it to another row.
    if (!key.isEmpty())
        focusKey(key);
    return s;
}

Status ServerModeGridView::setColumnFilter(const QString& fieldName, const QString& text)
{
    if (!m_source)
        return Status::success();
    const QVariantList key = focusedKey();
    Status s = m_source->setColumnFilter(fieldName, text);
    if (!s.ok())
        return report(s);
    // If the focused record is no longer listed after filtering, the first row takes the focus.
    if (!(key.isEmpty() ? false : focusKey(key)) && m_source->rowCount() > 0)
        focusRow(0);
    return s;
}

void ServerModeGridView::headerClicked(int section)
{
    if (!m_source || section < 0 || section >= m_source->columnCount())
        return;
    const QString field = m_source->fieldNames().value(section);
    const QList<SortSpec> sort = m_source->sortOrder();
    Qt::SortOrder order = Qt::AscendingOrder;
    // Clicking the field that is sorted first flips its order; any other field sorts ascending.
    // For example, a click on Name while sorted by Name ascending sorts it descending.
    if (!sort.isEmpty() && sort.first().field.compare(field, Qt::CaseInsensitive) == 0)
        order = sort.first().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    (void)sortByField(field, order);
}

void ServerModeGridView::headerMenu(const QPoint& pos)
{
    if (!m_source)
        return;
    const int section = horizontalHeader()->logicalIndexAt(pos);
    // A click outside every section gives index -1, and value() then yields an empty name, so only
    // the items for the whole grid are offered.
    const QString field = m_source->fieldNames().value(section);
    QMenu menu(this);
    if (!field.isEmpty()) {
        menu.addAction(tr_(VTEXT("Orden ascendente")), this, [this, field] { (void)sortByField(field, Qt::AscendingOrder); });
        menu.addAction(tr_(VTEXT("Orden descendente")), this, [this, field] { (void)sortByField(field, Qt::DescendingOrder); });
        menu.addAction(tr_(VTEXT("Quitar orden")), this, [this] { (void)sortByField(QString(), Qt::AscendingOrder); });
        menu.addSeparator();
        menu.addAction(tr_(VTEXT("Filtrar...")), this, [this, field, section] {
            bool ok = false;
            const QString caption = m_presentation->headerData(section, Qt::Horizontal).toString();
            // The dialog starts with the column's current filter; cancelling changes nothing.
            const QString text = QInputDialog::getText(this, tr_(VTEXT("Filtrar")), caption + QStringLiteral(":"),
                                                       QLineEdit::Normal, m_source->columnFilter(field), &ok);
            if (ok)
                (void)setColumnFilter(field, text);
        });
        QAction* clear = menu.addAction(tr_(VTEXT("Quitar filtro")), this, [this, field] { (void)setColumnFilter(field, {}); });
        clear->setEnabled(!m_source->columnFilter(field).isEmpty());
    }
    QAction* clearAll = menu.addAction(tr_(VTEXT("Quitar todos los filtros")), this, [this] {
        const QVariantList key = focusedKey();
        // The filters are cleared only when clearing succeeds; the record is then focused again,
        // or else the first row.
        if (report(m_source->clearColumnFilters()).ok() && !focusKey(key) && m_source->rowCount() > 0)
            focusRow(0);
    });
    clearAll->setEnabled(!m_source->columnFilters().isEmpty());
    menu.addSeparator();
    menu.addAction(tr_(VTEXT("Ajustar rejilla de datos")), this, &ServerModeGridView::fitColumns);
    // Every column of the list can be shown or hidden, the added ones included.
    QMenu* chooser = menu.addMenu(tr_(VTEXT("Columnas")));
    const GridColumns now = columns();
    for (const GridColumn& c : now) {
        const int s = m_source->fieldIndex(c.fieldName);
        if (s < 0)
            continue;
        QAction* a = chooser->addAction(tr_(c.shownCaption()));
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(s));
        connect(a, &QAction::toggled, this, [this, s](bool on) {
            // Takes the arrangement before and after the change, so m_columns follows both the
            // user's earlier moves and this toggle.
            m_columns = columns();
            setColumnHidden(s, !on);
            // A column narrower than 20 pixels is sized to its contents when shown, so it does not
            // stay nearly invisible.
            if (on && columnWidth(s) < 20)
                resizeColumnToContents(s);
            m_columns = columns();
        });
    }
    menu.exec(horizontalHeader()->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------------------------------
// layout.ini

Status ServerModeGridView::storeLayout(const GridLayoutStore& store, const QString& className) const
{
    // Saves the arrangement as columns() reads it back, not the designed list.
    return store.store(className, objectName(), columns());
}

Status ServerModeGridView::restoreLayout(const GridLayoutStore& store, const QString& className)
{
    const std::optional<GridColumns> stored = store.load(className, objectName());
    // With nothing stored, the columns stay as they are.
    if (!stored)
        return Status::success();
    GridColumns cols = columns();
    GridLayoutStore::restoreInto(cols, *stored, true);
    // setColumns() also sends the restored sort and filters to the source. Its errors go through
    // errorOccurred, so this always returns success.
    setColumns(cols);
    return Status::success();
}

// ---------------------------------------------------------------------------------------
// Input

void ServerModeGridView::keyPressEvent(QKeyEvent* event)
{
    // Enter or Return without modifiers is taken for enterPressed; with any modifier the table
    // view handles the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        Q_EMIT enterPressed(focusedRow());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ServerModeGridView::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the focused row, one row per notch, and the view follows it.
    m_wheelAccumulated += event->angleDelta().y();
    const int steps = m_wheelAccumulated / 120;
    m_wheelAccumulated %= 120;
    if (steps != 0 && m_source && m_source->rowCount() > 0) {
        // With no focused row, moving starts from row 0; wheeling up lowers the row number, and
        // focusRow() scrolls to it.
        const int from = std::max(0, focusedRow());
        focusRow(std::clamp(from - steps, 0, m_source->rowCount() - 1));
    }
    event->accept();
}

void ServerModeGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    // Only a double click on a cell focuses its row and reports it; a double click elsewhere goes
    // to the table view.
    if (i.isValid()) {
        setCurrentIndex(i);
        Q_EMIT rowDoubleClicked(i.row());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ServerModeGridView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Repaints the rows so their drawing follows the view's new focus state.
    viewport()->update();
}

void ServerModeGridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace velmora::forms
