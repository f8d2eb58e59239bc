/*
 * Base dialog of the database windows. The constructor creates the layout control, the master data
 * source and the F2 and Esc actions. On each programmatic show, showEvent restores grid and layout
 * files and focuses the first item. It also records a baseline of every open record set and fits
 * the window to the screen. done commits typed text, compares against the baseline to ask about
 * saving, notifies the owner, then has runClosingSteps store the layout and grid files unless they
 * are read-only. ownedByThis and the mine lambda keep a list window away from the controls and
 * grids of the editor it owns.
 */
#include "forms/ui/qdbform.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/grid_layout_store.h"
#include "forms/set_enable_list.h"
#include "forms/ui/db_field_link.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "forms/ui/pending_edit.h"
#include "forms/ui/server_mode_grid_view.h"
#include "forms/ui/xml_memo_grid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::forms {

namespace {

// Width set through setScreenWidthOverride and shared by every window; 0 or less means the real
// screen width is used.
int g_screenWidthOverride = 0;

qint64 fileAge(const QString& path)
{
    QFileInfo fi(path);
    // A missing file has age 0, the same value restoreLayoutFile resets dFileLayoutAge to.
    return fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : 0;
}

bool readOnlyFile(const QString& path)
{
    QFileInfo fi(path);
    // A missing file does not count as read-only, so callers checking this still go on to store
    // there.
    return fi.exists() && !fi.isWritable();
}

bool isContainer(const QWidget* w)
{
    // Plain QWidget and QFrame count only as exact classes, so a QLabel (a QFrame subclass) is not
    // a container here; walkControls descends into labels separately.
    return qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const LayoutControl*>(w) || qobject_cast<const LayoutItem*>(w) ||
           qobject_cast<const LayoutGroup*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
           w->metaObject() == &QFrame::staticMetaObject;
}

bool isCommandButton(const QWidget* w)
{
    return (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) &&
           !qobject_cast<const QCheckBox*>(w) && !qobject_cast<const QRadioButton*>(w);
}

void walkControls(QWidget* parent, const std::function<void(QWidget*)>& buttonFn,
                  const std::function<void(QWidget*)>& controlFn)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        const QString name = w->objectName();
        if (isCommandButton(w)) {
            // Aceptar and Cancelar are never toggled by qSetEnable, so the window can always be
            // closed.
            if (name != QLatin1String("ButtonAceptar") && name != QLatin1String("ButtonCancelar"))
                buttonFn(w);
            continue;
        }
        // Containers and labels are descended into but never handed to controlFn; any other widget
        // is not descended into.
        if (isContainer(w) || qobject_cast<QLabel*>(w)) {
            walkControls(w, buttonFn, controlFn);
            continue;
        }
        // A named control is a data control; its inner widgets go with it.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            controlFn(w);
    }
}

} // namespace

TQDBForm::TQDBForm(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    // The wait cursor covers construction only and is restored at its end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setObjectName(QStringLiteral("QDBForm"));
    auto* box = new QVBoxLayout(this);
    dxLayoutControl = new LayoutControl(this);
    dxLayoutControl->setObjectName(QStringLiteral("dxLayoutControl"));
    box->addWidget(dxLayoutControl, 1);

    DataSourceMaster = new DataSource(this, QStringLiteral("DataSourceMaster"));

    ActionLayout = new QAction(VTEXT("Personalizar"), this);
    ActionLayout->setObjectName(QStringLiteral("ActionLayout"));
    ActionLayout->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 belongs to the layout control with the focus in it, never to the window: a list
    // window (its layout control hidden) lives inside the main window, whose F2 opens the
    // products, and two owners of one key in a window make Qt run neither.
    ActionLayout->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionLayout, &QAction::triggered, this, &TQDBForm::customizeLayout);
    dxLayoutControl->addAction(ActionLayout);
    ActionClose = new QAction(VTEXT("Cerrar"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // Esc goes through done, so it gets the same commit of typed text and the same save question
    // as any other close. It passes the dialog's current result, which is Rejected unless
    // something set it.
    connect(ActionClose, &QAction::triggered, this, [this] { done(result()); });
    addAction(ActionClose);
    QApplication::restoreOverrideCursor();
}

TQDBForm::~TQDBForm()
{
    // The guarded pointer becomes null once its object is gone, so an editor that was already
    // deleted is not deleted again.
    if (pFormEdit)
        delete pFormEdit.data();
}

void TQDBForm::setScreenWidthOverride(int width) { g_screenWidthOverride = width; }

QString TQDBForm::windowClassName() const
{
    // For example, "velmora::forms::TFormProductos" gives "TFormProductos", and layoutClassName
    // then drops the first letter, giving "FormProductos".
    QString name = QString::fromLatin1(metaObject()->className());
    const int sep = name.lastIndexOf(QLatin1String("::"));
    return sep >= 0 ? name.mid(sep + 2) : name;
}

QString TQDBForm::layoutClassName() const { return windowClassName().mid(1); }

// A single file holds the grid layouts of all windows, keyed by windowClassName.
QString TQDBForm::layoutIniPath() const { return m_dm.dataFile(GridLayoutStore::fileName()); }

void TQDBForm::addDialogButtons()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ButtonAceptar = new QPushButton(VTEXT("Aceptar"), this);
    ButtonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
    ButtonAceptar->setDefault(true);
    ButtonCancelar = new QPushButton(VTEXT("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    connect(ButtonAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ButtonAceptar);
    row->addWidget(ButtonCancelar);
    // Requires the window's layout to be the QVBoxLayout the constructor created.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void TQDBForm::customizeLayout()
{
    // With a read-only layout file, F2 does nothing.
    if (readOnlyFile(sFileLayout))
        return;
    dxLayoutControl->setStoreFileName(sFileLayout);
    // SingleShotConnection drops the handler after the first finish, so each F2 adds exactly one
    // store. The store is skipped if the file became read-only in the meantime.
    connect(dxLayoutControl, &LayoutControl::customizationFinished, this,
            [this] {
                dxLayoutControl->setStoreFileName({});
                if (!readOnlyFile(sFileLayout))
                    (void)dxLayoutControl->store(sFileLayout);
            },
            Qt::SingleShotConnection);
    dxLayoutControl->startCustomization();
}

void TQDBForm::restoreLayoutFile()
{
    // For example, TFormProductos gives sPath + "/LayoutFormProductos.ini".
    sFileLayout = m_dm.sPath + QStringLiteral("/Layout") + layoutClassName() + QStringLiteral(".ini");
    dFileLayoutAge = 0;
    // With a hidden layout control (list windows) or no file, the built-in layout stays and the
    // age stays 0.
    if (!dxLayoutControl->isVisibleTo(this) || !QFileInfo::exists(sFileLayout))
        return;
    (void)dxLayoutControl->restore(sFileLayout);
    // runClosingSteps stores the layout again only if the file's age then differs from this value,
    // for example after an F2 customization rewrote the file.
    dFileLayoutAge = fileAge(sFileLayout);
    adjustSize();
    dxLayoutControl->setStoreFileName({});
}

void TQDBForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as restoring a minimized window, skip the setup
    // below.
    if (event->spontaneous())
        return;
    m_dm.busy().qShowAnimate(true);
    watchFieldErrors();
    // false restores the grid layouts; runClosingSteps passes true to store them.
    SetGridLayout(this, false);
    restoreLayoutFile();
    if (dxLayoutControl->isVisibleTo(this)) {
        NoDBAwareComponents(this, false);
        bOnActivate = false;
        GetNextItem(dxLayoutControl->root());
    }
    // Once the window is on the screen: the script may ask something, and a message
    // box run inside the show step leaves the window at a default size of 100 x 30.
    takeBaseline();
    // Only an owned window with a visible layout control notifies its owner. The queued call runs
    // after the show has finished and skips a window closed in the meantime. It then takes the
    // baseline again, since the owner's handler may change the record.
    if (parent() && dxLayoutControl->isVisibleTo(this))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isVisible())
                    return;
                notifyOwner(QStringLiteral("FormShow"));
                takeBaseline();
            },
            Qt::QueuedConnection);
    if (isWindow() && dxLayoutControl->isVisibleTo(this))
        fitToContent();
    // Example: with an override of 1024 and a window width of 1200, the window is maximized.
    int screenWidth = g_screenWidthOverride;
    if (screenWidth <= 0 && screen())
        screenWidth = screen()->availableGeometry().width();
    if (screenWidth > 0 && screenWidth < width())
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TQDBForm::ownedByThis(const QObject* object) const
{
    // A list window owns its editor: each window looks after its own controls only.
    const QObject* owner = object->parent();
    // The nearest TQDBForm ancestor decides ownership, so a control inside an editor nested in a
    // list window belongs to the editor, not the list.
    while (owner && !qobject_cast<const TQDBForm*>(owner))
        owner = owner->parent();
    return owner == this;
}

void TQDBForm::watchFieldErrors()
{
    for (FieldDataLink* link : findChildren<FieldDataLink*>(QStringLiteral("DataBinding")))
        if (ownedByThis(link))
            connect(link, &FieldDataLink::writeFailed, this, &TQDBForm::reportFieldError, Qt::UniqueConnection);
    // A nested grid's refusals come while its cell editor is closing: the message waits
    // until that is done, so that the box does not close the editor a second time.
    for (XmlMemoGrid* grid : findChildren<XmlMemoGrid*>())
        if (ownedByThis(grid) && !grid->property("velmoraErrorsWatched").toBool()) {
            grid->setProperty("velmoraErrorsWatched", true);
            connect(grid, &XmlMemoGrid::errorOccurred, this, [this](const Error& error) {
                QMetaObject::invokeMethod(
                    this, [this, error] { showErrorMessage(m_dm, this, error); }, Qt::QueuedConnection);
            });
        }
}

bool TQDBForm::commitPendingEdits()
{
    bool ok = true;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* pending = dynamic_cast<PendingEdit*>(w); pending && ownedByThis(w))
            ok = pending->commitPending().ok() && ok;
    return ok;
}

void TQDBForm::reportFieldError(const Error& error)
{
    Error shown = error;
    // The column's name is what the core knows; the user knows the caption beside it.
    if (auto* link = qobject_cast<FieldDataLink*>(sender());
        link && !shown.args.isEmpty() && shown.args[0].compare(link->fieldName(), Qt::CaseInsensitive) == 0) {
        // The nearest LayoutItem ancestor supplies the caption: for example "Precio:" becomes
        // "Precio". An empty caption leaves the field name in place.
        for (QObject* o = link->parent(); o && o != this; o = o->parent())
            if (auto* item = qobject_cast<LayoutItem*>(o)) {
                QString caption = item->caption().trimmed();
                if (caption.endsWith(QLatin1Char(':')))
                    caption.chop(1);
                if (!caption.isEmpty())
                    shown.args[0] = caption;
                break;
            }
    }
    showErrorMessage(m_dm, this, shown);
}

void TQDBForm::fitToContent()
{
    // Room for the frame's icon and buttons beside the title, which the window manager
    // draws in a bold face about the size of the program's font.
    constexpr int kTitleBarExtras = 160;
    if (QLayout* l = layout())
        l->activate();
    QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    QFont titleFont = font();
    titleFont.setBold(true);
    QString title = windowTitle();
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        title += QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    // The width also covers the bold title, the display name after an em dash, and 160 pixels for
    // the frame's buttons.
    wanted.setWidth(std::max(wanted.width(), QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtras));
    // A size the user gave the editor earlier is kept when it is larger.
    const QSize size = m_fitted ? this->size().expandedTo(wanted) : wanted;
    m_fitted = true;
    if (size == this->size())
        return;
    const QPoint center = frameGeometry().center();
    resize(size);
    // The window is re-centred on its previous frame centre.
    move(center - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void TQDBForm::notifyOwner(const QString& event)
{
    // Sends the event name with the table and the key the record had before editing.
    DataSourceMaster->notify(
        {event, QStringLiteral("Tabla=") + sTabla + QStringLiteral(", Clave=") + sOldKeyValue});
}

namespace {

QVariantList currentValues(const recordset::RecordSet& set)
{
    QVariantList values;
    for (int i = 0; i < set.fieldCount(); ++i)
        values << set.activeValue(i);
    return values;
}

} // namespace

void TQDBForm::takeBaseline()
{
    m_baseline.clear();
    for (DataSource* s : findChildren<DataSource*>()) {
        recordset::RecordSet* set = s->dataSet();
        if (set && set->active())
            m_baseline.insert(set, {set->changeCount(), currentValues(*set)});
    }
}

bool TQDBForm::isModified() const
{
    for (DataSource* s : findChildren<DataSource*>()) {
        recordset::RecordSet* set = s->dataSet();
        if (!set || !set->active())
            continue;
        const auto base = m_baseline.constFind(set);
        if (base == m_baseline.constEnd()) {
            // A set that has no baseline counts as modified as soon as it has any change or an
            // edited record.
            if (set->changeCount() > 0 || set->modified())
                return true;
            continue;
        }
        // An edited record whose values equal the baseline does not count, so typing a value and
        // then restoring the original leaves the window unmodified.
        if (set->changeCount() != base->changes || (set->modified() && currentValues(*set) != base->values))
            return true;
    }
    return false;
}

void TQDBForm::done(int r)
{
    // Typed text still in a control belongs to the record: Aceptar keeps it, Esc asks
    // about it. A refused text keeps the window open on Aceptar, so that the user sees
    // what was not stored.
    if (!commitPendingEdits() && r == QDialog::Accepted)
        return;
    // Yes turns the close into an accept, No keeps the original result, and Cancel keeps the
    // window open.
    if (r != QDialog::Accepted && isModified()) {
        const auto answer = showMessage(m_dm, this, MessageKind::Confirmation, VTEXT("¿Desea guardar los cambios?"), {},
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes)
            r = QDialog::Accepted;
    }
    if (r == QDialog::Accepted && parent())
        notifyOwner(QStringLiteral("FormCloseQuery"));
    runClosingSteps(r);
    m_baseline.clear();
    QDialog::done(r);
}

void TQDBForm::runClosingSteps(int r)
{
    // The busy animation is stopped here only when the window was not accepted.
    if (r != QDialog::Accepted)
        m_dm.busy().qShowAnimate(false);
    bOnActivate = false;
    // The layout is stored only if it is shown, its file exists and is writable, and the file's
    // age differs from the age taken at restore.
    if (dxLayoutControl->isVisibleTo(this) && QFileInfo::exists(sFileLayout) && !readOnlyFile(sFileLayout) &&
        fileAge(sFileLayout) != dFileLayoutAge)
        (void)dxLayoutControl->store(sFileLayout);
    if (!readOnlyFile(layoutIniPath()))
        SetGridLayout(this, true);
    if (dxLayoutControl->isVisibleTo(this))
        NoDBAwareComponents(this, true);
}

void TQDBForm::SetGridLayout(QObject* parent, bool store)
{
    GridLayoutStore layouts(layoutIniPath());
    // Restoring still reads a read-only file; only storing is skipped.
    if (store && layouts.isReadOnly())
        return;
    // The grids of this window only: a list owns its editor, whose grids are kept under
    // the editor's own class.
    auto mine = [this](const QWidget* grid) {
        for (const QObject* o = grid->parent(); o; o = o->parent())
            if (auto* form = qobject_cast<const TQDBForm*>(o))
                return form == this;
        return false;
    };
    for (ServerModeGridView* view : parent->findChildren<ServerModeGridView*>()) {
        if (!mine(view))
            continue;
        if (store)
            (void)view->storeLayout(layouts, windowClassName());
        else
            (void)view->restoreLayout(layouts, windowClassName());
    }
    for (XmlMemoGrid* grid : parent->findChildren<XmlMemoGrid*>()) {
        if (!mine(grid))
            continue;
        Status s = store ? grid->storeLayout(layouts, windowClassName()) : grid->restoreLayout(layouts, windowClassName());
        if (!s.ok())
            showErrorMessage(m_dm, this, s.error());
    }
}

void TQDBForm::NoDBAwareComponents(QObject* parent, bool closing)
{
    // Also tells the shared routine whether the application is shutting down.
    Status s = ::velmora::forms::NoDBAwareComponents(parent, closing, QCoreApplication::closingDown());
    if (!s.ok())
        showErrorMessage(m_dm, this, s.error());
}

void TQDBForm::GetNextItem(LayoutGroup* group)
{
    LayoutItem* item = dxLayoutControl->firstItem(group);
    if (!item)
        return;
    item->show();
    // The layout control takes the focus first, so the window has focus even when the item's
    // control is missing.
    dxLayoutControl->setFocus();
    if (QWidget* c = item->control())
        c->setFocus();
    // bOnActivate is set only when the group has an item.
    bOnActivate = true;
}

void TQDBForm::qSetEnable(QWidget* editor, QStringList& names, bool enable)
{
    if (!enable) {
        walkControls(
            editor, [](QWidget* b) { b->setEnabled(false); },
            [&names](QWidget* c) {
                // Disabling records each control's earlier state in names. Enabling restores only
                // the listed controls to that state, so a control that was already disabled stays
                // disabled. Command buttons are simply toggled.
                rememberDisabled(names, c->objectName(), c->isEnabled());
                c->setEnabled(false);
            });
        return;
    }
    walkControls(
        editor, [](QWidget* b) { b->setEnabled(true); },
        [&names](QWidget* c) {
            if (isListed(names, c->objectName()))
                c->setEnabled(enabledBefore(names, c->objectName()));
        });
}

} // namespace velmora::forms
