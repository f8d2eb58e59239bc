/*
 * Builds and runs the document editor window. The constructor lays out the header, the tabbed
 * pages and the dialog buttons once, binding each data control to the master or detail data
 * source; each non-spontaneous showing then refreshes the series, accounts, grid columns, tab
 * order and panes. Control actions forward to the DocumentSession set by the list and report any
 * failed Status in a message box; most do nothing without a session. Closing goes through done,
 * which commits typing, asks about unsaved changes and saves on acceptance before the closing
 * steps, so a failed save keeps the window open.
 */
#include "documents/ui/document_editor.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "documents/ui/document_lines_grid.h"
#include "documents/ui/document_totals_panel.h"
#include "forms/list_party_account.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_combo_box.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/lookup_combo_box.h"
#include "forms/ui/main_config.h"
#include "forms/ui/related_components.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>

namespace velmora::documents::ui {

using forms::DBCheckBox;
using forms::DBTextEdit;
using forms::LayoutItem;

namespace {

// Puts the widgets side by side with no margins and 4 pixels between them, each with its stretch
// factor; callers pass nullptr as parent and hand the returned widget to the layout control.
QWidget* row(QWidget* parent, const QString& name, std::initializer_list<std::pair<QWidget*, int>> widgets)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    for (const auto& [widget, stretch] : widgets)
        box->addWidget(widget, stretch);
    return w;
}

} // namespace

// m_desc is taken from the kind before the build steps run, because they read its key, party and
// line table; DataSourceDetalles must exist before buildPages wires the line actions to it.
TFormFacturacion::TFormFacturacion(DataModuleMain& dm, DocumentKind kind, QWidget* parent)
    : TQDBForm(dm, parent), m_desc(descriptorOf(kind))
{
    setObjectName(QStringLiteral("FormFacturacion"));
    DataSourceDetalles = new forms::DataSource(this, QStringLiteral("DataSourceDetalles"));
    buildHeader();
    buildPages();
    buildButtons();
    // Header edits refresh the panes or the IBAN mark, but not while showEvent is filling the
    // controls (m_showing), and not for changes that carry no field.
    connect(DataSourceMaster, &forms::DataSource::dataChanged, this, [this](recordset::Field* f) {
        if (f && !m_showing)
            headerChanged(f->fieldName());
    });
}

TFormFacturacion::~TFormFacturacion() = default;

// A successful status shows nothing, so callers may pass every result through here.
void TFormFacturacion::report(const Status& status)
{
    if (!status.ok())
        forms::showErrorMessage(dataModule(), this, status.error());
}

// The field is bound to the master source; a read-only field also leaves the Tab chain through
// NoFocus. The layout item is named LayoutItem plus the field.
DBTextEdit* TFormFacturacion::addText(LayoutGroup* group, const QString& field, const QString& caption, bool readOnly)
{
    auto* e = new DBTextEdit;
    e->setObjectName(QStringLiteral("DBEdit") + field);
    e->bind(DataSourceMaster, field);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

// Boxes are appended in call order, so the last condition a kind adds is the one showEvent links
// by Tab to the lines grid.
DBCheckBox* TFormFacturacion::addCondition(const QString& field, const QString& text)
{
    auto* box = new DBCheckBox(text);
    box->setObjectName(QStringLiteral("DBCheckBox") + field);
    box->bind(DataSourceMaster, field);
    dxLayoutControl->addItem(m_conditions, QStringLiteral("LayoutItem") + field, box);
    m_conditionBoxes << box;
    return box;
}

void TFormFacturacion::buildHeader()
{
    forms::LayoutControl* lc = dxLayoutControl;
    // The header group runs horizontally: the document data on one side, and the conditions group
    // added later sits beside it.
    m_headerGroup = lc->addGroup(lc->root(), QStringLiteral("LayoutGroupCabecera"), {}, Qt::Horizontal, false);
    m_documentGroup = lc->addGroup(m_headerGroup, QStringLiteral("LayoutGroupDocumento"), {}, Qt::Vertical, false);

    // The number with the series beside it.
    EditNumero = new DBTextEdit;
    EditNumero->setObjectName(QStringLiteral("DBEditNumero"));
    // The number edit binds to the descriptor's key column, which depends on the document kind.
    EditNumero->bind(DataSourceMaster, m_desc.key);
    EditNumero->setMinimumCharacters(12);
    ComboSerie = new QComboBox;
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    ComboSerie->setMinimumContentsLength(4);
    // activated fires only on a user's choice, so the refilling in showEvent does not call
    // seriesChosen.
    connect(ComboSerie, &QComboBox::activated, this, &TFormFacturacion::seriesChosen);
    m_numberItem = lc->addItem(m_documentGroup, QStringLiteral("LayoutItemNumero"),
                               row(nullptr, QStringLiteral("PanelNumero"), {{EditNumero, 1}, {ComboSerie, 0}}),
                               VTEXT("Número:"));

    EditFecha = new forms::DBDateEdit;
    EditFecha->setObjectName(QStringLiteral("DBDateFecha"));
    EditFecha->bind(DataSourceMaster, QStringLiteral("Fecha"));
    m_dateItem = lc->addItem(m_documentGroup, QStringLiteral("LayoutItemFecha"), EditFecha, VTEXT("Fecha"));

    // The party: typed or chosen in the list, or searched with the button.
    LookupTercero = new forms::DBLookupComboBox;
    LookupTercero->setObjectName(QStringLiteral("DBLookupTercero"));
    LookupTercero->bind(DataSourceMaster, m_desc.partyKey);
    // Supplier documents list suppliers; every other party table uses the clients query.
    const QString partyQuery = m_desc.partyTable == QLatin1String("PROVEEDORES") ? QStringLiteral("QueryProveedores")
                                                                                 : QStringLiteral("QueryClientes");
    // Without the query the lookup gets no list source.
    if (recordset::Query* q = dataModule().query(partyQuery))
        LookupTercero->setListSource(q, m_desc.partyKey, QStringLiteral("NombreCompleto"));
    // Wide enough for about 44 'x' characters in the control's font.
    LookupTercero->setMinimumWidth(LookupTercero->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 44);
    ButtonBuscarTercero = new QToolButton;
    ButtonBuscarTercero->setObjectName(QStringLiteral("ButtonBuscarTercero"));
    ButtonBuscarTercero->setText(QStringLiteral("…"));
    ButtonBuscarTercero->setToolTip(VTEXT("Buscar..."));
    connect(ButtonBuscarTercero, &QToolButton::clicked, this, [this] {
        // The search does nothing until a session is set.
        if (m_session)
            report(m_session->selectParty());
    });
    lc->addItem(m_documentGroup, QStringLiteral("LayoutItemTercero"),
                row(nullptr, QStringLiteral("PanelTercero"), {{LookupTercero, 1}, {ButtonBuscarTercero, 0}}),
                VTEXT("Nombre:"));
    addText(m_documentGroup, QStringLiteral("Direccion"), VTEXT("Dirección:"), true);
    auto* postal = new DBTextEdit;
    postal->setObjectName(QStringLiteral("DBEditCodigoPostal"));
    postal->bind(DataSourceMaster, QStringLiteral("CodigoPostal"));
    postal->setMinimumCharacters(6);
    auto* town = new DBTextEdit;
    town->setObjectName(QStringLiteral("DBEditCiudad"));
    town->bind(DataSourceMaster, QStringLiteral("Ciudad"));
    // Postal code and town are only shown: read-only and skipped by Tab.
    for (DBTextEdit* e : {postal, town}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    lc->addItem(m_documentGroup, QStringLiteral("LayoutItemCiudad"),
                row(nullptr, QStringLiteral("PanelCiudad"), {{postal, 0}, {town, 1}}), VTEXT("CP/Ciudad:"));
    addText(m_documentGroup, QStringLiteral("NIF"), VTEXT("NIF:"), true);

    m_conditions = lc->addGroup(m_headerGroup, QStringLiteral("LayoutGroupCondiciones"), VTEXT("Condiciones"));
    CheckSinIVA = addCondition(QStringLiteral("SinIVA"), VTEXT("Sin IVA"));
    CheckPagado = addCondition(QStringLiteral("Pagado"), VTEXT("Pagado"));
    CheckIRPF = addCondition(QStringLiteral("ConIRPF"), VTEXT("IRPF"));
    CheckRE = addCondition(QStringLiteral("ConRE"), VTEXT("RE"));
}

void TFormFacturacion::buildPages()
{
    forms::LayoutControl* lc = dxLayoutControl;
    // Lines go on the first tab and additional data on the second; showEvent finds this group by
    // name to open page 0.
    LayoutGroup* pages = lc->addTabbedGroup(lc->root(), QStringLiteral("LayoutGroupPaginas"));
    LayoutGroup* lines = lc->addGroup(pages, QStringLiteral("LayoutGroupConceptos"), VTEXT("Lista de conceptos"));

    GridDetalles = new DocumentLinesGrid(dataModule(), m_desc);
    GridDetalles->setMinimumSize(820, 230);
    connect(GridDetalles, &DocumentLinesGrid::productCodeEntered, this, &TFormFacturacion::productCodeEntered);
    connect(GridDetalles, &DocumentLinesGrid::productSearchRequested, this, [this] {
        if (m_session)
            report(m_session->selectProduct());
    });
    // The grid model is reloaded whether or not the move succeeded, so the grid reads the
    // positions the record set now holds.
    connect(GridDetalles, &DocumentLinesGrid::lineDropped, this, [this](int from, int to) {
        if (!m_session)
            return;
        report(m_session->moveLine(from, to));
        GridDetalles->linesModel()->reload();
    });
    connect(GridDetalles, &DocumentLinesGrid::errorOccurred, this, [this](const Error& e) { report(e); });

    BarLineas = new QToolBar;
    BarLineas->setObjectName(QStringLiteral("BarLineas"));
    BarLineas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Builds one toolbar action; a key sequence also makes it a shortcut, while an empty one
    // leaves the action on the toolbar only.
    auto action = [this](const char* name, const QString& caption, const QKeySequence& key, auto slot) {
        auto* a = BarLineas->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Insert adds a line from anywhere in the window; the other keys are the
            // grid's (Ctrl+Delete deletes a word in a text field).
            const bool windowWide = key == QKeySequence(Qt::Key_Insert);
            a->setShortcutContext(windowWide ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
            // The window-wide action is added to the form and the others to the grid, so each
            // shortcut context has a widget to apply to.
            if (windowWide)
                addAction(a);
            else
                GridDetalles->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ActionLineaInsertar = action("ActionLineaInsertar", VTEXT("Insertar"), QKeySequence(Qt::Key_Insert),
                                 [this] { insertLine(); });
    ActionLineaEliminar = action("ActionLineaEliminar", VTEXT("Eliminar"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                 [this] { deleteLine(); });
    // Modificar puts a non-empty line into edit state first; the first cell is opened even when
    // there was nothing to edit.
    ActionLineaModificar = action("ActionLineaModificar", VTEXT("Modificar"), {}, [this] {
        if (recordset::RecordSet* l = DataSourceDetalles->dataSet(); l && l->active() && !l->isEmpty())
            report(l->edit());
        GridDetalles->editFirstCell();
    });
    ActionLineaGuardar = action("ActionLineaGuardar", VTEXT("Guardar"), {}, [this] {
        if (m_session)
            report(m_session->postLine());
    });
    // Cancelling acts on the record set directly, without the session.
    ActionLineaCancelar = action("ActionLineaCancelar", VTEXT("Cancelar"), {}, [this] {
        if (recordset::RecordSet* l = DataSourceDetalles->dataSet(); l && l->active())
            l->cancel();
    });
    lc->addItem(lines, QStringLiteral("LayoutItemBarLineas"), BarLineas);
    lc->addItem(lines, QStringLiteral("LayoutItemDetalles"), GridDetalles);

    LayoutGroup* extra = lc->addGroup(pages, QStringLiteral("LayoutGroupAdicionales"), VTEXT("Datos adicionales"));
    LayoutGroup* payment = lc->addGroup(extra, QStringLiteral("LayoutGroupFormaPago"), VTEXT("Forma de pago"));
    LookupFormaPago = new forms::DBLookupComboBox;
    LookupFormaPago->setObjectName(QStringLiteral("DBLookupFormaPago"));
    LookupFormaPago->bind(DataSourceMaster, QStringLiteral("ID_FORMAS_PAGO"));
    if (recordset::Query* q = dataModule().query(QStringLiteral("QueryFormasPago")))
        LookupFormaPago->setListSource(q, QStringLiteral("ID_FORMAS_PAGO"), QStringLiteral("Nombre"));
    lc->addItem(payment, QStringLiteral("LayoutItemFormaPago"), LookupFormaPago, VTEXT("Modo:"));
    ComboNumeroCuenta = new forms::DBComboBox;
    ComboNumeroCuenta->setObjectName(QStringLiteral("DBComboNumeroCuenta"));
    ComboNumeroCuenta->setEditable(true);
    ComboNumeroCuenta->bind(DataSourceMaster, QStringLiteral("NumeroCuenta"));
    ComboNumeroCuenta->setMinimumContentsLength(34);  // the longest IBAN shows whole
    LabelIBANValido = new QLabel(QStringLiteral("✔"));
    LabelIBANValido->setObjectName(QStringLiteral("LabelIBANValido"));
    LabelIBANValido->setStyleSheet(QStringLiteral("color: green"));
    // The mark keeps its space while hidden, so the BIC edit does not shift each time the account
    // is judged.
    QSizePolicy mark = LabelIBANValido->sizePolicy();
    mark.setRetainSizeWhenHidden(true);
    LabelIBANValido->setSizePolicy(mark);
    EditBIC = new DBTextEdit;
    EditBIC->setObjectName(QStringLiteral("DBEditBIC"));
    EditBIC->bind(DataSourceMaster, QStringLiteral("BIC"));
    EditBIC->setMinimumCharacters(11);
    lc->addItem(payment, QStringLiteral("LayoutItemNumeroCuenta"),
                row(nullptr, QStringLiteral("PanelCuenta"), {{ComboNumeroCuenta, 1}, {LabelIBANValido, 0}, {EditBIC, 0}}),
                VTEXT("IBAN / BIC:"));
    // Leaving the typed text and choosing an entry from the list both run the same validation.
    if (QLineEdit* edit = ComboNumeroCuenta->lineEdit())
        connect(edit, &QLineEdit::editingFinished, this, &TFormFacturacion::validateAccount);
    connect(ComboNumeroCuenta, &QComboBox::activated, this, &TFormFacturacion::validateAccount);
    MemoObservaciones = new forms::DBMemo;
    MemoObservaciones->setObjectName(QStringLiteral("DBMemoObservaciones"));
    MemoObservaciones->bind(DataSourceMaster, QStringLiteral("Observaciones"));
    lc->addItem(extra, QStringLiteral("LayoutItemObservaciones"), MemoObservaciones, VTEXT("Observaciones"));

    PanelTotales = new DocumentTotalsPanel;
    // The totals panel reads the master source like the header controls.
    PanelTotales->bind(DataSourceMaster);
    lc->addItem(lc->root(), QStringLiteral("LayoutItemTotales"), PanelTotales);
}

void TFormFacturacion::buildButtons()
{
    // addDialogButtons must run first: ButtonAceptar is used right after.
    addDialogButtons();
    ButtonImprimir = new QPushButton(VTEXT("Imprimir"), this);
    ButtonImprimir->setObjectName(QStringLiteral("ButtonImprimir"));
    connect(ButtonImprimir, &QPushButton::clicked, this, &TFormFacturacion::imprimir);
    // Imprimir is inserted just before Aceptar in the horizontal layout that holds it; when no
    // such layout is found it is inserted nowhere.
    if (auto* buttons = ButtonAceptar->parentWidget() ? ButtonAceptar->parentWidget()->layout() : layout())
        for (QLayout* l : buttons->findChildren<QLayout*>())
            if (auto* box = qobject_cast<QHBoxLayout*>(l); box && box->indexOf(ButtonAceptar) >= 0) {
                box->insertWidget(box->indexOf(ButtonAceptar), ButtonImprimir);
                break;
            }
    // Ctrl+Enter is Aceptar from anywhere, the lines grid included (its Enter moves
    // to the next cell and Tab stays in the grid).
    auto* accept = new QAction(this);
    accept->setObjectName(QStringLiteral("ActionAceptar"));
    accept->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    accept->setShortcutContext(Qt::WindowShortcut);
    // Clicking the button makes Ctrl+Enter take exactly the path of pressing Aceptar.
    connect(accept, &QAction::triggered, ButtonAceptar, &QPushButton::click);
    addAction(accept);
    // The caption is the list's ("Facturas de venta » Crear"); the editor's own is
    // what the window shows before the list sets it.
    setWindowTitle(dataModule().qLocalize(m_desc.caption));
}

void TFormFacturacion::setSession(DocumentSession* session)
{
    m_session = session;
    // Errors the session reports through its handler appear in a message box over this window.
    if (session)
        session->setErrorHandler([this](const Error& e) { forms::showErrorMessage(dataModule(), this, e); });
}

// ---------------------------------------------------------------- showing

void TFormFacturacion::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as restoring a minimised window; they
    // skip the refresh, so the current page, grid and focus stay as they were.
    if (event->spontaneous()) {
        TQDBForm::showEvent(event);
        return;
    }
    m_showing = true;
    // m_saved and bImprimir are cleared so an outcome from an earlier showing does not carry into
    // this one.
    m_saved = {};
    bImprimir = false;
    const Configuration& cfg = dataModule().QueryConfiguracion();
    // The series: the company's, shown only when it has any; the one of the document.
    {
        // Signals stay blocked while the combo is refilled; index -1 leaves no series selected
        // when there is no session or its series is not in the list.
        const QSignalBlocker block(ComboSerie);
        ComboSerie->clear();
        const QStringList series = m_session ? m_session->series() : QStringList();
        ComboSerie->addItems(series);
        ComboSerie->setVisible(!series.isEmpty());
        ComboSerie->setCurrentIndex(m_session ? int(series.indexOf(m_session->currentSeries())) : -1);
    }
    // The series can be chosen only while the number can be typed.
    ComboSerie->setEnabled(EditNumero->isEnabled());
    // The account combo offers the company's own accounts.
    {
        // The configuration holds the company accounts one per line; any line ending is accepted
        // and blank lines are dropped.
        const QStringList accounts =
            cfg.text(QStringLiteral("NumeroCuenta")).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        ComboNumeroCuenta->setEntries(accounts);
    }
    GridDetalles->setLines(DataSourceDetalles->dataSet());
    // The grid columns are built from the line table only once per editor; bShow remembers that
    // across showings.
    if (!bShow) {
        if (Database* db = dataModule().connection())
            report(forms::AddFieldsToGrid(this, *db, GridDetalles, m_desc.lineTable(), DataSourceDetalles));
        bShow = true;
    }
    // Every new showing starts on the first page, its first line current.
    if (auto* pages = dxLayoutControl->findGroup(QStringLiteral("LayoutGroupPaginas")))
        pages->setCurrentPage(0);
    TQDBForm::showEvent(event);
    GridDetalles->configureColumns();
    // Tab goes from the conditions to the lines and on to the totals, whatever the
    // kind added to the header.
    if (!m_conditionBoxes.isEmpty()) {
        QWidget::setTabOrder(m_conditionBoxes.last(), GridDetalles);
        QWidget::setTabOrder(GridDetalles, PanelTotales->EditDescuento);
        QWidget::setTabOrder(PanelTotales->EditDescuento, PanelTotales->EditIRPF);
        QWidget::setTabOrder(PanelTotales->EditIRPF, ButtonImprimir);
    }
    // sOldKeyValue keeps the number the document had when the window opened.
    sOldKeyValue = m_session ? m_session->number() : QString();
    updatePanes();
    updateIbanMark();
    showKind();
    // m_showing is cleared only after the panes and the mark are set, so the refresh itself
    // triggers no header reactions.
    m_showing = false;
    // A new document starts at the party; an open one where the layout puts the focus.
    if (modeCode() == int(forms::ListMode::Inserting) && LookupTercero->isEnabled())
        LookupTercero->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void TFormFacturacion::headerChanged(const QString& column)
{
    // Column names compare without regard to case; other columns are left to the kinds' overrides.
    if (column.compare(QLatin1String("ConIRPF"), Qt::CaseInsensitive) == 0 ||
        column.compare(QLatin1String("ConRE"), Qt::CaseInsensitive) == 0)
        updatePanes();
    else if (column.compare(QLatin1String("NumeroCuenta"), Qt::CaseInsensitive) == 0)
        updateIbanMark();
}

void TFormFacturacion::updatePanes()
{
    // The IRPF and RE parts of the totals follow the ticks of their boxes.
    PanelTotales->setIrpfShown(CheckIRPF->isChecked());
    PanelTotales->setReShown(CheckRE->isChecked());
}

// The mark is judged on the text the combo shows, which may not yet be written to the field.
void TFormFacturacion::updateIbanMark() { LabelIBANValido->setVisible(forms::accountMarkShown(ComboNumeroCuenta->currentText())); }

void TFormFacturacion::seriesChosen(int index)
{
    // A negative index or a missing session sets nothing.
    if (!m_session || index < 0)
        return;
    report(m_session->setSeries(ComboSerie->itemText(index)));
}

void TFormFacturacion::validateAccount()
{
    const QString typed = ComboNumeroCuenta->currentText();
    const QString upper = typed.toUpper();
    recordset::RecordSet* header = DataSourceMaster->dataSet();
    // A write goes through the session and only on an active header whose field exists and holds a
    // different value, so no edit is started for nothing.
    auto write = [this, header](const QString& column, const QVariant& value) {
        if (!m_session || !header || !header->active())
            return;
        recordset::Field* f = header->findField(column);
        if (f && f->value() != value)
            report(m_session->setHeaderValue(column, value));
    };
    // The account is stored in upper case when the typed text had lowercase letters or the stored
    // value differs; for example, typed 'ab12' is written as 'AB12'.
    if (upper != typed || (header && header->findField(QStringLiteral("NumeroCuenta")) &&
                           header->findField(QStringLiteral("NumeroCuenta"))->asString() != upper))
        write(QStringLiteral("NumeroCuenta"), upper);
    // A blank account skips the bank check; a failed check is reported, a BIC found is written,
    // and otherwise the BIC stays as it is.
    if (Database* db = dataModule().connection(); db && !upper.trimmed().isEmpty()) {
        auto check = forms::checkPartyAccount(*db, upper);
        if (!check)
            report(check.error());
        else if (check->bic)
            write(QStringLiteral("BIC"), *check->bic);
    }
    updateIbanMark();
}

// ---------------------------------------------------------------- lines

void TFormFacturacion::insertLine()
{
    if (!m_session)
        return;
    if (GridDetalles->cellEditorOpen())
        GridDetalles->setFocus();  // closes and commits the open cell first
    // A failed append is reported, and no cell is opened.
    if (Status s = m_session->appendLine(); !s) {
        report(s);
        return;
    }
    GridDetalles->editFirstCell();
}

void TFormFacturacion::deleteLine()
{
    if (!m_session)
        return;
    recordset::RecordSet* lines = DataSourceDetalles->dataSet();
    if (!lines || !lines->active())
        return;
    // A new line not stored yet is simply dropped.
    if (lines->state() == recordset::DataSetState::Insert) {
        lines->cancel();
        return;
    }
    // A stored line is deleted through the session.
    report(m_session->deleteLine());
}

void TFormFacturacion::productCodeEntered(const QString& code)
{
    if (!m_session)
        return;
    // The code is trimmed, and a blank one reaches the session as a null value.
    auto started = m_session->enterProductCode(code.trimmed().isEmpty() ? QVariant() : QVariant(code.trimmed()));
    if (!started)
        report(started.error());
    // A new line after a known product; the same line again after an unknown code.
    GridDetalles->linesModel()->reload();
    // The reload and the open cell happen even after a reported error.
    GridDetalles->editFirstCell();
}

// ---------------------------------------------------------------- closing

void TFormFacturacion::imprimir()
{
    // bImprimir tells the list to print; it is reset when done did not close the window, so a
    // later OK does not print.
    bImprimir = true;
    done(QDialog::Accepted);
    if (isVisible())
        bImprimir = false;
}

bool TFormFacturacion::commitTyping()
{
    if (GridDetalles->cellEditorOpen())
        GridDetalles->setFocus();  // a cell editor commits when it loses the focus
    // False when the totals panel refuses its typed value; done then keeps the window open.
    return PanelTotales->commit();
}

bool TFormFacturacion::save()
{
    // Without a session there is nothing to save, and closing goes on.
    if (!m_session)
        return true;
    auto saved = m_session->save();
    if (!saved) {
        report(saved.error());
        return false;
    }
    // Keeps the saved number and renumbering for savedNumber and renumberedOnSave.
    m_saved = *saved;
    return true;
}

void TFormFacturacion::done(int r)
{
    // In deletion mode no typing is committed, nothing is asked and nothing is saved.
    if (modeCode() == int(forms::ListMode::Deleting)) {
        // A document shown for deletion: the list deletes it on OK.
        runClosingSteps(r);
        QDialog::done(r);
        return;
    }
    // Typing is committed before isModified is asked, so a value still being typed counts as a
    // change.
    const bool typed = commitTyping();
    // Closing without OK on a modified document asks first: Cancel keeps the window, Yes turns the
    // close into a save, No closes without saving.
    if (r != QDialog::Accepted && isModified()) {
        const auto answer = forms::showMessage(dataModule(), this, forms::MessageKind::Confirmation,
                                               VTEXT("¿Desea guardar los cambios?"), {},
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes)
            r = QDialog::Accepted;
    }
    if (r == QDialog::Accepted) {
        // A value a control refused was told already; the user corrects it first.
        if (!typed)
            return;
        // The owner hears FormCloseQuery before the save runs.
        notifyOwner(QStringLiteral("FormCloseQuery"));
        if (!save())
            return;
    }
    // The closing steps run only once the window is sure to close, after a successful save when
    // accepting.
    runClosingSteps(r);
    QDialog::done(r);
}

} // namespace velmora::documents::ui
