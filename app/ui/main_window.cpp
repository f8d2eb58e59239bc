/*
 * Builds and runs the program's main window. The constructor creates the MDI area, the skin and
 * spelling services, one QAction per command in the table, the ribbon and application menu, the
 * status panels and the application-wide input filter. It also arms a delayed version check. Every
 * action goes through runCommand, which dispatches by command kind. The first show loads user
 * commands and the saved ribbon layout, then issues the automatic invoices from the event loop.
 * Closing reviews the notes, closes the child windows and saves the layout.
 */
#include "app/ui/main_window.h"

#include "app/core/interface_language.h"
#include "app/core/startup_host.h"
#include "app/core/window_opener.h"
#include "app/ui/alert_window.h"
#include "app/ui/automatic_invoices_step.h"
#include "app/ui/busy_spinner.h"
#include "app/ui/command_icons.h"
#include "app/ui/database_maintenance_commands.h"
#include "app/ui/input_conventions.h"
#include "app/ui/mdi_area.h"
#include "app/ui/mdi_window_host.h"
#include "app/ui/message_box.h"
#include "app/ui/notes_reminder.h"
#include "app/ui/program_windows.h"
#include "app/ui/report_command.h"
#include "app/ui/ribbon/ribbon_bar.h"
#include "app/ui/ribbon/ribbon_customize_dialog.h"
#include "app/ui/skin_manager.h"
#include "app/ui/spell_check_dialog.h"
#include "app/ui/version_checker.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/send_email.h"
#include "data/services/spell_checker.h"
#include "forms/ui/main_config.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmora {

namespace {

// 300 s, that is five minutes after construction. The timer is single-shot, so the check runs once
// per start.
constexpr int kVersionCheckDelayMs = 300 * 1000;

// Each colour the skin does not define keeps the RibbonColors default. TabSelected is the
// exception: it falls back to the background read just above.
RibbonColors ribbonColors(const SkinDefinition& skin)
{
    RibbonColors c;
    c.background = skin.ribbonColor(QStringLiteral("Background"), c.background);
    c.tabBar = skin.ribbonColor(QStringLiteral("TabBar"), c.tabBar);
    c.tabText = skin.ribbonColor(QStringLiteral("TabText"), c.tabText);
    c.tabSelected = skin.ribbonColor(QStringLiteral("TabSelected"), c.background);
    c.accent = skin.ribbonColor(QStringLiteral("Accent"), c.accent);
    c.accentText = skin.ribbonColor(QStringLiteral("AccentText"), c.accentText);
    c.buttonText = skin.ribbonColor(QStringLiteral("ButtonText"), c.buttonText);
    c.buttonHover = skin.ribbonColor(QStringLiteral("ButtonHover"), c.buttonHover);
    c.buttonPressed = skin.ribbonColor(QStringLiteral("ButtonPressed"), c.buttonPressed);
    c.groupCaption = skin.ribbonColor(QStringLiteral("GroupCaption"), c.groupCaption);
    c.separator = skin.ribbonColor(QStringLiteral("Separator"), c.separator);
    return c;
}

} // namespace

MainWindow::MainWindow(DataModuleMain& dm, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_commands(CommandTable::builtin())
{
    // Resources must be registered before the window icon and the skins are looked up.
    ensureProgramResources();
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(dm.sSoftware);
    setWindowIcon(programIcon(QStringLiteral("velmora")));
    registerAccessoryWindows(dm);
    // Qt's own dialogs and the number formats follow the interface language.
    new InterfaceLanguage(dm, this);

    m_mdi = new MdiArea(this);
    setCentralWidget(m_mdi);
    m_skins = new SkinManager(this);
    m_spell = new SpellChecker(this);

    createActions();
    installDatabaseMaintenanceCommands(*this, dm);
    // The ribbon finds its actions by name through action(), so createActions and the maintenance
    // handlers must come before it.
    m_ribbon = new RibbonBar(
        m_commands, [this](const QString& c) { return action(c); }, [this](const QString& t) { return tr(t); }, this);
    buildApplicationMenu();
    // The built-in layout stays until runShowStep swaps in the one from ribbon.ini.
    m_ribbon->setRibbonLayout(m_commands.defaultLayout());
    setMenuWidget(m_ribbon);
    // Every skin change recolours the ribbon and the MDI background. A skin without MdiBackground
    // gets the light grey #e9ecf0.
    connect(m_skins, &SkinManager::changed, this, [this](const SkinDefinition& skin) {
        m_ribbon->setColors(ribbonColors(skin));
        m_mdi->setBackgroundColor(skin.ribbonColor(QStringLiteral("MdiBackground"), QColor(0xe9, 0xec, 0xf0)));
    });

    // Status bar: panel 0 takes the free width, the busy picture just right of it.
    statusBar()->setSizeGripEnabled(true);
    // Four panels: panel 0 is sized by updateStatusWidths, panels 1 and 2 are at least 110 pixels
    // wide, and panel 3 holds the name and version.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setContentsMargins(6, 0, 6, 0);
        panel->setMinimumWidth(i == 0 ? 0 : 110);
        m_panels << panel;
    }
    // The order of the addWidget calls is the bar's left-to-right order: panel 0, the spinner,
    // panel 1, panel 2. The permanent panel 3 sits at the far right.
    statusBar()->addWidget(m_panels[0]);
    m_busy = new BusySpinner(this);
    m_busy->setObjectName(QStringLiteral("Animate"));
    m_busy->hide();
    statusBar()->addWidget(m_busy);
    statusBar()->addWidget(m_panels[1]);
    statusBar()->addWidget(m_panels[2]);
    statusBar()->addPermanentWidget(m_panels[3]);
    m_panels[3]->setText(dm.sSoftware + QLatin1Char(' ') + dm.sVersion);
    // The minimum width is set to the width of the version text, so that text is never cut.
    m_panels[3]->setMinimumWidth(m_panels[3]->sizeHint().width());
    // The spinner follows the data module's busy indicator, not runCommand directly.
    connect(&dm.busy(), &BusyIndicator::visibleChanged, m_busy, &QWidget::setVisible);
    // The wait cursor goes with the indicator; at idle every cursor left by a command
    // is reset, as no work is running then.
    connect(&dm.busy(), &BusyIndicator::waitingChanged, this, [](bool waiting) {
        if (waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
    });

    // Installed on the application object, so the filter sees the events of every window, dialogs
    // included. The destructor removes it.
    m_input = new InputConventions([this] { showHelp(); }, [this](QWidget* w) { SpellCheck(w); }, this);
    qApp->installEventFilter(m_input);

    m_alertTimer.setSingleShot(true);
    m_alertTimer.setInterval(kVersionCheckDelayMs);
    // The checker is made only when the timer fires, with the maker's addresses read from sPath at
    // that moment.
    connect(&m_alertTimer, &QTimer::timeout, this, [this] {
        const MakerAddresses addresses = MakerAddresses::load(m_dm.sPath);
        m_version = new VersionChecker(addresses.versionFile, VersionChecker::defaultLocalCopy(), m_dm.sVersion, this);
        connect(m_version, &VersionChecker::notice, this, [this, addresses](const QString& caption, const QString& text) {
            QList<AlertWindow::Button> buttons;
            // "Novedades" appears only when a news page is configured; "Solicitar información" is
            // always added.
            if (!addresses.newsPage.isEmpty())
                buttons.append({tr(VTEXT("Novedades")),
                                [page = addresses.newsPage] { QDesktopServices::openUrl(QUrl(page)); }});
            // The body of the mail is the company's Nombre and Email joined by " - ", read from
            // the configuration when the button is pressed.
            buttons.append({tr(VTEXT("Solicitar información")), [this, addresses] {
                                const Configuration& cfg = m_dm.QueryConfiguracion();
                                sendMail({addresses.infoMail,
                                          tr(VTEXT("Solicitud de información sobre la actualización")),
                                          cfg.text(QStringLiteral("Nombre")) + QStringLiteral(" - ")
                                              + cfg.text(QStringLiteral("Email"))});
                            }});
            AlertWindow::showAlert(caption, text, this, buttons);
        });
        m_version->start();
    });
    m_alertTimer.start();
}

MainWindow::~MainWindow()
{
    // The filter is removed first. The layout is saved here too, for a window destroyed without
    // going through closeEvent; saveRibbonLayout does nothing if no layout was loaded.
    qApp->removeEventFilter(m_input);
    saveRibbonLayout();
}

QMdiArea* MainWindow::mdiArea() const { return m_mdi; }
// An index outside 0–3 gives null, as QList::value does.
QLabel* MainWindow::statusPanel(int index) const { return m_panels.value(index); }
QWidget* MainWindow::busyPicture() const { return m_busy; }

// Translates through the data module's localization of the Spanish text, not through Qt's
// translation files.
QString MainWindow::tr(const QString& spanish) const { return m_dm.qLocalize(spanish); }

// ---- actions and commands ---------------------------------------------------

QAction* MainWindow::createAction(const CommandDef& c)
{
    // The caption is translated and trimmed, and the icon comes from commandIcon.
    auto* a = new QAction(commandIcon(c), tr(c.caption).trimmed(), this);
    a->setObjectName(c.name);
    if (!c.shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(c.shortcut));
        // WindowShortcut keeps the key working anywhere inside the main window, child windows
        // included, but not in other top-level windows.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    const QString name = c.name;
    // Only the name is captured, so the command is looked up again in the table each time the
    // action is triggered.
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    addAction(a); // shortcuts work without a visible button
    m_actions.insert(c.name, a);
    return a;
}

void MainWindow::createActions()
{
    for (const CommandDef& c : m_commands.commands())
        createAction(c);
}

void MainWindow::buildApplicationMenu()
{
    m_appMenu = new QMenu(this);
    m_appMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    // Each "-" becomes a separator; any name without an action is skipped.
    for (const QString& entry : m_commands.applicationMenu()) {
        if (entry == u"-")
            m_appMenu->addSeparator();
        else if (QAction* a = action(entry))
            m_appMenu->addAction(a);
    }
    // The recent documents pane: the main window opens no documents of its own, so it
    // stays empty; the note editor keeps its own list.
    m_appMenu->addSeparator();
    auto* recent = new QWidgetAction(m_appMenu);
    // The margins belong to a layout around the caption: the look's style sheet takes
    // over a label's own margins, and the menu then cuts the caption.
    auto* frame = new QWidget(m_appMenu);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(8, 6, 8, 24);
    auto* pane = new QLabel(frame);
    pane->setObjectName(QStringLiteral("RecentDocuments"));
    pane->setText(QStringLiteral("<b>%1</b>").arg(tr(VTEXT("Documentos recientes")).toHtmlEscaped()));
    box->addWidget(pane);
    recent->setDefaultWidget(frame);
    // Disabled, so the pane cannot be triggered as a menu entry.
    recent->setEnabled(false);
    m_appMenu->addAction(recent);
    m_ribbon->setApplicationMenu(m_appMenu);
}

void MainWindow::retranslate()
{
    for (const CommandDef& c : m_commands.commands())
        if (QAction* a = action(c.name))
            a->setText(c.kind == CommandKind::UserCommand ? c.caption : tr(c.caption).trimmed());
    // The pane is found by the object name that buildApplicationMenu gave it.
    if (auto* pane = m_appMenu->findChild<QLabel*>(QStringLiteral("RecentDocuments")))
        pane->setText(QStringLiteral("<b>%1</b>").arg(tr(VTEXT("Documentos recientes")).toHtmlEscaped()));
    m_ribbon->retranslate();
}

void MainWindow::setCommandHandler(const QString& command, std::function<void()> handler)
{
    // A later call for the same command replaces the earlier handler. runBuiltin checks these
    // handlers before its own names.
    m_handlers.insert(command, std::move(handler));
}

void MainWindow::showNotAvailable(const QString& detail)
{
    Error e(notAvailableText());
    e.detail = detail;
    // The error's message is translated with tr and shown as information rather than as an error.
    showInformation(m_dm, this, e.message([this](const QString& t) { return tr(t); }));
}

void MainWindow::runCommand(const QString& name)
{
    const CommandDef* c = m_commands.find(name);
    // An unknown name does nothing.
    if (!c)
        return;
    // The busy picture shows while the command runs and leaves by itself once the
    // program is idle again.
    m_dm.busy().qShowAnimate(true);
    const CommandDef command = *c; // the table may grow while the command runs
    switch (command.kind) {
    case CommandKind::ListWindow:
        // List windows go through qGetClass and its MDI host; the window it returns is not used
        // here.
        qGetClass(command.windowClass);
        break;
    case CommandKind::ToolWindow:
    case CommandKind::TopWindow: {
        // createWindow may succeed with an object that is not a widget. That object is deleted and
        // the command is reported as not available.
        auto made = createWindow(command.windowClass, this);
        auto* w = made ? qobject_cast<QWidget*>(*made) : nullptr;
        if (!w) {
            if (made)
                delete *made;
            showNotAvailable();
            break;
        }
        // A window that gave itself no title takes the command's caption.
        if (w->windowTitle().isEmpty())
            w->setWindowTitle(tr(command.caption).trimmed());
        ShowForm(w);
        break;
    }
    case CommandKind::Report:
        // The parameter form (or the preview) is captioned with the command.
        if (Status s = runReportCommand(m_dm, command.reportName, tr(command.caption).trimmed(), this); !s)
            showError(m_dm, this, s.error());
        break;
    case CommandKind::UserCommand:
        // Without a handler from setUserCommandHandler, user commands report that they are not
        // available.
        if (m_userCommands)
            m_userCommands(command.name);
        else
            showNotAvailable();
        break;
    case CommandKind::Builtin:
        runBuiltin(command);
        break;
    }
}

void MainWindow::runBuiltin(const CommandDef& c)
{
    // A handler registered here wins over every built-in name below; this is how the database
    // maintenance commands run.
    if (auto it = m_handlers.constFind(c.name); it != m_handlers.constEnd()) {
        (*it)();
        return;
    }
    const QString& n = c.name;
    if (n == u"ActionAyuda") {
        showHelp();
    } else if (n == u"ActionSalir") {
        close();
    } else if (n == u"ActionCustomBars") {
        customizeRibbon();
    } else if (n == u"ActionCopiar") {
        // Nothing reaches the clipboard when copyText returns no value.
        if (auto text = copyText(activeList()))
            QApplication::clipboard()->setText(*text);
    } else if (n == u"ActionEmail") {
        const Configuration& cfg = m_dm.QueryConfiguracion();
        // The subject and body are the configured EmailAsunto and EmailCuerpo texts.
        sendMail(newMailRequest(activeList(), cfg.text(QStringLiteral("EmailAsunto")),
                                cfg.text(QStringLiteral("EmailCuerpo"))));
    } else if (n == u"ActionBuzon") {
        const Configuration& cfg = m_dm.QueryConfiguracion();
        sendMail(suggestionMailRequest(MakerAddresses::load(m_dm.sPath).infoMail, cfg.text(QStringLiteral("Nombre")),
                                       cfg.text(QStringLiteral("Email")), m_dm.sSoftware, m_dm.sVersion));
    } else if (n == u"ActionSoporteRemoto") {
        const QString page = MakerAddresses::load(m_dm.sPath).remoteSupport;
        // An empty address only shows a notice. Otherwise fromUserInput turns text such as a bare
        // host name into a URL.
        if (page.isEmpty())
            showInformation(m_dm, this, VTEXT("La dirección del soporte remoto no está configurada."));
        else
            QDesktopServices::openUrl(QUrl::fromUserInput(page));
    } else if (n == u"ActionListAgenda") {
        openAgenda();
    } else if (n == u"ActionNotas") {
        openNotes();
    } else if (n == u"ActionEmpresas") {
        openSettings();
    } else {
        showNotAvailable();
    }
}

void MainWindow::sendMail(const MailRequest& request)
{
    // Sent with no attachments; a failure is shown as an error.
    const Status sent = SendEmail(m_dm.QueryConfiguracion(), request.to, request.subject, request.body, {});
    if (!sent)
        showError(m_dm, this, sent.error());
}

ListWindowAccess* MainWindow::activeList() const
{
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    // Null when no child window is current or when its widget is not a list window.
    return sub ? dynamic_cast<ListWindowAccess*>(sub->widget()) : nullptr;
}

void MainWindow::openAgenda()
{
    const QString caption = tr(VTEXT("Agenda y avisos"));
    MdiWindowHost host(m_mdi, this);
    // The stored agenda is brought forward only while a window with the agenda caption is still
    // open; otherwise a new agenda window is created and remembered.
    if (m_scheduler && IsWindowOpened(caption)) {
        host.bringToFront(m_scheduler);
        return;
    }
    auto made = createWindow(QStringLiteral("TFormScheduler"), this);
    auto* w = made ? qobject_cast<QWidget*>(*made) : nullptr;
    if (!w) {
        showNotAvailable();
        return;
    }
    w->setWindowTitle(caption);
    m_scheduler = w;
    host.adopt(w);
}

void MainWindow::openNotes()
{
    // A second notes window gets no file, so two windows never write qnotas.rtf.
    bool open = false;
    // Looks for an open notes window by class name before the new one is created.
    for (QObject* w : MdiWindowHost(m_mdi, this).windows())
        open = open || windowClassName(w) == u"TFormNotas";
    auto made = createWindow(QStringLiteral("TFormNotas"), this);
    auto* w = made ? qobject_cast<QWidget*>(*made) : nullptr;
    if (!w) {
        showNotAvailable();
        return;
    }
    const QString file = m_dm.dataFile(QStringLiteral("qnotas.rtf"));
    // Only a first notes window gets the file, and only if qnotas.rtf exists. Any other window
    // gets an empty string.
    w->setProperty("notesFile", open || !QFileInfo::exists(file) ? QString() : file);
    MdiWindowHost(m_mdi, this).adopt(w);  // a child window, as the check above expects
    ShowForm(w);
}

void MainWindow::openSettings()
{
    auto made = createWindow(QStringLiteral("TFormConfiguracion"), this);
    auto* w = made ? qobject_cast<QWidget*>(*made) : nullptr;
    if (!w) {
        showNotAvailable();
        return;
    }
    // Read before the dialog, so that a change of Idioma can be detected afterwards.
    const QString language = m_dm.QueryConfiguracion().text(QStringLiteral("Idioma"));
    // The QPointer turns null if the dialog deletes itself during exec; deleting a null pointer
    // then does nothing.
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(w);
    bool accepted = true;
    if (dialog) {
        accepted = dialog->exec() == QDialog::Accepted;
        delete dialog.data();
    } else {
        ShowForm(w);
    }
    // Nothing is applied after a cancel or without an open configuration, but the style below is
    // always applied again.
    if (accepted && m_dm.QueryConfiguracion().isOpen()) {
        const Configuration& cfg = m_dm.QueryConfiguracion();
        if (cfg.text(QStringLiteral("Idioma")) != language)
            (void)m_dm.SetLocalize(cfg.text(QStringLiteral("Idioma")));
        applyConfiguration();
        // DesactivarDics unloads the dictionaries at once; clearing it does not load them here.
        if (cfg.flag(QStringLiteral("DesactivarDics")))
            m_spell->unload();
    }
    ChangeStyle();
}

// ---- window services ----------------------------------------------------------

QWidget* MainWindow::qGetClass(const QString& className)
{
    MdiWindowHost host(m_mdi, this);
    // On failure the user is told the window is not available, and null is returned.
    auto opened = velmora::qGetClass(host, className);
    if (!opened) {
        showNotAvailable();
        return nullptr;
    }
    return qobject_cast<QWidget*>(*opened);
}

void MainWindow::ShowForm(QWidget* window)
{
    if (!window)
        return;
    QApplication::processEvents();
    // MDI children and stay-on-top windows are shown and the call returns at once. Any other
    // window runs modally here and is deleted when it is done.
    const bool child = qobject_cast<QMdiSubWindow*>(window->parentWidget()) != nullptr;
    if (child || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // The guard notices a window that deleted itself, such as through WA_DeleteOnClose below, so
    // it is never deleted twice.
    QPointer<QWidget> guard(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
    } else {
        // A plain widget becomes an application-modal top-level window. The local event loop
        // blocks until the window is destroyed on close.
        window->setWindowFlag(Qt::Window, true);
        window->setWindowModality(Qt::ApplicationModal);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QEventLoop loop;
        connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->show();
        loop.exec();
    }
    if (guard)
        delete guard.data();
}

bool MainWindow::IsWindowOpened(const QString& caption) const
{
    // MdiWindowHost takes a non-const owner, hence the const_cast.
    MdiWindowHost host(m_mdi, const_cast<MainWindow*>(this));
    return velmora::IsWindowOpened(host, caption);
}

void MainWindow::ChangeStyle(const QString& skinName)
{
    QString name = skinName;
    const Configuration& cfg = m_dm.QueryConfiguracion();
    // An empty name means the configured Apariencia when a configuration is open; otherwise the
    // empty name goes to apply as it is.
    if (name.isEmpty() && cfg.isOpen())
        name = cfg.text(QStringLiteral("Apariencia"));
    m_skins->apply(m_dm.sPath, name); // a look that is not there keeps the current one
    // Touch mode is off whenever no configuration is open.
    m_ribbon->setTouchMode(cfg.isOpen() && cfg.flag(QStringLiteral("Touch")));
}

QString MainWindow::skinInForce() const { return m_skins->current(); }

void MainWindow::CrearAlarma(const AlarmRequest& request)
{
    // Set through setAlarmHandler. Until then, alarms report that they are not available.
    if (m_alarms)
        m_alarms(request);
    else
        showNotAvailable();
}

void MainWindow::SpellCheck(QWidget* control) { velmora::SpellCheck(m_dm, *m_spell, control); }

void MainWindow::loadDictionaries(const QList<SpellDictionary>& dictionaries, bool load)
{
    // When `load` is false, the list is ignored and whatever is loaded is unloaded.
    if (!load) {
        m_spell->unload();
        return;
    }
    QList<SpellDictionaryFiles> files;
    for (const SpellDictionary& d : dictionaries)
        files.append({d.language, d.wordList, d.affixFile, d.userDictionary});
    m_spell->load(files);
}

void MainWindow::showHelp()
{
    // A missing help file gives a warning. A file the system cannot open gives an error naming the
    // path in native separators.
    const Result<QString> help = helpFile(m_dm.sPath);
    if (!help) {
        showWarning(m_dm, this, help.error());
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(*help)))
        showError(m_dm, this, Error(VTEXT("No se puede abrir el archivo %1."), {QDir::toNativeSeparators(*help)}));
}

// ---- configuration, layout, lifecycle ----------------------------------------

void MainWindow::applyBackground(const QByteArray& jpeg)
{
    QPixmap picture;
    // An empty or undecodable picture leaves the current background as it is.
    if (!jpeg.isEmpty() && picture.loadFromData(jpeg))
        m_mdi->setBackgroundPicture(picture);
}

void MainWindow::applyConfiguration()
{
    // Runs first, so the captions follow the current language even when no configuration is open.
    retranslate();
    const Configuration& cfg = m_dm.QueryConfiguracion();
    const QString company = cfg.isOpen() ? cfg.text(QStringLiteral("Nombre")).trimmed() : QString();
    // For example, Nombre "  Norte " gives "Norte - " followed by sSoftware. A blank name, or no
    // open configuration, gives sSoftware alone.
    const QString title = company.isEmpty() ? m_dm.sSoftware : company + QStringLiteral(" - ") + m_dm.sSoftware;
    setWindowTitle(title);
    m_ribbon->setTitle(title);
    // Without an open configuration, only the title is set.
    if (!cfg.isOpen())
        return;
    forms::applyMainWindowConfig(m_dm);
    applyBackground(cfg.value(QStringLiteral("ImagenFondo")).toByteArray());
    m_ribbon->setTouchMode(cfg.flag(QStringLiteral("Touch")));
}

void MainWindow::runShowStep()
{
    if (m_dm.connected()) {
        QStringList refused;
        // Only the commands that addUserCommand accepts get an action, and their captions are set
        // as stored, untranslated.
        if (auto users = loadUserCommands(*m_dm.connection(), m_dm.sPath, &refused)) {
            for (const CommandDef& c : *users)
                if (m_commands.addUserCommand(c)) {
                    QAction* a = createAction(*m_commands.find(c.name));
                    a->setText(c.caption);
                }
        }
    }
    // With no data path, the built-in layout is shown and m_ribbonLoaded stays false, so the
    // layout is never saved.
    const QString path = m_dm.sPath.isEmpty() ? QString() : m_dm.dataFile(QStringLiteral("ribbon.ini"));
    m_ribbonFile = path.isEmpty() ? RibbonLayoutFile() : RibbonLayoutFile::load(path, m_commands.defaultLayout(), m_commands);
    m_ribbon->setRibbonLayout(path.isEmpty() ? m_commands.defaultLayout() : m_ribbonFile.layout());
    m_ribbonLoaded = !path.isEmpty();
    // Once the window is drawn: the message of the issued invoices stands over it.
    QTimer::singleShot(0, this, [this] { issueAutomaticInvoices(m_dm, this); });
}

void MainWindow::customizeRibbon()
{
    RibbonCustomizeDialog dialog(m_commands, m_ribbon->ribbonLayout(), m_commands.defaultLayout(),
                                 [this](const QString& t) { return tr(t); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen layout is shown and written at once, not only at close.
    m_ribbon->setRibbonLayout(dialog.layout());
    saveRibbonLayout();
}

void MainWindow::saveRibbonLayout()
{
    // Nothing is written until runShowStep has loaded a ribbon.ini; a failed save only logs a
    // warning.
    if (!m_ribbonLoaded)
        return;
    if (Status s = m_ribbonFile.save(m_ribbon->ribbonLayout()); !s)
        qWarning("ribbon.ini: %s", qPrintable(s.error().message()));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // runShowStep runs on the first show only. Later shows, after a hide or a minimize, skip it.
    if (!m_shown) {
        m_shown = true;
        runShowStep();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Panel 0's width depends on the window width, so it is recomputed on every resize.
    updateStatusWidths();
}

void MainWindow::updateStatusWidths()
{
    const int others = m_panels[1]->width() + m_panels[2]->width() + m_panels[3]->width();
    // For example, a 1280-pixel window with panels 1–3 at 110, 110 and 150 pixels gives panel 0
    // 1280 − 370 − 200 = 710. It never goes below 0.
    m_panels[0]->setFixedWidth(std::max(0, width() - others - 200));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Notes the user chose to review keep the program running.
    if (!m_dm.sPath.isEmpty() && reviewNotesAtClose(m_dm, m_dm.dataFile(QStringLiteral("qnotas.rtf")), this)) {
        event->ignore();
        return;
    }
    // Each child window may refuse to close. If any stays open, the close is ignored and the
    // program keeps running.
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // The layout is saved only once the close is certain to go ahead.
    saveRibbonLayout();
    event->accept();
}

} // namespace velmora
