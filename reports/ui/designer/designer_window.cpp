/*
 * Main window of the report designer. It builds the menus and tool bars whose actions call the
 * DesignerDocument, and shows the DesignerCanvas in a scroll area with a property editor docked at
 * the right. It keeps the title and the enabled actions in step through the document's changed and
 * selectionChanged signals. Copy and paste carry the document's copied selection on the clipboard
 * under a private MIME format, and preview builds the template on sample data. openDesigner shows
 * the window application-modal, runs a local event loop until the window is destroyed, and returns
 * whether a save left the document clean.
 */
#include "reports/ui/designer/designer_window.h"

#include "data/localization/shown_text.h"
#include "reports/ui/designer/designer_canvas.h"
#include "reports/ui/designer/designer_environment.h"
#include "reports/ui/designer/designer_preview.h"
#include "reports/ui/designer/expression_dialog.h"
#include "reports/ui/designer/property_editor.h"
#include "reports/ui/designer/sample_data_model.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace velmora::reports::ui {
namespace {

// Paste accepts only clipboard data stored under this format by copy, so other clipboard contents
// are ignored.
const QString kClipboardMime = QStringLiteral("application/x-velmora-report-objects");

struct BandEntry {
    BandType type;
    const char* caption;
};

// Gives the menu caption of each band type; the text is translated later through shown. A value
// outside the switch gives an empty caption.
QString bandCaption(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return VTEXT("Título del informe");
    case BandType::PageHeader: return VTEXT("Cabecera de página");
    case BandType::Header: return VTEXT("Cabecera de datos");
    case BandType::GroupHeader: return VTEXT("Cabecera de grupo");
    case BandType::MasterData: return VTEXT("Datos maestros");
    case BandType::DetailData: return VTEXT("Datos de detalle");
    case BandType::GroupFooter: return VTEXT("Pie de grupo");
    case BandType::Footer: return VTEXT("Pie de datos");
    case BandType::Summary: return VTEXT("Resumen");
    case BandType::PageFooter: return VTEXT("Pie de página");
    }
    return {};
}

} // namespace

TFormDesigner::TFormDesigner(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormDesigner"));
    // The document is a child of the window, so it lives as long as the window. The canvas, the
    // property editor and every action work on this one document.
    m_document = new DesignerDocument(this);
    // The canvas gets no parent here; setWidget on the scroll area makes it the area's child.
    m_canvas = new DesignerCanvas(m_document);
    m_canvas->setDataFolder(designerEnvironment().dataFolder);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setCentralWidget(m_scroll);

    m_properties = new PropertyEditor(m_document);
    auto* dock = new QDockWidget(shown(VTEXT("Propiedades")), this);
    dock->setObjectName(QStringLiteral("DockPropiedades"));
    dock->setWidget(m_properties);
    // The dock is movable and floatable but has no close feature, so the properties panel can't be
    // closed.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // The dock starts 300 pixels wide.
    resizeDocks({dock}, {300}, Qt::Horizontal);

    // This must run before updateActions below, which reads m_needsSelection, m_needsTwo and
    // m_delete as filled in by buildActions.
    buildActions();
    connect(m_properties, &PropertyEditor::errorRaised, this, &TFormDesigner::showError);
    connect(m_canvas, &DesignerCanvas::editObjectRequested, this, &TFormDesigner::editObject);
    // After the canvas has used an armed tool, every tool action is unchecked. Each tool's toggled
    // handler then clears the canvas tool if it is still the armed one.
    connect(m_canvas, &DesignerCanvas::toolUsed, this, [this] {
        for (QAction* a : m_tools)
            a->setChecked(false);
    });
    connect(m_document, &DesignerDocument::changed, this, &TFormDesigner::updateTitle);
    connect(m_document, &DesignerDocument::selectionChanged, this, &TFormDesigner::updateActions);
    // updateActions also runs on changed, because an edit such as undo or delete can change which
    // objects are selected.
    connect(m_document, &DesignerDocument::changed, this, &TFormDesigner::updateActions);
    resize(1200, 850);
    updateTitle();
    updateActions();
}

// Every visible text goes through the designer environment's translation, with the Spanish text as
// the key.
QString TFormDesigner::shown(const QString& spanish) const
{
    return designerEnvironment().tr(spanish);
}

Status TFormDesigner::openTemplate(const QString& file)
{
    Status s = m_document->load(file);
    // The canvas gets focus only after a successful load, so keyboard input goes to it at once.
    if (s)
        m_canvas->setFocus();
    return s;
}

void TFormDesigner::buildActions()
{
    // Makes an action with translated text, an optional shortcut and a handler. Adding it to the
    // window keeps its shortcut working even when it appears in no visible menu or tool bar.
    const auto action = [this](const QString& spanish, const QKeySequence& key, auto slot) {
        auto* a = new QAction(shown(spanish), this);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };

    // File
    QMenu* file = menuBar()->addMenu(shown(VTEXT("&Archivo")));
    QToolBar* main = addToolBar(shown(VTEXT("Archivo")));
    main->setObjectName(QStringLiteral("ToolBarArchivo"));
    QAction* save = action(VTEXT("Guardar"), QKeySequence::Save, [this] { this->save(); });
    QAction* previewAction = action(VTEXT("Vista previa"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); });
    QAction* close = action(VTEXT("Cerrar"), QKeySequence(), [this] { this->close(); });
    file->addActions({save, previewAction});
    file->addSeparator();
    file->addAction(close);
    main->addActions({save, previewAction});

    // Edit
    QMenu* edit = menuBar()->addMenu(shown(VTEXT("&Edición")));
    // Undo and redo call the document's stack directly. Their enabled state follows canUndoChanged
    // and canRedoChanged, and they start disabled because the stack emits only on a change.
    m_undo = action(VTEXT("Deshacer"), QKeySequence::Undo, [this] { m_document->undoStack()->undo(); });
    m_redo = action(VTEXT("Rehacer"), QKeySequence::Redo, [this] { m_document->undoStack()->redo(); });
    QAction* cutAction = action(VTEXT("Cortar"), QKeySequence::Cut, [this] { cut(); });
    QAction* copyAction = action(VTEXT("Copiar"), QKeySequence::Copy, [this] { copy(); });
    QAction* pasteAction = action(VTEXT("Pegar"), QKeySequence::Paste, [this] { paste(); });
    m_delete = action(VTEXT("Eliminar"), QKeySequence(), [this] { m_document->deleteSelection(); });
    QAction* selectAll = action(VTEXT("Seleccionar todo"), QKeySequence::SelectAll, [this] {
        // All objects of the band being worked on.
        int band = m_document->selectedBand();
        // With no band selected, the band of the first selected object is used; with nothing
        // selected, nothing happens. For example, band 2 holding three objects gives {2,0}, {2,1}
        // and {2,2}.
        if (band < 0 && !m_document->selectedObjects().empty())
            band = m_document->selectedObjects().front().band;
        if (band < 0)
            return;
        std::vector<ObjectRef> refs;
        for (int i = 0; i < int(m_document->report().bands[size_t(band)].objects.size()); ++i)
            refs.push_back({band, i});
        m_document->selectObjects(refs);
    });
    connect(m_document->undoStack(), &QUndoStack::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(m_document->undoStack(), &QUndoStack::canRedoChanged, m_redo, &QAction::setEnabled);
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    edit->addActions({m_undo, m_redo});
    edit->addSeparator();
    edit->addActions({cutAction, copyAction, pasteAction, m_delete, selectAll});
    main->addSeparator();
    main->addActions({m_undo, m_redo, cutAction, copyAction, pasteAction, m_delete});
    // Only cut and copy depend on an object selection. Paste and select all stay enabled, and
    // delete is handled in updateActions because it can also remove a selected band.
    m_needsSelection << cutAction << copyAction;

    // Bands
    QMenu* bands = menuBar()->addMenu(shown(VTEXT("&Bandas")));
    // Band types are listed in this fixed order; addBand itself chooses where the new band goes in
    // the template.
    for (BandType type : {BandType::ReportTitle, BandType::PageHeader, BandType::Header, BandType::GroupHeader,
                          BandType::MasterData, BandType::DetailData, BandType::GroupFooter, BandType::Footer,
                          BandType::Summary, BandType::PageFooter})
        bands->addAction(action(bandCaption(type), QKeySequence(), [this, type] { m_document->addBand(type); }));
    // The band menu also drops down from an instant-popup button on the objects tool bar.
    auto* bandButton = new QToolButton(this);
    bandButton->setText(shown(VTEXT("Añadir banda")));
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);

    // Objects: a tool stays armed until the next click in a band.
    QToolBar* objects = addToolBar(shown(VTEXT("Objetos")));
    objects->setObjectName(QStringLiteral("ToolBarObjetos"));
    objects->addWidget(bandButton);
    QMenu* insert = menuBar()->addMenu(shown(VTEXT("&Insertar")));
    // Each insert tool is a checkable action with an empty trigger; its toggled handler does the
    // work. Checking a tool unchecks the others and then arms the canvas. Unchecking disarms the
    // canvas only if the armed tool has this kind and barcode kind, so the unchecks caused by
    // switching tools leave the new tool armed. Barcode and QR share a kind, so barcodeKind must
    // also be compared.
    const auto tool = [&](const QString& spanish, ObjectKind kind, const QString& barcodeKind = {}) {
        QAction* a = action(spanish, QKeySequence(), [] {});
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, a, kind, barcodeKind](bool on) {
            if (on) {
                for (QAction* other : m_tools)
                    if (other != a)
                        other->setChecked(false);
                m_canvas->setInsertTool(InsertTool{kind, barcodeKind});
            } else if (m_canvas->insertTool() && m_canvas->insertTool()->kind == kind
                       && m_canvas->insertTool()->barcodeKind == barcodeKind) {
                m_canvas->setInsertTool(std::nullopt);
            }
        });
        m_tools << a;
        objects->addAction(a);
        insert->addAction(a);
    };
    tool(VTEXT("Texto"), ObjectKind::Text);
    tool(VTEXT("Imagen"), ObjectKind::Picture);
    tool(VTEXT("Línea"), ObjectKind::Line);
    tool(VTEXT("Rectángulo"), ObjectKind::Rect);
    tool(VTEXT("Código de barras"), ObjectKind::Barcode, QStringLiteral("code128"));
    tool(VTEXT("Código QR"), ObjectKind::Barcode, QStringLiteral("qr"));
    tool(VTEXT("Gráfico"), ObjectKind::Chart);

    // Alignment of two objects or more, on the first one selected.
    QToolBar* alignBar = addToolBar(shown(VTEXT("Alinear")));
    alignBar->setObjectName(QStringLiteral("ToolBarAlinear"));
    QMenu* alignMenu = menuBar()->addMenu(shown(VTEXT("A&linear")));
    // Alignment actions go in m_needsTwo and are enabled only with two or more selected objects.
    const auto align = [&](const QString& spanish, Alignment a) {
        QAction* act = action(spanish, QKeySequence(), [this, a] { m_document->alignSelection(a); });
        alignBar->addAction(act);
        alignMenu->addAction(act);
        m_needsTwo << act;
    };
    align(VTEXT("Izquierda"), Alignment::Left);
    align(VTEXT("Derecha"), Alignment::Right);
    align(VTEXT("Arriba"), Alignment::Top);
    align(VTEXT("Abajo"), Alignment::Bottom);
    align(VTEXT("Centrar horizontalmente"), Alignment::CenterHorizontal);
    align(VTEXT("Centrar verticalmente"), Alignment::CenterVertical);
    align(VTEXT("Mismo ancho"), Alignment::SameWidth);
    align(VTEXT("Mismo alto"), Alignment::SameHeight);

    // Grid and zoom
    QToolBar* view = addToolBar(shown(VTEXT("Cuadrícula")));
    view->setObjectName(QStringLiteral("ToolBarCuadricula"));
    // The snap settings live in the document and give the initial checked states. Snapping to the
    // grid also turns the grid drawing on the canvas on or off.
    QAction* snapGrid = action(VTEXT("Ajustar a la cuadrícula"), QKeySequence(), [] {});
    snapGrid->setCheckable(true);
    snapGrid->setChecked(m_document->snap().toGrid);
    connect(snapGrid, &QAction::toggled, this, [this](bool on) {
        m_document->snap().toGrid = on;
        m_canvas->setShowGrid(on);
    });
    QAction* snapEdges = action(VTEXT("Ajustar a los objetos"), QKeySequence(), [] {});
    snapEdges->setCheckable(true);
    snapEdges->setChecked(m_document->snap().toEdges);
    connect(snapEdges, &QAction::toggled, this, [this](bool on) { m_document->snap().toEdges = on; });
    auto* gridSize = new QDoubleSpinBox(this);
    // The grid is 0.5 to 20 mm in half-millimetre steps. The canvas is repainted so the new grid
    // shows.
    gridSize->setRange(0.5, 20);
    gridSize->setSingleStep(0.5);
    gridSize->setDecimals(1);
    gridSize->setSuffix(QStringLiteral(" mm"));
    gridSize->setValue(m_document->snap().gridSize);
    connect(gridSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_document->snap().gridSize = v;
        m_canvas->update();
    });
    auto* zoom = new QComboBox(this);
    // Each zoom item stores its factor as data, for example 50 → 0.5. Index 2 is 100%, and it is
    // set before the connect so the canvas is not told about this starting value.
    for (int z : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom](int) { m_canvas->setZoom(zoom->currentData().toDouble()); });
    view->addAction(snapGrid);
    view->addAction(snapEdges);
    view->addWidget(new QLabel(shown(VTEXT("Cuadrícula")) + QStringLiteral(" "), this));
    view->addWidget(gridSize);
    view->addSeparator();
    view->addWidget(new QLabel(shown(VTEXT("Zoom")) + QStringLiteral(" "), this));
    view->addWidget(zoom);
}

void TFormDesigner::updateTitle()
{
    // The title shows only the file name, without its folder, plus an asterisk while the undo
    // stack is not clean.
    const QString name = QFileInfo(m_document->fileName()).fileName();
    setWindowTitle(shown(VTEXT("Diseñador de informes")) + QStringLiteral(" - ") + name
                   + (m_document->modified() ? QStringLiteral(" *") : QString()));
}

void TFormDesigner::updateActions()
{
    const size_t selected = m_document->selectedObjects().size();
    for (QAction* a : m_needsSelection)
        a->setEnabled(selected > 0);
    for (QAction* a : m_needsTwo)
        a->setEnabled(selected > 1);
    // Delete is also enabled with only a band selected, because deleteSelection then removes the
    // band with its objects.
    m_delete->setEnabled(selected > 0 || m_document->selectedBand() >= 0);
}

void TFormDesigner::showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, shown(VTEXT("Error")), message, QMessageBox::Ok, this);
    // The button text is replaced so it goes through the same translation as the rest of the
    // window.
    box.button(QMessageBox::Ok)->setText(shown(VTEXT("Aceptar")));
    box.exec();
}

bool TFormDesigner::save()
{
    Status s = m_document->save();
    if (!s) {
        // The error message is built with the window's translation. On success, m_saved records
        // that a save has worked, and openDesigner reads that flag.
        showError(s.error().message([this](const QString& t) { return shown(t); }));
        return false;
    }
    m_saved = true;
    // The status bar message disappears after 3000 ms.
    statusBar()->showMessage(shown(VTEXT("Informe guardado.")), 3000);
    return true;
}

void TFormDesigner::preview()
{
    // The template is built on the environment's sample datasets. A build error is shown in place
    // of the preview dialog.
    Result<PreparedReport> pages =
        buildSampleReport(m_document->report(), designerEnvironment().dataFolder, designerEnvironment().datasets);
    if (!pages) {
        showError(pages.error().message([this](const QString& t) { return shown(t); }));
        return;
    }
    // The pages are moved into the dialog, and exec blocks until the dialog is closed.
    DesignerPreviewDialog dialog(std::move(*pages), this);
    dialog.exec();
}

void TFormDesigner::copy()
{
    const QByteArray data = m_document->copySelection();
    // Empty data leaves the clipboard as it was.
    if (data.isEmpty())
        return;
    // The clipboard takes ownership of the QMimeData object.
    auto* mime = new QMimeData;
    mime->setData(kClipboardMime, data);
    QApplication::clipboard()->setMimeData(mime);
}

void TFormDesigner::cut()
{
    copy();
    // Deletes only when objects are selected. With only a band selected, the copy holds selected
    // objects, while deleteSelection would remove the whole band.
    if (!m_document->selectedObjects().empty())
        m_document->deleteSelection();
}

void TFormDesigner::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // The false result of paste, when there are no objects or no band, is ignored.
    if (mime && mime->hasFormat(kClipboardMime))
        m_document->paste(mime->data(kClipboardMime));
}

void TFormDesigner::editObject(ObjectRef ref)
{
    const ReportObject* o = m_document->object(ref);
    // Only text and barcode objects have their content edited here; a missing object or any other
    // kind is ignored.
    if (!o || (o->kind != ObjectKind::Text && o->kind != ObjectKind::Barcode))
        return;
    ExpressionDialog dialog(m_document->report(), o->text, ExpressionDialog::Mode::Content, this);
    // A cancelled dialog or unchanged text adds no undo step.
    if (dialog.exec() != QDialog::Accepted || dialog.text() == o->text)
        return;
    // The text goes through setObjectProperty, so the change becomes one undo step, and a rejected
    // value is reported as an error.
    if (Status s = m_document->setObjectProperty(ref, QStringLiteral("text"), dialog.text()); !s)
        showError(s.error().message([this](const QString& t) { return shown(t); }));
}

void TFormDesigner::closeEvent(QCloseEvent* event)
{
    // An unmodified document closes without asking.
    if (!m_document->modified()) {
        event->accept();
        return;
    }
    QMessageBox box(QMessageBox::Question, shown(VTEXT("Diseñador de informes")),
                    shown(VTEXT("¿Desea guardar los cambios del informe?")),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(shown(VTEXT("Sí")));
    box.button(QMessageBox::No)->setText(shown(VTEXT("No")));
    box.button(QMessageBox::Cancel)->setText(shown(VTEXT("Cancelar")));
    const int answer = box.exec();
    // Cancel, or Yes followed by a failed save, keeps the window open. No closes the window and
    // drops the changes.
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
        event->ignore();
        return;
    }
    event->accept();
}

bool openDesigner(const QString& templateFile, QWidget* parent)
{
    // The QPointer becomes null when WA_DeleteOnClose deletes the window, which lets the
    // cleanChanged handler test whether the window still exists.
    QPointer<TFormDesigner> window = new TFormDesigner(parent);
    // The Window flag makes this child of parent a top-level window.
    window->setWindowFlag(Qt::Window, true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (Status s = window->openTemplate(templateFile); !s) {
        const DesignerEnvironment& env = designerEnvironment();
        QMessageBox box(QMessageBox::Critical, env.tr(VTEXT("Error")),
                        s.error().message([&](const QString& t) { return env.tr(t); }), QMessageBox::Ok, parent);
        box.button(QMessageBox::Ok)->setText(env.tr(VTEXT("Aceptar")));
        box.exec();
        // After a failed load, the window is deleted without ever being shown, and false is
        // returned.
        delete window;
        return false;
    }
    window->setWindowModality(Qt::ApplicationModal);
    window->showMaximized();
    bool saved = false;
    // The local loop blocks the caller until the window is destroyed after it closes. saved
    // becomes true when the stack turns clean while the window reports a successful save, and it
    // is never set back to false.
    QEventLoop loop;
    QObject::connect(window.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(window->document()->undoStack(), &QUndoStack::cleanChanged, &loop, [&](bool clean) {
        if (clean && window && window->saved())
            saved = true;
    });
    loop.exec();
    return saved;
}

} // namespace velmora::reports::ui
