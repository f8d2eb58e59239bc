/*
 * Builds the editors for sales invoices, purchase invoices, quotes and scheduled invoices on top
 * of the shared TFormFacturacion editor. Each constructor adds its own header controls to the
 * layout and calls SetMainConfig last. The sales invoice adds a corrective group whose visibility
 * follows the "Rectificativa" condition box; the showKind and headerChanged overrides re-evaluate
 * it, and its button asks the session to fill the invoice from a chosen one. The scheduled invoice
 * keeps a day spin box and the header field "DiaEmision" in step in both directions. A single
 * replaceable picker, shared by all sales editors, lets the invoice choice be answered without a
 * modal list.
 */
#include "documents/ui/document_editors.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "documents/ui/document_lines_grid.h"
#include "documents/ui/document_lists.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/main_config.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>

namespace velmora::documents::ui {

namespace {

// A function-local static, so every TFormIngresos shares one picker built on first use; while it
// is empty, pickInvoiceToCorrect falls back to its own modal list.
TFormIngresos::InvoicePicker& invoicePicker()
{
    static TFormIngresos::InvoicePicker picker;
    return picker;
}

// Column names compare without case, so "rectificativa" and "RECTIFICATIVA" both match
// "Rectificativa".
bool isColumn(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

// ---------------------------------------------------------------- sales invoices

TFormIngresos::TFormIngresos(DataModuleMain& dm, QWidget* parent) : TFormFacturacion(dm, DocumentKind::Sale, parent)
{
    setObjectName(QStringLiteral("FormIngresos"));
    // Checking this box is what makes updateCorrective show the corrective group.
    CheckRectificativa = addCondition(QStringLiteral("Rectificativa"), VTEXT("Rectificativa"));

    forms::LayoutControl* lc = dxLayoutControl;
    m_corrective = lc->addGroup(headerGroup(), QStringLiteral("LayoutGroupRectificativa"), VTEXT("Factura rectificativa"));
    EditRectificada = new forms::DBTextEdit;
    EditRectificada->setObjectName(QStringLiteral("DBEditID_INGRESOSRectificacion"));
    EditRectificada->bind(DataSourceMaster, QStringLiteral("ID_INGRESOSRectificacion"));
    // Read-only, so the number to correct changes through the button beside it rather than by
    // typing.
    EditRectificada->setReadOnly(true);
    EditRectificada->setMinimumCharacters(12);
    ButtonRectificar = new QToolButton;
    ButtonRectificar->setObjectName(QStringLiteral("ButtonRectificar"));
    ButtonRectificar->setText(QStringLiteral("…"));
    ButtonRectificar->setToolTip(VTEXT("Factura rectificativa"));
    connect(ButtonRectificar, &QToolButton::clicked, this, &TFormIngresos::pickInvoiceToCorrect);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("PanelRectificada"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(EditRectificada, 1);
    box->addWidget(ButtonRectificar);
    lc->addItem(m_corrective, QStringLiteral("LayoutItemRectificada"), row, VTEXT("Número a rectificar:"));
    EditMotivo = addText(m_corrective, QStringLiteral("MotivoRectificacion"), VTEXT("Motivo de la rectificación:"));
    EditMotivo->setMinimumCharacters(30);
    // Starts hidden; updateCorrective shows it once the condition box is checked.
    m_corrective->setShown(false);
    forms::SetMainConfig(dm, this);
}

// Replaces the picker for every sales editor at once; passing an empty function restores the
// built-in list.
void TFormIngresos::setInvoicePicker(InvoicePicker picker) { invoicePicker() = std::move(picker); }

void TFormIngresos::showKind()
{
    // Marked by hand only while the invoice is new.
    CheckRectificativa->setEnabled(modeCode() == int(forms::ListMode::Inserting));
    updateCorrective();
}

void TFormIngresos::headerChanged(const QString& column)
{
    TFormFacturacion::headerChanged(column);
    // The base class handles the change first; this class only adds its reaction to
    // "Rectificativa".
    if (isColumn(column, "Rectificativa"))
        updateCorrective();
}

void TFormIngresos::updateCorrective()
{
    m_corrective->setShown(CheckRectificativa->isChecked());
}

void TFormIngresos::pickInvoiceToCorrect()
{
    // Without a session there is no document to fill, so the button does nothing.
    if (!session())
        return;
    std::optional<QString> key;
    if (invoicePicker()) {
        key = invoicePicker()(this);
    } else {
        // A sales invoice list of its own, as a modal picker over this editor.
        TQDBFormListIngresos picker(dataModule(), this);
        picker.setWindowFlags(Qt::Dialog);
        picker.setPicker(true);
        picker.resize(696, 480);
        // The list is 696 by 480, so moving its corner back by half of that (348, 240) centres it
        // on the frame of the main window, or of this editor's window when that has no parent.
        if (QWidget* main = window()->parentWidget() ? window()->parentWidget()->window() : window())
            picker.move(main->frameGeometry().center() - QPoint(348, 240));
        // Only an accepted dialog whose current row has an ID_INGRESOS value yields a key;
        // cancelling leaves the key unset.
        if (picker.exec() == QDialog::Accepted)
            if (auto v = picker.qGetCurrentValue(QStringLiteral("ID_INGRESOS")))
                key = v->toString();
    }
    // Cancelling, having no current row, or getting an empty key all leave the invoice untouched.
    if (!key || key->isEmpty())
        return;
    // report surfaces a failure, but the lines are reloaded and the group re-evaluated either way,
    // since the fill may have changed them.
    report(session()->fillCorrectiveFrom(*key));
    GridDetalles->linesModel()->reload();
    updateCorrective();
}

// ---------------------------------------------------------------- purchase invoices

TFormGastos::TFormGastos(DataModuleMain& dm, QWidget* parent) : TFormFacturacion(dm, DocumentKind::Purchase, parent)
{
    setObjectName(QStringLiteral("FormGastos"));
    // The supplier's own invoice number, added to the document group.
    EditFacturaProveedor = addText(documentGroup(), QStringLiteral("FacturaProveedor"), VTEXT("Factura:"));
    // Right under the number: the supplier's number is read from the same paper.
    dxLayoutControl->moveElement(dxLayoutControl->findItem(QStringLiteral("LayoutItemFacturaProveedor")),
                                 documentGroup(), 1);
    // Purchase invoices have no print button.
    ButtonImprimir->hide();
    forms::SetMainConfig(dm, this);
}

// ---------------------------------------------------------------- quotes

TFormPresupuestos::TFormPresupuestos(DataModuleMain& dm, QWidget* parent)
    : TFormFacturacion(dm, DocumentKind::Quote, parent)
{
    setObjectName(QStringLiteral("FormPresupuestos"));
    // Bound to the field "Traspasado" but captioned "Facturado".
    CheckFacturado = addCondition(QStringLiteral("Traspasado"), VTEXT("Facturado"));
    forms::SetMainConfig(dm, this);
}

// ---------------------------------------------------------------- scheduled invoices

TFormIngresosProgramados::TFormIngresosProgramados(DataModuleMain& dm, QWidget* parent)
    : TFormFacturacion(dm, DocumentKind::Scheduled, parent)
{
    setObjectName(QStringLiteral("FormIngresosProgramados"));
    numberItem()->setCaption(VTEXT("Código:"));
    // The header field "Fecha" is shown further down as the next invoice date, so the base date
    // item is hidden.
    dateItem()->setShown(false);
    ButtonImprimir->hide();

    forms::LayoutControl* lc = dxLayoutControl;
    LayoutGroup* period = lc->addGroup(headerGroup(), QStringLiteral("LayoutGroupPeriodicidad"), VTEXT("Periodicidad"));
    SpinDiaEmision = new QSpinBox;
    SpinDiaEmision->setObjectName(QStringLiteral("SpinDiaEmision"));
    // Days 1 to 31; the spin box cannot show null, so showDay shows a null day as 1.
    SpinDiaEmision->setRange(1, 31);
    connect(SpinDiaEmision, &QSpinBox::valueChanged, this, [this](int day) {
        recordset::RecordSet* header = DataSourceMaster->dataSet();
        recordset::Field* f = header && header->active() ? header->findField(QStringLiteral("DiaEmision")) : nullptr;
        // Writes only when the field is null or holds another day. For example, with the field at
        // 15, a value of 15 makes no session call, while 20 calls setHeaderValue("DiaEmision",
        // 20).
        if (session() && f && (f->isNull() || f->asInteger().valueOr(0) != day))
            report(session()->setHeaderValue(QStringLiteral("DiaEmision"), day));
    });
    auto* dayRow = new QWidget;
    dayRow->setObjectName(QStringLiteral("PanelDiaEmision"));
    auto* dayBox = new QHBoxLayout(dayRow);
    dayBox->setContentsMargins(0, 0, 0, 0);
    dayBox->addWidget(SpinDiaEmision);
    dayBox->addWidget(new QLabel(VTEXT("de cada mes")));
    dayBox->addStretch(1);
    lc->addItem(period, QStringLiteral("LayoutItemDiaEmision"), dayRow, VTEXT("Facturar el dia:"));

    // Captions only; the bound field names come from monthColumns and are paired with these by
    // index.
    const QString kMonthNames[] = {VTEXT("Enero"),   VTEXT("Febrero"),   VTEXT("Marzo"),    VTEXT("Abril"),
                                              VTEXT("Mayo"),    VTEXT("Junio"),     VTEXT("Julio"),    VTEXT("Agosto"),
                                              VTEXT("Septiembre"), VTEXT("Octubre"), VTEXT("Noviembre"), VTEXT("Diciembre")};
    auto* months = new QWidget;
    months->setObjectName(QStringLiteral("PanelMeses"));
    auto* grid = new QGridLayout(months);
    grid->setContentsMargins(0, 0, 0, 0);
    // Indexed 0 to 11 below, so the list must hold at least twelve names.
    const QStringList& columns = DocumentSession::monthColumns();
    for (int m = 0; m < 12; ++m) {
        auto* box = new forms::DBCheckBox(kMonthNames[m]);
        box->setObjectName(QStringLiteral("DBCheckBox") + columns[m]);
        box->bind(DataSourceMaster, columns[m]);
        // Three rows of four boxes: m = 5 lands in row 1, column 1.
        grid->addWidget(box, m / 4, m % 4);
        CheckMeses << box;
    }
    lc->addItem(period, QStringLiteral("LayoutItemMeses"), months);
    ButtonTodosLosMeses = new QPushButton(VTEXT("Todos los meses"));
    ButtonTodosLosMeses->setObjectName(QStringLiteral("ButtonTodosLosMeses"));
    connect(ButtonTodosLosMeses, &QPushButton::clicked, this, [this] {
        if (session())
            report(session()->markAllMonths());
    });
    EditProximaFactura = new forms::DBDateEdit;
    EditProximaFactura->setObjectName(QStringLiteral("DBDateProximaFactura"));
    EditProximaFactura->bind(DataSourceMaster, QStringLiteral("Fecha"));
    auto* nextRow = new QWidget;
    nextRow->setObjectName(QStringLiteral("PanelProximaFactura"));
    auto* nextBox = new QHBoxLayout(nextRow);
    nextBox->setContentsMargins(0, 0, 0, 0);
    nextBox->addWidget(EditProximaFactura);
    nextBox->addStretch(1);
    nextBox->addWidget(ButtonTodosLosMeses);
    lc->addItem(period, QStringLiteral("LayoutItemProximaFactura"), nextRow, VTEXT("Próxima factura:"));
    forms::SetMainConfig(dm, this);
}

// For scheduled invoices, showKind only refreshes the day.
void TFormIngresosProgramados::showKind() { showDay(); }

void TFormIngresosProgramados::headerChanged(const QString& column)
{
    TFormFacturacion::headerChanged(column);
    // The spin box mirrors any header change of "DiaEmision".
    if (isColumn(column, "DiaEmision"))
        showDay();
}

void TFormIngresosProgramados::showDay()
{
    recordset::RecordSet* header = DataSourceMaster->dataSet();
    recordset::Field* f = header && header->active() ? header->findField(QStringLiteral("DiaEmision")) : nullptr;
    // Blocking valueChanged keeps this display from being written back to the session by the
    // lambda above.
    const QSignalBlocker block(SpinDiaEmision);
    // A missing field, an inactive header or a null value shows 1, the lowest day.
    SpinDiaEmision->setValue(f && !f->isNull() ? int(f->asInteger().valueOr(1)) : 1);
}

} // namespace velmora::documents::ui
