/*
 * Runs the report preview window around one prepared report (m_pages) and its template, and
 * prints, exports, sends or searches those pages. qFRPreview builds the pages through a
 * ReportBuilder closure, then writes a PDF, opens the window modally, or prints. The builder is
 * kept so the models panel can rebuild pages from another model file. Commands are QActions stored
 * by object name in m_actions; each runs under the hourglass, and its Status goes to report. User
 * prompts go through the replaceable m_dialogs callbacks.
 */
#include "reports/ui/form_preview.h"
#include "reports/ui/page_printing.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/send_email.h"
#include "reports/models_catalogue.h"
#include "reports/report_export.h"
#include "reports/report_files.h"
#include "reports/template_xml.h"
#include "reports/ui/preview_page_view.h"
#include "reports/ui/preview_search.h"
#include "signing/binding/pdf_signature.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "reports/page_painter.h"

namespace velmora::reports::ui {

namespace {

// Function-local static created on first use; it stays empty until setDesignerHook stores a hook,
// which designerAvailable tests.
DesignerHook& designer()
{
    static DesignerHook h;
    return h;
}

// The cursor is the hourglass while a command runs.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    // Restores the cursor however the command ends, including early returns.
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// number is the value that exportTo takes; kExports is kept in number order, so kExports[number -
// 1] is the entry for a number.
struct ExportEntry {
    int number;
    const char* caption;
    const char* filter;
};

// The entries of "Exportar", by number. Excel and Word are written as the open XML
// formats, so their file names say so.
const ExportEntry kExports[] = {
    {1, "PDF...", "PDF (*.pdf)"},       {2, "JPG...", "JPEG (*.jpg)"},  {3, "BMP...", "Bitmap (*.bmp)"},
    {4, "HTML...", "Página web (*.htm)"}, {5, "CSV...", "CSV (*.csv)"},   {6, "Excel...", "Excel (*.xlsx)"},
    {7, "TXT...", "TXT (*.txt)"},       {8, "XML...", "XML (*.xml)"},   {9, "HTML 5", "HTML 5 (*.html)"},
    {10, "SVG", "SVG (*.svg)"},         {11, "Word", "Word (*.docx)"},
};

// Returns the text between the first "*." and the next ")". For "Excel (*.xlsx)", star is 7 and
// the parenthesis is at 13, so mid(9, 4) gives xlsx.
QString filterSuffix(const char* filter)
{
    const QString f = QString::fromUtf8(filter);
    const int star = f.indexOf(QStringLiteral("*."));
    return f.mid(star + 2, f.indexOf(QLatin1Char(')'), star) - star - 2);
}

// Lays the buttons out in one row above a disabled, centred caption; the group has no parent until
// the caller adds it to a layout.
QWidget* makeGroup(const QString& title, const QList<QWidget*>& buttons)
{
    auto* group = new QWidget;
    auto* v = new QVBoxLayout(group);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* b : buttons)
        row->addWidget(b);
    v->addLayout(row);
    auto* caption = new QLabel(title);
    caption->setAlignment(Qt::AlignCenter);
    caption->setEnabled(false);
    v->addWidget(caption);
    return group;
}

// setDefaultAction makes the button follow the action's text, icon and enabled state and trigger
// it on click.
QToolButton* makeButton(QAction* action)
{
    auto* b = new QToolButton;
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

} // namespace

void setDesignerHook(DesignerHook hook) { designer() = std::move(hook); }
bool designerAvailable() { return bool(designer()); }

// Connects each callback to a real Qt dialog; every use in this window tests that a callback is
// set before calling it. The lambdas hold dm by reference, so dm must outlive the result.
PreviewDialogs PreviewDialogs::standard(DataModuleMain& dm)
{
    PreviewDialogs d;
    d.saveFile = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filters,
                    const QString& defaultSuffix, int* filterIndex) {
        QFileDialog dialog(parent, caption, dir, filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        const QStringList list = filters.split(QStringLiteral(";;"));
        // filterIndex is both input (the filter to preselect, ignored when out of range) and
        // output (the position of the chosen filter in the list, or -1 if it is not found there).
        if (filterIndex && *filterIndex >= 0 && *filterIndex < list.size())
            dialog.selectNameFilter(list[*filterIndex]);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        if (filterIndex)
            *filterIndex = int(list.indexOf(dialog.selectedNameFilter()));
        return dialog.selectedFiles().first();
    };
    d.confirm = [&dm](QWidget* parent, const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(dm.qLocalize(VTEXT("Sí")));
        box.button(QMessageBox::No)->setText(dm.qLocalize(VTEXT("No")));
        return box.exec() == QMessageBox::Yes;
    };
    d.message = [&dm](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, dm.qLocalize(VTEXT("Atención")), text);
    };
    d.askText = [](QWidget* parent, const QString& caption, const QString& label, const QString& text) {
        return QInputDialog::getText(parent, caption, label, QLineEdit::Normal, text);
    };
    d.printDialog = [](QWidget* parent, QPrinter& printer) {
        QPrintDialog dialog(&printer, parent);
        // Enables the page-range choice, whose from and to pages printTo reads back.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
    return d;
}

TFormPreview::TFormPreview(DataModuleMain& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(PreviewDialogs::standard(dm))
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(tr_(VTEXT("Vista preliminar")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    m_view = new PreviewPageView;
    m_modelTimer = new QTimer(this);
    m_modelTimer->setSingleShot(true);
    // A single shot that each tree selection change restarts, so loadSelectedModel runs 500 ms
    // after the last change.
    m_modelTimer->setInterval(500);
    connect(m_modelTimer, &QTimer::timeout, this, &TFormPreview::loadSelectedModel);

    // The command bar must be built first, because buildModelsPanel looks up the copy and delete
    // actions in m_actions and reads their texts.
    buildCommandBar();
    buildModelsPanel();

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_modelsPanel);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({260, 900});

    auto* status = new QStatusBar;
    m_status1 = new QLabel;
    m_status2 = new QLabel;
    m_status2->setObjectName(QStringLiteral("StatusPage"));
    status->addWidget(m_status1, 1);
    status->addPermanentWidget(m_status2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ribbon);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(status);

    connect(m_view, &PreviewPageView::pageChanged, this, &TFormPreview::UpdateStatusBar);
    connect(m_view, &PreviewPageView::zoomChanged, this, &TFormPreview::UpdateStatusBar);
    // Starts with the panel hidden, which also unchecks the toggle and disables the model actions.
    showModels(false);
    resize(1000, 700);
}

TFormPreview::~TFormPreview()
{
    // The page view points into m_pages.
    m_view->setReport(nullptr);
}

QString TFormPreview::tr_(const QString& spanish) const { return m_dm.qLocalize(spanish); }

// Empty when the configuration query is closed or lacks the column, so callers treat an empty
// value as unset.
QString TFormPreview::config(const QString& column) const
{
    const Configuration& cfg = m_dm.QueryConfiguracion();
    return cfg.isOpen() && cfg.has(column) ? cfg.text(column) : QString();
}

// A success, or a missing message callback, shows nothing.
void TFormPreview::report(const Status& status)
{
    if (!status && m_dialogs.message)
        m_dialogs.message(this, status.error().message([this](const QString& s) { return tr_(s); }));
}

// The name is the key under which other methods find the action in m_actions.
QAction* TFormPreview::makeAction(const QString& name, const QString& caption, const std::function<void()>& run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run] {
        BusyCursor busy;
        run();
    });
    m_actions.insert(name, a);
    return a;
}

void TFormPreview::buildCommandBar()
{
    QAction* imprimir = makeAction(QStringLiteral("ActionImprimir"), tr_(VTEXT("Imprimir")), [this] { report(print(false)); });
    QAction* opciones = makeAction(QStringLiteral("ActionConfigurarImpresora"), tr_(VTEXT("Opciones")), [this] { report(print(true)); });
    // Number 0 means the save dialog lists every format and the chosen filter decides which one is
    // written.
    QAction* exportar = makeAction(QStringLiteral("ActionExportar"), tr_(VTEXT("Exportar")), [this] { report(exportTo(0, {})); });
    QAction* enviar = makeAction(QStringLiteral("ActionSend"), tr_(VTEXT("Enviar")), [this] { report(sendTo({})); });
    QAction* anterior = makeAction(QStringLiteral("ActionAnterior"), tr_(VTEXT("Página anterior")),
                                   [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    QAction* buscar = makeAction(QStringLiteral("ActionBuscar"), tr_(VTEXT("Buscar")), [this] {
        // The previous search text is offered again, so accepting it unchanged continues from the
        // last hit.
        const QString text = m_dialogs.askText ? m_dialogs.askText(this, tr_(VTEXT("Buscar")), tr_(VTEXT("Texto a buscar")), m_searchText)
                                               : QString();
        if (!text.isEmpty() && !find(text) && m_dialogs.message)
            m_dialogs.message(this, tr_(VTEXT("No se encuentra el texto buscado.")));
    });
    QAction* siguiente = makeAction(QStringLiteral("ActionSiguiente"), tr_(VTEXT("Página siguiente")),
                                    [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    QAction* primera = makeAction(QStringLiteral("ActionPrimera"), tr_(VTEXT("Primera página")), [this] { m_view->setCurrentPage(0); });
    QAction* ultima = makeAction(QStringLiteral("ActionUltima"), tr_(VTEXT("Última página")),
                                 [this] { m_view->setCurrentPage(m_view->pageCount() - 1); });
    QAction* reducir = makeAction(QStringLiteral("ActionReducir"), tr_(VTEXT("Reducir")), [this] { m_view->setZoom(m_view->zoom() - 0.1); });
    QAction* ampliar = makeAction(QStringLiteral("ActionAmpliar"), tr_(VTEXT("Ampliar")), [this] { m_view->setZoom(m_view->zoom() + 0.1); });
    QAction* zoom100 = makeAction(QStringLiteral("ActionZoom100"), tr_(VTEXT("100%")), [this] { m_view->setZoom(1.0); });
    QAction* fit = makeAction(QStringLiteral("ActionZoomFit"), tr_(VTEXT("Ajustar página")), [this] { m_view->setZoomMode(ZoomMode::WholePage); });
    QAction* width = makeAction(QStringLiteral("ActionZoomWidth"), tr_(VTEXT("Ancho de página")),
                                [this] { m_view->setZoomMode(ZoomMode::PageWidth); });
    QAction* editar = makeAction(QStringLiteral("ActionEditar"), tr_(VTEXT("Diseñar")), [this] { report(disenar()); });
    QAction* predeterminarAction = makeAction(QStringLiteral("ActionPredeterminar"), tr_(VTEXT("Predeterminar")), [this] { report(predeterminar()); });
    QAction* salir = makeAction(QStringLiteral("ActionSalir"), tr_(VTEXT("Cerrar")), [this] { reject(); });
    makeAction(QStringLiteral("ActionCopiarInforme"), tr_(VTEXT("Copiar informe")), [this] {
        Result<QString> r = copiarInforme();
        if (!r)
            report(r.error());
    });
    makeAction(QStringLiteral("ActionEliminarInforme"), tr_(VTEXT("Eliminar")), [this] { report(eliminarInforme(true)); });

    // The models toggle is no action of its own: it shows or hides the panel.
    auto* informes = new QAction(tr_(VTEXT("Informes")), this);
    informes->setObjectName(QStringLiteral("ButtonInformes"));
    informes->setCheckable(true);
    connect(informes, &QAction::toggled, this, &TFormPreview::showModels);
    m_actions.insert(informes->objectName(), informes);

    auto* exportMenu = new QMenu(this);
    for (const ExportEntry& e : kExports) {
        QAction* entry = exportMenu->addAction(tr_(QString::fromUtf8(e.caption)));
        entry->setObjectName(QStringLiteral("ActionExportar%1").arg(e.number));
        const int number = e.number;
        // Each menu entry exports to its own format, with the save dialog limited to that one
        // filter.
        connect(entry, &QAction::triggered, this, [this, number] {
            BusyCursor busy;
            report(exportTo(number, {}));
        });
        m_actions.insert(entry->objectName(), entry);
    }
    QToolButton* exportButton = makeButton(exportar);
    exportButton->setMenu(exportMenu);
    // A click on the button runs the general export; the arrow opens the per-format menu.
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);

    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(makeGroup(tr_(VTEXT("Imprimir")), {makeButton(imprimir), makeButton(opciones), exportButton, makeButton(enviar)}));
    // Kept in members so showEvent can hide them on narrow screens.
    m_viewGroup = makeGroup(tr_(VTEXT("Vista previa")), {makeButton(primera), makeButton(anterior), makeButton(buscar),
                                                         makeButton(siguiente), makeButton(ultima)});
    row->addWidget(m_viewGroup);
    m_zoomGroup = makeGroup(tr_(VTEXT("Zoom")), {makeButton(reducir), makeButton(ampliar), makeButton(zoom100), makeButton(fit),
                                                 makeButton(width)});
    row->addWidget(m_zoomGroup);
    row->addWidget(makeGroup(tr_(VTEXT("Informes")), {makeButton(informes), makeButton(editar), makeButton(predeterminarAction),
                                                      makeButton(salir)}));
    row->addStretch(1);

    m_ribbon = new QTabWidget;
    m_ribbon->setObjectName(QStringLiteral("Ribbon"));
    m_ribbon->addTab(bar, tr_(VTEXT("Opciones")));
    m_ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The application menu repeats the file commands and the export entries.
    auto* appButton = new QToolButton;
    appButton->setObjectName(QStringLiteral("ApplicationMenu"));
    appButton->setText(tr_(VTEXT("Archivo")));
    appButton->setPopupMode(QToolButton::InstantPopup);
    auto* appMenu = new QMenu(appButton);
    appMenu->addAction(imprimir);
    appMenu->addAction(opciones);
    QMenu* sub = appMenu->addMenu(tr_(VTEXT("Exportar")));
    // These are the same QAction objects, so the ribbon and the application menu share their state
    // and handlers.
    sub->addActions(exportMenu->actions());
    appMenu->addAction(enviar);
    appMenu->addSeparator();
    appMenu->addAction(salir);
    appButton->setMenu(appMenu);
    m_ribbon->setCornerWidget(appButton, Qt::TopLeftCorner);

    // Page navigation from the keyboard.
    anterior->setShortcut(QKeySequence(Qt::Key_PageUp));
    siguiente->setShortcut(QKeySequence(Qt::Key_PageDown));
    buscar->setShortcut(QKeySequence::Find);
    // Added to the dialog as well, so their shortcuts are active anywhere in the window.
    for (QAction* a : {anterior, siguiente, buscar})
        addAction(a);
}

void TFormPreview::buildModelsPanel()
{
    m_modelsPanel = new QWidget;
    m_modelsPanel->setObjectName(QStringLiteral("PanelInformes"));
    auto* v = new QVBoxLayout(m_modelsPanel);
    v->setContentsMargins(2, 2, 2, 2);
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeViewInformes"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    v->addWidget(m_tree, 1);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton;
    copy->setObjectName(QStringLiteral("ButtonCopiarInforme"));
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("ButtonEliminarInforme"));
    buttons->addWidget(copy);
    buttons->addWidget(remove);
    v->addLayout(buttons);
    QAction* copyAction = m_actions.value(QStringLiteral("ActionCopiarInforme"));
    QAction* removeAction = m_actions.value(QStringLiteral("ActionEliminarInforme"));
    copy->setText(copyAction->text());
    remove->setText(removeAction->text());
    // The buttons trigger the shared actions, so they get the same busy cursor and error
    // reporting.
    connect(copy, &QPushButton::clicked, copyAction, &QAction::trigger);
    connect(remove, &QPushButton::clicked, removeAction, &QAction::trigger);

    // A rapid walk through the tree loads only the model it stops on.
    const auto restart = [this] {
        updateModelActions();
        m_modelTimer->start();
    };
    connect(m_tree, &QTreeWidget::currentItemChanged, this, restart);
    // itemClicked also covers a click on the item that is already current, which does not change
    // currentItem.
    connect(m_tree, &QTreeWidget::itemClicked, this, restart);
}

void TFormPreview::Initialize(const QString& sSQLMail, const QString& sAppPath)
{
    sPath = sAppPath;
    sSQLemails = sSQLMail;
    // The painter draws at the device's own resolution and the PDF writer embeds the
    // fonts it uses, so resolution and font embedding need no settings here.
    showModels(false);
}

// Clearing m_pdfFile makes the first PDF export of the new pages ask for a file again.
void TFormPreview::setReport(PreparedReport pages, ReportTemplate report, const QString& file, const QString& filter,
                             ReportBuilder builder)
{
    sFile = file;
    sFilter = filter;
    m_builder = std::move(builder);
    m_pdfFile.clear();
    showPages(std::move(pages), std::move(report));
}

void TFormPreview::showPages(PreparedReport pages, ReportTemplate report)
{
    // The view is detached before the pages it points into are replaced, then attached to the new
    // ones; searching restarts from the start.
    m_view->setReport(nullptr);
    m_pages = std::move(pages);
    m_template = std::move(report);
    m_searchPage = m_searchItem = 0;
    m_view->setReport(&m_pages);
    UpdateStatusBar();
}

Status TFormPreview::qFRPreview(const PreviewRequest& request, const QList<recordset::RecordSet*>& datasets)
{
    QCoreApplication::processEvents();
    sFile = request.reportFile;
    sFilter = request.filter;
    // A missing report file is an error, and nothing is built.
    if (!QFileInfo(request.reportFile).isFile())
        return Error(VTEXT("No existe el informe seleccionado."), {}, request.reportFile);
    DataModuleMain* dm = &m_dm;
    const QList<recordset::RecordSet*> sets = datasets;
    // The builder holds the data module by pointer and copies the list of record sets, so those
    // sets must stay valid while the models panel can still rebuild pages.
    ReportBuilder builder = [dm, sets](const QString& file, ReportTemplate* loaded) {
        return ReportService(*dm).prepare(file, sets, loaded);
    };
    ReportTemplate tpl;
    Result<PreparedReport> pages = builder(request.reportFile, &tpl);
    if (!pages)
        return pages.error();
    // For the PDF filter, exportPdf writes straight to request.exportFile without writePdf, so no
    // window opens, no builder is kept and signIfInvoice does not run.
    if (request.filter == QLatin1String("PDF"))
        return exportPdf(*pages, request.exportFile);
    if (request.preview) {
        // For a preview, the stored filter is the request filter followed by reportKind of the
        // file, and the models panel scans models with that filter.
        setReport(std::move(*pages), std::move(tpl), request.reportFile, request.filter + reportKind(request.reportFile),
                  std::move(builder));
        setWindowState(windowState() | Qt::WindowMaximized);
        // Modal: the call returns only after the window closes, and then always reports success.
        exec();
        return Status::success();
    }
    setReport(std::move(*pages), std::move(tpl), request.reportFile, request.filter, std::move(builder));
    return print(request.printDialog);
}

QStringList TFormPreview::SetDefaultsReports(const QString& sDir) { return reports::SetDefaultsReports(sPath, sDir); }

void TFormPreview::UpdateStatusBar()
{
    const int count = m_view->pageCount();
    // For current page index 2 of 10 pages this reads Página 3 de 10 before localization; with no
    // pages it reads 0 de 0.
    m_status2->setText(tr_(VTEXT("Página")) + QLatin1Char(' ') + QString::number(count ? m_view->currentPage() + 1 : 0) +
                       QLatin1Char(' ') + tr_(VTEXT("de")) + QLatin1Char(' ') + QString::number(count));
    // The zoom factor is shown as a rounded percentage: 1.254 gives 125%.
    m_status1->setText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
}

QString TFormPreview::statusText() const { return m_status2->text(); }

bool TFormPreview::find(const QString& text)
{
    // A new text restarts from the first item of the current page. The same text resumes after the
    // last hit: a hit at page 4, item 7 makes the next search start at page 4, item 8.
    if (text != m_searchText) {
        m_searchText = text;
        m_searchPage = m_view->currentPage();
        m_searchItem = 0;
    }
    const SearchHit hit = findText(m_pages, text, m_searchPage, m_searchItem);
    if (!hit.found())
        return false;
    m_view->setCurrentPage(hit.page);
    m_view->setHighlight(m_pages.pages[size_t(hit.page)].items[size_t(hit.item)].rect);
    m_searchPage = hit.page;
    m_searchItem = hit.item + 1;
    return true;
}

// ---- printing

Status TFormPreview::printTo(QPrinter& printer)
{
    // Page numbers are 1-based. A range applies only when the dialog chose PageRange with a
    // positive from page; a to page of 0 means the last page, and one beyond the count is cut down
    // to it. With 12 pages, range 3 to 0 prints 3 to 12.
    int from = 1, to = m_pages.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    return printPreparedPages(printer, m_pages, from, to);
}

Status TFormPreview::print(bool withDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(sFile).completeBaseName());
    // The dialog's range is preset to the whole report, or 1 to 1 when there are no pages.
    printer.setFromTo(1, qMax(1, m_pages.pageCount()));
    // A cancelled dialog, or a missing dialog callback, counts as success and prints nothing.
    if (withDialog && !(m_dialogs.printDialog && m_dialogs.printDialog(this, printer)))
        return Status::success();
    return printTo(printer);
}

// ---- export and send

Status TFormPreview::writePdf(const QString& fileName)
{
    if (Status s = exportPdf(m_pages, fileName); !s)
        return s;
    signIfInvoice(fileName);
    return Status::success();
}

void TFormPreview::signIfInvoice(const QString& fileName)
{
    // Invoices and corrective invoices are signed when the settings hold a certificate.
    if (sFilter != QLatin1String("2") && sFilter != QLatin1String("3"))
        return;
    // Both the certificate file and its password must be set.
    if (config(QStringLiteral("FirmaCertificado")).isEmpty() || config(QStringLiteral("FirmaCertificadoPassword")).isEmpty())
        return;
    // The file is signed in place. A signing error is shown to the user, but the export itself
    // still returns success.
    report(PDFSignature(fileName, fileName));
}

Status TFormPreview::exportTo(int number, const QString& fileName)
{
    QString file = fileName;
    // With number 0 or no file name, the file comes from the save dialog.
    if (number == 0 || file.isEmpty()) {
        if (!m_dialogs.saveFile)
            return Status::success();
        QStringList filters;
        if (number == 0) {
            for (const ExportEntry& e : kExports)
                filters << tr_(QString::fromUtf8(e.filter));
        } else {
            filters << tr_(QString::fromUtf8(kExports[number - 1].filter));
        }
        // After a first PDF export, later PDF exports of the same pages reuse that file without
        // asking; only setReport clears it.
        if (number == 1 && !m_pdfFile.isEmpty()) {
            file = m_pdfFile;
        } else {
            int index = 0;
            file = m_dialogs.saveFile(this, tr_(VTEXT("Guardar como...")), QFileInfo(m_pdfFile).absolutePath(),
                                      filters.join(QStringLiteral(";;")), number == 0 ? QStringLiteral("pdf") : filterSuffix(kExports[number - 1].filter), &index);
            if (file.isEmpty())
                return Status::success();
            if (number == 0)
                number = qBound(1, index + 1, 11);
        }
    }
    // This check also catches numbers outside 1 to 11 that a caller passes with a file name.
    if (number < 1 || number > 11)
        return Error(VTEXT("Formato de exportación desconocido."));
    // A name without a suffix gets the format's suffix: report with number 6 becomes report.xlsx.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + filterSuffix(kExports[number - 1].filter);
    if (number == 1) {
        m_pdfFile = file;
        return writePdf(file);
    }
    const std::optional<ExportFormat> format = exportFormatFromNumber(number);
    if (!format)
        return Error(VTEXT("Formato de exportación desconocido."));
    Result<QStringList> written = exportReport(m_pages, *format, file);
    if (!written)
        return written.error();
    return Status::success();
}

Status TFormPreview::sendTo(const QString& fileName)
{
    QString file = fileName;
    if (file.isEmpty()) {
        int index = 0;
        file = m_dialogs.saveFile ? m_dialogs.saveFile(this, tr_(VTEXT("Guardar como...")), QString(), QStringLiteral("PDF (*.pdf)"),
                                                       QStringLiteral("pdf"), &index)
                                  : QString();
        if (file.isEmpty())
            return Status::success();
    }
    // Any name containing .pdf anywhere, in any case, is kept as it is; other names get .pdf
    // appended.
    if (!file.contains(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // Written through writePdf, so invoices are signed before they are attached.
    if (Status s = writePdf(file); !s)
        return s;
    // The recipient argument is the literal text Email; the subject and body come from
    // configuration columns and are empty when unset.
    const Status sent = SendEmail(QStringLiteral("Email"), config(QStringLiteral("EmailAsunto")), config(QStringLiteral("EmailCuerpo")),
                                  {file});
    m_view->update();
    return sent;
}

Status TFormPreview::PDFSignature(const QString& sFileIn, const QString& sFileOut)
{
    signing::SigningEnvironment env;
    env.settings.certificateFile = config(QStringLiteral("FirmaCertificado"));
    env.settings.password = config(QStringLiteral("FirmaCertificadoPassword"));
    env.settings.fieldName = config(QStringLiteral("FirmaCampo"));
    env.settings.reason = config(QStringLiteral("FirmaRazon"));
    env.settings.location = config(QStringLiteral("FirmaLocalizacion"));
    env.settings.contactInfo = config(QStringLiteral("FirmaContacto"));
    env.scratchDir = sPath;
    Result<signing::PdfSignatureReport> r = signing::PDFSignature(sFileIn, sFileOut, env);
    if (!r)
        return r.error();
    // A report that asks to be shown becomes an error carrying its text, so report displays it.
    if (r->shouldShow())
        return Error(r->text);
    return Status::success();
}

Status TFormPreview::SendEmail(const QString& to, const QString& subject, const QString& body, const QStringList& attachments)
{
    return velmora::SendEmail(m_dm.QueryConfiguracion(), to, subject, body, attachments);
}

// ---- models panel

void TFormPreview::showModels(bool on)
{
    m_modelsPanel->setVisible(on);
    m_modelsPanel->setEnabled(on);
    // The toggle's signals are blocked so setting its check state does not call showModels again.
    if (QAction* toggle = m_actions.value(QStringLiteral("ButtonInformes")); toggle && toggle->isChecked() != on) {
        const QSignalBlocker block(toggle);
        toggle->setChecked(on);
    }
    if (on) {
        BusyCursor busy;
        QCoreApplication::processEvents();
        // The folder is rescanned each time the panel opens, so model files added or removed
        // meanwhile appear.
        ScanAndFillDirectory(modelsFolder(sPath));
        // Only the top-level folder whose name equals the configured language is expanded.
        const QString language = config(QStringLiteral("Idioma"));
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->text(0) == language)
                m_tree->topLevelItem(i)->setExpanded(true);
    }
    updateModelActions();
}

// isVisibleTo judges visibility relative to this dialog, so the answer holds even before the
// dialog itself is shown.
bool TFormPreview::modelsShown() const { return m_modelsPanel->isVisibleTo(const_cast<TFormPreview*>(this)); }

void TFormPreview::ScanAndFillDirectory(const QString& sDir)
{
    // Updates are off and signals blocked while the tree is cleared and refilled, so no
    // currentItemChanged starts a model load.
    m_tree->setUpdatesEnabled(false);
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    for (const ModelLanguage& language : scanModels(sDir, sFilter)) {
        auto* top = new QTreeWidgetItem(m_tree, {language.name});
        top->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        for (const QString& model : language.models) {
            auto* child = new QTreeWidgetItem(top, {model});
            child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
    }
    m_tree->setUpdatesEnabled(true);
}

bool TFormPreview::GetNodePath(QTreeWidgetItem* node, QString* path) const
{
    if (!node)
        return false;
    QTreeWidgetItem* parent = node->parent();
    // A child node is a model under its language folder; a top-level node is passed as a folder
    // alone, with the flag false.
    return parent ? nodePath(parent->text(0), node->text(0), true, path) : nodePath(node->text(0), {}, false, path);
}

QString TFormPreview::selectedModelFile() const
{
    QString path;
    if (!GetNodePath(m_tree->currentItem(), &path))
        return {};
    return modelFileForNode(sPath, path, sFilter);
}

void TFormPreview::updateModelActions()
{
    // Design and make-default need the panel shown and the current node to resolve to an existing
    // file.
    const bool available = modelsShown() && QFileInfo(selectedModelFile()).isFile();
    m_actions.value(QStringLiteral("ActionEditar"))->setEnabled(available);
    m_actions.value(QStringLiteral("ActionPredeterminar"))->setEnabled(available);
}

void TFormPreview::loadSelectedModel()
{
    // Stopped because disenar also calls this, so a pending timeout does not load the same model a
    // second time.
    m_modelTimer->stop();
    updateModelActions();
    const QString file = selectedModelFile();
    // Without a builder, no pages can be made; setReport is what stores one.
    if (!QFileInfo(file).isFile() || !m_builder)
        return;
    BusyCursor busy;
    ReportTemplate tpl;
    Result<PreparedReport> pages = m_builder(file, &tpl);
    if (!pages) {
        if (m_dialogs.message)
            m_dialogs.message(this, tr_(VTEXT("Informe no compatible.")));
        return;
    }
    showPages(std::move(*pages), std::move(tpl));
}

Status TFormPreview::predeterminar()
{
    const QString model = selectedModelFile();
    if (!QFileInfo(model).isFile() || !m_builder)
        return Status::success();
    // The current report file is kept to rebuild it after a failure and to name what the new
    // default replaces.
    const QString remembered = sFile;
    ReportTemplate tpl;
    Result<PreparedReport> pages = m_builder(model, &tpl);
    if (!pages) {
        // The active template stays as it is, and so do the pages shown.
        if (m_dialogs.message)
            m_dialogs.message(this, tr_(VTEXT("Informe no compatible.")));
        // The remembered template is rebuilt and shown; if that also fails, the pages already
        // shown stay in place.
        ReportTemplate again;
        Result<PreparedReport> original = m_builder(remembered, &again);
        if (original)
            showPages(std::move(*original), std::move(again));
        return Status::success();
    }
    showPages(std::move(*pages), std::move(tpl));
    // The model becomes the default for the filter only after it has been built successfully.
    makeModelDefault(model, remembered, sFilter);
    return Status::success();
}

Result<QString> TFormPreview::copiarInforme(const QString& chosenFile)
{
    const QString source = selectedModelFile();
    // Without a current model file this returns an empty string, not an error.
    if (!QFileInfo(source).isFile())
        return QString();
    QString chosen = chosenFile;
    if (chosen.isEmpty()) {
        int index = 0;
        chosen = m_dialogs.saveFile ? m_dialogs.saveFile(this, tr_(VTEXT("Copiar informe")), QFileInfo(source).absolutePath(),
                                                         tr_(VTEXT("Informes")) + QStringLiteral(" (") + sFilter + QStringLiteral(".*.fr3)"),
                                                         QStringLiteral("fr3"), &index)
                                    : QString();
        if (chosen.isEmpty())
            return QString();
    }
    Result<QString> copied = copyModel(source, chosen, sFilter);
    if (!copied)
        return copied.error();
    // The new model appears under the language folder it was copied into.
    const QString folder = QFileInfo(*copied).absolutePath();
    const QString shown = modelDisplayName(QFileInfo(*copied).fileName(), sFilter);
    // Every top-level folder whose name equals the target folder's name gets the item, reusing a
    // child that has the same shown name.
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* top = m_tree->topLevelItem(i);
        if (QFileInfo(folder).fileName() != top->text(0))
            continue;
        QTreeWidgetItem* item = nullptr;
        for (int c = 0; c < top->childCount() && !item; ++c)
            if (top->child(c)->text(0) == shown)
                item = top->child(c);
        if (!item) {
            item = new QTreeWidgetItem(top, {shown});
            item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
        top->setExpanded(true);
        // Making the item current fires currentItemChanged, which restarts the timer and so loads
        // the copy.
        m_tree->setCurrentItem(item);
    }
    return copied;
}

Status TFormPreview::eliminarInforme(bool askFirst)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    const QString file = selectedModelFile();
    // Only a model under a folder can be removed; a top-level folder node or a missing file does
    // nothing.
    if (!node || !node->parent() || !QFileInfo(file).isFile())
        return Status::success();
    if (askFirst) {
        const QString text = tr_(VTEXT("¿Está seguro que desea eliminar el informe seleccionado?")) + QLatin1Char('\n') +
                             QDir::toNativeSeparators(file);
        // Without a confirm callback, nothing is deleted.
        if (!m_dialogs.confirm || !m_dialogs.confirm(this, tr_(VTEXT("Eliminar informe")), text))
            return Status::success();
    }
    // The file is removed before the tree node, so a failed removal leaves the tree as it was.
    if (!QFile::remove(file))
        return Error(VTEXT("No se puede eliminar el archivo %1."), {file});
    delete node;
    updateModelActions();
    return Status::success();
}

Status TFormPreview::disenar()
{
    const QString file = selectedModelFile();
    if (!modelsShown() || !QFileInfo(file).isFile())
        return Status::success();
    // An empty hook is reported as an error rather than ignored.
    if (!designer())
        return Error(VTEXT("El diseñador de informes no está disponible."));
    designer()(file, this);
    // The designer saved into the model's file: show what it looks like now.
    loadSelectedModel();
    return Status::success();
}

// ---- window

void TFormPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // bMax limits the maximizing to the first showing, so a window the user restored keeps its
    // size when shown again.
    if (!bMax) {
        bMax = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // On a narrow screen the page and zoom groups give their room to the others.
    if (const QScreen* s = screen()) {
        // The screen's available width is compared with the ribbon's preferred width on every
        // show.
        const bool narrow = s->availableGeometry().width() < m_ribbon->sizeHint().width();
        m_zoomGroup->setVisible(!narrow);
        m_viewGroup->setVisible(!narrow);
    }
}

} // namespace velmora::reports::ui
