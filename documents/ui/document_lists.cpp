/*
 * Builds the four document list windows on top of the shared list. Each constructor names its
 * window and gives the list its kind's editor through setDocumentEditor, and each addKindColumns
 * appends the kind's columns after the shared ones. The sales invoice list turns the print and
 * mail bar buttons into drop-downs whose entries call imprimirDocumento or enviarDocumento with a
 * copy kind. The quote list adds Facturar before Imprimir. Its enabled state is recomputed by
 * updateKindActions on every model reset of the grid's data source, and again by Facturar before
 * it acts.
 */
#include "documents/ui/document_lists.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "documents/document_output.h"
#include "documents/ui/document_editors.h"
#include "forms/server_mode_source.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/server_mode_grid_view.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace velmora::documents::ui {

using forms::GridColumn;
using forms::GridColumns;

namespace {

// The column name is derived from the view's object name and the field. The item names the
// repository item that shows the cell, such as qCheckBox; it is empty by default.
void addColumn(GridColumns& columns, const QString& view, const QString& field, const QString& caption,
               const QString& item = {})
{
    GridColumn gc;
    gc.name = forms::columnNameFor(view, field);
    gc.fieldName = field;
    gc.caption = caption;
    gc.repositoryItem = item;
    columns << gc;
}

// The drop-down of a bar button: the copy kinds, "Original" last.
QList<QAction*> copyKindMenu(QToolBar* bar, QAction* button, QObject* owner, const char* prefix,
                             const std::function<void(const QString&)>& run)
{
    QList<QAction*> out;
    // When the bar's widget for the action is not a QToolButton, tool is null. The actions are
    // still created, connected and returned, but no button gets the drop-down.
    auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(button));
    auto* menu = new QMenu(tool);
    // This order fixes the indices callers read: 0 is Copia, 1 is Duplicado, 2 is Original.
    // Original carries an empty copy kind.
    const std::pair<const char*, QString> kinds[] = {
        {"Copia", kCopia}, {"Duplicado", kDuplicado}, {"Original", QString()}};
    for (const auto& [name, kind] : kinds) {
        auto* a = menu->addAction(QString::fromLatin1(name));
        // The prefix and the untranslated word make the object name, for example "ActionImprimir"
        // + "Copia" gives "ActionImprimirCopia".
        a->setObjectName(QString::fromLatin1(prefix) + QString::fromLatin1(name));
        // The kind is captured by value, so each entry runs with its own copy kind.
        const QString copyKind = kind;
        QObject::connect(a, &QAction::triggered, owner, [run, copyKind] { run(copyKind); });
        out << a;
    }
    if (tool) {
        tool->setMenu(menu);
        // With MenuButtonPopup a click on the button still triggers the bar action itself, while
        // the arrow opens the copy kinds.
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- sales invoices

TQDBFormListIngresos::TQDBFormListIngresos(DataModuleMain& dm, QWidget* parent)
    : TQDBFormListFacturacion(dm, DocumentKind::Sale, parent)
{
    setObjectName(QStringLiteral("QDBFormListIngresos"));
    setDocumentEditor(new TFormIngresos(dm, this));
    // The copy kinds are captioned with the word the report prints (VTEXT keeps them
    // in the translation table, the menu shows them translated).
    (void)VTEXT("Copia");
    (void)VTEXT("Duplicado");
    (void)VTEXT("Original");
    const auto print = copyKindMenu(BarManager, ActionImprimir, this, "ActionImprimir",
                                    [this](const QString& kind) { imprimirDocumento(kind); });
    const auto mail = copyKindMenu(BarManager, ActionEnviar, this, "ActionEnviar",
                                   [this](const QString& kind) { enviarDocumento(kind); });
    // The indices follow the order of kinds in copyKindMenu.
    ActionImprimirCopia = print[0];
    ActionImprimirDuplicado = print[1];
    ActionImprimirOriginal = print[2];
    ActionEnviarCopia = mail[0];
    ActionEnviarDuplicado = mail[1];
    ActionEnviarOriginal = mail[2];
    // Only the shown text is localized; the object names keep the untranslated words.
    for (QAction* a : print + mail)
        a->setText(dm.qLocalize(a->text()));
}

void TQDBFormListIngresos::addKindColumns(GridColumns& columns)
{
    // The view's object name feeds columnNameFor, so these names match the shared columns of the
    // same view.
    const QString view = cxGrid1ServerModeTableView1->objectName();
    addColumn(columns, view, QStringLiteral("Rectificativa"), VTEXT("Rectificativa"), QStringLiteral("qCheckBox"));
    addColumn(columns, view, QStringLiteral("MotivoRectificacion"), VTEXT("Motivo de la rectificación"));
    addColumn(columns, view, QStringLiteral("ID_INGRESOSRectificacion"), VTEXT("Factura rectificada"));
    addColumn(columns, view, QStringLiteral("ID_PRESUPUESTOS"), VTEXT("Presupuesto"));
}

// ---------------------------------------------------------------- purchase invoices

TQDBFormListGastos::TQDBFormListGastos(DataModuleMain& dm, QWidget* parent)
    : TQDBFormListFacturacion(dm, DocumentKind::Purchase, parent)
{
    setObjectName(QStringLiteral("QDBFormListGastos"));
    setDocumentEditor(new TFormGastos(dm, this));
}

void TQDBFormListGastos::addKindColumns(GridColumns& columns)
{
    addColumn(columns, cxGrid1ServerModeTableView1->objectName(), QStringLiteral("FacturaProveedor"), VTEXT("Factura"));
}

// ---------------------------------------------------------------- quotes

TQDBFormListPresupuestos::TQDBFormListPresupuestos(DataModuleMain& dm, QWidget* parent)
    : TQDBFormListFacturacion(dm, DocumentKind::Quote, parent)
{
    setObjectName(QStringLiteral("QDBFormListPresupuestos"));
    setDocumentEditor(new TFormPresupuestos(dm, this));
    ActionFacturar = new QAction(dm.qLocalize(VTEXT("Facturar")), this);
    ActionFacturar->setObjectName(QStringLiteral("ActionFacturar"));
    connect(ActionFacturar, &QAction::triggered, this, &TQDBFormListPresupuestos::Facturar);
    addAction(ActionFacturar);
    // Facturar goes before Imprimir, and then the separator goes between them, giving Facturar |
    // separator | Imprimir.
    BarManager->insertAction(ActionImprimir, ActionFacturar);
    BarManager->insertSeparator(ActionImprimir);
    // Each reset of the data source re-evaluates Facturar for the new rows.
    connect(cxGrid1ServerModeDataSource, &QAbstractItemModel::modelReset, this,
            &TQDBFormListPresupuestos::updateKindActions);
    updateKindActions();
}

void TQDBFormListPresupuestos::addKindColumns(GridColumns& columns)
{
    addColumn(columns, cxGrid1ServerModeTableView1->objectName(), QStringLiteral("Traspasado"), VTEXT("Facturado"),
              QStringLiteral("qCheckBox"));
}

void TQDBFormListPresupuestos::updateKindActions()
{
    // Returns while ActionFacturar has not been created yet.
    if (!ActionFacturar)
        return;
    const bool rows = cxGrid1ServerModeDataSource->isOpen() && cxGrid1ServerModeDataSource->rowCount() > 0;
    const auto invoiced = qGetCurrentValue(QStringLiteral("Traspasado"));
    // Facturar needs rows and a focused quote whose Traspasado is not true. A missing or null
    // Traspasado counts as not invoiced, so it leaves the action enabled.
    ActionFacturar->setEnabled(rows && !(invoiced && !invoiced->isNull() && invoiced->toBool()));
}

void TQDBFormListPresupuestos::Facturar()
{
    dataModule().busy().qShowAnimate(true);
    // The focus may have moved since the last reset, so the rule is checked again on the current
    // row before acting.
    updateKindActions();
    const QString quote = focusedDocument();
    if (!ActionFacturar->isEnabled() || quote.isEmpty())
        return;
    auto invoice = DocumentSession::invoiceQuote(dataModule(), quote);
    if (!invoice) {
        // This one error text is matched exactly and shown as information. Any other text,
        // including a reworded one, goes through reportError.
        if (invoice.error().text == QLatin1String("Este presupuesto ya ha sido traspasado."))
            forms::showInformationMessage(dataModule(), this, invoice.error());
        else
            reportError(invoice.error());
    }
    // The refresh runs whether invoicing succeeded or not, keeping focus on the quote so its
    // Facturado column shows the new state.
    if (Status s = cxGrid1ServerModeTableView1->refreshKeepingFocus(); !s)
        reportError(s.error());
    updateActions();
    updateKindActions();
}

// ---------------------------------------------------------------- scheduled invoices

TQDBFormListIngresosProgramados::TQDBFormListIngresosProgramados(DataModuleMain& dm, QWidget* parent)
    : TQDBFormListFacturacion(dm, DocumentKind::Scheduled, parent)
{
    setObjectName(QStringLiteral("QDBFormListIngresosProgramados"));
    setDocumentEditor(new TFormIngresosProgramados(dm, this));
}

} // namespace velmora::documents::ui
