/*
 * Drives the mailing dialog. refreshList reruns openMailingList for the chosen type, paid state
 * and filter fields and rebuilds the grid. ButtonAceptarClick starts a BatchMailing and schedules
 * nextDocument through zero-delay timers, one step() per pass of the event loop. The onDocument
 * callback moves the grid selection and the progress bar as each document starts. When step()
 * returns false, the controls are re-enabled, showSummary reports the outcomes and runFinished is
 * emitted. While a run is active, refreshing the list, closing and rejecting are all refused, and
 * only "Detener" is enabled.
 */
#include "reports/batch/ui/form_enviar.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "forms/ui/list_messages.h"
#include "reports/batch/ui/batch_filter_fields.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::reports::ui {

QString TFormEnviar::tr_(const QString& text) const { return batchText(m_dm, text); }

TFormEnviar::TFormEnviar(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormEnviar"));
    setWindowTitle(tr_(VTEXT("Envío de documentos por email")));
    setModal(true);
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr_(VTEXT("Tipo:")), this));
    cxDBLookupComboBoxTipo = new QComboBox(this);
    cxDBLookupComboBoxTipo->setObjectName(QStringLiteral("cxDBLookupComboBoxTipo"));
    // The item data holds the code that filter() passes to mailKindFromCode; the shown text is
    // only a label.
    cxDBLookupComboBoxTipo->addItem(tr_(VTEXT("Facturas de venta")), QStringLiteral("FV"));
    cxDBLookupComboBoxTipo->addItem(tr_(VTEXT("Presupuestos")), QStringLiteral("PV"));
    top->addWidget(cxDBLookupComboBoxTipo);
    top->addSpacing(16);
    top->addWidget(new QLabel(tr_(VTEXT("Mostrar:")), this));
    RadioTodos = new QRadioButton(tr_(VTEXT("Todos")), this);
    RadioPagados = new QRadioButton(tr_(VTEXT("Pagados")), this);
    RadioPendientes = new QRadioButton(tr_(VTEXT("Pendientes")), this);
    RadioTodos->setChecked(true);
    for (QRadioButton* r : {RadioTodos, RadioPagados, RadioPendientes})
        top->addWidget(r);
    top->addStretch();
    layout->addLayout(top);

    Fields = new BatchFilterFields(dm, false, this);
    const QDate today = QDate::currentDate();
    // The dates start on the first and last day of the current month; a 30-day month gives day 1
    // to day 30. They are set before the changed connection below, so this causes no refresh.
    Fields->setDates(QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth()));
    layout->addWidget(Fields);

    m_model = new QStandardItemModel(this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    layout->addWidget(cxGrid1, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // A range of 0..1 with value 0 shows an empty bar until refreshList sets the real range.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(true);
    layout->addWidget(ProgressBar);

    auto* buttons = new QDialogButtonBox(this);
    ButtonAceptar = buttons->addButton(tr_(VTEXT("Enviar")), QDialogButtonBox::ActionRole);
    ButtonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
    ButtonCancelar = buttons->addButton(tr_(VTEXT("Detener")), QDialogButtonBox::ActionRole);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    ButtonCancelar->setEnabled(false);
    QPushButton* close = buttons->addButton(tr_(VTEXT("Cerrar")), QDialogButtonBox::RejectRole);
    connect(ButtonAceptar, &QPushButton::clicked, this, &TFormEnviar::ButtonAceptarClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &TFormEnviar::ButtonCancelarClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Any change of type, paid radio or filter field rebuilds the list. The radios refresh only on
    // toggled(true), because one switch toggles two buttons and would otherwise refresh twice.
    connect(cxDBLookupComboBoxTipo, &QComboBox::currentIndexChanged, this, &TFormEnviar::refreshList);
    for (QRadioButton* r : {RadioTodos, RadioPagados, RadioPendientes})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refreshList();
        });
    connect(Fields, &BatchFilterFields::changed, this, &TFormEnviar::refreshList);
    // This is the first fill of the grid, using the defaults set above.
    refreshList();
}

TFormEnviar::~TFormEnviar() = default;

BatchFilter TFormEnviar::filter() const
{
    BatchFilter f;
    f.kind = mailKindFromCode(cxDBLookupComboBoxTipo->currentData().toString());
    f.paid = RadioPagados->isChecked() ? PaidFilter::Paid : RadioPendientes->isChecked() ? PaidFilter::Pending : PaidFilter::All;
    Fields->fill(f);
    return f;
}

void TFormEnviar::refreshList()
{
    // During a run the grid stays as it was when "Enviar" was pressed, since onDocument selects
    // its rows by position.
    if (running())
        return;
    const BatchFilter f = filter();
    Fields->setKind(f.kind);
    // clear() also drops the header labels, so they are set again on every refresh.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(
        {tr_(VTEXT("Número")), tr_(VTEXT("Fecha")), tr_(VTEXT("Nombre")), tr_(VTEXT("NIF")), tr_(VTEXT("Total"))});
    Result<std::unique_ptr<recordset::Query>> rows = openMailingList(m_dm, f);
    if (!rows) {
        forms::showErrorMessage(m_dm, this, rows.error());
        return;
    }
    const BatchKindInfo k = batchKindInfo(f.kind);
    const QLocale locale;
    recordset::Query& q = **rows;
    // first() and next() return a Status. The loop stops on a failed move as well as at eof, and
    // the rows read so far stay in the grid; only an open failure shows an error.
    for (Status s = q.first(); s && !q.eof(); s = q.next()) {
        const QDate date = mailingValue(q, k.table, QStringLiteral("Fecha")).toDate();
        // TOTAL is shown with two decimals in the default locale's number format and aligned to
        // the right.
        auto* total = new QStandardItem(locale.toString(mailingValue(q, k.table, QStringLiteral("TOTAL")).toDouble(), 'f', 2));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({new QStandardItem(mailingValue(q, k.table, k.key).toString()),
                            new QStandardItem(date.toString(QStringLiteral("dd/MM/yyyy"))),
                            new QStandardItem(mailingValue(q, k.table, QStringLiteral("Nombre")).toString()),
                            new QStandardItem(mailingValue(q, k.table, QStringLiteral("NIF")).toString()), total});
    }
    cxGrid1->resizeColumnsToContents();
    cxGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch); // the name takes the room left
    // qMax keeps the maximum at 1 or more when the list is empty; a 0..0 range would switch
    // QProgressBar to its busy indicator.
    ProgressBar->setRange(0, qMax(1, m_model->rowCount()));
    ProgressBar->setValue(0);
    ProgressBar->setFormat(tr_(VTEXT("%1 de %2")).arg(0).arg(m_model->rowCount()));
}

void TFormEnviar::setRunning(bool on)
{
    ButtonCancelar->setEnabled(on);
    ButtonAceptar->setEnabled(!on);
    cxDBLookupComboBoxTipo->setEnabled(!on);
    Fields->setEnabled(!on);
    for (QRadioButton* r : {RadioTodos, RadioPagados, RadioPendientes})
        r->setEnabled(!on);
}

void TFormEnviar::ButtonAceptarClick()
{
    if (running())
        return;
    cxGrid1->setFocus();
    // Each click creates a new BatchMailing, replacing the previous run whose outcomes lastRun()
    // exposed.
    m_run = std::make_unique<BatchMailing>(m_dm, m_options);
    // Positions are 1-based. Document 3 of 10 selects row index 2 and sets the bar to 2 (two
    // finished), while the text reads "3 de 10".
    m_run->onDocument = [this](int position, const QString&) {
        cxGrid1->selectRow(position - 1);
        ProgressBar->setValue(position - 1);
        ProgressBar->setFormat(tr_(VTEXT("%1 de %2")).arg(position).arg(m_run->documentCount()));
    };
    if (Status s = m_run->start(filter()); !s) {
        forms::showErrorMessage(m_dm, this, s.error());
        return;
    }
    // Even with no documents the run is taken to its end, so that BatchMailing finishes and
    // restores the NoVistaPrevia value it changed in start(). Only then is the message shown.
    if (m_run->documentCount() == 0) {
        m_run->runToEnd();
        forms::showMessage(m_dm, this, forms::MessageKind::Information, VTEXT("No hay documentos que enviar."));
        return;
    }
    ProgressBar->setRange(0, m_run->documentCount());
    setRunning(true);
    // The first step runs from the event loop, after the controls disabled by setRunning have
    // repainted.
    QTimer::singleShot(0, this, &TFormEnviar::nextDocument);
}

void TFormEnviar::nextDocument()
{
    if (!m_run)
        return;
    if (m_run->step()) {
        // Back to the event loop before the next document: "Detener" and painting get their turn.
        QTimer::singleShot(0, this, &TFormEnviar::nextDocument);
        return;
    }
    // The bar ends at processedCount, not at documentCount, so after "Detener" it shows how many
    // documents were reached, for example 3 de 10.
    ProgressBar->setValue(m_run->processedCount());
    ProgressBar->setFormat(tr_(VTEXT("%1 de %2")).arg(m_run->processedCount()).arg(m_run->documentCount()));
    setRunning(false);
    showSummary();
    Q_EMIT runFinished();
}

void TFormEnviar::ButtonCancelarClick()
{
    if (running())
        m_run->requestStop();
}

void TFormEnviar::showSummary()
{
    const auto localize = [this](const QString& t) { return m_dm.qLocalize(t); };
    QStringList failed;
    for (const MailOutcome& o : m_run->outcomes()) {
        // An outcome is listed when it was not sent, or when it was sent but its signature was
        // refused. The line reads "key <address>: reason", without the address part when the
        // address is empty.
        if (o.sent && !o.signatureRefused)
            continue;
        const QString who = o.address.isEmpty() ? o.key : o.key + QStringLiteral(" <") + o.address + QLatin1Char('>');
        failed << who + QStringLiteral(": ") +
                      (o.sent ? tr_(VTEXT("enviado sin firmar")) : o.error.message(localize).simplified());
    }
    // Out of every listed document: after "Detener" the ones never reached count as not sent.
    const QStringList args{QString::number(m_run->sentCount()), QString::number(m_run->documentCount()),
                           QLatin1Char('\n') + failed.join(QLatin1Char('\n'))};
    // args holds the sent count, the document count and the failure lines; the information message
    // uses only the first two.
    if (failed.isEmpty())
        forms::showMessage(m_dm, this, forms::MessageKind::Information, VTEXT("Se han enviado %1 de %2 documentos."),
                           args.mid(0, 2));
    else
        forms::showMessage(m_dm, this, forms::MessageKind::Warning,
                           VTEXT("Se han enviado %1 de %2 documentos. Con incidencias: %3"), args);
}

void TFormEnviar::closeEvent(QCloseEvent* event)
{
    // FormCloseQuery: no closing while a run is in progress.
    if (running()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormEnviar::reject()
{
    // closeEvent covers the title-bar close; this override covers Escape and "Cerrar", both of
    // which reach reject().
    if (running())
        return;
    QDialog::reject();
}

} // namespace velmora::reports::ui
