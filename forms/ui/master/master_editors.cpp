/*
 * Builds the editor windows of customers, suppliers, payment methods, countries and provinces. The
 * MasterEditor helpers each create a control, name it after its field with a prefix for its kind,
 * bind it to DataSourceMaster and place it in the layout control as item "LayoutItem<field>".
 * finish sets the title, adds the dialog buttons and runs SetMainConfig, so it must follow every
 * item for all captions to be translated. PartyEditor adds the NIF and account rows with their
 * validity marks and keeps the province list following the chosen country. On each non-spontaneous
 * show it refills the lists and, when modeCode() is 1, writes the company's configured country
 * into the record.
 */
#include "forms/ui/master/master_editors.h"

#include "data/banking/tax_id.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/list_party_account.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_combo_box.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/db_link_controls.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/lookup_combo_box.h"
#include "forms/ui/main_config.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QShowEvent>

namespace velmora::forms {

namespace {

// Gives the field only when the source has a data set that is active; a null source, a missing
// data set or a closed set all give null, so callers skip their write instead of failing.
recordset::Field* fieldOf(DataSource* source, const QString& name)
{
    recordset::RecordSet* set = source ? source->dataSet() : nullptr;
    return set && set->active() ? set->findField(name) : nullptr;
}

// Writes one field of the current record, first putting a browsing record set into edit mode. A
// missing field returns a default Status without touching anything; a failing edit() is returned
// before any value is set.
Status writeField(DataSource* source, const QString& name, const QVariant& value)
{
    recordset::Field* f = fieldOf(source, name);
    if (!f)
        return {};
    recordset::RecordSet* set = f->dataSet();
    // Only Browse needs edit(); a record already being edited or inserted takes the value
    // directly.
    if (set->state() == recordset::DataSetState::Browse)
        if (Status s = set->edit(); !s.ok())
            return s;
    return f->setValue(value);
}


} // namespace

MasterEditor::MasterEditor(DataModuleMain& dm, QWidget* parent) : TQDBForm(dm, parent) {}

// Returns the concrete DBTextEdit so that callers can adjust it, as the trade name's tool tip
// does.
DBTextEdit* MasterEditor::addText(LayoutGroup* group, const QString& field, const QString& caption)
{
    auto* e = new DBTextEdit;
    e->setObjectName(QStringLiteral("DBEdit") + field);
    e->bind(DataSourceMaster, field);
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

// `item` is handed to DBNumberEdit as it stands, for example "qPercent2d" for the percentages
// below; the object name shares the "DBEdit" prefix with text items.
QWidget* MasterEditor::addNumber(LayoutGroup* group, const QString& field, const QString& caption, const QString& item)
{
    auto* e = new DBNumberEdit(item);
    e->setObjectName(QStringLiteral("DBEdit") + field);
    e->bind(DataSourceMaster, field);
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

// The check box shows its own text, so the layout item is added without a caption; SetMainConfig
// still translates that text and replaces the configured words in it.
QWidget* MasterEditor::addCheck(LayoutGroup* group, const QString& field, const QString& text)
{
    auto* e = new DBCheckBox(text);
    e->setObjectName(QStringLiteral("DBCheckBox") + field);
    e->bind(DataSourceMaster, field);
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e);
    return e;
}

QWidget* MasterEditor::addDate(LayoutGroup* group, const QString& field, const QString& caption)
{
    auto* e = new DBDateEdit;
    e->setObjectName(QStringLiteral("DBDate") + field);
    e->bind(DataSourceMaster, field);
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

QWidget* MasterEditor::addMemo(LayoutGroup* group, const QString& field, const QString& caption)
{
    auto* e = new DBMemo;
    e->setObjectName(QStringLiteral("DBMemo") + field);
    e->bind(DataSourceMaster, field);
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

// A link that cannot be opened reports its error in a message over this window, not silently.
QWidget* MasterEditor::addLink(LayoutGroup* group, const QString& field, const QString& caption)
{
    auto* e = new DBHyperlinkEdit;
    e->setObjectName(QStringLiteral("DBLink") + field);
    e->bind(DataSourceMaster, field);
    connect(e, &DBHyperlinkEdit::activationFailed, this,
            [this](const Error& error) { showErrorMessage(dataModule(), this, error); });
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

// When the named query does not exist the combo stays bound to the field but has no list to choose
// from.
QWidget* MasterEditor::addLookup(LayoutGroup* group, const QString& field, const QString& caption,
                                 const QString& queryName, const QString& keyField, const QString& listField)
{
    auto* e = new DBLookupComboBox;
    e->setObjectName(QStringLiteral("DBLookup") + field);
    e->bind(DataSourceMaster, field);
    if (recordset::Query* q = dataModule().query(queryName))
        e->setListSource(q, keyField, listField);
    dxLayoutControl->addItem(group, QStringLiteral("LayoutItem") + field, e, caption);
    return e;
}

// SetMainConfig runs last so that it reaches the title, the buttons and every item already added.
void MasterEditor::finish(const QString& caption)
{
    setWindowTitle(caption);
    addDialogButtons();
    SetMainConfig(dataModule(), this);
}

// ---- Customers and suppliers

PartyEditor::PartyEditor(DataModuleMain& dm, bool customer, QWidget* parent)
    : MasterEditor(dm, parent), m_customer(customer)
{
    setObjectName(customer ? QStringLiteral("QDBFormClientes") : QStringLiteral("QDBFormProveedores"));
    const QString key = customer ? QStringLiteral("ID_CLIENTES") : QStringLiteral("ID_PROVEEDORES");
    LayoutControl* lc = dxLayoutControl;
    // Two pages: general data and additional data.
    LayoutGroup* tabs = lc->addTabbedGroup(lc->root(), QStringLiteral("LayoutGroupPaginas"));
    LayoutGroup* general = lc->addGroup(tabs, QStringLiteral("LayoutGroupGenerales"), VTEXT("Datos generales"));
    LayoutGroup* extra = lc->addGroup(tabs, QStringLiteral("LayoutGroupAdicionales"), VTEXT("Datos adicionales"));

    addText(general, key, VTEXT("Código:"));
    addText(general, QStringLiteral("Nombre"), VTEXT("Nombre:"));
    addText(general, QStringLiteral("NombreComercial"), VTEXT("Nombre Co.:"))->setToolTip(VTEXT("Nombre comercial"));
    // The tax identifier with its validity mark (NIF, NIE or CIF check character); the
    // mark only informs: a foreign identifier is kept as typed.
    auto* nifRow = new QWidget;
    nifRow->setObjectName(QStringLiteral("PanelNIF"));
    auto* nifBox = new QHBoxLayout(nifRow);
    nifBox->setContentsMargins(0, 0, 0, 0);
    EditNIF = new DBTextEdit(nifRow);
    EditNIF->setObjectName(QStringLiteral("DBEditNIF"));
    EditNIF->bind(DataSourceMaster, QStringLiteral("NIF"));
    // Hidden until updateNifMark finds the text valid; the mark has no effect on what is stored.
    LabelNIFValido = new QLabel(QStringLiteral("✔"), nifRow);
    LabelNIFValido->setObjectName(QStringLiteral("LabelNIFValido"));
    LabelNIFValido->setStyleSheet(QStringLiteral("color: green"));
    LabelNIFValido->setVisible(false);
    // The edit keeps its width whether the mark shows or not.
    QSizePolicy markPolicy = LabelNIFValido->sizePolicy();
    markPolicy.setRetainSizeWhenHidden(true);
    LabelNIFValido->setSizePolicy(markPolicy);
    nifBox->addWidget(EditNIF, 1);
    nifBox->addWidget(LabelNIFValido);
    lc->addItem(general, QStringLiteral("LayoutItemNIF"), nifRow, VTEXT("NIF:"));
    // textChanged fires on typing and on text set by the binding, so the mark also follows a newly
    // loaded record.
    connect(EditNIF, &QLineEdit::textChanged, this, &PartyEditor::updateNifMark);
    addText(general, QStringLiteral("Direccion"), VTEXT("Dirección:"));
    addText(general, QStringLiteral("CodigoPostal"), VTEXT("CP:"));
    addText(general, QStringLiteral("Ciudad"), VTEXT("Ciudad:"));

    ComboProvincia = new DBComboBox;
    ComboProvincia->setObjectName(QStringLiteral("DBComboProvincia"));
    ComboProvincia->bind(DataSourceMaster, QStringLiteral("Provincia"));
    lc->addItem(general, QStringLiteral("LayoutItemProvincia"), ComboProvincia, VTEXT("Prov.:"));
    ComboPais = new DBComboBox;
    ComboPais->setObjectName(QStringLiteral("DBComboPais"));
    ComboPais->bind(DataSourceMaster, QStringLiteral("Pais"));
    lc->addItem(general, QStringLiteral("LayoutItemPais"), ComboPais, VTEXT("País:"));
    // Choosing a country refills the provinces; the refills themselves block this signal so they
    // do not call it back.
    connect(ComboPais, &QComboBox::currentTextChanged, this, &PartyEditor::countryChosen);

    addText(general, QStringLiteral("Telefono"), VTEXT("Telefono:"));
    addText(general, QStringLiteral("Movil"), VTEXT("Móvil:"));
    addText(general, QStringLiteral("Fax"), VTEXT("Fax:"));
    addLink(general, QStringLiteral("Email"), VTEXT("Email:"));
    addLink(general, QStringLiteral("Web"), VTEXT("Web:"));
    addText(general, QStringLiteral("Contacto"), VTEXT("Contacto:"));

    LayoutGroup* billing =
        lc->addGroup(general, QStringLiteral("LayoutGroupFacturacion"), VTEXT("Condiciones de facturación"));
    // Customers get a discount; suppliers get the withholding switch and its rate instead.
    if (customer) {
        addNumber(billing, QStringLiteral("Descuento"), VTEXT("Descuento:"), QStringLiteral("qPercent2d"));
    } else {
        addCheck(billing, QStringLiteral("ConIRPF"), VTEXT("Aplicar IRPF:"));
        addNumber(billing, QStringLiteral("IRPF"), VTEXT("IRPF:"), QStringLiteral("qPercent2d"));
    }
    addLookup(billing, QStringLiteral("ID_FORMAS_PAGO"), VTEXT("Forma de pago:"), QStringLiteral("QueryFormasPago"),
              QStringLiteral("ID_FORMAS_PAGO"), QStringLiteral("Nombre"));

    // The account, its validity mark and the BIC on one line.
    auto* accountRow = new QWidget;
    accountRow->setObjectName(QStringLiteral("PanelCuenta"));
    auto* row = new QHBoxLayout(accountRow);
    row->setContentsMargins(0, 0, 0, 0);
    EditNumeroCuenta = new DBTextEdit(accountRow);
    EditNumeroCuenta->setObjectName(QStringLiteral("DBEditNumeroCuenta"));
    EditNumeroCuenta->bind(DataSourceMaster, QStringLiteral("NumeroCuenta"));
    // 34 characters: the longest IBAN shows without scrolling.
    EditNumeroCuenta->setMinimumCharacters(34); // the longest IBAN shows whole
    LabelIBANValido = new QLabel(QStringLiteral("✔"), accountRow);
    LabelIBANValido->setObjectName(QStringLiteral("LabelIBANValido"));
    LabelIBANValido->setStyleSheet(QStringLiteral("color: green"));
    LabelIBANValido->setVisible(false);
    auto* bic = new DBTextEdit(accountRow);
    bic->setObjectName(QStringLiteral("DBEditBIC"));
    bic->bind(DataSourceMaster, QStringLiteral("BIC"));
    bic->setMinimumCharacters(11);
    // A fixed width for the BIC lets the account edit, with stretch 1, take all the remaining
    // space on the row.
    bic->setSizePolicy(QSizePolicy::Fixed, bic->sizePolicy().verticalPolicy());
    row->addWidget(EditNumeroCuenta, 1);
    row->addWidget(LabelIBANValido);
    row->addWidget(bic);
    lc->addItem(billing, QStringLiteral("LayoutItemNumeroCuenta"), accountRow, VTEXT("IBAN / BIC:"));
    // Checked on leaving the field or pressing Enter, not on every keystroke, since
    // validateAccount may write BIC and bank.
    connect(EditNumeroCuenta, &QLineEdit::editingFinished, this, &PartyEditor::validateAccount);

    addText(billing, QStringLiteral("Entidad"), VTEXT("Banco:"));
    // As a check box text this gets the configured words: with EtiquetaIVA "IGIC" and no
    // translation it reads "Facturar sin IGIC".
    addCheck(billing, QStringLiteral("SinIVA"), VTEXT("Facturar sin IVA"));
    if (customer)
        addCheck(billing, QStringLiteral("ConRE"), VTEXT("Aplicar RE (Recargo de equivalencia)"));

    addMemo(extra, QStringLiteral("Observaciones"), VTEXT("Observaciones:"));
    // Mandate and public administration codes are kept for customers only.
    if (customer) {
        LayoutGroup* sepa = lc->addGroup(extra, QStringLiteral("LayoutGroupSEPA"), VTEXT("SEPA"));
        addText(sepa, QStringLiteral("SEPAMndId"), VTEXT("Mandato:"));
        addDate(sepa, QStringLiteral("SEPAMndDate"), VTEXT("Fecha de firma:"));
        LayoutGroup* facturae = lc->addGroup(extra, QStringLiteral("LayoutGroupFacturae"), VTEXT("Facturae"));
        addText(facturae, QStringLiteral("OrganoGestor"), VTEXT("Órgano gestor:"));
        addText(facturae, QStringLiteral("UnidadTramitadora"), VTEXT("Unidad tramitadora:"));
        addText(facturae, QStringLiteral("OficinaContable"), VTEXT("Oficina contable:"));
        addText(facturae, QStringLiteral("OrganoProponente"), VTEXT("Órgano proponente:"));
    }
    finish(customer ? VTEXT("Cliente") : VTEXT("Proveedor"));
}

// Fills the country list from QueryPaises, then returns the query to its saved record so walking
// it does not leave it on the last row. A missing or closed query empties the list.
void PartyEditor::reloadCountries()
{
    QStringList names;
    if (recordset::Query* q = dataModule().query(QStringLiteral("QueryPaises")); q && q->active()) {
        const recordset::Bookmark b = q->bookmark();
        for (Status s = q->first(); s.ok() && !q->eof(); s = q->next())
            names << q->findField(QStringLiteral("Nombre"))->asString();
        if (b)
            (void)q->gotoBookmark(b);
    }
    // Blocked so that replacing the entries does not emit currentTextChanged and run
    // countryChosen.
    QSignalBlocker block(ComboPais);
    ComboPais->setEntries(names);
}

// Fills the province list from QueryProvincias as it stands after countryChosen has moved the
// countries query, then adds the stored province if missing: a record holding "Gerona" when the
// list lacks it gets "Gerona" appended last, so its value still shows.
void PartyEditor::reloadProvinces()
{
    QStringList names;
    if (recordset::Query* q = dataModule().query(QStringLiteral("QueryProvincias")); q && q->active()) {
        for (Status s = q->first(); s.ok() && !q->eof(); s = q->next())
            names << q->findField(QStringLiteral("Nombre"))->asString();
    }
    // The stored name stays even when the country's list lacks it (earlier data).
    if (recordset::Field* f = fieldOf(DataSourceMaster, QStringLiteral("Provincia")))
        if (!f->asString().isEmpty() && !names.contains(f->asString()))
            names << f->asString();
    QSignalBlocker block(ComboProvincia);
    ComboProvincia->setEntries(names);
}

// Moves QueryPaises to the named country before reading the provinces; an empty name or an
// inactive query skips the move but the provinces are still reloaded.
void PartyEditor::countryChosen(const QString& name)
{
    recordset::Query* paises = dataModule().query(QStringLiteral("QueryPaises"));
    if (paises && paises->active() && !name.isEmpty())
        (void)paises->locate(QStringLiteral("Nombre"), name, {true, false});
    reloadProvinces();
}

// The countries are reloaded on every show, spontaneous or not; the rest runs only when the window
// itself is shown, not when the system shows it again.
void PartyEditor::showEvent(QShowEvent* event)
{
    reloadCountries();
    TQDBForm::showEvent(event);
    if (event->spontaneous())
        return;
    // When modeCode() is 1 the record takes the country from the configuration; a refused write is
    // shown but the window stays open.
    if (modeCode() == 1) {
        const QString country = dataModule().QueryConfiguracion().text(QStringLiteral("Pais"));
        if (Status s = writeField(DataSourceMaster, QStringLiteral("Pais"), country); !s.ok())
            showErrorMessage(dataModule(), this, s.error());
    }
    // Read back from the field so the province list follows the country the record now holds,
    // including the one just written.
    if (recordset::Field* f = fieldOf(DataSourceMaster, QStringLiteral("Pais")))
        countryChosen(f->asString());
    // Both marks are refreshed because the record shown may have changed since the window was last
    // visible.
    updateMark();
    updateNifMark();
}

void PartyEditor::updateMark() { LabelIBANValido->setVisible(accountMarkShown(EditNumeroCuenta->text())); }

void PartyEditor::updateNifMark() { LabelNIFValido->setVisible(qValidateNIF(EditNIF->text())); }

// Writes the account back only when upper-casing changed it, so an unchanged account does not put
// the record into edit mode. A failed check shows its error; a found BIC also writes the bank name
// (empty when unknown); a check without a BIC changes nothing. Without a connection only the mark
// is updated.
void PartyEditor::validateAccount()
{
    // Accounts are kept in capitals.
    const QString upper = EditNumeroCuenta->text().toUpper();
    if (upper != EditNumeroCuenta->text())
        (void)writeField(DataSourceMaster, QStringLiteral("NumeroCuenta"), upper);
    if (Database* db = dataModule().connection()) {
        // The upper-cased text is checked, not the edit's text, so the check does not depend on
        // the write above having succeeded.
        auto check = checkPartyAccount(*db, upper);
        if (!check) {
            showErrorMessage(dataModule(), this, check.error());
        } else if (check->bic) {
            (void)writeField(DataSourceMaster, QStringLiteral("Entidad"), check->bankName.value_or(QString()));
            (void)writeField(DataSourceMaster, QStringLiteral("BIC"), *check->bic);
        }
    }
    updateMark();
}

// ---- Payment methods, countries, provinces

TQDBFormFormasPago::TQDBFormFormasPago(DataModuleMain& dm, QWidget* parent) : MasterEditor(dm, parent)
{
    setObjectName(QStringLiteral("QDBFormFormasPago"));
    addText(dxLayoutControl->root(), QStringLiteral("ID_FORMAS_PAGO"), VTEXT("Código:"));
    addText(dxLayoutControl->root(), QStringLiteral("Nombre"), VTEXT("Nombre:"));
    // Days after the invoice's date of each instalment, "30,60,90"; the document
    // script writes the instalments from them.
    addText(dxLayoutControl->root(), QStringLiteral("Vencimientos"), VTEXT("Vencimientos (días):"));
    finish(VTEXT("Forma de pago"));
}

// A country editor with one page holding code and name.
TQDBFormPaises::TQDBFormPaises(DataModuleMain& dm, QWidget* parent) : MasterEditor(dm, parent)
{
    setObjectName(QStringLiteral("QDBFormPaises"));
    LayoutGroup* tabs = dxLayoutControl->addTabbedGroup(dxLayoutControl->root(), QStringLiteral("LayoutGroupPaginas"));
    LayoutGroup* general = dxLayoutControl->addGroup(tabs, QStringLiteral("LayoutGroupGenerales"), VTEXT("Datos generales"));
    addText(general, QStringLiteral("ID_PAISES"), VTEXT("Código:"));
    addText(general, QStringLiteral("Nombre"), VTEXT("Nombre:"));
    finish(VTEXT("País"));
}

// When modeCode() is 1 the record gets language "ES" on non-spontaneous shows; a refused write is
// ignored.
void TQDBFormPaises::showEvent(QShowEvent* event)
{
    TQDBForm::showEvent(event);
    if (!event->spontaneous() && modeCode() == 1)
        (void)writeField(DataSourceMaster, QStringLiteral("ID_IDIOMAS"), QStringLiteral("ES"));
}

TQDBFormProvincias::TQDBFormProvincias(DataModuleMain& dm, QWidget* parent) : MasterEditor(dm, parent)
{
    setObjectName(QStringLiteral("QDBFormProvincias"));
    LayoutGroup* tabs = dxLayoutControl->addTabbedGroup(dxLayoutControl->root(), QStringLiteral("LayoutGroupPaginas"));
    LayoutGroup* general = dxLayoutControl->addGroup(tabs, QStringLiteral("LayoutGroupGenerales"), VTEXT("Datos generales"));
    addText(general, QStringLiteral("ID_PROVINCIAS"), VTEXT("Código:"));
    addText(general, QStringLiteral("Nombre"), VTEXT("Nombre:"));
    // The country is stored by its ID_PAISES key while the list shows the countries' names.
    addLookup(general, QStringLiteral("ID_PAISES"), VTEXT("País:"), QStringLiteral("QueryPaises"),
              QStringLiteral("ID_PAISES"), QStringLiteral("Nombre"));
    finish(VTEXT("Provincia"));
}

} // namespace velmora::forms
