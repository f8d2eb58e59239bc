/*
 * The list window of one document kind: a server-mode grid of the documents, an optional pane to
 * its right with the focused document's lines, and the record, printing, mailing and search
 * commands. The constructor creates a DocumentSession for the kind, copies the list controller's
 * SQL settings, splits the layout to add the lines grid and wires the actions. setDocumentEditor
 * must attach the editor before the record commands do anything. Crear, Modificar and Copiar load
 * the session and then call runDocumentEditor, which discards the document on cancel or, on
 * accept, refreshes the list on the saved number and prints when asked. Eliminar shows the record
 * read-only through the controller and deletes it through the session. The first non-spontaneous
 * show loads the document script.
 */
#include "documents/ui/document_list_window.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/query.h"
#include "data/services/class_registry.h"
#include "documents/document_output.h"
#include "documents/line_positions.h"
#include "documents/ui/document_editor.h"
#include "documents/ui/document_line_delegates.h"
#include "forms/search_query.h"
#include "forms/server_mode_source.h"
#include "forms/ui/db_grid_model.h"
#include "forms/ui/generic_query_form.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "forms/ui/related_components.h"
#include "forms/ui/repository_delegates.h"
#include "forms/ui/server_mode_grid_view.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QMainWindow>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora::documents::ui {

using forms::GridColumn;
using forms::GridColumns;
using forms::ListMode;

namespace {

// Created at the start of each command, it turns on the data module's busy animation.
struct BusyCommand {
    explicit BusyCommand(DataModuleMain& dm) { dm.busy().qShowAnimate(true); }
};

// The rich description of the details pane, as plain text.
class RichTextCell : public forms::GridCellDelegate {
public:
    using GridCellDelegate::GridCellDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        // The rich description becomes plain text with its whitespace collapsed, so a description
        // of several paragraphs fits on one grid line.
        return richDescriptionText(value.toString()).simplified();
    }
};

} // namespace

TQDBFormListFacturacion::TQDBFormListFacturacion(DataModuleMain& dm, DocumentKind kind, QWidget* parent)
    : TQDBFormList(dm, parent)
{
    // The session comes first, since its descriptor and the controller's settings drive everything
    // after it.
    m_session = new DocumentSession(dm, kind, &controller(), this);
    const DocumentDescriptor& d = m_session->descriptor();
    forms::RecordListController& c = controller();
    // The window keeps its own copies of the controller's table, key and SQL settings.
    sTabla = c.sTabla;
    sClave = c.sClave;
    sSQL = c.sSQL;
    sSQLEdit = c.sSQLEdit;
    sElemento = c.sElemento;
    sFirstID = c.sFirstID;
    sSerie = c.sSerie;
    sInformeBase = d.reportFile;
    setWindowTitle(dm.qLocalize(d.caption));
    LabelInfo->setText(dm.qLocalize(d.caption));
    LabelInfo->adjustSize();
    // Errors raised inside the session are reported by this window.
    m_session->setErrorHandler([this](const Error& e) { reportError(e); });
    connect(m_session, &DocumentSession::renumbered, this, &TQDBFormListFacturacion::noteRenumbered);

    // The lines of the focused document, to the right of the list.
    auto* box = static_cast<QVBoxLayout*>(layout());
    // The documents grid leaves the layout and becomes the left pane of a splitter, with the lines
    // grid on the right at a 3:2 width ratio. The lines grid stays hidden until ActionVerDetalles
    // is checked.
    box->removeWidget(cxGrid1ServerModeTableView1);
    SplitterDetalles = new QSplitter(Qt::Horizontal, this);
    SplitterDetalles->setObjectName(QStringLiteral("SplitterDetalles"));
    SplitterDetalles->addWidget(cxGrid1ServerModeTableView1);
    GridDatos = new QTableView(SplitterDetalles);
    GridDatos->setObjectName(QStringLiteral("cxGridDatosDBTableView1"));
    // The lines pane is read-only; whole rows are selected.
    GridDatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDatos->verticalHeader()->setVisible(false);
    GridDatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detailsModel = new forms::RecordSetTableModel(this);
    GridDatos->setModel(m_detailsModel);
    SplitterDetalles->addWidget(GridDatos);
    SplitterDetalles->setStretchFactor(0, 3);
    SplitterDetalles->setStretchFactor(1, 2);
    GridDatos->hide();
    box->addWidget(SplitterDetalles, 1);
    // Without a connection QueryDatos stays null, and openDetails returns at once.
    if (Database* db = dm.connection()) {
        QueryDatos = new recordset::Query(*db, this);
        QueryDatos->setName(QStringLiteral("QueryDatos"));
        QueryDatos->setSql(d.linesSql());
    }

    // The helper creates, names and connects an action and adds it to the window, so its shortcut
    // works while the window has the focus.
    auto makeAction = [this](const char* name, const QString& caption, void (TQDBFormListFacturacion::*slot)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    // A checkable toggle: toggling it shows or hides the pane through VerDetalles. The Scheduled
    // kind gets a caption with an ellipsis.
    ActionVerDetalles = new QAction(d.kind == DocumentKind::Scheduled ? VTEXT("Ver detalles...") : VTEXT("Ver detalles"), this);
    ActionVerDetalles->setObjectName(QStringLiteral("ActionVerDetalles"));
    ActionVerDetalles->setCheckable(true);
    connect(ActionVerDetalles, &QAction::toggled, this, &TQDBFormListFacturacion::VerDetalles);
    ActionBuscarContenido = makeAction("ActionBuscarContenido", VTEXT("Buscar en el contenido..."),
                                      &TQDBFormListFacturacion::BuscarContenido);
    ActionImpresionMultiple = makeAction("ActionImpresionMultiple", VTEXT("Impresión múltiple..."),
                                        &TQDBFormListFacturacion::ImpresionMultiple);
    // Printing and mailing need a report file, and multiple printing is not offered for the
    // Scheduled kind.
    ActionImprimir->setVisible(!d.reportFile.isEmpty());
    ActionEnviar->setVisible(!d.reportFile.isEmpty());
    ActionImpresionMultiple->setVisible(d.kind != DocumentKind::Scheduled);
    // Both actions and a separator go just before ActionReminder on the toolbar.
    BarManager->insertAction(ActionReminder, ActionImpresionMultiple);
    BarManager->insertAction(ActionReminder, ActionVerDetalles);
    BarManager->insertSeparator(ActionReminder);
    PopupMenuGrid->addSeparator();
    PopupMenuGrid->addAction(ActionBuscarContenido);
    PopupMenuGrid->addAction(ActionVerDetalles);
    // "Buscar en el contenido..." also in the search button's drop-down.
    if (auto* search = qobject_cast<QToolButton*>(BarManager->widgetForAction(ActionBuscar))) {
        auto* menu = new QMenu(search);
        menu->addAction(ActionBuscarContenido);
        search->setMenu(menu);
        search->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // A new focused document reloads the lines only while the pane is visible, and updates the
    // kind actions every time.
    connect(cxGrid1ServerModeTableView1, &forms::ServerModeGridView::focusedRowChanged, this, [this] {
        if (GridDatos->isVisible())
            openDetails();
        updateKindActions();
    });
}

TQDBFormListFacturacion::~TQDBFormListFacturacion() = default;

TFormFacturacion* TQDBFormListFacturacion::documentEditor() const { return qobject_cast<TFormFacturacion*>(pFormEdit.data()); }

void TQDBFormListFacturacion::setDocumentEditor(TFormFacturacion* editor)
{
    // The session reaches the editor before setEditor. The columns are built before the main
    // configuration is applied to the window.
    editor->setSession(m_session);
    setEditor(editor);
    buildColumns();
    forms::SetMainConfig(dataModule(), this);
}

void TQDBFormListFacturacion::buildColumns()
{
    const DocumentDescriptor& d = descriptor();
    const QString view = cxGrid1ServerModeTableView1->objectName();
    GridColumns columns;
    int sortIndex = 0;
    // Each call appends a column whose name comes from the view's name and the field.
    // Descending-sorted columns get consecutive sort indexes in call order, so the list sorts by
    // number, then date. The returned pointer lets the caller set more on the column just added.
    auto column = [&](const QString& field, const QString& caption, bool visible, const QString& item = {},
                      bool sortedDescending = false) {
        GridColumn gc;
        gc.name = forms::columnNameFor(view, field);
        gc.fieldName = field;
        gc.caption = caption;
        gc.visible = visible;
        gc.repositoryItem = item;
        if (sortedDescending) {
            gc.sortOrder = Qt::DescendingOrder;
            gc.sortIndex = sortIndex++;
        }
        columns << gc;
        return &columns.last();
    };
    const QString money = QStringLiteral("qMoney"), percent = QStringLiteral("qPercent2d"),
                  check = QStringLiteral("qCheckBox");
    column(d.key, VTEXT("Número"), true, {}, true);
    // The Scheduled kind hides the date column.
    column(QStringLiteral("Fecha"), VTEXT("Fecha"), d.kind != DocumentKind::Scheduled, QStringLiteral("qDate"), true);
    column(d.partyKey, VTEXT("Id."), true);
    column(QStringLiteral("Nombre"), VTEXT("Nombre"), true);
    column(QStringLiteral("NIF"), VTEXT("NIF"), true);
    column(QStringLiteral("TOTAL"), VTEXT("TOTAL"), true, QStringLiteral("qMoneyTotal"));
    column(QStringLiteral("Pagado"), VTEXT("Pagado"), true, check);
    column(QStringLiteral("Observaciones"), VTEXT("Observaciones"), true);
    // The kind's own columns sit between the visible columns and the hidden ones.
    addKindColumns(columns);
    column(QStringLiteral("Direccion"), VTEXT("Dirección"), false);
    column(QStringLiteral("CodigoPostal"), VTEXT("Código postal"), false);
    column(QStringLiteral("Ciudad"), VTEXT("Ciudad"), false);
    column(QStringLiteral("Provincia"), VTEXT("Provincia"), false);
    column(QStringLiteral("ConRE"), VTEXT("Con RE"), false, check);
    column(QStringLiteral("ConIRPF"), VTEXT("Con IRPF"), false, check);
    column(QStringLiteral("SinIVA"), VTEXT("Sin IVA"), false, check);
    column(QStringLiteral("Descuento"), VTEXT("Descuento"), false, percent);
    column(QStringLiteral("IRPF"), VTEXT("IRPF"), false, percent);
    // Three VAT groups: BaseImponible1, IVA1 and RE1 up to BaseImponible3, IVA3 and RE3. Only the
    // base's caption is localized, with the group number added after it.
    for (int g = 1; g <= 3; ++g) {
        const QString n = QString::number(g);
        column(QStringLiteral("BaseImponible") + n, dataModule().qLocalize(VTEXT("Base Imponible")) + QLatin1Char(' ') + n,
               false, money);
        column(QStringLiteral("IVA") + n, QStringLiteral("IVA") + n, false, percent);
        column(QStringLiteral("RE") + n, QStringLiteral("RE") + n, false, percent);
    }
    column(QStringLiteral("NumeroCuenta"), VTEXT("IBAN"), false);
    column(QStringLiteral("BIC"), VTEXT("BIC"), false);
    // The payment method column shows the name looked up from FORMAS_PAGO instead of its id.
    column(QStringLiteral("ID_FORMAS_PAGO"), VTEXT("Forma de pago"), false)->lookupSql =
        QStringLiteral("SELECT ID_FORMAS_PAGO, Nombre FROM FORMAS_PAGO");
    for (const char* total : {"TotalIVA1", "TotalIVA2", "TotalIVA3", "TotalRE1", "TotalRE2", "TotalRE3", "TotalIRPF",
                              "TotalDescuento"})
        column(QString::fromLatin1(total), QString::fromLatin1(total), false, money);
    setDesignedColumns(columns);
}

void TQDBFormListFacturacion::showEvent(QShowEvent* event)
{
    // Computed before the base class handles the event. Spontaneous shows, such as a restore from
    // minimized, never count, and m_scriptLoaded limits the load to one.
    const bool first = !event->spontaneous() && !m_scriptLoaded;
    TQDBFormList::showEvent(event);
    if (!first)
        return;
    m_scriptLoaded = true;
    // The document script, unless the list has a script of its own name.
    QList<recordset::RecordSet*> editorSets;
    // The editor's record sets are handed to the script load.
    if (pFormEdit)
        for (recordset::RecordSet* s : pFormEdit->findChildren<recordset::RecordSet*>())
            editorSets << s;
    if (Status s = m_session->loadScript({}, editorSets); !s)
        reportError(s.error());
    // The details pane: its batch column only when the company names batches.
    const Configuration& cfg = dataModule().QueryConfiguracion();
    // Checking the action fires toggled, which opens the pane through VerDetalles.
    if (cfg.flag(QStringLiteral("VerDetalles")))
        ActionVerDetalles->setChecked(true);
    updateKindActions();
}

QString TQDBFormListFacturacion::focusedDocument() { return controller().focusedKey(); }

QString TQDBFormListFacturacion::focusedEmail() const
{
    // With no focused document there is no address to look up.
    const QString key = focusedValue(descriptor().key).toString();
    if (key.isEmpty())
        return {};
    auto email = documentPartyEmail(dataModule(), descriptor().kind, key);
    // An unreadable party leaves the recipient for the user to write.
    return email ? *email : QString();
}

// ---------------------------------------------------------------- details pane

void TQDBFormListFacturacion::VerDetalles(bool shown)
{
    // Hiding leaves the query as it is; showing reloads it for the focused document.
    GridDatos->setVisible(shown);
    if (shown)
        openDetails();
}

void TQDBFormListFacturacion::openDetails()
{
    if (!QueryDatos)
        return;
    // The query is closed, given the focused document's key and reopened. If the open fails, the
    // error is reported and the pane's model is not rebound.
    QueryDatos->close();
    QueryDatos->setParam(descriptor().key, focusedDocument());
    if (Status s = QueryDatos->open(); !s) {
        reportError(s.error());
        return;
    }
    m_detailsModel->setDataSet(QueryDatos);
    const Configuration& cfg = dataModule().QueryConfiguracion();
    const bool rich = cfg.flag(QStringLiteral("UsarRTF"));
    const forms::CaptionLabels labels = forms::CaptionLabels::fromConfiguration(cfg);
    struct Shown {
        QString field, caption, item;
    };
    // The order of this list is the visual order of the pane. Columns not listed stay hidden, and
    // listed fields the query lacks are skipped.
    QList<Shown> shown{{kPosicion, VTEXT("Posición"), {}},
                       {QStringLiteral("ID_PRODUCTOS"), VTEXT("Código"), {}},
                       {QStringLiteral("Lote"), VTEXT("Lote"), {}},
                       {rich ? QStringLiteral("DescripcionRTF") : QStringLiteral("Descripcion"), VTEXT("Descripción"), {}},
                       {QStringLiteral("Cantidad"), VTEXT("Cantidad"), QStringLiteral("qFloat")},
                       {QStringLiteral("Precio"), VTEXT("Precio"), QStringLiteral("qFloat")},
                       {QStringLiteral("Descuento"), VTEXT("Descuento"), QStringLiteral("qPercent2d")},
                       {QStringLiteral("IVA"), VTEXT("IVA"), QStringLiteral("qPercent2d")}};
    // Lote stays hidden unless EtiquetaLote is configured with a non-empty label.
    const bool lote = !cfg.text(QStringLiteral("EtiquetaLote")).isEmpty();
    QHeaderView* header = GridDatos->horizontalHeader();
    // All columns are hidden first; only listed fields are shown again below.
    for (int c = 0; c < m_detailsModel->columnCount(); ++c)
        GridDatos->setColumnHidden(c, true);
    int visual = 0;
    for (const Shown& s : std::as_const(shown)) {
        int c = -1;
        // The field is matched case-insensitively by kFieldNameRole. If several columns match, the
        // last one wins.
        for (int i = 0; i < m_detailsModel->columnCount(); ++i)
            if (m_detailsModel->headerData(i, Qt::Horizontal, forms::kFieldNameRole).toString().compare(s.field, Qt::CaseInsensitive) == 0)
                c = i;
        if (c < 0)
            continue;
        GridDatos->setColumnHidden(c, s.field == QLatin1String("Lote") && !lote);
        // The visual slot counts only fields that were found. Example: with no ID_PRODUCTOS
        // column, Lote takes slot 1, right after Posición.
        header->moveSection(header->visualIndex(c), visual++);
        m_detailsModel->setCaption(c, labels.apply(dataModule().qLocalize(s.caption)));
        // A column keeps the delegate it got on an earlier open; delegates are only set the first
        // time.
        if (GridDatos->itemDelegateForColumn(c))
            continue;
        if (!s.item.isEmpty())
            GridDatos->setItemDelegateForColumn(c, new forms::RepositoryDelegate(s.item, GridDatos));
        else if (s.field == QLatin1String("DescripcionRTF"))
            GridDatos->setItemDelegateForColumn(c, new RichTextCell(GridDatos));
        else
            GridDatos->setItemDelegateForColumn(c, new forms::GridCellDelegate(GridDatos));
    }
    // Columns are sized to their contents first; the description column then stretches over what
    // is left.
    GridDatos->resizeColumnsToContents();
    // The description takes the pane's width left by the others: nothing is cut.
    for (int c = 0; c < m_detailsModel->columnCount(); ++c) {
        const QString field = m_detailsModel->headerData(c, Qt::Horizontal, forms::kFieldNameRole).toString();
        const bool description = field.startsWith(QLatin1String("Descripcion"), Qt::CaseInsensitive) && !GridDatos->isColumnHidden(c);
        header->setSectionResizeMode(c, description ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
}

// ---------------------------------------------------------------- record commands

void TQDBFormListFacturacion::runDocumentEditor(const QString& caption, bool withSerie)
{
    TFormFacturacion* editor = documentEditor();
    if (!editor)
        return;
    // The editor receives the session's number before the editor runs.
    editor->sOldKeyValue = m_session->number();
    prepareEditor(caption, withSerie);
    // Read before the editor runs, so it reflects how the document was opened.
    const bool inserting = m_session->isNew();
    const int result = runEditor();
    // A cancelled editor discards the session's document and leaves the list as it was.
    if (result != QDialog::Accepted) {
        m_session->discard();
        updateActions();
        return;
    }
    // The saved number may differ from the one proposed, if that number was taken.
    const QString key = editor->savedNumber();
    // A new document stays in sight while a search is active.
    forms::ServerModeSource* source = cxGrid1ServerModeDataSource;
    // A source SQL that differs from the controller's base SQL means a search is active. Its SQL
    // is then rewritten to include the new key, so the new document can be focused.
    if (inserting && source->SQL() != controller().sSQL) {
        source->setSQL(controller().sqlShowingNewRecord(source->SQL(), key));
        if (Status s = source->open(); !s)
            reportError(s.error());
    }
    if (Status s = cxGrid1ServerModeTableView1->refreshKeepingFocus({key}); !s)
        reportError(s.error());
    updateActions();
    updateKindActions();
    // The print request is cleared before printing so that it is not repeated on a later save.
    if (editor->bImprimir) {
        editor->bImprimir = false;
        if (Status s = printDocument(dataModule(), descriptor().kind, key, {}, bSinVistaPrevia); !s)
            reportError(s.error());
    }
}

void TQDBFormListFacturacion::Crear()
{
    BusyCommand busy(dataModule());
    // Each command runs only while its data-set action is enabled.
    if (!DataSetInsert1->isEnabled())
        return;
    if (Status s = m_session->newDocument(); !s) {
        reportError(s.error());
        return;
    }
    runDocumentEditor(VTEXT("Crear"), true);
}

void TQDBFormListFacturacion::Modificar()
{
    BusyCommand busy(dataModule());
    if (!DataSetEdit1->isEnabled())
        return;
    // The wait cursor covers only the loading of the document.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status s = m_session->openDocument(focusedDocument());
    QApplication::restoreOverrideCursor();
    if (!s) {
        reportError(s.error());
        return;
    }
    runDocumentEditor(VTEXT("Modificar"), true);
}

void TQDBFormListFacturacion::Copiar()
{
    BusyCommand busy(dataModule());
    if (!DataSetCopy->isEnabled())
        return;
    if (Status s = m_session->copyDocument(focusedDocument()); !s) {
        reportError(s.error());
        return;
    }
    runDocumentEditor(VTEXT("Copiar"), true);
}

void TQDBFormListFacturacion::Eliminar()
{
    BusyCommand busy(dataModule());
    if (!DataSetDelete1->isEnabled() || !pFormEdit)
        return;
    const QString key = focusedDocument();
    // Shown read-only first; deleted with its lines and instalments after OK.
    auto opened = controller().openRecord(ListMode::Deleting, key);
    if (!opened) {
        reportError(opened.error());
        return;
    }
    if (*opened == forms::OpenOutcome::RecordDeleted) {
        forms::showMessage(dataModule(), this, forms::MessageKind::Information, VTEXT("El registro ha sido eliminado."));
        return;
    }
    pFormEdit->sOldKeyValue = key;
    prepareEditor(VTEXT("Eliminar"), false);
    QStringList names;
    // The editor's controls are disabled while it is shown for deletion, and re-enabled
    // afterwards.
    qSetEnable(pFormEdit, names, false);
    const int result = runEditor();
    qSetEnable(pFormEdit, names, true);
    // On cancel, the controller drops its changes and returns to idle.
    if (result != QDialog::Accepted) {
        controller().discardChanges();
        controller().setMode(ListMode::Idle);
        return;
    }
    // A failed delete is reported, but the list is still refreshed.
    if (Status s = m_session->deleteDocument(key); !s)
        reportError(s.error());
    if (Status s = cxGrid1ServerModeTableView1->refreshKeepingFocus(); !s)
        reportError(s.error());
    updateActions();
    updateKindActions();
}

// ---------------------------------------------------------------- printing, mailing

void TQDBFormListFacturacion::imprimirDocumento(const QString& copyKind)
{
    BusyCommand busy(dataModule());
    const QString key = focusedDocument();
    if (key.isEmpty())
        return;
    // With no focused document, nothing is printed.
    if (Status s = printDocument(dataModule(), descriptor().kind, key, copyKind, bSinVistaPrevia); !s)
        reportError(s.error());
}

void TQDBFormListFacturacion::enviarDocumento(const QString& copyKind)
{
    BusyCommand busy(dataModule());
    const QString key = focusedDocument();
    if (key.isEmpty())
        return;
    auto sent = sendDocument(dataModule(), descriptor().kind, key, copyKind);
    if (!sent) {
        // A party without an address is told as information, as the other notices.
        if (sent.error().text.endsWith(QLatin1String("no dispone de dirección de correo electrónico.")))
            forms::showInformationMessage(dataModule(), this, sent.error());
        else
            reportError(sent.error());
        return;
    }
    // A successful send may still carry a notice about the signature, shown as a warning.
    if (!sent->signatureNotice.isEmpty())
        forms::showMessage(dataModule(), this, forms::MessageKind::Warning, sent->signatureNotice);
}

void TQDBFormListFacturacion::Imprimir() { imprimirDocumento({}); }

void TQDBFormListFacturacion::Enviar() { enviarDocumento({}); }

void TQDBFormListFacturacion::Avisar()
{
    BusyCommand busy(dataModule());
    const QString key = focusedDocument();
    if (key.isEmpty())
        return;
    // A column with no current value gives a null value.
    auto value = [this](const QString& column) {
        auto v = qGetCurrentValue(column);
        return v ? *v : QVariant();
    };
    const DocumentReminder r =
        documentReminder(descriptor(), sElemento, key, value(QStringLiteral("Nombre")).toString(),
                         value(QStringLiteral("Fecha")).toDateTime(), value(descriptor().partyKey).toString());
    // The alarm service may not be set; then only an information message is shown.
    if (!forms::listWindowServices().crearAlarma) {
        forms::showMessage(dataModule(), this, forms::MessageKind::Information, VTEXT("La agenda no está disponible."));
        return;
    }
    AlarmRequest request;
    request.table = r.table;
    request.key = r.key;
    request.location = r.location;
    request.subject = r.subject;
    request.date = r.date;
    request.field = r.field;
    forms::listWindowServices().crearAlarma(request);
}

// ---------------------------------------------------------------- searching, batch

void TQDBFormListFacturacion::BuscarContenido()
{
    BusyCommand busy(dataModule());
    // The search form translates its texts through the data module.
    forms::TFormGenericQuery search(this, [this](const QString& t) { return dataModule().qLocalize(t); });
    QList<forms::SearchField> fields;
    // Only columns bound to a field are offered as search fields.
    for (const GridColumn& c : cxGrid1ServerModeTableView1->columns())
        if (!c.fieldName.isEmpty())
            fields << forms::SearchField{c.fieldName, c.shownCaption(), false};
    // The search adds a condition on the document lines, with a placeholder where the typed text
    // goes.
    search.PrepareQuery(cxGrid1ServerModeDataSource, controller().sSQL,
                        descriptor().linesSearchCondition(forms::kSearchTextPlaceholder), {}, fields);
    search.setModeLinkVisible(false);
    connect(&search, &forms::TFormGenericQuery::errorOccurred, this, [this](const Error& e) { reportError(e); });
    search.exec();
    updateActions();
    updateKindActions();
}

void TQDBFormListFacturacion::ImpresionMultiple()
{
    BusyCommand busy(dataModule());
    // The batch printing window, when the program has it.
    const ClassFactory factory = FindAnyClass(QStringLiteral("TFormImprimirN"));
    QObject* made = factory ? factory(this) : nullptr;
    auto* window = qobject_cast<QDialog*>(made);
    if (!window) {
        delete made;
        forms::showMessage(dataModule(), this, forms::MessageKind::Information,
                           VTEXT("Esta función no está disponible todavía."));
        return;
    }
    // Shown modally and deleted once it closes.
    window->exec();
    delete window;
}

void TQDBFormListFacturacion::noteRenumbered(const QString& proposed, const QString& saved)
{
    // %1 becomes the number proposed and %2 the number saved. Example: proposed 120, saved 121.
    const QString text = dataModule().qLocalize(VTEXT("El número %1 ya estaba ocupado: el documento se ha guardado como %2."))
                             .replace(QStringLiteral("%1"), proposed)
                             .replace(QStringLiteral("%2"), saved);
    // When the window sits inside a main window other than itself, the notice appears in the
    // status bar for 15 seconds; otherwise it is shown as a message.
    if (auto* main = qobject_cast<QMainWindow*>(window()); main && main != static_cast<QWidget*>(this))
        main->statusBar()->showMessage(text, 15000);
    else
        forms::showMessage(dataModule(), this, forms::MessageKind::Information, text);
}

} // namespace velmora::documents::ui
