/*
 * Drives the multiple-print dialog. The kind radios and the shared filter fields make a
 * BatchFilter. "Imprimir" passes that filter to printBatch with the copy count and a PrintTarget
 * that prints every page of each prepared document on a fresh printer from m_printerFactory. The
 * whole run happens inside the click handler while the dialog is disabled. Afterwards a message
 * appears only when nothing was selected or when some documents failed.
 */
#include "reports/batch/ui/form_imprimir.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/list_messages.h"
#include "reports/batch/batch_printing.h"
#include "reports/batch/ui/batch_filter_fields.h"
#include "reports/ui/page_printing.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora::reports::ui {

QString TFormImprimir::tr_(const QString& text) const { return batchText(m_dm, text); }

TFormImprimir::TFormImprimir(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormImprimir"));
    setWindowTitle(tr_(VTEXT("Impresión múltiple")));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* kinds = new QGroupBox(tr_(VTEXT("Imprimir documentos")), this);
    auto* kindsLayout = new QVBoxLayout(kinds);
    RadioVentas = new QRadioButton(tr_(VTEXT("Facturas de venta")), kinds);
    RadioPresupuestos = new QRadioButton(tr_(VTEXT("Presupuestos")), kinds);
    RadioCompras = new QRadioButton(tr_(VTEXT("Facturas de compra")), kinds);
    RadioVentas->setChecked(true);
    for (QRadioButton* r : {RadioVentas, RadioPresupuestos, RadioCompras})
        kindsLayout->addWidget(r);
    layout->addWidget(kinds);

    Fields = new BatchFilterFields(dm, true, this);
    layout->addWidget(Fields);
    for (QRadioButton* r : {RadioVentas, RadioPresupuestos, RadioCompras})
        connect(r, &QRadioButton::toggled, this, [this] { Fields->setKind(filter().kind); });

    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(tr_(VTEXT("Copias:")), this));
    SpinCopias = new QSpinBox(this);
    SpinCopias->setObjectName(QStringLiteral("SpinCopias"));
    // The spin box allows 1 to 999, so printBatch's rule for copies below 1 is never reached from
    // this dialog.
    SpinCopias->setRange(1, 999);
    SpinCopias->setValue(1);
    copies->addWidget(SpinCopias);
    copies->addStretch();
    layout->addLayout(copies);

    auto* buttons = new QDialogButtonBox(this);
    ButtonAceptar = buttons->addButton(tr_(VTEXT("Imprimir")), QDialogButtonBox::AcceptRole);
    ButtonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
    QPushButton* close = buttons->addButton(tr_(VTEXT("Cerrar")), QDialogButtonBox::RejectRole);
    connect(ButtonAceptar, &QPushButton::clicked, this, &TFormImprimir::ButtonAceptarClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Each call builds its own high-resolution printer named after the key printBatch passes, so
    // every copy becomes a separate print job.
    m_printerFactory = [](const QString& documentName) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(documentName);
        return printer;
    };
}

BatchFilter TFormImprimir::filter() const
{
    BatchFilter f;
    f.kind = RadioPresupuestos->isChecked() ? BatchKind::Quotes
             : RadioCompras->isChecked()    ? BatchKind::PurchaseInvoices
                                            : BatchKind::SalesInvoices;
    Fields->fill(f);
    return f;
}

void TFormImprimir::ButtonAceptarClick()
{
    const PrintTarget target = [this](const PreparedReport& pages, const QString& documentName) {
        std::unique_ptr<QPrinter> printer = m_printerFactory(documentName);
        // Prints page 1 to pageCount, the whole document, once; extra copies come from printBatch
        // calling the target again.
        return printPreparedPages(*printer, pages, 1, pages.pageCount());
    };
    // printBatch runs synchronously on this thread. The dialog is disabled for that time and
    // re-enabled before any message is shown.
    setEnabled(false);
    Result<BatchPrintResult> result = printBatch(m_dm, filter(), SpinCopias->value(), target);
    setEnabled(true);
    if (!result) {
        forms::showErrorMessage(m_dm, this, result.error());
        return;
    }
    // Both lists are empty only when the filter selected no document, because every selected key
    // ends up in one of them until a printer failure stops the run.
    if (result->printed.isEmpty() && result->failures.isEmpty()) {
        forms::showMessage(m_dm, this, forms::MessageKind::Information, VTEXT("No hay documentos que imprimir."));
        return;
    }
    // When every document was printed, no message is shown.
    if (result->failures.isEmpty())
        return;
    QStringList lines;
    // Every failure is listed: documents that could not be built and, when stopped is set, the
    // printer failure that ended the run. The documents after that failure appear in neither list.
    for (const PrintFailure& f : result->failures)
        lines << f.key + QStringLiteral(": ") + f.error.message([this](const QString& t) { return m_dm.qLocalize(t); });
    forms::showMessage(m_dm, this, forms::MessageKind::Warning,
                       VTEXT("Se han impreso %1 documentos. No se han podido imprimir: %2"),
                       {QString::number(result->printed.size()), QLatin1Char('\n') + lines.join(QLatin1Char('\n'))});
}

} // namespace velmora::reports::ui
