/*
 * Edits one hand-made receipt held in an in-memory record and prints it with the receipt report.
 * The editors are bound to that record through one DataSource, and write failures from the amount,
 * date and text editors all go to reportError. The customer combo is not bound: chooseCustomer
 * copies the chosen name into the record and fills the customer fields from the database when the
 * name is a customer's. Ver commits any pending input, applies the combo's text, and then either
 * previews the receipt or prints it with no dialog.
 */
#include "banking/ui/free_receipt_page.h"

#include "banking/free_receipt.h"
#include "banking/ui/receipt_printer.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "forms/data_source.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/lookup_combo_box.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::banking::ui {

FreeReceiptPage::FreeReceiptPage(DataModuleMain& dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSheetReciboLibre"));
    Result<std::unique_ptr<recordset::RecordSet>> made = makeFreeReceipt(QDate::currentDate());
    // If makeFreeReceipt fails, an empty record is used instead, so the editors still have a
    // dataset to bind to.
    m_receipt = made ? std::move(*made) : std::make_unique<recordset::RecordSet>();
    m_source = new forms::DataSource(this, QStringLiteral("DataSourceRecibo"));
    m_source->setDataSet(m_receipt.get());

    EditNumero = textEdit("EditNumero", QStringLiteral("Numero"));
    EditImporte = new forms::DBNumberEdit(QStringLiteral("qMoney"), this);
    EditImporte->setObjectName(QStringLiteral("EditImporte"));
    EditImporte->bind(m_source, QStringLiteral("TOTAL"));
    DateEditFecha = new forms::DBDateEdit(this);
    DateEditFecha->setObjectName(QStringLiteral("DateEditFecha"));
    DateEditFecha->bind(m_source, QStringLiteral("Fecha"));
    for (forms::FieldDataLink* link : {EditImporte->dataLink(), DateEditFecha->dataLink()})
        connect(link, &forms::FieldDataLink::writeFailed, this, &FreeReceiptPage::reportError);

    // Any name may be typed: a receipt is also made out to someone who is no customer.
    ComboBoxCliente = new QComboBox(this);
    ComboBoxCliente->setObjectName(QStringLiteral("ComboBoxCliente"));
    ComboBoxCliente->setEditable(true);
    ComboBoxCliente->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxCliente->lineEdit()->setMaxLength(50);
    if (recordset::RecordSet* customers = dm.query(QStringLiteral("QueryClientes")))
        for (const forms::LookupEntry& e : forms::lookupEntries(*customers, QStringLiteral("Nombre"), QStringLiteral("Nombre")))
            ComboBoxCliente->addItem(e.text);
    // Index -1 starts the box empty rather than showing the first customer.
    ComboBoxCliente->setCurrentIndex(-1);
    // Typing any part of a name, in any case, offers every customer whose name contains it.
    ComboBoxCliente->completer()->setFilterMode(Qt::MatchContains);
    ComboBoxCliente->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    ComboBoxCliente->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Picking an entry and finishing typing both lead to chooseCustomer, which skips a name the
    // record already holds, so the two signals for one change do not fill the record twice.
    connect(ComboBoxCliente, &QComboBox::textActivated, this, &FreeReceiptPage::chooseCustomer);
    connect(ComboBoxCliente->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { chooseCustomer(ComboBoxCliente->currentText()); });

    EditDireccion = textEdit("EditDireccion", QStringLiteral("CLIENTES.Direccion"));
    EditCodigoPostal = textEdit("EditCodigoPostal", QStringLiteral("CLIENTES.CodigoPostal"));
    EditCiudad = textEdit("EditCiudad", QStringLiteral("CLIENTES.Ciudad"));
    EditProvincia = textEdit("EditProvincia", QStringLiteral("CLIENTES.Provincia"));
    EditNIF = textEdit("EditNIF", QStringLiteral("CLIENTES.NIF"));
    EditEntidad = textEdit("EditEntidad", QStringLiteral("Entidad"));
    EditIBAN = textEdit("EditIBAN", QStringLiteral("INGRESOS.NumeroCuenta"));
    EditCodigoPostal->setMaximumWidth(EditCodigoPostal->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);

    auto* grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the editor in column 1; with a second widget, both share
    // column 1 and the second takes the spare width. The buddy lets the caption's mnemonic move
    // focus to the editor.
    auto add = [&](const QString& caption, QWidget* editor, QWidget* second = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(editor);
        grid->addWidget(label, row, 0);
        if (second) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(editor);
            pair->addWidget(second, 1);
            grid->addLayout(pair, row, 1);
        } else {
            grid->addWidget(editor, row, 1);
        }
        ++row;
    };
    add(VTEXT("Número:"), EditNumero);
    add(VTEXT("Importe:"), EditImporte);
    add(VTEXT("Fecha:"), DateEditFecha);
    add(VTEXT("Cliente:"), ComboBoxCliente);
    add(VTEXT("Dirección:"), EditDireccion);
    add(VTEXT("CP/Ciudad:"), EditCodigoPostal, EditCiudad);
    add(VTEXT("Provincia:"), EditProvincia);
    add(VTEXT("NIF:"), EditNIF);
    add(VTEXT("Entidad:"), EditEntidad);
    add(VTEXT("IBAN:"), EditIBAN);
    grid->setColumnStretch(1, 1);
    for (QWidget* narrow : {static_cast<QWidget*>(EditNumero), static_cast<QWidget*>(EditImporte),
                            static_cast<QWidget*>(DateEditFecha)})
        narrow->setMaximumWidth(180);

    ButtonVer = new QPushButton(VTEXT("&Ver"), this);
    ButtonVer->setObjectName(QStringLiteral("ButtonVer"));
    ButtonCancelar = new QPushButton(VTEXT("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    connect(ButtonVer, &QPushButton::clicked, this, &FreeReceiptPage::Ver);
    connect(ButtonCancelar, &QPushButton::clicked, this, &FreeReceiptPage::cancelRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonVer);
    buttons->addWidget(ButtonCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

FreeReceiptPage::~FreeReceiptPage()
{
    // m_receipt, a member, is destroyed before the QWidget base deletes the child source and
    // editors, so the source is unbound here first and never refers to a freed record.
    m_source->setDataSet(nullptr);
}

forms::DBTextEdit* FreeReceiptPage::textEdit(const char* name, const QString& field)
{
    auto* edit = new forms::DBTextEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->bind(m_source, field);
    // The record refuses a longer text: let no more be typed.
    if (recordset::Field* f = m_receipt->findField(field); f && f->size() > 0)
        edit->setMaxLength(f->size());
    connect(edit->dataLink(), &forms::FieldDataLink::writeFailed, this, &FreeReceiptPage::reportError);
    return edit;
}

void FreeReceiptPage::reportError(const Error& error) { forms::showErrorMessage(m_dm, this, error); }

void FreeReceiptPage::chooseCustomer(const QString& name)
{
    if (ComboBoxCliente->currentText() != name)
        ComboBoxCliente->setEditText(name);
    recordset::Field* shown = m_receipt->findField(QStringLiteral("CLIENTES.Nombre"));
    // Nothing is done without a connection or a CLIENTES.Nombre field, or when the record already
    // holds this name; this last check lets Ver call again without refilling.
    if (!m_dm.connection() || !shown || shown->asString() == name)
        return;
    // True when the name matched a customer and the record was filled from it, false when no
    // customer has that name.
    Result<bool> filled = fillFreeReceiptCustomer(*m_dm.connection(), *m_receipt, name);
    if (!filled) {
        reportError(filled.error());
        return;
    }
    if (*filled)
        return;
    // Not a customer: the name as typed, the other fields as they are.
    Status s = m_receipt->edit();
    if (s)
        s = name.isEmpty() ? shown->clear() : shown->setAsString(name);
    if (s)
        s = m_receipt->post();
    if (!s) {
        m_receipt->cancel();
        reportError(s.error());
    }
}

void FreeReceiptPage::Ver()
{
    // An amount still being typed counts ("&Ver" by its key leaves the focus there).
    if (Status s = EditImporte->commit(); !s) {
        reportError(s.error());
        return;
    }
    // The combo is unbound, so a name that was typed but never confirmed reaches the record only
    // through this call.
    chooseCustomer(ComboBoxCliente->currentText());
    // If the record cannot be brought back to browse mode, the error is shown and nothing is
    // printed.
    if (Status s = m_receipt->checkBrowseMode(); !s) {
        reportError(s.error());
        return;
    }
    // Previewed unless the company prints straight away, and then without a dialog.
    ReceiptPrinter printer(m_dm, window());
    if (companyPreviews(m_dm)) {
        if (Status s = printer.preview(*m_receipt); !s)
            reportError(s.error());
        return;
    }
    // For direct printing the single receipt is added and printed with no printer dialog, and an
    // error from either step is reported once below.
    Status s = printer.add(*m_receipt);
    if (s) {
        Result<ReceiptPrinter::Outcome> printed = printer.print(false);
        if (!printed)
            s = printed.error();
    }
    if (!s)
        reportError(s.error());
}

} // namespace velmora::banking::ui
