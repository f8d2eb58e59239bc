/*
 * Builds data-bound editors and grid cell editors from the field catalogue rows of a table, read
 * through readCatalogue. CreateRelatedComponents makes one control per row, chosen by editorFor,
 * and places it in the layout item of matching name or in a new group. AddFieldsToGrid dresses the
 * columns a grid already has: captions, cell delegates, widths and positions.
 * AddAllFieldsToQueries extends the server-mode grids' columns and gives lookup columns a display
 * text. Lookups share makeLookupQuery, whose parameters follow a master data source, and XML
 * lookups keep a record set cache that refreshXmlCache reloads from the per-record query.
 */
#include "forms/ui/related_components.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/recordset/query.h"
#include "forms/field_catalogue.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_combo_box.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/db_link_controls.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/lookup_combo_box.h"
#include "forms/ui/repository_delegates.h"
#include "forms/ui/rich_text_edit.h"
#include "forms/ui/rich_text_toolbar.h"
#include "forms/ui/server_mode_grid_view.h"
#include "forms/ui/xml_memo_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace velmora::forms {

namespace {

// The field names of the record set in definition order, from which the lookup's key and list
// columns are chosen.
QStringList columnsOf(const recordset::RecordSet& set)
{
    QStringList out;
    for (const recordset::FieldDef& d : set.fieldDefs())
        out << d.name;
    return out;
}

// The shared scratch query: the text is run once, so a broken SQL stops generation
// with the database's own error before anything is built on it. Parameters taken
// from the record are unknown here and run as null.
Result<QSqlQuery> runScratch(Database& db, const QString& sql)
{
    // Each parameter name that db.translate finds in the text is bound to a null QVariant, so a
    // text with two parameters runs with both of them null.
    QVariantMap params;
    for (const QString& name : db.translate(sql).parameters)
        params.insert(name, QVariant());
    return db.select(sql, params);
}

// A query of the window whose parameters follow the master source's current record,
// even when the source is later pointed at another record set.
recordset::Query* makeLookupQuery(QWidget* window, Database& db, const QString& name, const QString& sql,
                                  DataSource* master)
{
    // The query is a child of the window, which deletes it. It is opened only by the callers or by
    // the handler below.
    auto* q = new recordset::Query(db, window);
    q->setName(name);
    q->setSql(sql);
    if (master) {
        // Starts from the record set the master holds now; later changes of that set arrive
        // through dataSetChanged.
        q->setMaster(master->dataSet());
        QObject::connect(master, &DataSource::dataSetChanged, q, [q](recordset::RecordSet* set) {
            q->setMaster(set);
            // Reopens when the query was already open or a new set arrived. With a closed query
            // and a cleared set it stays closed.
            if (q->active() || set)
                (void)q->open();
        });
    }
    return q;
}

// Empties the XML lookup cache, keeping its columns.
void emptyCache(recordset::RecordSet& cache)
{
    // An inactive cache is left as it is.
    if (!cache.active())
        return;
    cache.disableControls();
    // Deletes from the first row until none remain. A failed move or delete ends the loop, leaving
    // the remaining rows rather than looping forever.
    while (!cache.isEmpty()) {
        if (!cache.first() || !cache.deleteRecord())
            break;
    }
    // The deletions are merged into the change log before bound controls are released.
    cache.mergeChangeLog();
    cache.enableControls();
}

// qLookupInitPopup: the per-record query is read again and its first column's text
// replaces the cache's rows.
void refreshXmlCache(recordset::Query& query, recordset::RecordSet& cache)
{
    // Closing first makes the query run again with the master's current record.
    query.close();
    // A failed open or a query without columns leaves an empty cache, so the popup lists nothing.
    if (!query.open() || query.fieldCount() == 0) {
        emptyCache(cache);
        return;
    }
    // Only the first row's first column is read; a query that returns no rows gives an empty text.
    const QString xml = query.isEmpty() ? QString() : query.field(0)->asString();
    // Blank text, or XML that setXmlData rejects, also empties the cache, so rows from the
    // previous record never remain.
    if (xml.trimmed().isEmpty() || !cache.setXmlData(xml))
        emptyCache(cache);
}

bool tableHasColumn(Database& db, const QString& table, const QString& column)
{
    // An empty name means the schema does not know the table, so no column can match.
    const QString exact = db.schema().tableName(table);
    if (exact.isEmpty())
        return false;
    // The comparison ignores case, so a catalogue field spelled in another case still matches.
    for (const sql::ColumnInfo& c : db.schema().columns(exact))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// For Image this is the framed panel and for XmlMemoGrid the grid's panel; in every other case it
// is the editor itself.
struct Built {
    QWidget* control = nullptr;  // what the layout item receives
};

// Makes the control for one catalogue row as decision d says and binds it to field row.Campo of
// source. lookupMaster feeds the lookup queries' parameters. Returns an empty Built for None, and
// the database's error when a lookup text fails.
Result<Built> buildEditor(QWidget* window, Database& db, const CatalogueRow& row, const EditorDecision& d,
                          DataSource* source, DataSource* lookupMaster)
{
    const QString t = row.Tabla, c = row.Campo;
    // Every control except the image panel and the XML memo grid receives this name at the end.
    const QString name = names::control(t, c);
    Built b;
    switch (d.editor) {
    case GeneratedEditor::Text: {
        auto* e = new DBTextEdit(window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::ComboBox: {
        auto* e = new DBComboBox(window);
        e->setEntries(valoresLines(row.Valores));
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::LookupComboBox:
    case GeneratedEditor::XmlLookupComboBox: {
        // The lookup text is run once before the query object exists, so a broken text fails here
        // without leaving a query behind.
        if (Result<QSqlQuery> scratch = runScratch(db, row.Valores); !scratch)
            return scratch.error();
        recordset::Query* q = makeLookupQuery(window, db, names::lookupQuery(t, c), row.Valores, lookupMaster);
        // Opened now so that its column names are known when the key and list fields are chosen.
        if (Status s = q->open(); !s)
            return s.error();
        auto* e = new DBLookupComboBox(window);
        if (d.editor == GeneratedEditor::LookupComboBox) {
            const LookupFields lf = lookupFieldsFor(columnsOf(*q), c);
            e->setListSource(q, lf.keyField, lf.listField);
        } else {
            // XML lookup: the text in the SQLBase property supplies the XML that seeds the cache.
            // The list rows come from the cache, and q supplies the per-record XML at each popup.
            const QString base = row.property(QStringLiteral("SQLBase"));
            Result<QSqlQuery> scratch = runScratch(db, base);
            if (!scratch)
                return scratch.error();
            QString xml;
            // Only the first column of the first row is used; with no row the cache is left
            // unfilled.
            if (scratch->next())
                xml = scratch->value(0).toString();
            auto* cache = new recordset::RecordSet(window);
            cache->setName(names::xmlCache(t, c));
            if (!xml.trimmed().isEmpty())
                if (Status s = cache->setXmlData(xml); !s)
                    return s.error();
            // Key and list fields are still chosen from the query's columns, not from the cache's.
            const LookupFields lf = xmlLookupFieldsFor(columnsOf(*q), c);
            e->setListSource(cache, lf.keyField, lf.listField);
            e->setClearWithDelete(true);
            // Each popup re-reads q with the current record and replaces the rows of the cache.
            e->setInitPopup([q, cache] { refreshXmlCache(*q, *cache); });
        }
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::Toggle: {
        auto* e = new DBToggleSwitch(window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::CheckBox: {
        auto* e = new DBCheckBox(row.Etiqueta, window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::Date: {
        auto* e = new DBDateEdit(window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::Number: {
        auto* e = new DBNumberEdit(d.repositoryItem, window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::RichText: {
        // The helpers instance is touched before a rich editor is made, as AddFieldsToGrid does
        // for qRTF cells.
        TFormQHelpers::instance();
        auto* e = new DBRichEdit(window);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The rich editor is bound through setDataSource and setDataField rather than bind.
        e->setDataSource(source);
        e->setDataField(c);
        b.control = e;
        break;
    }
    case GeneratedEditor::Memo: {
        auto* e = new DBMemo(window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::XmlMemoGrid: {
        // The panel "<T><C>PL" is placed; the grid inside it is "<T><C>".
        b.control = new XmlMemoGrid(window, db, t, c, row.Valores, source, lookupMaster, window);
        // The XML memo grid names itself, so it returns before the common setObjectName below.
        return b;
    }
    case GeneratedEditor::Image: {
        auto* panel = new QFrame(window);
        // The panel's name is the one CreateRelatedComponents turns into the layout item's name;
        // the link edit inside it keeps the usual control name.
        panel->setObjectName(names::panel(t, c));
        panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* box = new QVBoxLayout(panel);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* link = new DBLinkEdit(panel);
        link->setObjectName(name);
        // Only the link edit is bound to the field; its drop-down button is disabled and the
        // browser starts on a blank page.
        link->dropDownButton()->setEnabled(false);
        link->lineEdit()->setFrame(false);
        applyLinkLook(link->lineEdit());
        auto* browser = new QWebEngineView(panel);
        browser->setObjectName(names::browser(t, c));
        browser->setUrl(QUrl(QStringLiteral("about:blank")));
        box->addWidget(link);
        box->addWidget(browser, 1);
        link->bind(source, c);
        b.control = panel;
        return b;
    }
    case GeneratedEditor::Mail: {
        auto* e = new DBHyperlinkEdit(window);
        e->bind(source, c);
        b.control = e;
        break;
    }
    case GeneratedEditor::Link: {
        auto* e = new DBLinkEdit(window);
        applyLinkLook(e->lineEdit());
        e->bind(source, c);
        b.control = e;
        break;
    }
    // None builds nothing and control stays null; CreateRelatedComponents skips these rows before
    // calling.
    case GeneratedEditor::None:
        return b;
    }
    // CreateRelatedComponents derives the layout item's name from this object name.
    b.control->setObjectName(name);
    return b;
}

} // namespace

// Builds an editor for each catalogue row of table and places it in layout. A missing window or
// layout succeeds with nothing built. The first failing row stops the loop and returns its error,
// and controls built for earlier rows stay in place.
Status CreateRelatedComponents(QWidget* window, Database& db, const QString& table, DataSource* source,
                               LayoutControl* layout, DataSource* lookupMaster)
{
    if (!window || !layout)
        return {};
    Result<QList<CatalogueRow>> rows = readCatalogue(db, table);
    if (!rows)
        return rows.error();
    for (const CatalogueRow& row : std::as_const(*rows)) {
        const EditorDecision d = editorFor(row);
        if (d.editor == GeneratedEditor::None)
            continue;  // a type the settings window never writes
        // A column the table does not have is the database's error, as it would be on
        // the first read of the record.
        if (!tableHasColumn(db, row.Tabla, row.Campo))
            return Error(VTEXT("No se encuentra el campo %1."), {row.Tabla + QLatin1Char('.') + row.Campo},
                         QStringLiteral("CAMPOS"));
        Result<Built> built = buildEditor(window, db, row, d, source, lookupMaster);
        if (!built)
            return built.error();
        QWidget* control = built->control;
        const QString itemName = names::layoutItem(control->objectName());
        // An item designed under the matching name receives the control. Otherwise a new vertical
        // group named LayoutGroup plus the control's name is added at the root, holding a
        // captioned item.
        LayoutItem* item = layout->findItem(itemName);
        if (item) {
            item->setControl(control);
        } else {
            LayoutGroup* group = layout->addGroup(layout->root(), QStringLiteral("LayoutGroup") + control->objectName(),
                                                  QString(), Qt::Vertical, false);
            item = layout->addItem(group, itemName, control, layoutCaptionFor(row, d));
        }
        // A row marked Deshabilitado keeps its editor but its item is disabled; an XML memo grid's
        // item is hidden as well.
        item->setEnabled(!row.Deshabilitado);
        if (d.editor == GeneratedEditor::XmlMemoGrid && row.Deshabilitado)
            item->setShown(false);
    }
    return {};
}

// Dresses the columns that view already has from the catalogue: caption, cell delegate, width and
// visual position. A row is skipped when its field is not among the model's columns, matched on
// kFieldNameRole without case. A view without a model does nothing.
Status AddFieldsToGrid(QWidget* window, Database& db, QTableView* view, const QString& table, DataSource* gridSource)
{
    if (!view || !view->model())
        return {};
    Result<QList<CatalogueRow>> rows = readCatalogue(db, table);
    if (!rows)
        return rows.error();
    QAbstractItemModel* model = view->model();
    auto columnOf = [&](const QString& field) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, kFieldNameRole).toString().compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    // XML caches belong to the window when one is given, and otherwise to the view.
    QObject* owner = window ? static_cast<QObject*>(window) : view;
    for (const CatalogueRow& row : std::as_const(*rows)) {
        const int column = columnOf(row.Campo);
        if (column < 0)
            continue;
        const QString t = row.Tabla, c = row.Campo;
        model->setHeaderData(column, Qt::Horizontal, row.Etiqueta, Qt::DisplayRole);
        QAbstractItemDelegate* delegate = nullptr;
        // A text field with Valores gets a delegate by the kind of its Valores: a list of lines, a
        // lookup query or an XML lookup. Any other row gets a repository delegate for its grid
        // item, except qCheckBox, which gets none.
        if (row.Tipo == tipo::Texto && !row.Valores.isEmpty()) {
            switch (classifyTextValores(row.Valores)) {
            case TextValores::List:
                delegate = new ComboDelegate(valoresLines(row.Valores), view);
                break;
            case TextValores::Lookup: {
                // A plain lookup has no master, so its parameters never follow the grid's row.
                auto* q = makeLookupQuery(window, db, names::lookupQuery(t, c), row.Valores, nullptr);
                if (Status s = q->open(); !s)
                    return s;
                const LookupFields lf = lookupFieldsFor(columnsOf(*q), c);
                delegate = new LookupDelegate(q, lf.keyField, lf.listField, view);
                break;
            }
            case TextValores::XmlLookup: {
                // The XML lookup's query follows the current record of gridSource.
                auto* q = makeLookupQuery(window, db, names::lookupQuery(t, c), row.Valores, gridSource);
                if (Status s = q->open(); !s)
                    return s;
                Result<QSqlQuery> scratch = runScratch(db, row.property(QStringLiteral("SQLBase")));
                if (!scratch)
                    return scratch.error();
                auto* cache = new recordset::RecordSet(owner);
                cache->setName(names::xmlCache(t, c));
                if (scratch->next()) {
                    const QString xml = scratch->value(0).toString();
                    if (!xml.trimmed().isEmpty())
                        if (Status s = cache->setXmlData(xml); !s)
                            return s;
                }
                const LookupFields lf = xmlLookupFieldsFor(columnsOf(*q), c);
                auto* lookup = new LookupDelegate(cache, lf.keyField, lf.listField, view);
                // qLookupInitPopup: every time the cell's editor opens, the cache is read again.
                QObject::connect(view, &QAbstractItemView::activated, lookup, [q, cache, view, column](const QModelIndex& i) {
                    if (i.column() == column && view)
                        refreshXmlCache(*q, *cache);
                });
                lookup->setProperty("velmoraLookupQuery", QVariant::fromValue<QObject*>(q));
                delegate = lookup;
                break;
            }
            case TextValores::Empty:
                break;
            }
        } else {
            const QString item = gridItemFor(row);
            if (item == QLatin1String("qRTF"))
                TFormQHelpers::instance();
            if (!item.isEmpty() && item != QLatin1String("qCheckBox"))
                delegate = new RepositoryDelegate(item, view);
        }
        const QString repositoryItem = row.property(QStringLiteral("RepositoryItem"));
        // A RepositoryItem property that names a known repository entry overrides any delegate
        // chosen above, and the discarded delegate is deleted at once.
        if (!repositoryItem.isEmpty() && EditRepository::shared().contains(repositoryItem)) {
            delete delegate;
            delegate = new RepositoryDelegate(repositoryItem, view);
        }
        if (delegate) {
            delegate->setObjectName(names::control(t, c));
            // The previous delegate is deleted only when the view owns it, so delegates owned
            // elsewhere are left alone.
            if (QAbstractItemDelegate* old = view->itemDelegateForColumn(column); old && old->parent() == view)
                old->deleteLater();
            view->setItemDelegateForColumn(column, delegate);
        }
        bool ok = false;
        // Width and Index apply only when they parse as integers. Width must be positive and Index
        // a valid position; Index 0, for example, moves the column to the far left from wherever
        // it stands.
        const int width = row.property(QStringLiteral("Width")).toInt(&ok);
        if (ok && width > 0)
            view->setColumnWidth(column, width);
        const int index = row.property(QStringLiteral("Index")).toInt(&ok);
        if (ok && index >= 0 && index < model->columnCount())
            view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(column), index);
    }
    return {};
}

// For every server-mode grid under window, adds the source's fields as columns and fills captions
// and repository items from the catalogue rows of table. Nothing happens without a window or when
// catalogueHasTablePrefix reports false for the table.
Status AddAllFieldsToQueries(QWidget* window, Database& db, const QString& table)
{
    if (!window)
        return {};
    Result<bool> any = catalogueHasTablePrefix(db, table);
    if (!any)
        return any.error();
    if (!*any)
        return {};
    Result<QList<CatalogueRow>> rows = readCatalogue(db, table);
    if (!rows)
        return rows.error();
    for (ServerModeGridView* view : window->findChildren<ServerModeGridView*>()) {
        ServerModeSource* source = view->source();
        if (!source)
            continue;
        GridColumns columns = view->columns();
        // The overload for GridColumns receives the source's field names, so the loop below works
        // on the columns that overload produces.
        forms::AddAllFieldsToQueries(columns, source->fieldNames(), view->objectName(), true);
        for (GridColumn& col : columns) {
            if (col.fieldName.isEmpty())
                continue;
            // Every matching row is applied in turn, so when one field has duplicate rows the last
            // one wins.
            for (const CatalogueRow& row : std::as_const(*rows)) {
                if (row.Campo.compare(col.fieldName, Qt::CaseInsensitive) != 0)
                    continue;
                col.caption = row.Etiqueta;
                const FieldClass kind = source->fieldClass(col.fieldName);
                // The field class sets the default, qCheckBox for Boolean and qFloat for Float. A
                // Valores that names a repository item overrides that default.
                if (kind == FieldClass::Boolean)
                    col.repositoryItem = QStringLiteral("qCheckBox");
                else if (kind == FieldClass::Float)
                    col.repositoryItem = QStringLiteral("qFloat");
                if (EditRepository::shared().contains(row.Valores))
                    col.repositoryItem = EditRepository::shared().item(row.Valores)->name;
                if (row.Tipo == tipo::Texto && classifyTextValores(row.Valores) == TextValores::Lookup) {
                    const QString qname = names::listLookupQuery(row.Tabla, row.Campo);
                    // A query already made as a direct child of the window under this name is
                    // reused; otherwise one is made and opened.
                    auto* q = window->findChild<recordset::Query*>(qname, Qt::FindDirectChildrenOnly);
                    if (!q) {
                        q = makeLookupQuery(window, db, qname, row.Valores, nullptr);
                        if (Status s = q->open(); !s)
                            return s;
                    }
                    const LookupFields lf = lookupFieldsFor(columnsOf(*q), row.Campo);
                    // Through the QPointer, the display function falls back to the key's own text
                    // once the query has been deleted.
                    QPointer<recordset::Query> guard(q);
                    col.displayText = [guard, lf](const QVariant& key) -> QString {
                        if (!guard || key.isNull())
                            return key.toString();
                        // Each call scans all the lookup entries for a key with the same text, so
                        // key 7 matches entry "7". No match, or a null key, shows the key's own
                        // text.
                        for (const LookupEntry& e : lookupEntries(*guard, lf.keyField, lf.listField))
                            if (e.key.toString() == key.toString())
                                return e.text;
                        return key.toString();
                    };
                }
            }
        }
        // The dressed columns replace the view's columns even when no catalogue row matched.
        view->setColumns(columns);
    }
    return {};
}

} // namespace velmora::forms
