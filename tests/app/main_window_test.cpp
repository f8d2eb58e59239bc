// The main window under the offscreen platform: commands opening windows by class name,
// the ribbon and its customisation kept in ribbon.ini, the keyboard and mouse
// conventions, the looks, the busy indicator and the accessory windows.

#include "app/core/ribbon_layout_file.h"
#include "app/core/skin_file.h"
#include "app/core/notes_file.h"
#include "app/core/startup_host.h"
#include "app/core/startup_sequence.h"
#include "app/ui/accessories/calculator_window.h"
#include "app/ui/accessories/calendar_window.h"
#include "app/ui/accessories/notes_window.h"
#include "app/ui/gui_startup_host.h"
#include "app/ui/input_conventions.h"
#include "app/ui/main_window.h"
#include "app/ui/ribbon/ribbon_bar.h"
#include "app/ui/ribbon/ribbon_customize_dialog.h"
#include "data/data_module.h"
#include "data/services/class_registry.h"
#include "data/services/spell_checker.h"
#include "app/ui/mdi_area.h"
#include "tests/app/ui_test_support.h"
#include "forms/edit_repository.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/qdbform_list.h"
#include "forms/ui/server_mode_grid_view.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/fake_program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using velmora::test::answerNextModal;
using velmora::test::app;
using velmora::test::ModalDriver;

namespace {

// Fixture for the main-window tests. Each test gets a fresh temporary folder as the company data
// folder (dm.sPath), so the ribbon.ini, notes, cfg.ini and skin files a test writes live there.
// Members are destroyed in reverse order, so dm goes before dir.
class MainWindowTest : public ::testing::Test {
protected:
    // The shared QApplication must exist before any widget is made. The test stops if the
    // temporary folder could not be created, and only then is the data folder pointed at it.
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        dm.sPath = dir.path();
    }
    // Builds a main window over the fixture's data module, sizes and shows it, then makes it the
    // active window so key clicks reach its shortcuts on the offscreen platform. The caller owns
    // it.
    std::unique_ptr<MainWindow> newWindow()
    {
        auto w = std::make_unique<MainWindow>(dm);
        w->resize(1200, 800);
        w->show(); // runs the show step
        QApplication::setActiveWindow(w.get());
        return w;
    }
    // Path of the ribbon layout file inside the company folder, which the main window reads at
    // construction and writes when a customisation is accepted.
    QString ribbonIni() const { return dir.filePath(QStringLiteral("ribbon.ini")); }

    QTemporaryDir dir;
    DataModuleMain dm;
};

} // namespace

// A list command opened twice must reuse its window, and the MDI tabs must follow the look the
// main window sets.
TEST_F(MainWindowTest, TheSameListCommandTwiceGivesOneWindowBroughtToFront)
{
    // The main window registers the real list windows as it is made; these stand-ins
    // replace them afterwards.
    auto w = newWindow();
    // Counts calls to the Clientes factory, so the test can prove that the repeated command did
    // not build a second window.
    int made = 0;
    // Registered after the window exists so these factories take the class names over. The owner
    // the window passes becomes the widget's parent.
    RegisterClass(QStringLiteral("TQDBFormListClientes"), [&made](QObject* owner) -> QObject* {
        ++made;
        auto* w = new QWidget(qobject_cast<QWidget*>(owner));
        w->setWindowTitle(QStringLiteral("Clientes"));
        return w;
    });
    RegisterClass(QStringLiteral("TQDBFormListPaises"), [](QObject* owner) -> QObject* {
        auto* w = new QWidget(qobject_cast<QWidget*>(owner));
        w->setWindowTitle(QStringLiteral("Países"));
        return w;
    });
    // The opened window becomes the current MDI subwindow; its widget is kept for identity checks.
    w->action(QStringLiteral("ActionListClientes"))->trigger();
    QWidget* customers = w->mdiArea()->currentSubWindow()->widget();
    w->action(QStringLiteral("ActionListPaises"))->trigger();
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);
    EXPECT_NE(w->mdiArea()->currentSubWindow()->widget(), customers);
    // The repeated trigger must find the open window by its class name and activate it, without
    // calling the factory.
    w->action(QStringLiteral("ActionListClientes"))->trigger(); // F5 again
    EXPECT_EQ(made, 1);
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(w->mdiArea()->currentSubWindow()->widget(), customers);
    // qGetClass looks up an open window by the class name it was registered under.
    EXPECT_EQ(w->qGetClass(QStringLiteral("TQDBFormListClientes")), customers);
    EXPECT_TRUE(w->IsWindowOpened(QStringLiteral("Países")));
    // IsWindowOpened compares exact titles: "Paises" without the accent does not match the
    // "Países" window.
    EXPECT_FALSE(w->IsWindowOpened(QStringLiteral("Paises")));
    EXPECT_EQ(w->action(QStringLiteral("ActionListClientes"))->shortcut(), QKeySequence(Qt::Key_F5));

    // Tabs 24 pixels high, movable, with a close button on the active one only.
    QTest::qWait(20);
    // The MDI area the window returns is an MdiArea, which exposes the tab bar it uses.
    QTabBar* tabs = static_cast<MdiArea*>(w->mdiArea())->tabBar();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_TRUE(tabs->isMovable());
    EXPECT_EQ(tabs->tabRect(0).height(), MdiArea::kTabHeight);
    // Only tabs that have a right-side close button are checked. The index is streamed into any
    // failure message.
    for (int i = 0; i < tabs->count(); ++i)
        if (QWidget* close = tabs->tabButton(i, QTabBar::RightSide))
            EXPECT_EQ(close->isVisible(), i == tabs->currentIndex()) << i;
}

// F1 looks for Ayuda.pdf and reports the path it tried when the file is absent.
TEST_F(MainWindowTest, F1WithoutTheHelpFileSaysWhichFileIsMissing)
{
    auto w = newWindow();
    // The key click only triggers the window's F1 shortcut once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Captures the text of the next modal message, which is answered automatically; it is read
    // through the pointer after the key click.
    auto text = answerNextModal();
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(*text, QStringLiteral("No se encuentra el archivo %1.").arg(dir.filePath(QStringLiteral("Ayuda.pdf"))));
    // Without a company folder the file is named all the same.
    dm.sPath.clear();
    auto none = answerNextModal();
    // runCommand takes the action name, so the same handler runs as for the F1 key.
    w->runCommand(QStringLiteral("ActionAyuda"));
    EXPECT_EQ(*none, QStringLiteral("No se encuentra el archivo Ayuda.pdf."));
}

// The startup reminder and the close question both route through the notes file qnotas.rtf in the
// company folder.
TEST_F(MainWindowTest, NotesAreShownAtStartAndOfferedAgainAtClose)
{
    const QString file = dir.filePath(QStringLiteral("qnotas.rtf"));
    // Rewrites the notes file. A failed ASSERT inside the lambda only leaves the lambda, not the
    // test.
    auto writeNotes = [&file](const QByteArray& rtf) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(rtf);
    };
    writeNotes("{\\rtf1\\ansi Llamar a Marta\\par}");
    auto w = newWindow();
    // The GUI host connects the startup sequence to this window. The sequence works on the company
    // folder and today's date.
    GuiStartupHost host(dm, *w);
    StartupSequence startup(dm, host, StartupEnvironment{dir.path(), QDate::currentDate(), {}});

    // At start the notes show; a line added there is kept when the user says so.
    QString shown;
    {
        // The first callback handles every modal window; the second answers each message box, here
        // with Yes to the save question. driver.boxes records the texts of the boxes.
        ModalDriver driver(
            [&shown](QWidget* modal, int) {
                // Only the notes window is edited. Any other modal is just closed.
                if (auto* notes = qobject_cast<NotesWindow*>(modal)) {
                    shown = notes->editor()->toPlainText();
                    // Moving to the end makes the insertion append to the existing line.
                    notes->editor()->moveCursor(QTextCursor::End);
                    notes->editor()->insertPlainText(QStringLiteral(" y a Pedro"));
                }
                ModalDriver::closeWindow(modal);
            },
            [](const QString&) { return QMessageBox::Yes; });
        // Runs the reminder modally; it returns after the notes window is closed and the save
        // question is answered.
        startup.remindNotes();
        EXPECT_EQ(shown, QStringLiteral("Llamar a Marta"));
        EXPECT_EQ(driver.boxes,
                  QStringList{QStringLiteral("¿Desea guardar los cambios en el archivo %1?").arg(file)});
    }
    // The saved file is read back from disk, so the check covers what was written, not what the
    // editor holds.
    QTextDocument saved;
    ASSERT_TRUE(loadNotes(file, saved).ok());
    EXPECT_EQ(saved.toPlainText(), QStringLiteral("Llamar a Marta y a Pedro"));

    // At close: Yes shows the notes and keeps the program running; No lets it close.
    const QString question =
        QStringLiteral("Tiene anotaciones en el bloc de notas de Velmora. ¿Desea revisar las anotaciones?.");
    // Yes is answered first. It refuses the close, which leaves the window alive for the No pass.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        int notesShown = 0;
        ModalDriver driver(
            [&notesShown](QWidget* modal, int) {
                notesShown += qobject_cast<NotesWindow*>(modal) != nullptr;
                ModalDriver::closeWindow(modal);
            },
            [answer](const QString&) { return answer; });
        // close() returns false when the user chose to review the notes, and true when No lets the
        // program end.
        EXPECT_EQ(w->close(), answer == QMessageBox::No);
        EXPECT_EQ(driver.boxes, QStringList{question});
        EXPECT_EQ(notesShown, answer == QMessageBox::Yes ? 1 : 0);
    }

    // Notes without text are never brought up.
    writeNotes("{\\rtf1\\ansi \\par }");
    // A second window over the same folder, now with notes that hold only an empty paragraph.
    auto next = newWindow();
    GuiStartupHost nextHost(dm, *next);
    StartupSequence nextStart(dm, nextHost, StartupEnvironment{dir.path(), QDate::currentDate(), {}});
    // Counts every modal window of any kind, so zero proves neither start-up nor close brought
    // anything up.
    int windows = 0;
    ModalDriver driver([&windows](QWidget* modal, int) {
        ++windows;
        ModalDriver::closeWindow(modal);
    });
    nextStart.remindNotes();
    EXPECT_TRUE(next->close());
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(driver.boxes, QStringList());
}

// The recent-files list of the notes window persists per company data folder.
TEST_F(MainWindowTest, NotesRecentFilesAreKeptInTheCompanysDataFolder)
{
    const QString a = dir.filePath(QStringLiteral("a.rtf")), b = dir.filePath(QStringLiteral("b.rtf"));
    for (const QString& f : {a, b}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("{\\rtf1\\ansi Nota\\par}");
    }
    {
        // The block destroys the first notes window, so the list the next one reads is what the
        // first left behind.
        NotesWindow notes(dm);
        notes.OpenFile(a);
        notes.OpenFile(b);
        // Reopening a moves it to the front without duplicating it: after a it is [a], after b it
        // is [b, a], and after a again it is [a, b].
        notes.OpenFile(a);
        EXPECT_EQ(notes.recentFiles(), (QStringList{a, b}));
    }
    // The next window, and only this company's, sees them.
    NotesWindow again(dm);
    EXPECT_EQ(again.recentFiles(), (QStringList{a, b}));
    QTemporaryDir other;
    // Repointing the data folder makes the next window read a different, empty list.
    dm.sPath = other.path();
    NotesWindow elsewhere(dm);
    EXPECT_TRUE(elsewhere.recentFiles().isEmpty());
}

// The notes command opens a new child window each time, and only the first loads qnotas.rtf.
TEST_F(MainWindowTest, BlocDeNotasOpensChildWindowsOnlyTheFirstWithTheNotesFile)
{
    QFile f(dir.filePath(QStringLiteral("qnotas.rtf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi Llamar a Marta\\par}");
    f.close();
    auto w = newWindow();
    // Returns the notes window in the i-th MDI subwindow, or null when there are fewer subwindows
    // or that one holds something else.
    auto notesAt = [&w](int i) {
        const auto subs = w->mdiArea()->subWindowList();
        return i < subs.size() ? qobject_cast<NotesWindow*>(subs[i]->widget()) : nullptr;
    };
    // Unlike list commands, a repeated ActionNotas does not reuse the open window: two triggers
    // give two children.
    w->runCommand(QStringLiteral("ActionNotas"));
    w->runCommand(QStringLiteral("ActionNotas"));
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 2);
    ASSERT_NE(notesAt(0), nullptr);
    ASSERT_NE(notesAt(1), nullptr);
    EXPECT_EQ(notesAt(0)->editor()->toPlainText(), QStringLiteral("Llamar a Marta"));
    EXPECT_EQ(notesAt(1)->editor()->toPlainText(), QString());
    // The caret's line and column in the first status panel.
    notesAt(0)->editor()->moveCursor(QTextCursor::End);
    EXPECT_EQ(notesAt(0)->StatusPanels[0]->text(), QStringLiteral(" Linea:   1   Columna:  15"));
    // Ctrl+S typed in the text saves the notes to their file.
    QApplication::setActiveWindow(w.get());
    notesAt(0)->editor()->setFocus();
    notesAt(0)->editor()->insertPlainText(QStringLiteral(" hoy"));
    QTest::keyClick(notesAt(0)->editor(), Qt::Key_S, Qt::ControlModifier);
    QTextDocument saved;
    ASSERT_TRUE(loadNotes(dir.filePath(QStringLiteral("qnotas.rtf")), saved).ok());
    EXPECT_EQ(saved.toPlainText(), QStringLiteral("Llamar a Marta hoy"));
    // "Salir" takes the child window away, not just its contents.
    notesAt(1)->ActionSalir->trigger();
    // Delivers pending deleteLater events so the subwindow list reflects the removal before it is
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
}

// The mail commands start xdg-email, and a failure to start it is reported.
TEST_F(MainWindowTest, MailCommandsOpenTheMailClient)
{
    // The InfoMail address read from cfg.ini in the company folder is the recipient for
    // ActionBuzon.
    QFile cfg(dir.filePath(QStringLiteral("cfg.ini")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("[Internet]\nInfoMail=info@velmora.example\n");
    cfg.close();
    auto w = newWindow();
    {
        // A FakeProgram named xdg-email records the argument list of each call made while this
        // block runs.
        test::FakeProgram xdgEmail(QStringLiteral("xdg-email"));
        // ActionEmail with no list in front passes only --utf8. ActionBuzon adds InfoMail as the
        // recipient and a subject ending in the program name.
        w->runCommand(QStringLiteral("ActionEmail"));
        w->runCommand(QStringLiteral("ActionBuzon"));
        ASSERT_EQ(xdgEmail.calls().size(), 2);
        // No list in front: no recipient, and never the placeholder "Email" as one.
        EXPECT_EQ(xdgEmail.calls()[0], (QStringList{QStringLiteral("--utf8")}));
        EXPECT_EQ(xdgEmail.calls()[1],
                  (QStringList{QStringLiteral("--utf8"), QStringLiteral("--to"), QStringLiteral("info@velmora.example"),
                               QStringLiteral("--subject"), QStringLiteral(" -  - Velmora 2016 vol 2")}));
    }
    // A mail client that cannot open is told, not taken for sent.
    test::FakeProgram refusing(QStringLiteral("xdg-email"), 4, QStringLiteral("xdg-email: sin cliente"));
    auto text = answerNextModal();
    w->runCommand(QStringLiteral("ActionEmail"));
    EXPECT_EQ(*text, QStringLiteral("No se puede abrir el programa de correo.\nxdg-email: sin cliente"));
}

// The default ribbon shows these tabs in this order, with icons and per-tab button styles.
TEST_F(MainWindowTest, RibbonShowsTheBuiltInTabsWithIconsAndKeepsVentanaHidden)
{
    auto w = newWindow();
    EXPECT_EQ(w->ribbon()->visibleTabNames(),
              (QStringList{QStringLiteral("Ventas"), QStringLiteral("Compras"), QStringLiteral("Utilidades"),
                           QStringLiteral("Informes"), QStringLiteral("Sistema"), QStringLiteral("Extras"),
                           QStringLiteral("Ayuda")}));
    // buttonFor returns null when the command has no button on the current tab or the quick-access
    // bar.
    QToolButton* customers = w->ribbon()->buttonFor(QStringLiteral("ActionListClientes"));
    ASSERT_NE(customers, nullptr);
    EXPECT_FALSE(customers->icon().isNull());
    // List buttons on the Ventas tab are large, with the text under the icon.
    EXPECT_EQ(customers->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_NE(w->ribbon()->buttonFor(QStringLiteral("ActionAyuda")), nullptr); // quick-access bar
    // After switching to Informes, its report buttons show the text beside the icon. The Ventas
    // buttons can no longer be found.
    w->ribbon()->setCurrentTab(QStringLiteral("Informes"));
    QToolButton* report = w->ribbon()->buttonFor(QStringLiteral("ActionInformeClientes"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(w->ribbon()->buttonFor(QStringLiteral("ActionListClientes")), nullptr);
}

// Edits made in the customise dialog reach the ribbon, are saved to ribbon.ini on OK and are read
// back by the next window.
TEST_F(MainWindowTest, CustomisationMovesAddsAndRemovesAndIsKeptInRibbonIni)
{
    auto w = newWindow();
    // The handler runs when the dialog opens. The cast skips any other modal that might appear.
    answerNextModal([](QWidget* modal) {
        auto* d = qobject_cast<RibbonCustomizeDialog*>(modal);
        if (!d)
            return;
        d->selectItem(QStringLiteral("BarArchivosVenta"), 1); // Clientes...
        d->moveSelected(-1);                                  // ...before Productos
        d->selectItem(QStringLiteral("BarCalendario"), 0);    // Agenda...
        d->moveSelected(-1);                                  // ...to the end of the previous group
        // A command picked from the list is inserted after the selected item, which is Clientes at
        // index 0 once the first move is done.
        d->selectCommand(QStringLiteral("ActionCalculadora"));
        d->selectItem(QStringLiteral("BarArchivosVenta"), 0);
        d->addSelected();                                     // after Clientes
        // Flips the size of the newly added item; the expected layout records Calculadora with
        // false.
        d->toggleLarge();
        // Removes the first item of BarSoporte, leaving one.
        d->selectItem(QStringLiteral("BarSoporte"), 0);
        d->removeSelected();
        d->selectCommand(QStringLiteral("ActionListClientes"));
        // Selecting the quick-access bar with index -1 makes addSelected append there, giving
        // [Ayuda, ListClientes].
        d->selectItem(RibbonCustomizeDialog::kQuickAccess, -1);
        d->addSelected();
        d->accept();
    });
    // Opens the dialog modally; the handler above drives it and accepts.
    w->customizeRibbon();
    const RibbonLayout l = w->ribbon()->ribbonLayout();
    // Clientes moved ahead of Productos, and Calculadora sits between them.
    const QList<RibbonItem> sales{{QStringLiteral("ActionListClientes"), true},
                                  {QStringLiteral("ActionCalculadora"), false},
                                  {QStringLiteral("ActionListProductos"), true}};
    EXPECT_EQ(l.group(QStringLiteral("BarArchivosVenta"))->items, sales);
    // Agenda, moved back from the start of BarCalendario, lands as the last item of the group
    // before it and leaves BarCalendario empty.
    EXPECT_EQ(l.group(QStringLiteral("BarDocumentosVenta"))->items.last().command, QStringLiteral("ActionListAgenda"));
    EXPECT_TRUE(l.group(QStringLiteral("BarCalendario"))->items.isEmpty());
    EXPECT_EQ(l.group(QStringLiteral("BarSoporte"))->items.size(), 1);
    EXPECT_EQ(l.quickAccess, (QStringList{QStringLiteral("ActionAyuda"), QStringLiteral("ActionListClientes")}));
    ASSERT_TRUE(QFile::exists(ribbonIni())); // written at OK

    // The next run starts from it.
    w.reset();
    auto next = newWindow();
    EXPECT_EQ(next->ribbon()->ribbonLayout(), l);
    // Cancel changes nothing.
    answerNextModal([](QWidget* modal) {
        if (auto* d = qobject_cast<RibbonCustomizeDialog*>(modal)) {
            d->reset();
            d->reject();
        }
    });
    next->customizeRibbon();
    EXPECT_EQ(next->ribbon()->ribbonLayout(), l);
}

// A read-only ribbon.ini still supplies the layout, and saving over it does not change what the
// next run reads.
TEST_F(MainWindowTest, ReadOnlyRibbonIniKeepsItsLayoutAcrossRuns)
{
    // The custom layout is the built-in default without the first item of BarArchivosVenta,
    // written to ribbon.ini through the file object that load returns.
    RibbonLayout custom = CommandTable::builtin().defaultLayout();
    ASSERT_TRUE(ribbon_edit::removeItem(custom, QStringLiteral("BarArchivosVenta"), 0));
    ASSERT_TRUE(RibbonLayoutFile::load(ribbonIni(), custom, CommandTable::builtin()).save(custom).ok());
    QFile::setPermissions(ribbonIni(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        auto w = newWindow();
        EXPECT_EQ(w->ribbon()->ribbonLayout(), custom);
        RibbonLayout moved = custom;
        // Moves BarListados item 0 to position 2, a layout that differs from the saved one.
        ASSERT_TRUE(ribbon_edit::moveItem(moved, QStringLiteral("BarListados"), 0, QStringLiteral("BarListados"), 2));
        w->ribbon()->setRibbonLayout(moved); // the user rearranges; the window closes and saves
        // The file is read-only, so the saved layout cannot change; the next window still reads
        // the custom one.
        w->saveRibbonLayout();
    }
    auto again = newWindow();
    EXPECT_EQ(again->ribbon()->ribbonLayout(), custom);
    QFile::setPermissions(ribbonIni(), QFile::ReadOwner | QFile::WriteOwner);
}

// The main window's input conventions act on any window, here a plain form.
TEST_F(MainWindowTest, EnterMovesToTheNextFieldExceptInMultiLineEditorsAndMarkedWidgets)
{
    auto w = newWindow(); // installs the conventions
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* notes = new QPlainTextEdit(&form);
    auto* address = new QLineEdit(&form);
    // keepsEnter marks the address box so Return stays with it.
    InputConventions::keepsEnter(address);
    for (QWidget* x : std::initializer_list<QWidget*>{first, second, notes, address})
        layout->addWidget(x);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    first->setFocus();
    // Return in a line edit moves the focus to the next field, and keypad Enter does the same.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), notes);
    // In a multi-line editor Return inserts a line break and the focus stays put.
    QTest::keyClicks(notes, QStringLiteral("uno"));
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("dos"));
    EXPECT_EQ(QApplication::focusWidget(), notes);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("uno\ndos"));
    address->setFocus();
    // The marked line edit gets Return itself: returnPressed fires once and the focus does not
    // move.
    QSignalSpy returned(address, &QLineEdit::returnPressed);
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), address);
}

// The wheel moves the current row of a list by whole notches rather than scrolling it.
TEST_F(MainWindowTest, WheelMovesTheFocusedRowOfAListOneRowPerNotch)
{
    auto w = newWindow();
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    list.setCurrentRow(1);
    list.show();
    // Sends a wheel event to the list's viewport with the given vertical angle delta, where 120 is
    // one notch and negative values scroll down.
    auto wheel = [&list](int delta) {
        QWheelEvent e(QPointF(5, 5), list.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &e);
    };
    // One notch down moves row 1 to row 2. Two notches up then move row 2 to row 0.
    wheel(-120);
    EXPECT_EQ(list.currentRow(), 2);
    wheel(240);
    EXPECT_EQ(list.currentRow(), 0);
    // Deltas build up: -60 alone moves nothing, and the second -60 completes a notch, moving row 0
    // to row 1.
    wheel(-60); // half a notch: nothing yet
    EXPECT_EQ(list.currentRow(), 0);
    wheel(-60);
    EXPECT_EQ(list.currentRow(), 1);
}

// Looks are loaded from skin files by name. A data-folder file overrides the program's own, and an
// unknown name keeps the current look.
TEST_F(MainWindowTest, LooksComeFromSkinFilesAndAMissingOneKeepsTheCurrentLook)
{
    auto w = newWindow();
    w->ChangeStyle(QStringLiteral("Oscuro"));
    EXPECT_EQ(w->skinInForce(), QStringLiteral("Oscuro"));
    // The Oscuro skin sets the application palette, checked through its Window colour.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x2b, 0x2d, 0x30));
    w->ChangeStyle(QStringLiteral("NoExiste"));
    EXPECT_EQ(w->skinInForce(), QStringLiteral("Oscuro"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x2b, 0x2d, 0x30));
    // A look in the data folder wins over the program's own of the same name.
    QFile f(dir.filePath(QStringLiteral("Claro.skinres")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Skin]\nStyle=Fusion\n[Palette]\nWindow=#fafafa\n");
    f.close();
    w->ChangeStyle(QStringLiteral("Claro"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xfa, 0xfa, 0xfa));
    // With an empty folder, loadSkin must find each look the program ships.
    for (const char* shipped : {"Sistema", "Claro", "Azul", "Oscuro", "AltoContraste"})
        EXPECT_TRUE(loadSkin(QString(), QString::fromLatin1(shipped), QPalette()).ok()) << shipped;
    // The application palette is shared by every later test, so the Sistema look is put back.
    w->ChangeStyle(QStringLiteral("Sistema"));
}

// A command shows the busy picture and cursor. The cursor goes as soon as the loop is idle, while
// the picture waits 1200 ms.
TEST_F(MainWindowTest, BusyIndicatorShowsForACommandAndLeaves1200msAfterIdle)
{
    auto w = newWindow();
    RegisterClass(QStringLiteral("TQDBFormListProveedores"), [](QObject* owner) -> QObject* {
        return new QWidget(qobject_cast<QWidget*>(owner));
    });
    w->show();
    // Opening the list sets an override cursor and shows the busy picture at once.
    w->action(QStringLiteral("ActionListProveedores"))->trigger();
    EXPECT_FALSE(w->busyPicture()->isHidden());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    velmora::test::runEventLoop(600);
    EXPECT_FALSE(w->busyPicture()->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the cursor comes back at once
    // After 600 + 900 = 1500 ms of idle loop, more than 1200 ms has passed, so the picture is
    // hidden.
    velmora::test::runEventLoop(900);
    EXPECT_TRUE(w->busyPicture()->isHidden());
}

TEST_F(MainWindowTest, StatusBarPanels)
{
    auto w = newWindow();
    w->show();
    // The short wait lets the status bar lay out at the new size.
    w->resize(1000, 700);
    QTest::qWait(20);
    EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("Velmora 2016 vol 2"));
    const int others = w->statusPanel(1)->width() + w->statusPanel(2)->width() + w->statusPanel(3)->width();
    // Panel 0 takes what remains: for a 1000-pixel window with panels 1 to 3 at 300 together, it
    // gets 1000 - 300 - 200 = 500.
    EXPECT_EQ(w->statusPanel(0)->width(), w->width() - others - 200);
}

// F7 spell-checks the focused editor through the main window's checker. The test is skipped where
// the Spanish dictionary is not installed.
TEST_F(MainWindowTest, F7ChecksTheSpellingOfTheFocusedEditor)
{
    const QString dic = QStringLiteral("/usr/share/hunspell/es_ES.dic");
    if (!QFile::exists(dic))
        GTEST_SKIP() << "no Spanish hunspell dictionary";
    auto w = newWindow();
    w->loadDictionaries({SpellDictionary{QStringLiteral("es_ES"), 3082, dic, QStringLiteral("/usr/share/hunspell/es_ES.aff"),
                                         false}},
                        true);
    // Blocks until the dictionaries are loaded, so F7 runs against a ready checker.
    w->spellChecker().waitUntilLoaded();
    QLineEdit edit;
    edit.setText(QStringLiteral("El clinete paga"));
    edit.show();
    edit.setFocus();
    // The dialog proposes a change for "clinete"; the user takes "cliente".
    QString asked;
    // In the spelling dialog the first line edit shows the questioned word and the second takes
    // the replacement. Cambiar applies it.
    answerNextModal([&asked](QWidget* modal) {
        auto* word = modal->findChild<QLineEdit*>();
        asked = word ? word->text() : QString();
        const QList<QLineEdit*> edits = modal->findChildren<QLineEdit*>();
        edits.value(1)->setText(QStringLiteral("cliente"));
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == u"Cambiar")
                b->click();
    });
    QApplication::setActiveWindow(&edit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    // A second capture takes the message shown when the check ends.
    auto done = answerNextModal();
    QTest::keyClick(&edit, Qt::Key_F7);
    EXPECT_EQ(asked, QStringLiteral("clinete"));
    EXPECT_EQ(edit.text(), QStringLiteral("El cliente paga"));
    EXPECT_EQ(*done, QStringLiteral("La revisión ortográfica ha terminado."));
}

// Ctrl+C in the calendar copies the date in short format, and the calculator evaluates typed keys.
TEST(AccessoryWindows, CalendarCopiesTheShortDateAndCalculatorTakesKeys)
{
    app();
    // Made without a parent and never deleted here, because closing it deletes it.
    auto* calendar = new CalendarWindow;
    calendar->calendar()->setSelectedDate(QDate(2016, 3, 7));
    calendar->show();
    QTest::keyClick(calendar->calendar()->focusWidget() ? calendar->calendar()->focusWidget() : calendar->calendar(),
                    Qt::Key_C, Qt::ControlModifier);
    // The short format follows the default locale, so the expected text is built the same way.
    EXPECT_EQ(QApplication::clipboard()->text(), QLocale().toString(QDate(2016, 3, 7), QLocale::ShortFormat));
    calendar->close(); // deletes itself

    CalculatorWindow calc;
    calc.show();
    // Typed keys build the expression, and Return evaluates 12*3 to 36.
    QTest::keyClicks(&calc, QStringLiteral("12*3"));
    QTest::keyClick(&calc, Qt::Key_Return);
    EXPECT_EQ(calc.display(), QStringLiteral("36"));
    EXPECT_EQ(calc.minimumSize(), calc.maximumSize()); // fixed size
}

// The configured money decimals must reach the product editor and the grid under the C locale.
TEST(MainWindowConfiguration, ConfiguredMoneyDecimalsReachTheProductEditorAndGridWhateverTheLocale)
{
    app();
    // A system without the Spanish locale (LANG=C.UTF-8).
    const QLocale systemLocale;
    QLocale::setDefault(QLocale::c());
    test::ListCompany company;
    ASSERT_TRUE(company.ok);
    // Three money decimals, so the value 649,125 only survives if the setting is applied.
    company.exec(QStringLiteral("UPDATE configuracion SET DecimalesMoneda = 3"));
    // The configuration query is reopened so the new setting is read.
    ASSERT_TRUE(company.dm.QueryConfiguracion().open(company.db()).ok());
    MainWindow w(company.dm);
    w.show();
    w.applyConfiguration();  // what start-up does once the main window stands

    QString typedShown, reopenedShown;
    // Replaces the modal run of record editors with this lambda, which drives the editor and
    // returns the dialog result.
    forms::TQDBFormList::setEditorRunner([&](forms::TQDBForm& editor) {
        editor.show();
        auto* precio = editor.findChild<forms::DBNumberEdit*>(QStringLiteral("DBEditPrecio"));
        EXPECT_NE(precio, nullptr);
        if (!precio)
            return int(QDialog::Rejected);
        // Mode code 1 is the branch the insert trigger below takes. The later edit trigger takes
        // the other branch and only reads the field.
        if (editor.modeCode() == 1) {
            precio->setFocus();
            QTest::keyClicks(precio, QStringLiteral("649,125"));
            EXPECT_TRUE(precio->commit().ok());
            precio->clearFocus();
            typedShown = precio->text();
        } else {
            reopenedShown = precio->text();
        }
        editor.hide();
        return int(QDialog::Accepted);
    });
    // Opening the product list makes it the current subwindow; its insert action then runs the
    // editor through the runner.
    w.action(QStringLiteral("ActionListProductos"))->trigger();
    ASSERT_NE(w.mdiArea()->currentSubWindow(), nullptr);
    auto* list = qobject_cast<forms::TQDBFormList*>(w.mdiArea()->currentSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    list->DataSetInsert1->trigger();

    // The stored price keeps all three decimals.
    EXPECT_EQ(company.count(QStringLiteral("SELECT COUNT(*) FROM PRODUCTOS WHERE Precio = 649.125")), 1);
    EXPECT_EQ(typedShown.toStdString(), "649,125 €");
    forms::ServerModeGridView* grid = list->cxGrid1ServerModeTableView1;
    // The grid column is found by the field name Precio, not by position.
    const int precioColumn = list->cxGrid1ServerModeDataSource->fieldIndex(QStringLiteral("Precio"));
    EXPECT_EQ(grid->model()->index(grid->focusedRow(), precioColumn).data().toString().toStdString(), "649,125 €");
    list->DataSetEdit1->trigger();
    EXPECT_EQ(reopenedShown.toStdString(), "649,125 €");

    // The runner, the qMoney decimals and the default locale are process-wide, so they are put
    // back for later tests.
    forms::TQDBFormList::setEditorRunner({});
    forms::EditRepository::shared().setMoneyDecimals(QStringLiteral("qMoney"), 2);
    QLocale::setDefault(systemLocale);
}
