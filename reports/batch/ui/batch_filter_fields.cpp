/*
 * Builds the filter row shared by both batch windows: two date edits, a number range and a name on
 * a three-row grid, with optional "..." buttons that open a list window as a modal picker and copy
 * the chosen value into a field. Every edit reports through the changed signal. fill() turns the
 * fields back into a BatchFilter, mapping the blank date to an invalid QDate. The kind set by
 * setKind is read when a button is clicked, to choose the list window and the key column.
 */
#include "reports/batch/ui/batch_filter_fields.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/class_registry.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "forms/ui/qdbform_list.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace velmora::reports::ui {

namespace {

// The sentinel for "no date". It is also the edit's minimum, and a QDateEdit at its minimum shows
// the special value text instead of a date.
const QDate kBlankDate(1900, 1, 1);

QDateEdit* makeDateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kBlankDate);
    edit->setSpecialValueText(QStringLiteral(" ")); // the blank date shows as an empty field
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDate(kBlankDate);
    return edit;
}

// Maps the sentinel back to an invalid QDate, so an untouched date field puts an invalid date in
// the filter; any other date is returned unchanged.
QDate dateOf(const QDateEdit* edit) { return edit->date() == kBlankDate ? QDate() : edit->date(); }

} // namespace

QString batchText(const DataModuleMain& dm, const QString& text)
{
    return forms::translateCaption([&dm](const QString& t) { return dm.qLocalize(t); }, text);
}

QString BatchFilterFields::tr_(const QString& text) const { return batchText(m_dm, text); }

BatchFilterFields::BatchFilterFields(DataModuleMain& dm, bool withPickers, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    DateEditDesde = makeDateEdit(this);
    DateEditDesde->setObjectName(QStringLiteral("DateEditDesde"));
    DateEditHasta = makeDateEdit(this);
    DateEditHasta->setObjectName(QStringLiteral("DateEditHasta"));
    EditDesde = new QLineEdit(this);
    EditDesde->setObjectName(QStringLiteral("EditDesde"));
    EditHasta = new QLineEdit(this);
    EditHasta->setObjectName(QStringLiteral("EditHasta"));
    EditNombre = new QLineEdit(this);
    EditNombre->setObjectName(QStringLiteral("EditNombre"));
    const auto button = [this](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    ButtonBuscarDesde = button("ButtonBuscarDesde");
    ButtonBuscarHasta = button("ButtonBuscarHasta");
    ButtonBuscar = button("ButtonBuscar");

    // Each "..." sits right of the field it fills; without pickers the fields take its place.
    const int span = withPickers ? 1 : 2;
    grid->addWidget(new QLabel(tr_(VTEXT("Fecha inicial:")), this), 0, 0);
    // Both date edits always span two columns (1–2 and 4–5), whether or not the pickers exist.
    grid->addWidget(DateEditDesde, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr_(VTEXT("Fecha final:")), this), 0, 3);
    grid->addWidget(DateEditHasta, 0, 4, 1, 2);
    grid->addWidget(new QLabel(tr_(VTEXT("Desde:")), this), 1, 0);
    grid->addWidget(EditDesde, 1, 1, 1, span);
    grid->addWidget(new QLabel(tr_(VTEXT("Hasta:")), this), 1, 3);
    grid->addWidget(EditHasta, 1, 4, 1, span);
    grid->addWidget(new QLabel(tr_(VTEXT("Nombre:")), this), 2, 0);
    // The name spans columns 1 to 3+span. With pickers (span 1) it stops at column 4, leaving
    // column 5 for ButtonBuscar; without pickers (span 2) it reaches column 5.
    grid->addWidget(EditNombre, 2, 1, 1, 3 + span);
    // Columns 1 and 4 hold the fields and take the extra width; the label and button columns keep
    // their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    if (withPickers) {
        grid->addWidget(ButtonBuscarDesde, 1, 2);
        grid->addWidget(ButtonBuscarHasta, 1, 5);
        grid->addWidget(ButtonBuscar, 2, 5);
    } else {
        // The buttons are hidden rather than never created, so the public button members are never
        // null and the connections below still exist.
        ButtonBuscarDesde->hide();
        ButtonBuscarHasta->hide();
        ButtonBuscar->hide();
    }

    // Evaluated on each click rather than at connect time, so a later setKind is honoured. Quotes,
    // and any kind not listed, reach the final return.
    const auto documentList = [this] {
        switch (m_kind) {
        case BatchKind::PurchaseInvoices:
            return QStringLiteral("TQDBFormListGastos");
        case BatchKind::SalesInvoices:
            return QStringLiteral("TQDBFormListIngresos");
        case BatchKind::Quotes:
            break;
        }
        return QStringLiteral("TQDBFormListPresupuestos");
    };
    connect(ButtonBuscarDesde, &QToolButton::clicked, this,
            [this, documentList] { pick(documentList(), batchKindInfo(m_kind).key, EditDesde); });
    connect(ButtonBuscarHasta, &QToolButton::clicked, this,
            [this, documentList] { pick(documentList(), batchKindInfo(m_kind).key, EditHasta); });
    connect(ButtonBuscar, &QToolButton::clicked, this, [this] {
        // Purchase invoices open TQDBFormListProveedores and every other kind opens
        // TQDBFormListClientes. In both cases the Nombre column fills the name field.
        pick(m_kind == BatchKind::PurchaseInvoices ? QStringLiteral("TQDBFormListProveedores")
                                                   : QStringLiteral("TQDBFormListClientes"),
             QStringLiteral("Nombre"), EditNombre);
    });
    // Every date and text edit forwards to changed. setDates therefore emits it too whenever it
    // moves a date to a different value.
    for (QDateEdit* d : {DateEditDesde, DateEditHasta})
        connect(d, &QDateEdit::dateChanged, this, &BatchFilterFields::changed);
    for (QLineEdit* e : {EditDesde, EditHasta, EditNombre})
        connect(e, &QLineEdit::textChanged, this, &BatchFilterFields::changed);
}

void BatchFilterFields::setDates(const QDate& from, const QDate& to)
{
    // An invalid date becomes the sentinel, so it shows blank and fill() reads it back as invalid.
    DateEditDesde->setDate(from.isValid() ? from : kBlankDate);
    DateEditHasta->setDate(to.isValid() ? to : kBlankDate);
}

void BatchFilterFields::fill(BatchFilter& filter) const
{
    filter.from = dateOf(DateEditDesde);
    filter.to = dateOf(DateEditHasta);
    filter.firstNumber = EditDesde->text();
    filter.lastNumber = EditHasta->text();
    filter.name = EditNombre->text();
}

void BatchFilterFields::pick(const QString& listClass, const QString& column, QLineEdit* target)
{
    // The class is found by name in the registry. A missing factory, or an object that is not a
    // TQDBFormList, ends in an information message. The unique_ptr owns the list, so it is deleted
    // on every return.
    const ClassFactory factory = FindAnyClass(listClass);
    QObject* made = factory ? factory(this) : nullptr;
    std::unique_ptr<forms::TQDBFormList> list(qobject_cast<forms::TQDBFormList*>(made));
    if (!list) {
        // made is deleted here only when the cast failed; when the cast succeeded, list already
        // owns it and this branch is not reached.
        delete made;
        forms::showMessage(m_dm, this, forms::MessageKind::Information, VTEXT("La lista %1 no está disponible."), {listClass});
        return;
    }
    // A modal picker of its own, not a child of the main window's work area.
    list->setParent(window(), Qt::Dialog);
    list->setPicker(true);
    list->resize(696, 480);
    // Centres the 696×480 picker on the top-level window above this dialog when there is one;
    // otherwise it centres it on this widget's own window.
    if (QWidget* main = window()->parentWidget() ? window()->parentWidget()->window() : window())
        list->move(main->geometry().center() - QPoint(696 / 2, 480 / 2));
    if (list->exec() != QDialog::Accepted)
        return;
    // An accepted picker whose current record gives no value for column leaves the target
    // untouched, just as a cancelled one does.
    if (const std::optional<QVariant> value = list->qGetCurrentValue(column))
        target->setText(value->toString());
}

} // namespace velmora::reports::ui
