/*
 * Runs the list window of one table: a header band, a toolbar of record commands, a delayed
 * quick-search box and a server-mode grid over the table's query. A RecordListController holds the
 * table and key names, the base SQL and the master record set, and every record command goes
 * through it. A master list is configured by applyDescriptor before it is shown, and its first
 * non-spontaneous show runs firstShow, which checks rights, applies the own-records filter, opens
 * the grid, builds the editor's related components and loads the window's script. Crear,
 * Modificar, Eliminar and Copiar open the focused record in the controller, prepare the editor
 * given to setEditor, run it modally, then apply or discard the controller's changes and refresh
 * the grid keeping the record focused. The editor's data sources share the controller's data sets
 * by matching object names, and SetDataSources rebinds them before each command.
 */
#include "forms/ui/qdbform_list.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/gradient.h"
#include "data/services/send_email.h"
#include "forms/grid_export.h"
#include "forms/grid_layout_store.h"
#include "forms/ui/db_grid_export.h"
#include "forms/ui/generic_query_form.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "forms/ui/related_components.h"
#include "forms/ui/repository_delegates.h"
#include "forms/ui/server_mode_grid_view.h"
#include "reports/report_files.h"
#include "reports/report_service.h"
#include "script/qscript.h"
#include "script/ui/widget_objects.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora::forms {

namespace {

// One process-wide runner, built on first use and empty until setEditorRunner gives one; while it
// is empty runEditor falls back to the editor's own exec().
TQDBFormList::EditorRunner& editorRunner()
{
    static TQDBFormList::EditorRunner runner;
    return runner;
}

// The busy indicator for the length of a command; it hides itself after a delay.
struct BusyCommand {
    // Built at the top of each command, so the indicator shows even for commands that return
    // early; it does nothing when it goes out of scope.
    explicit BusyCommand(DataModuleMain& dm) { dm.busy().qShowAnimate(true); }
};

// A null or invalid setting gives the fallback; otherwise the integer is split by bytes, e.g.
// 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor colorOf(const QVariant& v, QColor fallback)
{
    if (!v.isValid() || v.isNull())
        return fallback;
    // Stored as a Windows COLORREF: 0x00BBGGRR.
    const int c = v.toInt();
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Returns the first action with this object name found among the children of any top-level widget.
// An empty name returns null at once, because findChildren with an empty name matches every
// action.
QAction* findMainAction(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QAction* a : w->findChildren<QAction*>(name))
            return a;
    return nullptr;
}

} // namespace

// The outside services the lists call (the main action lookup, the alarm creator), held in one
// static; a member left empty makes its caller fall back to findMainAction or report that the
// service is missing.
ListWindowServices& listWindowServices()
{
    static ListWindowServices services;
    return services;
}

// Replaces the whole set at once, so any member not given in `services` is cleared.
void setListWindowServices(ListWindowServices services) { listWindowServices() = std::move(services); }

// An empty runner passed here makes runEditor use exec() again.
void TQDBFormList::setEditorRunner(EditorRunner runner) { editorRunner() = std::move(runner); }

// Builds the window's widgets into the base dialog's layout, which is taken to be a QVBoxLayout:
// the header goes in at index 0 and the toolbar at index 1, above whatever the base put there, and
// the grid is appended below with stretch 1 so that it takes the spare height.
TQDBFormList::TQDBFormList(DataModuleMain& dm, QWidget* parent) : TQDBForm(dm, parent)
{
    setObjectName(QStringLiteral("QDBFormList"));
    m_controller = new RecordListController(dm, this);
    m_controller->setObjectName(QStringLiteral("RecordListController"));
    // The controller owns the mode, and the window and its editor mirror it, so that entersAsTab
    // and the editor's closing steps see the command in progress.
    connect(m_controller, &RecordListController::modeChanged, this, [this](int mode) {
        setModeCode(mode);
        if (pFormEdit)
            pFormEdit->setModeCode(mode);
    });
    m_controller->setScriptErrorHandler([this](const Error& e) { reportError(e); });
    // Records show in the grid, so the base's layout control stays hidden on a list.
    dxLayoutControl->hide();

    auto* box = static_cast<QVBoxLayout*>(layout());
    // With no margins or spacing the header band, toolbar and grid touch each other and the
    // window's edges.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    PanelCabeceras = new QWidget(this);
    PanelCabeceras->setObjectName(QStringLiteral("PanelCabeceras"));
    ImageFondo = new QLabel(PanelCabeceras);
    ImageFondo->setObjectName(QStringLiteral("ImageFondo"));
    ImageFondo->setScaledContents(true);
    ImageLogo = new QLabel(PanelCabeceras);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    LabelInfo = new QLabel(PanelCabeceras);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setAttribute(Qt::WA_TranslucentBackground);
    box->insertWidget(0, PanelCabeceras);

    BarManager = new QToolBar(this);
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    box->insertWidget(1, BarManager);

    // Each command is an action of the window itself (see makeAction), so its shortcut also works
    // while the search box or the grid has the keys.
    DataSetInsert1 = makeAction("DataSetInsert1", VTEXT("Crear"), QKeySequence(Qt::Key_Insert), &TQDBFormList::Crear);
    DataSetEdit1 = makeAction("DataSetEdit1", VTEXT("Modificar"), {}, &TQDBFormList::Modificar);
    DataSetDelete1 = makeAction("DataSetDelete1", VTEXT("Eliminar"), {}, &TQDBFormList::Eliminar);
    DataSetCopy = makeAction("DataSetCopy", VTEXT("Copiar"), {}, &TQDBFormList::Copiar);
    ActionBuscar = makeAction("ActionBuscar", VTEXT("Buscar"), QKeySequence(Qt::CTRL | Qt::Key_F), &TQDBFormList::Buscar);
    ActionBuscar->setToolTip(VTEXT("Buscar..."));
    ActionRefrescar = makeAction("ActionRefrescar", VTEXT("Refrescar"), QKeySequence(Qt::CTRL | Qt::Key_G),
                                 &TQDBFormList::Refrescar);
    ActionRefrescar->setToolTip(VTEXT("Ver todos"));
    ActionSeleccionar = makeAction("ActionSeleccionar", VTEXT("Seleccionar"), {}, &TQDBFormList::Seleccionar);
    ActionConsultarRegistros = makeAction("ActionConsultarRegistros", VTEXT("Consultar número de registros"), {},
                                          &TQDBFormList::ConsultarRegistros);
    ActionAjustarGrid = makeAction("ActionAjustarGrid", VTEXT("Ajustar rejilla de datos"), {}, &TQDBFormList::AjustarGrid);
    ActionPrintGrid = makeAction("ActionPrintGrid", VTEXT("Imprimir listado..."), {}, &TQDBFormList::ImprimirListado);
    ActionReminder = makeAction("ActionReminder", VTEXT("Avisar"), {}, &TQDBFormList::Avisar);
    ActionExcel = makeAction("ActionExcel", VTEXT("Exportar a Excel"), {}, &TQDBFormList::ExportarExcel);
    ActionImprimir = makeAction("ActionImprimir", VTEXT("Imprimir"), {}, &TQDBFormList::Imprimir);
    ActionEnviar = makeAction("ActionEnviar", VTEXT("Enviar"), {}, &TQDBFormList::Enviar);
    // updateActions enables these two with rows but never changes their visibility, so they stay
    // off the toolbar while hidden.
    ActionImprimir->setVisible(false);
    ActionEnviar->setVisible(false);

    BarManager->addAction(DataSetInsert1);
    BarManager->addAction(DataSetEdit1);
    BarManager->addAction(DataSetDelete1);
    BarManager->addSeparator();
    BarManager->addAction(DataSetCopy);
    BarManager->addSeparator();
    BarManager->addAction(ActionBuscar);
    BarManager->addAction(ActionRefrescar);
    BarManager->addSeparator();
    BarManager->addAction(ActionSeleccionar);
    BarManager->addSeparator();
    BarManager->addAction(ActionImprimir);
    BarManager->addAction(ActionEnviar);
    BarManager->addSeparator();
    BarManager->addAction(ActionReminder);

    cxTextEditSearch = new QLineEdit(this);
    cxTextEditSearch->setObjectName(QStringLiteral("cxTextEditSearch"));
    cxTextEditSearch->setPlaceholderText(VTEXT("Buscar..."));
    cxTextEditSearch->setMaximumWidth(240);
    BarManager->addSeparator();
    BarManager->addWidget(cxTextEditSearch);

    // Each change to the search text restarts this 500 ms single-shot timer, so the search runs
    // once, half a second after the last keystroke, and not once per letter.
    TimerDelay = new QTimer(this);
    TimerDelay->setObjectName(QStringLiteral("TimerDelay"));
    TimerDelay->setInterval(500);
    TimerDelay->setSingleShot(true);
    connect(cxTextEditSearch, &QLineEdit::textChanged, TimerDelay, qOverload<>(&QTimer::start));
    connect(TimerDelay, &QTimer::timeout, this, &TQDBFormList::runQuickSearch);

    // The grid's source reads through the data module's connection in server mode: rows come from
    // the database as the grid needs them.
    cxGrid1ServerModeDataSource = new ServerModeSource(dm.connection(), this);
    cxGrid1ServerModeDataSource->setObjectName(QStringLiteral("cxGrid1ServerModeDataSource"));
    cxGrid1ServerModeTableView1 = new ServerModeGridView(this);
    cxGrid1ServerModeTableView1->setObjectName(QStringLiteral("cxGrid1ServerModeTableView1"));
    // Column captions are localized through the data module, which the lambda holds by reference.
    cxGrid1ServerModeTableView1->setLocalize([&dm](const QString& t) { return dm.qLocalize(t); });
    cxGrid1ServerModeTableView1->setSource(cxGrid1ServerModeDataSource);
    // Each column's editor comes from its repository item name, such as the qMoney or qCheckBox
    // set by applyDescriptor.
    cxGrid1ServerModeTableView1->setColumnDelegateFactory(&repositoryDelegateFor);
    box->addWidget(cxGrid1ServerModeTableView1, 1);
    // A list brought to the front again gives the keys to its grid, as when it opened.
    setFocusProxy(cxGrid1ServerModeTableView1);

    // The menu reuses the toolbar's action objects, so updateActions enables and disables both at
    // once.
    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("PopupMenuGrid"));
    PopupMenuGrid->addActions({DataSetInsert1, DataSetEdit1, DataSetDelete1});
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addActions({ActionBuscar, ActionRefrescar});
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionSeleccionar);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionConsultarRegistros);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionAjustarGrid);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionPrintGrid);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionExcel);

    connect(cxGrid1ServerModeTableView1, &ServerModeGridView::contextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenuGrid->popup(pos); });
    // In a picker with rows, a double-click selects. In a picker without rows, a double-click can
    // still fall through to Modificar when editing is enabled.
    connect(cxGrid1ServerModeTableView1, &ServerModeGridView::rowDoubleClicked, this, [this](int) {
        if (m_picker && ActionSeleccionar->isEnabled())
            Seleccionar();
        else if (DataSetEdit1->isEnabled())
            Modificar();
    });
    // Unlike a double-click, Enter in a picker never opens the editor: it selects, or does
    // nothing.
    connect(cxGrid1ServerModeTableView1, &ServerModeGridView::enterPressed, this, [this](int) {
        if (m_picker && ActionSeleccionar->isEnabled())
            Seleccionar();
        else if (!m_picker && DataSetEdit1->isEnabled())
            Modificar();
    });
    // The enabled commands depend on the focused row and the row count, so they are recomputed on
    // focus changes, resets and new rows.
    connect(cxGrid1ServerModeTableView1, &ServerModeGridView::focusedRowChanged, this, [this](int) { updateActions(); });
    connect(cxGrid1ServerModeTableView1, &ServerModeGridView::errorOccurred, this,
            [this](const Error& e) { reportError(e); });
    connect(cxGrid1ServerModeDataSource, &QAbstractItemModel::modelReset, this, &TQDBFormList::updateActions);
    connect(cxGrid1ServerModeDataSource, &QAbstractItemModel::rowsInserted, this, &TQDBFormList::updateActions);

    // The controller reads the focused row's values through the grid; see qGetCurrentValue for
    // when it gets no value.
    m_controller->setCurrentValueReader([this](const QString& column) { return qGetCurrentValue(column); });
    // The list starts without a query until applyDescriptor or its owner gives the controller one;
    // Refrescar opens whatever sSQL holds.
    m_controller->sSQL.clear();
    m_controller->sSQLEdit.clear();

    // With the source still closed, updateActions leaves every record command disabled.
    applyHeader();
    updateActions();
}

TQDBFormList::~TQDBFormList() = default;

QAction* TQDBFormList::makeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                                  void (TQDBFormList::*slot)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // WindowShortcut makes the key work anywhere in this window and in no other window.
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, slot);
    // Adding the action to the window is what makes its shortcut live, even for actions that are
    // on neither the toolbar nor the menu.
    addAction(a);
    return a;
}

void TQDBFormList::applyHeader()
{
    Configuration& cfg = dataModule().QueryConfiguracion();
    // A closed configuration leaves the header as it was built: default height, empty images and
    // the label's default font.
    if (!cfg.isOpen())
        return;
    if (cfg.flag(QStringLiteral("MaximizarVentanas")))
        setWindowState(windowState() | Qt::WindowMaximized);
    const int height = cfg.integer(QStringLiteral("ImagenFondoHeight"), 0);
    // A zero or negative configured height gives a 48-pixel band; the background and logo below
    // are sized to this height.
    PanelCabeceras->setFixedHeight(height > 0 ? height : 48);
    const int h = PanelCabeceras->height();
    // The background: a horizontal gradient stretched over the band.
    const auto from = colorOf(cfg.value(QStringLiteral("ColorCabeceraA")), QColor(Qt::white));
    const auto to = colorOf(cfg.value(QStringLiteral("ColorCabeceraB")), QColor(Qt::white));
    // The gradient is drawn once at 256 pixels wide and 1 high; ImageFondo scales its contents, so
    // the strip stretches to the label's size.
    const int width = 256;
    const auto columns = degradeColumns({from.red(), from.green(), from.blue()}, {to.red(), to.green(), to.blue()}, width);
    QPixmap band(width, 1);
    {
        QPainter p(&band);
        for (int x = 0; x < columns.size(); ++x) {
            p.setPen(QColor(columns[x].r, columns[x].g, columns[x].b));
            p.drawPoint(x, 0);
        }
    }
    ImageFondo->setPixmap(band);
    // The background label is given a 4000-pixel width so that the gradient spans the panel
    // however wide the window grows.
    ImageFondo->setGeometry(0, 0, 4000, h);
    QPixmap logo;
    const QByteArray logoBytes = cfg.value(QStringLiteral("ImagenCabecera")).toByteArray();
    // Bytes that do not load as an image leave ImageLogo as it was, and a logo taller than the
    // band is cut to the band's height.
    if (!logoBytes.isEmpty() && logo.loadFromData(logoBytes)) {
        ImageLogo->setPixmap(logo);
        ImageLogo->setGeometry(0, 0, logo.width(), qMin(logo.height(), h));
    }
    // With no configured font name, Arial is used; a size of 0 keeps the font's default size, and
    // any nonzero Bold setting makes the font bold.
    QFont font(cfg.text(QStringLiteral("FuenteCabeceraName")).isEmpty() ? QStringLiteral("Arial")
                                                                        : cfg.text(QStringLiteral("FuenteCabeceraName")));
    const int size = cfg.integer(QStringLiteral("FuenteCabeceraSize"), 0);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(cfg.integer(QStringLiteral("FuenteCabeceraBold"), 0) != 0);
    LabelInfo->setFont(font);
    QPalette pal = LabelInfo->palette();
    pal.setColor(QPalette::WindowText, colorOf(cfg.value(QStringLiteral("FuenteCabeceraColor")), QColor(Qt::blue)));
    LabelInfo->setPalette(pal);
    // Both offsets default to 8 pixels; raise puts the text above the background and logo, which
    // are its siblings in the panel.
    LabelInfo->move(cfg.integer(QStringLiteral("FuenteCabeceraLeft"), 8), cfg.integer(QStringLiteral("FuenteCabeceraTop"), 8));
    LabelInfo->raise();
}

void TQDBFormList::applyDescriptor(const MasterListDescriptor& d)
{
    RecordListController& c = *m_controller;
    // Each value goes both to the controller, which runs the commands, and to the window's public
    // fields, which the owner and the script read, so the two stay equal.
    c.sTabla = sTabla = d.table;
    c.sClave = sClave = d.key;
    c.sClave2 = sClave2 = d.key2;
    c.sElemento = sElemento = dataModule().qLocalize(d.noun);
    c.sFirstID = sFirstID = d.firstId;
    c.sActionNameCaller = d.action;
    // The list and the editor start on the same SQL, the descriptor's listSql().
    c.sSQL = sSQL = d.listSql();
    c.sSQLEdit = sSQLEdit = d.listSql();
    // With a shared query named, the controller also gets that data module query as the one to
    // update after changes.
    if (!d.sharedQuery.isEmpty())
        c.pDataSetToUpdate = dataModule().query(d.sharedQuery);
    setWindowTitle(d.windowCaption);
    LabelInfo->setText(d.headerCaption);
    LabelInfo->adjustSize();
    if (d.copyHidden)
        DataSetCopy->setVisible(false);
    // The master lists refresh to everything; only the generic list says "Ver todos".
    ActionRefrescar->setToolTip(VTEXT("Refrescar"));
    (void)c.SetPrimaryKeys(d.gridKeys());

    // Builds the grid's columns from the designed ones: a name derived from the view's name and
    // the field, the caption, the visibility, and a repository item chosen by the column's style.
    GridColumns columns;
    const QString view = cxGrid1ServerModeTableView1->objectName();
    int sortIndex = 0;
    for (const DesignedColumn& dc : d.columns) {
        GridColumn gc;
        gc.name = columnNameFor(view, dc.field);
        gc.fieldName = dc.field;
        gc.caption = dc.caption;
        gc.visible = !dc.hidden;
        switch (dc.style) {
        case ColumnStyle::Percent: gc.repositoryItem = QStringLiteral("qPercent2d"); break;
        case ColumnStyle::Money: gc.repositoryItem = QStringLiteral("qMoney"); break;
        case ColumnStyle::MoneyTotal: gc.repositoryItem = QStringLiteral("qMoneyTotal"); break;
        case ColumnStyle::CheckBox: gc.repositoryItem = QStringLiteral("qCheckBox"); break;
        case ColumnStyle::RichText: gc.repositoryItem = QStringLiteral("qRTFPopup"); break;
        case ColumnStyle::Date: gc.repositoryItem = QStringLiteral("qDate"); break;
        case ColumnStyle::Lookup:
            // A lookup reads its key and result columns from FORMAS_PAGO for QueryFormasPago and
            // from PAISES for any other query, e.g. key ID and result Nombre over QueryFormasPago
            // give "SELECT ID, Nombre FROM FORMAS_PAGO".
            gc.lookupSql = QStringLiteral("SELECT ") + dc.lookupKey + QStringLiteral(", ") + dc.lookupResult +
                           QStringLiteral(" FROM ") +
                           (dc.lookupQuery == QLatin1String("QueryFormasPago") ? QStringLiteral("FORMAS_PAGO")
                                                                                : QStringLiteral("PAISES"));
            break;
        case ColumnStyle::Text: break;
        }
        // Only descending columns are sorted, ranked in design order: the first descending column
        // gets sort index 0 and the next gets 1. Every other column is left unsorted.
        if (dc.sortedDescending) {
            gc.sortOrder = Qt::DescendingOrder;
            gc.sortIndex = sortIndex++;
        }
        columns << gc;
    }
    // Kept as designed, so that firstShow can tell a list designed without columns; SetMainConfig
    // runs after the columns are in place.
    setDesignedColumns(columns);
    SetMainConfig(dataModule(), this);
}

void TQDBFormList::setDesignedColumns(const GridColumns& columns)
{
    m_designedColumns = columns;
    cxGrid1ServerModeTableView1->setColumns(columns);
}

void TQDBFormList::setEditor(TQDBForm* editor)
{
    pFormEdit = editor;
    if (editor) {
        // The editor becomes a modal dialog child of the list, keeping its own window flags plus
        // Qt::Dialog, so it opens as its own window over the list.
        editor->setParent(this, editor->windowFlags() | Qt::Dialog);
        editor->setModal(true);
    }
    // A null editor clears pFormEdit, and SetDataSources then returns without rebinding anything.
    SetDataSources();
}

void TQDBFormList::SetDataSources()
{
    if (!pFormEdit)
        return;
    // The candidates are every data source under the controller plus the window's direct child
    // data sources, searched in that order.
    QList<DataSource*> mine = m_controller->findChildren<DataSource*>();
    mine += findChildren<DataSource*>(QString(), Qt::FindDirectChildrenOnly);
    const DataSourceHandlers lent = m_controller->lentHandlers();
    // Each editor data source takes the data set of the first candidate whose object name matches
    // ignoring case ("DataSourceMaster" matches "datasourcemaster"), together with the
    // controller's lent handlers. A source without a namesake keeps its own data set.
    for (DataSource* theirs : pFormEdit->findChildren<DataSource*>()) {
        for (DataSource* own : mine) {
            if (own->objectName().compare(theirs->objectName(), Qt::CaseInsensitive) != 0)
                continue;
            theirs->setDataSet(own->dataSet());
            theirs->setHandlers(lent);
            break;
        }
    }
}

void TQDBFormList::setPicker(bool picker)
{
    m_picker = picker;
    updateActions();
}

std::optional<QVariant> TQDBFormList::qGetCurrentValue(const QString& column) const
{
    // No value when the grid is closed or the query has no such column.
    if (!cxGrid1ServerModeDataSource->isOpen() || cxGrid1ServerModeDataSource->fieldIndex(column) < 0)
        return std::nullopt;
    const QVariant v = cxGrid1ServerModeTableView1->currentValue(column);
    // An invalid value with no focused row also gives no value, while a null field of the focused
    // row is returned as a value, so callers can tell "no row" from "empty field".
    if (!v.isValid() && cxGrid1ServerModeTableView1->focusedRow() < 0)
        return std::nullopt;
    return v;
}

void TQDBFormList::updateActions()
{
    // Insert needs only an open grid; edit, delete and copy also need a row, and all four need the
    // controller's editing right.
    const bool open = cxGrid1ServerModeDataSource->isOpen();
    const bool rows = open && cxGrid1ServerModeDataSource->rowCount() > 0;
    const bool allowed = m_controller->editingAllowed();
    DataSetInsert1->setEnabled(open && allowed);
    for (QAction* a : {DataSetEdit1, DataSetDelete1, DataSetCopy}) {
        a->setEnabled(rows && allowed);
    }
    // Enter edits in a child window; in a picker it belongs to Seleccionar (the grid
    // passes Enter to the list, which decides).
    // Shown before it is enabled: a hidden QAction stays disabled whatever it is told.
    const bool selectable = m_picker && rows;
    // Seleccionar exists only in a picker with rows, and outside a picker it is hidden and
    // disabled.
    ActionSeleccionar->setVisible(selectable);
    ActionSeleccionar->setEnabled(selectable);
    ActionImprimir->setEnabled(rows);
    ActionEnviar->setEnabled(rows);
}

void TQDBFormList::showEvent(QShowEvent* event)
{
    // Only a show made by the program counts as the first show, and only once; a spontaneous show
    // from the window system runs none of the setup.
    const bool first = !event->spontaneous() && !m_shownOnce;
    if (first) {
        m_shownOnce = true;
        firstShow();
    }
    // firstShow runs before the base's show handling, so the base sees a list whose data and
    // script are already prepared.
    TQDBForm::showEvent(event);
    if (first) {
        // After the base show, a grid with no stored arrangement in layout.ini fits its columns to
        // their contents. Focus is given on the next event-loop turn, once showing has finished.
        ServerModeGridView* grid = cxGrid1ServerModeTableView1;
        // Until the user arranges the grid, its columns take the width of what they show.
        if (!GridLayoutStore(layoutIniPath()).load(windowClassName(), grid->objectName()))
            grid->fitColumns();
        // The grid takes the keys first, so Enter opens the focused record at once.
        QTimer::singleShot(0, grid, [grid] { grid->setFocus(Qt::OtherFocusReason); });
    }
}

void TQDBFormList::firstShow()
{
    RecordListController& c = *m_controller;
    // Rights: a disabled ribbon action leaves the list without its editing commands.
    QAction* action = listWindowServices().mainAction ? listWindowServices().mainAction(c.sActionNameCaller)
                                                      : findMainAction(c.sActionNameCaller);
    // Only an action that is found and disabled takes the editing right away; a missing action
    // leaves editing as it was.
    if (action && !action->isEnabled()) {
        c.setEditingAllowed(false);
        m_rightsDetached = true;
    }
    // A failed filter is reported, but the list still opens on the controller's SQL.
    auto own = c.applyOwnRecordsFilter();
    if (!own)
        reportError(own.error());
    // The filter may have changed the controller's SQL, and the window's field is updated to
    // match.
    sSQL = c.sSQL;
    // The source needs its key fields before it opens: sClave "Serie" with sClave2 "Numero" gives
    // "Serie;Numero", and an empty sClave2 gives the first key alone.
    cxGrid1ServerModeDataSource->setKeyFieldNames(c.sClave2.isEmpty() ? c.sClave : c.sClave + QLatin1Char(';') + c.sClave2);
    Refrescar();
    // Field columns can only be added once Refrescar has opened the source and its fields are
    // known.
    cxGrid1ServerModeTableView1->addAllFieldColumns();
    // A list designed without columns shows every column of its query.
    if (m_designedColumns.isEmpty()) {
        GridColumns all = cxGrid1ServerModeTableView1->columns();
        for (GridColumn& column : all)
            column.visible = true;
        cxGrid1ServerModeTableView1->setColumns(all);
    }
    if (Status s = AddAllFieldsToQueries(this, *dataModule().connection(), c.sTabla); !s.ok())
        reportError(s.error());
    // Boolean fields get check boxes now that the opened source tells which fields are boolean.
    GridColumns cols = cxGrid1ServerModeTableView1->columns();
    setBooleanCheckBoxes(cols, *cxGrid1ServerModeDataSource);
    cxGrid1ServerModeTableView1->setColumns(cols);
    // Related components are built into the editor's layout control for the table; they add data
    // sources of their own, so SetDataSources is run again afterwards.
    if (pFormEdit) {
        Status s = CreateRelatedComponents(pFormEdit, *dataModule().connection(), c.sTabla, &c.DataSourceMaster(),
                                           pFormEdit->dxLayoutControl, pFormEdit->DataSourceMaster);
        if (!s.ok())
            reportError(s.error());
        SetDataSources();
    }
    // Every record set under the window is handed to the script.
    QList<recordset::RecordSet*> sets;
    for (recordset::RecordSet* s : findChildren<recordset::RecordSet*>())
        sets << s;
    // With no row focused after opening, focus goes to the first row, so commands and the script
    // start on a record.
    if (cxGrid1ServerModeTableView1->focusedRow() < 0)
        cxGrid1ServerModeTableView1->focusRow(0);
    // The script is the window's by its name ("QDBFormListClientes", a user command's
    // "QDBFormList" + table), and sees the window itself under that name.
    Status script = c.loadScript(objectName(), sets, [this](script::TQScript& host) {
        host.AddObject(objectName(), script::ui::wrapWidget(*script::TQScript::globalEnvironment(), this));
    });
    // A compile error has been shown by the host's dialogs; a host without any cannot.
    if (!script.ok() && !(c.qScript() && c.qScript()->interpreter().runtime().dialogs()))
        reportError(script.error());
    // Rights may have changed during setup, so the commands are recomputed.
    updateActions();
}

void TQDBFormList::reportError(const Error& error) { showErrorMessage(dataModule(), this, error); }

void TQDBFormList::done(int r)
{
    // Closing a list asks nothing; its arrangement is stored.
    runClosingSteps(r);
    // QDialog::done is called directly, which skips TQDBForm's close query.
    QDialog::done(r);
    // Inside an MDI area, the sub-window holding the list is closed along with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
}

int TQDBFormList::runEditor()
{
    // Without an editor a command counts as cancelled.
    if (!pFormEdit)
        return QDialog::Rejected;
    // A runner, when one is set, replaces the modal exec(); the same runner serves every list.
    if (editorRunner())
        return editorRunner()(*pFormEdit);
    return pFormEdit->exec();
}

void TQDBFormList::prepareEditor(const QString& caption, bool withSerie)
{
    if (!pFormEdit)
        return;
    // The title joins the header text and the localized command, e.g. "Clientes » Modificar".
    pFormEdit->setWindowTitle(LabelInfo->text() + QStringLiteral(" » ") + dataModule().qLocalize(caption));
    SetDataSources();
    pFormEdit->sTabla = m_controller->sTabla;
    pFormEdit->sClave = m_controller->sClave;
    // Deleting prepares without the series, so the editor keeps whatever sSerie it had.
    if (withSerie)
        pFormEdit->sSerie = sSerie;
    // The editor takes the controller's mode, which the open or begin step has just set.
    pFormEdit->setModeCode(m_controller->modeCode());
}

bool TQDBFormList::openForCommand(ListMode mode, const QString& caption)
{
    if (!pFormEdit)
        return false;
    // The key is taken before the record is opened, so the editor has the key the record had
    // before the command.
    pFormEdit->sOldKeyValue = m_controller->focusedKey();
    // On failure the error is reported and the command stops, with nothing opened.
    auto opened = m_controller->openFocusedRecord(mode);
    if (!opened) {
        reportError(opened.error());
        return false;
    }
    // A focused row whose record is gone from the database gives an information message instead of
    // an editor.
    if (*opened == OpenOutcome::RecordDeleted) {
        showMessage(dataModule(), this, MessageKind::Information, VTEXT("El registro ha sido eliminado."));
        return false;
    }
    // Crear prepares the editor only after beginInsert, so here insertion skips preparing.
    if (mode != ListMode::Inserting)
        prepareEditor(caption, mode != ListMode::Deleting);
    return true;
}

QVariantList TQDBFormList::keyOfCurrentRecord() const
{
    // Fields missing from the master record set are skipped, so the list holds zero, one or two
    // values.
    QVariantList key;
    recordset::RecordSet& cds = m_controller->ClientDataSetMaster();
    if (recordset::Field* f = cds.findField(m_controller->sClave))
        key << f->value();
    if (!m_controller->sClave2.isEmpty())
        if (recordset::Field* f = cds.findField(m_controller->sClave2))
            key << f->value();
    return key;
}

void TQDBFormList::finishApply(bool extendSearch)
{
    // A Post failure is the record's own refusal and is shown as information; a Database failure
    // is reported as an error. Either way the grid is not refreshed.
    ApplyOutcome out = m_controller->applyChanges();
    if (out.failure == ApplyFailure::Post) {
        showInformationMessage(dataModule(), this, out.error);
        return;
    }
    if (out.failure == ApplyFailure::Database) {
        reportError(out.error);
        return;
    }
    // When the key was already taken, the user is told the old and the new code, e.g. "El código
    // 100 ya existía; se ha guardado como 101."
    if (!out.renumberedFrom.isEmpty())
        showMessage(dataModule(), this, MessageKind::Information, VTEXT("El código %1 ya existía; se ha guardado como %2."),
                    {out.renumberedFrom, out.key});
    // The key is read after applying, so a renumbered record is found by its new key.
    const QVariantList key = keyOfCurrentRecord();
    const QString gridSql = cxGrid1ServerModeDataSource->SQL();
    // Only Crear asks for this. When the grid shows a search narrower than the base SQL, the SQL
    // is widened so the new record is among the rows, and the source is reopened.
    if (extendSearch && gridSql != m_controller->sSQL) {
        cxGrid1ServerModeDataSource->setSQL(m_controller->sqlShowingNewRecord(gridSql, out.key));
        if (Status s = cxGrid1ServerModeDataSource->open(); !s.ok())
            reportError(s.error());
    }
    // The refresh puts focus back on the record with this key.
    if (Status s = cxGrid1ServerModeTableView1->refreshKeepingFocus(key); !s.ok())
        reportError(s.error());
    updateActions();
}

void TQDBFormList::Crear()
{
    BusyCommand busy(dataModule());
    // The enabled check is repeated here because the method can be called directly, not only
    // through its action.
    if (!DataSetInsert1->isEnabled() || !openForCommand(ListMode::Inserting, VTEXT("Crear")))
        return;
    // The editor is prepared only after the insert has begun, so it opens on the new record in
    // insert mode.
    if (Status s = m_controller->beginInsert(); !s.ok()) {
        reportError(s.error());
        return;
    }
    prepareEditor(VTEXT("Crear"), true);
    // Accept applies the changes and widens the search to show the new record; any other result
    // discards the insert.
    if (runEditor() == QDialog::Accepted)
        finishApply(true);
    else
        m_controller->discardChanges();
}

void TQDBFormList::Modificar()
{
    BusyCommand busy(dataModule());
    // The wait cursor covers only the opening of the record and is restored before the early
    // return, so it never stays set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = DataSetEdit1->isEnabled() && openForCommand(ListMode::Editing, VTEXT("Modificar"));
    QApplication::restoreOverrideCursor();
    if (!opened)
        return;
    if (Status s = m_controller->beginEdit(); !s.ok()) {
        reportError(s.error());
        return;
    }
    // Saving an edit keeps the grid's search as it is, since the record is already in it.
    if (runEditor() == QDialog::Accepted)
        finishApply(false);
    else
        m_controller->discardChanges();
}

void TQDBFormList::Eliminar()
{
    BusyCommand busy(dataModule());
    if (!DataSetDelete1->isEnabled() || !openForCommand(ListMode::Deleting, VTEXT("Eliminar")))
        return;
    // The editor is shown with its data controls and extra buttons disabled, their states kept in
    // `names`. They are restored after it closes, whatever the result, so later commands find the
    // editor as it was.
    QStringList names;
    qSetEnable(pFormEdit, names, false);
    const int result = runEditor();
    qSetEnable(pFormEdit, names, true);
    // Deletion needs the editor accepted and, when documents refer to the record, the user's Yes.
    if (result != QDialog::Accepted || !confirmDeletingReferenced())
        return;
    // A Post refusal is shown as information, and any other failure as an error; in both cases the
    // grid is left as it was.
    ApplyOutcome out = m_controller->applyDelete();
    if (out.failure == ApplyFailure::Post) {
        showInformationMessage(dataModule(), this, out.error);
        return;
    }
    if (!out.ok()) {
        reportError(out.error);
        return;
    }
    // No key is passed, because the deleted record can no longer be focused.
    if (Status s = cxGrid1ServerModeTableView1->refreshKeepingFocus(); !s.ok())
        reportError(s.error());
    updateActions();
}

bool TQDBFormList::confirmDeletingReferenced()
{
    // A failed count is reported and cancels the deletion.
    auto documents = m_controller->referringDocuments();
    if (!documents) {
        reportError(documents.error());
        return false;
    }
    // A record with no referring documents is deleted without asking.
    if (*documents == 0)
        return true;
    // Named by the record itself, which reads right in every language.
    recordset::RecordSet& cds = m_controller->ClientDataSetMaster();
    const recordset::Field* keyField = cds.findField(m_controller->sClave);
    const recordset::Field* nameField = cds.findField(QStringLiteral("Nombre"));
    const QString key = keyField ? keyField->asString() : QString();
    const QString name = nameField ? nameField->asString().trimmed() : QString();
    // The record is named "Nombre (key)" when it has a name, e.g. "Acme (C001)", and by its key
    // alone otherwise.
    const QString record = name.isEmpty() ? key : name + QStringLiteral(" (") + key + QLatin1Char(')');
    // One referring document gets the singular message, and any other count gets the plural
    // message with the number.
    const auto answer =
        *documents == 1
            ? showMessage(dataModule(), this, MessageKind::Confirmation,
                          VTEXT("Un documento hace referencia a %1. El documento conserva su propia copia de los "
                                "datos y no cambiará. ¿Desea eliminarlo de todas formas?"),
                          {record}, QMessageBox::Yes | QMessageBox::No)
            : showMessage(dataModule(), this, MessageKind::Confirmation,
                          VTEXT("%1 documentos hacen referencia a %2. Los documentos conservan su propia copia de "
                                "los datos y no cambiarán. ¿Desea eliminarlo de todas formas?"),
                          {QString::number(*documents), record}, QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void TQDBFormList::Copiar()
{
    BusyCommand busy(dataModule());
    // Copying opens the focused record, then beginCopy turns it into a new record that the editor
    // fills; cancelling discards the copy.
    if (!DataSetCopy->isEnabled() || !openForCommand(ListMode::Copying, VTEXT("Copiar")))
        return;
    if (Status s = m_controller->beginCopy(); !s.ok()) {
        reportError(s.error());
        return;
    }
    prepareEditor(VTEXT("Copiar"), true);
    if (runEditor() == QDialog::Accepted)
        finishApply(false);
    else
        m_controller->discardChanges();
}

static QList<SearchField> searchFieldsOf(const GridColumns& columns)
{
    QList<SearchField> fields;
    // Columns without a field are skipped, and visibility is passed along so that the search can
    // tell which columns are shown.
    for (const GridColumn& c : columns)
        if (!c.fieldName.isEmpty())
            fields << SearchField{c.fieldName, c.shownCaption(), c.visible};
    return fields;
}

void TQDBFormList::Buscar()
{
    BusyCommand busy(dataModule());
    // The search dialog runs on the grid's source from the controller's base SQL, so each search
    // starts from the whole list, not from the previous search.
    TFormGenericQuery search(this, [this](const QString& t) { return dataModule().qLocalize(t); });
    search.PrepareQuery(cxGrid1ServerModeDataSource, m_controller->sSQL, {}, {},
                        searchFieldsOf(cxGrid1ServerModeTableView1->columns()));
    // Errors from the search dialog are reported through the list's own message box.
    connect(&search, &TFormGenericQuery::errorOccurred, this, [this](const Error& e) { reportError(e); });
    search.exec();
    updateActions();
}

void TQDBFormList::runQuickSearch()
{
    // The timer is stopped in case the search was started some other way while a delayed one was
    // pending.
    TimerDelay->stop();
    BusyCommand busy(dataModule());
    TFormGenericQuery search(this, [this](const QString& t) { return dataModule().qLocalize(t); });
    search.PrepareQuery(cxGrid1ServerModeDataSource, m_controller->sSQL, {}, {},
                        searchFieldsOf(cxGrid1ServerModeTableView1->columns()));
    // The same search as Buscar runs without its dialog, over the typed text.
    search.setSearchText(cxTextEditSearch->text());
    if (Status s = search.ExecuteQuery(); !s.ok())
        reportError(s.error());
    updateActions();
}

void TQDBFormList::Refrescar()
{
    BusyCommand busy(dataModule());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Reopening on the controller's base SQL drops any search or quick search.
    cxGrid1ServerModeDataSource->close();
    cxGrid1ServerModeDataSource->setSQL(m_controller->sSQL);
    Status s = cxGrid1ServerModeDataSource->open();
    // The cursor is restored before any error message is shown; focus goes to the first row only
    // when the source opened.
    QApplication::restoreOverrideCursor();
    if (!s.ok())
        reportError(s.error());
    else
        cxGrid1ServerModeTableView1->focusRow(0);
    updateActions();
}

void TQDBFormList::Seleccionar()
{
    BusyCommand busy(dataModule());
    // accept ends the picker's dialog with Accepted and leaves the grid on the chosen row.
    if (ActionSeleccionar->isEnabled())
        accept();
}

void TQDBFormList::ConsultarRegistros()
{
    BusyCommand busy(dataModule());
    QString text = dataModule().qLocalize(VTEXT("Está visualizando %s filas."));
    // The localized text keeps a "%s" placeholder, which is replaced by the number of rows the
    // source holds, e.g. 42 gives "Está visualizando 42 filas.".
    text.replace(QStringLiteral("%s"), QString::number(cxGrid1ServerModeDataSource->rowCount()));
    showMessage(dataModule(), this, MessageKind::Information, text);
}

void TQDBFormList::AjustarGrid()
{
    BusyCommand busy(dataModule());
    cxGrid1ServerModeTableView1->fitColumns();
}

void TQDBFormList::Avisar()
{
    BusyCommand busy(dataModule());
    AlarmRequest request;
    QString second;
    // The second key's value is used only when the list has a second key and the focused row gives
    // a value.
    if (!m_controller->sClave2.isEmpty())
        if (auto v = qGetCurrentValue(m_controller->sClave2))
            second = v->toString();
    // The subject is "key: second", e.g. "C001: 2"; with no second value it ends in ": ".
    request.subject = m_controller->focusedKey() + QStringLiteral(": ") + second;
    // The alarm is set for today at midnight.
    request.date = QDateTime(QDate::currentDate(), QTime(0, 0));
    // Without an alarm service the user is told the agenda is not available, and nothing is
    // created.
    if (!listWindowServices().crearAlarma) {
        showMessage(dataModule(), this, MessageKind::Information, VTEXT("La agenda no está disponible."));
        return;
    }
    listWindowServices().crearAlarma(request);
}

void TQDBFormList::ExportarExcel()
{
    BusyCommand busy(dataModule());
    // Every row of the list as the grid shows it, in the format the user picks: the
    // source pages through the database as the export walks it.
    if (Status s = ExportGrid(cxGrid1ServerModeTableView1, this, windowTitle()); !s.ok())
        reportError(s.error());
}

void TQDBFormList::ImprimirListado()
{
    BusyCommand busy(dataModule());
    // The rows as the grid shows them now: its visible columns in their order, captions
    // and widths, its column filters, quick search and sort.
    const ExportTable shown = exportTableOf(cxGrid1ServerModeTableView1);
    reports::TableReport table;
    // The title is the header text, or the window title when the header is empty.
    table.title = LabelInfo->text().isEmpty() ? windowTitle() : LabelInfo->text();
    for (int i = 0; i < shown.captions.size(); ++i) {
        // Right alignment gives Right, horizontal centre gives Center, and anything else gives
        // Left; a missing width gives 100.
        const Qt::Alignment a = shown.alignments.value(i);
        table.columns.append({shown.captions[i], shown.widths.value(i, 100),
                              a & Qt::AlignRight     ? reports::HAlign::Right
                              : a & Qt::AlignHCenter ? reports::HAlign::Center
                                                     : reports::HAlign::Left});
    }
    // The rows are the texts as the grid shows them, not the raw field values.
    table.rows = shown.texts;
    const GridColumns columns = cxGrid1ServerModeTableView1->columns();
    const QMap<QString, QString> filters = cxGrid1ServerModeDataSource->columnFilters();
    // Each column filter becomes a note naming its column's localized caption, or its field when
    // no column shows it, e.g. Nombre: "Acme".
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const int c = findColumnByField(columns, it.key());
        const QString caption = c >= 0 ? dataModule().qLocalize(columns[c].shownCaption()) : it.key();
        table.notes << caption + QStringLiteral(": \"") + it.value() + QLatin1Char('"');
    }
    // A quick search is noted as well, so the printout says which rows it holds.
    if (!cxTextEditSearch->text().isEmpty())
        table.notes << dataModule().qLocalize(VTEXT("Buscar")) + QStringLiteral(": \"") + cxTextEditSearch->text() + QLatin1Char('"');
    // The report is shown in a preview; failures to build it are reported.
    if (Status s = reports::ReportService(dataModule()).previewTable(table); !s.ok())
        reportError(s.error());
}

QString TQDBFormList::reportFile() const
{
    // A company's folder is "Informes" or "INFORMES": whichever exists.
    return reports::resolvePath(dataModule().sPath, QStringLiteral("INFORMES/") + sInformeBase);
}

void TQDBFormList::Imprimir()
{
    BusyCommand busy(dataModule());
    // The master query is opened on the focused record, since that is the record the report
    // prints.
    if (Status s = m_controller->openMasterOnFocused(); !s.ok()) {
        reportError(s.error());
        return;
    }
    reports::ReportService service(dataModule());
    auto settings = service.openSettingsRecord();
    if (!settings) {
        reportError(settings.error());
        return;
    }
    Error error;
    // The report is previewed unless the configuration's NoVistaPrevia flag is set, in which case
    // it goes straight to print.
    const bool preview = !dataModule().QueryConfiguracion().flag(QStringLiteral("NoVistaPrevia"));
    reports::qPreview(dataModule(), reportFile(), {}, {}, preview, 2,
                      {settings->get(), &m_controller->QMaster()}, false, &error);
    // qPreview reports through its error parameter, so a non-empty text or detail is what counts
    // as a failure.
    if (!error.text.isEmpty() || !error.detail.isEmpty())
        reportError(error);
}

void TQDBFormList::Enviar()
{
    BusyCommand busy(dataModule());
    if (Status s = m_controller->openMasterOnFocused(); !s.ok()) {
        reportError(s.error());
        return;
    }
    recordset::Query& master = m_controller->QMaster();
    // The recipient is taken from the master record the report was opened on.
    const QString to = RecordListController::recipientOf(master);
    QString key;
    if (recordset::Field* f = master.findField(m_controller->sClave))
        key = f->asString();
    // The key names the file: a key with path separators must not leave the folder.
    key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The PDF is written in the company folder and named by the key, e.g. key "A/1" gives
    // "A_1.pdf".
    const QString pdf = dataModule().sPath + QLatin1Char('/') + key + QStringLiteral(".pdf");
    reports::ReportService service(dataModule());
    auto settings = service.openSettingsRecord();
    if (!settings) {
        reportError(settings.error());
        return;
    }
    Error error;
    // The report is rendered straight to the PDF file without preview; no mail is sent when
    // rendering fails.
    reports::qPreview(dataModule(), reportFile(), pdf,
                      QStringLiteral("PDF"), false, 2, {settings->get(), &master}, false, &error);
    if (!error.text.isEmpty() || !error.detail.isEmpty()) {
        reportError(error);
        return;
    }
    const Configuration& cfg = dataModule().QueryConfiguracion();
    // The mail carries the configuration's subject and body, with the PDF attached.
    if (Status sent = SendEmail(cfg, to, cfg.text(QStringLiteral("EmailAsunto")), cfg.text(QStringLiteral("EmailCuerpo")), {pdf});
        !sent)
        reportError(sent.error());
}

bool TQDBFormList::dataOpen() const { return cxGrid1ServerModeDataSource->isOpen(); }

int TQDBFormList::rowCount() const { return cxGrid1ServerModeDataSource->rowCount(); }

bool TQDBFormList::hasColumn(const QString& column) const
{
    return cxGrid1ServerModeDataSource->fieldIndex(column) >= 0;
}

QVariant TQDBFormList::focusedValue(const QString& column) const
{
    return cxGrid1ServerModeTableView1->currentValue(column);
}

QString TQDBFormList::focusedCellText() const
{
    // The focused cell's text as displayed, or an empty string when the grid has no current index.
    const QModelIndex idx = cxGrid1ServerModeTableView1->currentIndex();
    return idx.isValid() ? idx.data(Qt::DisplayRole).toString() : QString();
}

} // namespace velmora::forms
