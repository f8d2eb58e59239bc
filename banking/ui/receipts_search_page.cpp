/*
 * The list page of the receipts window: criteria editors bound to a one-row in-memory record, a
 * due list filled by searching the database with those criteria, and commands that print the
 * marked receipts or ask for the SEPA page. Buscar turns the record into a ReceiptCriteria,
 * searches with the page's ReceiptList, resets the grid model and footer, and enables Imprimir and
 * SEPA only when rows were found. Imprimir opens a receipt dataset for each marked number and
 * either previews each one in turn or adds it to a single print job. A footer widget keeps the
 * count and the sum under their columns.
 */
#include "banking/ui/receipts_search_page.h"

#include "banking/sepa_values.h"
#include "banking/ui/receipt_list_model.h"
#include "banking/ui/receipt_printer.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/recordset/record_set.h"
#include "forms/data_source.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/lookup_combo_box.h"
#include "reports/document_datasets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora::banking::ui {

namespace {

using recordset::FieldDef;
using recordset::FieldKind;

// The footer of the due list: the count under "Número", the sum under "Total", kept
// under their columns as these are resized.
class GridFooter : public QWidget {
public:
    // The labels are moved into the footer and placed by hand, with no layout, so place must run
    // whenever the header's sections move or resize.
    GridFooter(QTableView* grid, QLabel* count, QLabel* sum, QWidget* parent)
        : QWidget(parent), m_grid(grid), m_count(count), m_sum(sum)
    {
        m_count->setParent(this);
        m_sum->setParent(this);
        m_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the sum's text height plus the 3-pixel top and bottom margins that place uses.
        setMinimumHeight(m_sum->sizeHint().height() + 6);
        QHeaderView* header = grid->horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, [this] { place(); });
        connect(header, &QHeaderView::geometriesChanged, this, [this] { place(); });
    }

    void place()
    {
        QHeaderView* header = m_grid->horizontalHeader();
        // The footer is the grid's sibling, not its ancestor: compare both on screen.
        const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
        auto under = [&](QLabel* label, int column) {
            const int x = offset + header->sectionViewportPosition(column);
            // Each label sits 4 pixels inside its column on both sides; qMax keeps the width at 0
            // for a column narrower than 8 pixels.
            label->setGeometry(x + 4, 3, qMax(0, header->sectionSize(column) - 8), height() - 6);
        };
        under(m_count, ReceiptListModel::Numero);
        under(m_sum, ReceiptListModel::Total);
    }

protected:
    // The labels are placed again when the footer itself resizes or is shown, because the header
    // signals may have fired before the footer had its size.
    void resizeEvent(QResizeEvent*) override { place(); }
    void showEvent(QShowEvent*) override { place(); }

private:
    QTableView* m_grid;
    QLabel* m_count;
    QLabel* m_sum;
};

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

ReceiptsSearchPage::ReceiptsSearchPage(DataModuleMain& dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSheetRecibos"));
    // The criteria live in a one-row record the lookups and date editors write to.
    m_criteria = std::make_unique<recordset::RecordSet>();
    m_criteria->setName(QStringLiteral("ClientDataSetCriterios"));
    // These field names must match the editor bindings in makeCriteria and the reads in
    // criteria(); renaming one side alone breaks the search.
    for (FieldDef def : {FieldDef::make(QStringLiteral("ID_FORMAS_PAGO"), FieldKind::String, 2),
                         FieldDef::make(QStringLiteral("Nombre"), FieldKind::String, 255),
                         FieldDef::make(QStringLiteral("Inicial"), FieldKind::DateTime),
                         FieldDef::make(QStringLiteral("Final"), FieldKind::DateTime)})
        (void)m_criteria->addFieldDef(def);
    (void)m_criteria->createDataSet();
    (void)m_criteria->append();
    (void)m_criteria->post();
    m_criteriaSource = new forms::DataSource(this, QStringLiteral("DataSourceCriterios"));
    m_criteriaSource->setDataSet(m_criteria.get());

    // makeCriteria binds its editors to m_criteriaSource, so it has to run after the source is set
    // above.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeCriteria());
    layout->addWidget(makeList(), 1);
    layout->addLayout(makeCommands());
}

ReceiptsSearchPage::~ReceiptsSearchPage()
{
    // The controls are bound to the criteria record: unbind before it goes.
    m_criteriaSource->setDataSet(nullptr);
}

QString ReceiptsSearchPage::tr_(const QString& spanish) const { return m_dm.qLocalize(spanish); }

QWidget* ReceiptsSearchPage::makeCriteria()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);

    auto* payment = new QGroupBox(VTEXT("Forma de pago"), row);
    payment->setObjectName(QStringLiteral("GroupBoxFormaPago"));
    LookupFormaPago = new forms::DBLookupComboBox(payment);
    LookupFormaPago->setObjectName(QStringLiteral("LookupFormaPago"));
    // The lookup stores the payment method's ID_FORMAS_PAGO in the criteria and shows its Nombre.
    LookupFormaPago->setListSource(m_dm.query(QStringLiteral("QueryFormasPago")), QStringLiteral("ID_FORMAS_PAGO"),
                                   QStringLiteral("Nombre"));
    LookupFormaPago->bind(m_criteriaSource, QStringLiteral("ID_FORMAS_PAGO"));
    RadioButtonPendientes = new QRadioButton(VTEXT("Pendientes"), payment);
    RadioButtonPendientes->setObjectName(QStringLiteral("RadioButtonPendientes"));
    RadioButtonPendientes->setChecked(true);
    RadioButtonTodos = new QRadioButton(VTEXT("Todos"), payment);
    RadioButtonTodos->setObjectName(QStringLiteral("RadioButtonTodos"));
    RadioButtonPagados = new QRadioButton(VTEXT("Pagados"), payment);
    RadioButtonPagados->setObjectName(QStringLiteral("RadioButtonPagados"));
    auto* pg = new QGridLayout(payment);
    pg->addWidget(caption(VTEXT("Nombre:"), LookupFormaPago, payment), 0, 0);
    pg->addWidget(LookupFormaPago, 0, 1, 1, 3);
    pg->addWidget(RadioButtonPendientes, 1, 1);
    pg->addWidget(RadioButtonTodos, 1, 2);
    pg->addWidget(RadioButtonPagados, 1, 3);
    pg->setColumnStretch(3, 1);

    auto* customer = new QGroupBox(VTEXT("Cliente"), row);
    customer->setObjectName(QStringLiteral("GroupBoxCliente"));
    LookupCliente = new forms::DBLookupComboBox(customer);
    LookupCliente->setObjectName(QStringLiteral("LookupCliente"));
    // For customers, the stored value and the shown text are both Nombre, so the criteria hold the
    // customer's name.
    LookupCliente->setListSource(m_dm.query(QStringLiteral("QueryClientes")), QStringLiteral("Nombre"),
                                 QStringLiteral("Nombre"));
    LookupCliente->bind(m_criteriaSource, QStringLiteral("Nombre"));
    auto* cg = new QGridLayout(customer);
    cg->addWidget(caption(VTEXT("Nombre:"), LookupCliente, customer), 0, 0);
    cg->addWidget(LookupCliente, 0, 1);
    cg->setColumnStretch(1, 1);
    cg->setRowStretch(1, 1);

    auto* dates = new QGroupBox(VTEXT("Fechas"), row);
    dates->setObjectName(QStringLiteral("GroupBoxFechas"));
    DateEditInicial = new forms::DBDateEdit(dates);
    DateEditInicial->setObjectName(QStringLiteral("DateEditInicial"));
    DateEditInicial->bind(m_criteriaSource, QStringLiteral("Inicial"));
    DateEditFinal = new forms::DBDateEdit(dates);
    DateEditFinal->setObjectName(QStringLiteral("DateEditFinal"));
    DateEditFinal->bind(m_criteriaSource, QStringLiteral("Final"));
    auto* dg = new QGridLayout(dates);
    dg->addWidget(caption(VTEXT("Inicial:"), DateEditInicial, dates), 0, 0);
    dg->addWidget(DateEditInicial, 0, 1);
    dg->addWidget(caption(VTEXT("Final:"), DateEditFinal, dates), 1, 0);
    dg->addWidget(DateEditFinal, 1, 1);

    ButtonBuscar = button(QStringLiteral("ButtonBuscar"), VTEXT("Buscar vencimientos"), row);
    // As the default button, it runs the search when Enter is pressed in the criteria.
    ButtonBuscar->setDefault(true);
    connect(ButtonBuscar, &QPushButton::clicked, this, &ReceiptsSearchPage::Buscar);

    h->addWidget(payment, 3);
    h->addWidget(customer, 3);
    h->addWidget(dates, 2);
    h->addWidget(ButtonBuscar, 0, Qt::AlignBottom);
    return row;
}

QWidget* ReceiptsSearchPage::makeList()
{
    auto* box = new QGroupBox(VTEXT("Lista de vencimientos"), this);
    box->setObjectName(QStringLiteral("GroupBoxVencimientos"));
    auto* v = new QVBoxLayout(box);

    auto* tools = new QHBoxLayout;
    ButtonMarcarTodos = button(QStringLiteral("ButtonMarcarTodos"), VTEXT("Marcar todos"), box);
    ButtonDesmarcarTodos = button(QStringLiteral("ButtonDesmarcarTodos"), VTEXT("Desmarcar todos"), box);
    // Not auto-default, so giving these buttons focus does not take Enter away from Buscar.
    ButtonMarcarTodos->setAutoDefault(false);
    ButtonDesmarcarTodos->setAutoDefault(false);
    connect(ButtonMarcarTodos, &QPushButton::clicked, this, [this] { markAll(true); });
    connect(ButtonDesmarcarTodos, &QPushButton::clicked, this, [this] { markAll(false); });
    tools->addWidget(ButtonMarcarTodos);
    tools->addWidget(ButtonDesmarcarTodos);
    tools->addStretch(1);
    v->addLayout(tools);

    GridVencimientos = new QTableView(box);
    GridVencimientos->setObjectName(QStringLiteral("GridVencimientos"));
    // Captions are translated through the data module each time the header asks for them, so they
    // follow the language in force.
    m_model = new ReceiptListModel(m_list, [this](const QString& s) { return tr_(s); }, GridVencimientos);
    GridVencimientos->setModel(m_model);
    GridVencimientos->setSortingEnabled(false);
    GridVencimientos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridVencimientos->setSelectionMode(QAbstractItemView::SingleSelection);
    // No editor opens on click; the check box still toggles because the model flags that column as
    // user-checkable.
    GridVencimientos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVencimientos->verticalHeader()->setVisible(false);
    GridVencimientos->verticalHeader()->setDefaultSectionSize(GridVencimientos->fontMetrics().height() + 8);
    QHeaderView* header = GridVencimientos->horizontalHeader();
    header->setSectionsMovable(false);
    // Nombre stretches to fill the width left by the four fixed-width columns.
    header->setSectionResizeMode(ReceiptListModel::Nombre, QHeaderView::Stretch);
    header->resizeSection(ReceiptListModel::Imprimir, 70);
    header->resizeSection(ReceiptListModel::Numero, 110);
    header->resizeSection(ReceiptListModel::Fecha, 100);
    header->resizeSection(ReceiptListModel::Total, 120);
    v->addWidget(GridVencimientos, 1);

    LabelCuenta = new QLabel(box);
    LabelCuenta->setObjectName(QStringLiteral("LabelCuenta"));
    LabelSuma = new QLabel(box);
    LabelSuma->setObjectName(QStringLiteral("LabelSuma"));
    v->addWidget(new GridFooter(GridVencimientos, LabelCuenta, LabelSuma, box));
    // Fills the footer from the list as it stands before any search.
    updateFooter();
    return box;
}

QLayout* ReceiptsSearchPage::makeCommands()
{
    auto* h = new QHBoxLayout;
    ButtonImprimir = button(QStringLiteral("ButtonImprimir"), VTEXT("Imprimir"), this);
    ButtonSEPA = button(QStringLiteral("ButtonSEPA"), VTEXT("SEPA"), this);
    // Both stay disabled until a search returns at least one row.
    ButtonImprimir->setEnabled(false);
    ButtonSEPA->setEnabled(false);
    connect(ButtonImprimir, &QPushButton::clicked, this, &ReceiptsSearchPage::Imprimir);
    connect(ButtonSEPA, &QPushButton::clicked, this, &ReceiptsSearchPage::sepaRequested);

    // "Vista previa" shows its state as "Sí" or "No"; it starts as the company prints.
    CheckBoxVistaPrevia = new QCheckBox(this);
    CheckBoxVistaPrevia->setObjectName(QStringLiteral("CheckBoxVistaPrevia"));
    // The box starts from companyPreviews; toggling it affects only printing from this page and
    // never changes the configuration.
    CheckBoxVistaPrevia->setChecked(companyPreviews(m_dm));
    connect(CheckBoxVistaPrevia, &QCheckBox::toggled, this, [this] { showVistaPrevia(); });
    // Called once directly because setChecked above ran before the toggled connection existed.
    showVistaPrevia();
    auto* previewLabel = caption(VTEXT("Vista previa:"), CheckBoxVistaPrevia, this);
    previewLabel->setObjectName(QStringLiteral("LabelVistaPrevia"));

    ButtonCancelar = button(QStringLiteral("ButtonCancelar"), VTEXT("Cancelar"), this);
    connect(ButtonCancelar, &QPushButton::clicked, this, &ReceiptsSearchPage::cancelRequested);

    h->addWidget(ButtonImprimir);
    h->addWidget(ButtonSEPA);
    h->addSpacing(12);
    h->addWidget(previewLabel);
    h->addWidget(CheckBoxVistaPrevia);
    h->addStretch(1);
    h->addWidget(ButtonCancelar);
    return h;
}

void ReceiptsSearchPage::showVistaPrevia()
{
    CheckBoxVistaPrevia->setText(tr_(CheckBoxVistaPrevia->isChecked() ? VTEXT("Sí") : VTEXT("No")));
}

ReceiptCriteria ReceiptsSearchPage::criteria() const
{
    ReceiptCriteria c;
    // Both lambdas need the named field to exist; the names match the definitions in the
    // constructor.
    auto text = [this](const char* name) { return m_criteria->findField(QString::fromLatin1(name))->asString(); };
    auto date = [this](const char* name) {
        recordset::Field* f = m_criteria->findField(QString::fromLatin1(name));
        // A null date field gives an invalid QDate.
        return f->isNull() ? QDate() : f->value().toDateTime().date();
    };
    c.paymentMethod = text("ID_FORMAS_PAGO");
    c.customerName = text("Nombre");
    c.from = date("Inicial");
    c.to = date("Final");
    // Pending is the fallback, which matches the radio button checked at construction.
    c.paid = RadioButtonTodos->isChecked()    ? PaidFilter::All
           : RadioButtonPagados->isChecked() ? PaidFilter::Paid
                                             : PaidFilter::Pending;
    return c;
}

void ReceiptsSearchPage::Buscar()
{
    (void)m_criteria->checkBrowseMode();
    // With no database open, no search runs and s carries the error instead.
    const Status s = m_dm.connection() ? m_list.search(*m_dm.connection(), criteria())
                                       : Status(Error(VTEXT("No hay ninguna base de datos abierta.")));
    // The grid, footer and buttons are refreshed even when the search failed, so they match
    // whatever the list holds afterwards.
    m_model->reload();
    updateFooter();
    ButtonImprimir->setEnabled(!m_list.isEmpty());
    ButtonSEPA->setEnabled(!m_list.isEmpty());
    if (!s)
        forms::showErrorMessage(m_dm, this, s.error());
}

void ReceiptsSearchPage::markAll(bool on)
{
    m_model->markAll(on);
}

void ReceiptsSearchPage::updateFooter()
{
    LabelCuenta->setText(QString::number(m_list.rowCount()));
    // The total is kept in cents, so for example 123450 cents is shown as 1.234,50 in Spanish.
    LabelSuma->setText(moneyText(double(m_list.totalCents()) / 100.0));
}

void ReceiptsSearchPage::Imprimir()
{
    const QStringList numbers = m_list.markedNumbers();
    if (numbers.isEmpty()) {
        forms::showMessage(m_dm, this, forms::MessageKind::Information, VTEXT("No hay ningún recibo marcado."));
        return;
    }
    ReceiptPrinter printer(m_dm, window());
    const bool preview = CheckBoxVistaPrevia->isChecked();
    // Stops at the first receipt whose dataset or report fails; in print mode, the receipts added
    // before it are not printed.
    for (const QString& number : numbers) {
        Result<std::unique_ptr<recordset::Query>> receipt = reports::openReceiptDataset(*m_dm.connection(), number);
        // In preview mode each receipt opens its own modal preview in turn; otherwise its pages
        // join the single job.
        Status s = receipt ? (preview ? printer.preview(**receipt) : printer.add(**receipt)) : Status(receipt.error());
        if (!s) {
            forms::showErrorMessage(m_dm, this, s.error());
            return;
        }
    }
    if (preview)
        return;
    // One job: the printer dialog comes before the first receipt only.
    Result<ReceiptPrinter::Outcome> printed = printer.print(true);
    if (!printed)
        forms::showErrorMessage(m_dm, this, printed.error());
}

} // namespace velmora::banking::ui
