#pragma once
// The nested editable grid of an XML memo field: a memo column of the edited record
// holds a client data packet, and the user edits its rows in a grid. The panel
// "<T><C>PL" holds a navigator bar and the grid "<T><C>" (its table view "View<T><C>",
// its level "Level<T><C>") over the in-memory record set "<T><C>CDS" owned by the
// window. The packet's "olvessa<F>..." parameters set each column's visibility,
// caption and editor.
//
// The grid paints its focused row as every grid does (qGridCustomDrawCell), whatever
// the column's editor.
//
// NoDBAwareComponents loads the packets when the editor is shown and writes them back
// when it closes: an empty column shows the field's empty template (its Valores without
// the column parameters), and a grid left without rows stores the empty text, never the
// template.

#include "data/result.h"
#include "forms/data_source.h"
#include "forms/grid_columns.h"
#include "forms/grid_layout_store.h"

#include <QFrame>
#include <QPointer>
#include <QTableView>

#include <optional>

class QToolBar;

namespace velmora {
class Database;
}
namespace velmora::recordset {
class RecordSet;
}

namespace velmora::forms {

class RecordSetTableModel;

class XmlMemoGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    // Enter moves to the next cell, as Tab does; the last cell of the last row cycles
    // to the first.
    void keyPressEvent(QKeyEvent* event) override;
};

class XmlMemoGrid : public QFrame {
    Q_OBJECT
public:
    // `window` owns the record set "<T><C>CDS"; `record` is the edited record's source;
    // `lookupMaster` gives the parameters of the LookupComboBox columns' queries.
    XmlMemoGrid(QWidget* window, Database& db, const QString& table, const QString& field, const QString& valores,
                DataSource* record, DataSource* lookupMaster, QWidget* parent = nullptr);

    QString helpKeyword() const { return m_field; }       // the record's column
    QString emptyTemplate() const { return m_template; }  // the hint: the empty packet
    recordset::RecordSet* dataSet() const { return m_set; }
    DataSource* gridSource() const { return m_source; }
    XmlMemoGridView* grid() const { return m_grid; }
    RecordSetTableModel* model() const { return m_model; }
    QToolBar* navigator() const { return m_navigator; }

    // NoDBAwareComponents for this grid.
    Status load();
    Status store();

    // layout.ini: the columns as the user arranged them (order, visibility, widths),
    // kept under the window's class and the view's name "View<T><C>". A restored
    // arrangement holds for every record loaded afterwards; columns the packet no
    // longer has are left out.
    QString viewName() const;
    GridColumns columns() const;
    Status storeLayout(const GridLayoutStore& store, const QString& className) const;
    Status restoreLayout(const GridLayoutStore& store, const QString& className);

    // Navigator commands: append a row at the end, delete, edit, post, cancel.
    Status appendRow();
    Status deleteRow();
    Status postRow();
    void cancelRow();

Q_SIGNALS:
    void errorOccurred(const velmora::Error& error);

private:
    void applyColumns();
    void applyLayout();

    Database& m_db;
    QPointer<QWidget> m_window;
    QString m_table;
    QString m_field;
    QString m_valores;
    QString m_template;
    QPointer<DataSource> m_record;
    QPointer<DataSource> m_lookupMaster;
    recordset::RecordSet* m_set;
    DataSource* m_source;
    XmlMemoGridView* m_grid;
    RecordSetTableModel* m_model;
    QToolBar* m_navigator;
    std::optional<GridColumns> m_layout;
};

// Loads (closing false) or stores (closing true) every XML memo grid under `parent`;
// when closing, embedded browsers are reset to a blank page unless the program is
// terminating. Stops at the first failure and returns it.
Status NoDBAwareComponents(QObject* parent, bool closing, bool terminating = false);

} // namespace velmora::forms
