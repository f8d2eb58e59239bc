#pragma once
// The read-only list grid (cxGrid1ServerModeTableView1 of the list windows): a table
// view over a ServerModeSource that shows the designed GridColumns (captions, order,
// widths, hidden columns), sorts by header click and filters per column through the
// header's menu, both done by the database. No editing. The focused row keeps its
// record across re-reads, the wheel moves the focused row, and the list window hears
// of double clicks, Enter and context-menu requests through signals.

#include "data/result.h"
#include "forms/grid_columns.h"
#include "forms/grid_layout_store.h"
#include "forms/server_mode_source.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace velmora::forms {

class GridPresentationModel;

class ServerModeGridView : public QTableView {
    Q_OBJECT
public:
    using Localize = std::function<QString(const QString&)>;
    using DelegateFactory = std::function<QAbstractItemDelegate*(const GridColumn&, QObject* parent)>;

    explicit ServerModeGridView(QWidget* parent = nullptr);
    ~ServerModeGridView() override;

    // The source is not owned. Columns are re-applied when the source (re)opens.
    void setSource(ServerModeSource* source);
    ServerModeSource* source() const { return m_source; }

    // The designed columns; fields of the source without a column stay hidden.
    void setColumns(const GridColumns& columns);
    // The columns as the user arranged them now (order, widths, visibility, sort, filters).
    GridColumns columns() const;
    // Adds a hidden column for every field not shown yet (AddAllFieldsToQueries).
    int addAllFieldColumns();

    // Translates captions and menu texts (qLocalize); identity when unset.
    void setLocalize(Localize localize);
    // Editors of repository items plug in here: called for every shown column; a null
    // result keeps the built-in painting (check marks, money, percent, dates, lookups).
    void setColumnDelegateFactory(DelegateFactory factory);

    // Focus, by row and by key.
    int focusedRow() const;
    QVariantList focusedKey() const;
    bool focusRow(int row);
    // Focuses the record with `key` (found by the database); false when it is not listed.
    bool focusKey(const QVariantList& key);
    // qGetCurrentValue: the value of `fieldName` in the focused row; invalid when there is
    // no focused row or no such field.
    QVariant currentValue(const QString& fieldName) const;

    // Re-reads the source and focuses the same record again (or `key` when given).
    Status refreshKeepingFocus(const QVariantList& key = {});

    // "Ajustar rejilla de datos": every visible column fitted to its caption and the
    // rows on screen.
    void fitColumns();

    // Sort and filters through the source (the header does the same).
    Status sortByField(const QString& fieldName, Qt::SortOrder order);
    Status setColumnFilter(const QString& fieldName, const QString& text);

    // layout.ini: this view is stored under the window class (without its first letter)
    // and its objectName; restore also brings back stored columns the view lacks.
    Status storeLayout(const GridLayoutStore& store, const QString& className) const;
    Status restoreLayout(const GridLayoutStore& store, const QString& className);

Q_SIGNALS:
    void rowDoubleClicked(int row);
    void enterPressed(int row);
    void focusedRowChanged(int row);
    // A right click on the rows (the list window shows its command menu).
    void contextMenuRequested(const QPoint& globalPos);
    void errorOccurred(const velmora::Error& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyColumns();
    void headerClicked(int section);
    void headerMenu(const QPoint& pos);
    QString tr_(const QString& text) const;
    Status report(Status s);

    QPointer<ServerModeSource> m_source;
    GridPresentationModel* m_presentation = nullptr;
    GridColumns m_columns;
    Localize m_localize;
    DelegateFactory m_delegateFactory;
    QList<QAbstractItemDelegate*> m_columnDelegates;
    bool m_applying = false;
    int m_wheelAccumulated = 0;
};

} // namespace velmora::forms
