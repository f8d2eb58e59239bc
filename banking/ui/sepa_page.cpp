/*
 * Builds the SEPA page's form and turns it into a direct-debit file. fillFromConfiguration reads a
 * SepaRequest from the open database's configuration, keeps the whole of it in m_base and copies
 * the fields the page shows into the controls. request() starts again from m_base, so the values
 * the page does not show survive, and overlays what the controls hold now. Continuar takes that
 * request, fills in the creditor BIC from the IBAN when the configuration has none, gets the
 * marked invoice numbers from the callback, asks for a path and hands everything to
 * writeRemittance. Without an earlier fillFromConfiguration, m_base is a default-constructed
 * request.
 */
#include "banking/ui/sepa_page.h"

#include "banking/sepa_invoices.h"
#include "banking/sepa_remittance.h"
#include "banking/sepa_values.h"
#include "banking/ui/receipt_list_model.h"
#include "data/banking/swift.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/list_messages.h"
#include "reports/ui/form_preview.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::banking::ui {

namespace {

// A line edit whose text is kept in capitals as it is typed.
QLineEdit* upperCaseEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // textEdited is emitted only for the user's edits, not for setText, so rewriting the text here
    // does not trigger the handler again; the equality check skips text already in capitals and
    // keeps the cursor untouched.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so it is saved and restored to let typing in the
        // middle of the text continue in place.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
    return edit;
}

} // namespace

SepaPage::SepaPage(DataModuleMain& dm, std::function<QStringList()> marked, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_marked(std::move(marked))
{
    setObjectName(QStringLiteral("TabSheetSEPA"));
    EditPresentador = upperCaseEdit(QStringLiteral("EditPresentador"), this);
    EditPresentador->setMaxLength(70);
    EditNIF = upperCaseEdit(QStringLiteral("EditNIF"), this);
    EditSufijo = upperCaseEdit(QStringLiteral("EditSufijo"), this);
    EditSufijo->setMaxLength(9);
    // Wide enough for nine digits plus a 16-pixel margin, the same count that setMaxLength allows.
    EditSufijo->setMaximumWidth(EditSufijo->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    EditIBAN = upperCaseEdit(QStringLiteral("EditIBAN"), this);
    DateEditPresentacion = new QDateEdit(this);
    DateEditPresentacion->setObjectName(QStringLiteral("DateEditPresentacion"));
    DateEditPresentacion->setCalendarPopup(true);
    DateEditPresentacion->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ComboBoxAdeudo = new QComboBox(this);
    ComboBoxAdeudo->setObjectName(QStringLiteral("ComboBoxAdeudo"));
    // The items are the codes themselves, and request() parses the current text back with
    // sequenceTypeFromCode, so the text shown must stay the code.
    for (SepaSequenceType t : {SepaSequenceType::FNAL, SepaSequenceType::FRST, SepaSequenceType::OOFF,
                               SepaSequenceType::RCUR})
        ComboBoxAdeudo->addItem(sequenceTypeCode(t));
    ComboBoxEsquema = new QComboBox(this);
    ComboBoxEsquema->setObjectName(QStringLiteral("ComboBoxEsquema"));
    for (SepaScheme s : {SepaScheme::CORE, SepaScheme::COR1, SepaScheme::B2B, SepaScheme::Norma58})
        ComboBoxEsquema->addItem(schemeName(s));

    auto* nif = new QHBoxLayout;
    nif->addWidget(EditNIF, 1);
    nif->addWidget(EditSufijo);
    auto* form = new QFormLayout;
    form->addRow(VTEXT("Presentador:"), EditPresentador);
    form->addRow(VTEXT("NIF/Sufijo:"), nif);
    form->addRow(VTEXT("IBAN:"), EditIBAN);
    form->addRow(VTEXT("Fecha Pres.:"), DateEditPresentacion);
    form->addRow(VTEXT("Adeudo:"), ComboBoxAdeudo);
    form->addRow(VTEXT("Esquema:"), ComboBoxEsquema);
    // The casts give the initializer list a single element type, since the three controls have
    // different classes.
    for (QWidget* narrow : {static_cast<QWidget*>(DateEditPresentacion), static_cast<QWidget*>(ComboBoxAdeudo),
                            static_cast<QWidget*>(ComboBoxEsquema)})
        narrow->setMaximumWidth(180);

    ButtonContinuar = new QPushButton(VTEXT("Continuar"), this);
    ButtonContinuar->setObjectName(QStringLiteral("ButtonContinuar"));
    ButtonCancelar = new QPushButton(VTEXT("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    connect(ButtonContinuar, &QPushButton::clicked, this, &SepaPage::Continuar);
    connect(ButtonCancelar, &QPushButton::clicked, this, &SepaPage::cancelRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonContinuar);
    buttons->addWidget(ButtonCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

Status SepaPage::fillFromConfiguration()
{
    if (!m_dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    // Today's date is passed in as the presentation date.
    Result<SepaRequest> r = sepaRequestFromConfiguration(*m_dm.connection(), m_dm.QueryConfiguracion(),
                                                         QDate::currentDate());
    if (!r)
        return r.error();
    // Kept whole, so request() carries over the fields that no control shows.
    m_base = *r;
    EditPresentador->setText(r->presenterName);
    EditNIF->setText(r->presenterNIF);
    EditSufijo->setText(r->presenterSuffix);
    EditIBAN->setText(r->iban);
    DateEditPresentacion->setDate(r->date);
    // On a combo box that is not editable, a code not in the list leaves the current selection as
    // it was.
    ComboBoxAdeudo->setCurrentText(sequenceTypeCode(r->sequenceType));
    ComboBoxEsquema->setCurrentText(schemeName(r->scheme));
    return Status::success();
}

SepaRequest SepaPage::request() const
{
    SepaRequest r = m_base;
    r.presenterName = EditPresentador->text().trimmed();
    r.presenterNIF = EditNIF->text().trimmed();
    r.presenterSuffix = EditSufijo->text().trimmed();
    r.iban = EditIBAN->text().trimmed();
    r.date = DateEditPresentacion->date();
    // Text that does not parse falls back to OOFF for the sequence type and to COR1 for the
    // scheme.
    r.sequenceType = sequenceTypeFromCode(ComboBoxAdeudo->currentText()).value_or(SepaSequenceType::OOFF);
    r.scheme = schemeFromName(ComboBoxEsquema->currentText()).value_or(SepaScheme::COR1);
    // Derived from the scheme here; Continuar may replace it with the filter the user picks in the
    // save dialog.
    r.filterEntry = filterEntryFor(r.scheme);
    // The invoices are left empty; Continuar passes the marked numbers to writeRemittance
    // separately.
    r.invoices.clear();
    return r;
}

void SepaPage::Continuar()
{
    SepaRequest r = request();
    // Without a BIC of its own the company's is its bank's, of the account shown now.
    if (!m_dm.connection())
        return;
    if (m_dm.QueryConfiguracion().text(QStringLiteral("BIC")).trimmed().isEmpty()) {
        // The BIC is looked up from the IBAN currently in the field, not from the configured one;
        // a failed lookup is shown and nothing is written.
        Result<QString> bic = qGetSWIFT(*m_dm.connection(), r.iban);
        if (!bic) {
            forms::showErrorMessage(m_dm, this, bic.error());
            return;
        }
        r.creditorBIC = *bic;
    }
    // An empty callback counts as no marked invoices, so it ends in the error below and no file is
    // written.
    const QStringList numbers = m_marked ? m_marked() : QStringList();
    if (numbers.isEmpty()) {
        forms::showErrorMessage(m_dm, this, Error(VTEXT("No hay ninguna factura seleccionada; no se ha creado el archivo SEPA.")));
        return;
    }

    const QStringList filters = sepaSaveDialogNameFilters();
    // Filter entries are numbered from 1 and the dialog's filters from 0: an entry of 2 preselects
    // the second filter, at index 1.
    int index = int(r.filterEntry) - 1;
    const QString proposed = QDir(m_dm.sPath).filePath(proposedSepaFileName(r.scheme));
    // The dialog may change index to the filter the user chose.
    const QString path = reports::ui::PreviewDialogs::standard(m_dm).saveFile(
        window(), m_dm.qLocalize(VTEXT("Guardar recibos en archivo")), proposed, filters.join(QStringLiteral(";;")),
        QStringLiteral("xml"), &index);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Only an index inside the filter list replaces the entry derived from the scheme.
    if (index >= 0 && index < filters.size())
        r.filterEntry = SepaFilterEntry(index + 1);

    // The cursor is restored before the result is checked, so both the success path and the error
    // path leave it normal.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<SepaFileSummary> written = writeRemittance(*m_dm.connection(), r, numbers, path);
    QApplication::restoreOverrideCursor();
    if (!written) {
        forms::showErrorMessage(m_dm, this, written.error());
        return;
    }
    // The total comes back in cents: 123456 is shown as the money text of 1234.56.
    forms::showMessage(m_dm, this, forms::MessageKind::Information,
                       VTEXT("Se ha creado el archivo %1 con %2 recibos por un total de %3 €."),
                       {QDir::toNativeSeparators(path), QString::number(written->transactions),
                        moneyText(double(written->totalCents) / 100.0)});
}

} // namespace velmora::banking::ui
