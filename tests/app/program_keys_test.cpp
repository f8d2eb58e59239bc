// The main window over a demo company with the real list windows, opened by their
// ribbon commands: the program's keys reach the main window while a list has the focus
// and stay with an editor while one is open; Enter acts in dialogs and moves on in data
// editors.

#include "app/ui/main_window.h"
#include "app/ui/ribbon/ribbon_customize_dialog.h"
#include "forms/server_mode_source.h"
#include "forms/ui/generic_query_form.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/qdbform_list.h"
#include "forms/ui/server_mode_grid_view.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/on_modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>

using namespace velmora;
using forms::TQDBForm;
using forms::TQDBFormList;
using test::enterClosed;
using test::onModal;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "program_keys_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the web engine linked into the program tears down its GL state in
    // Qt's post routines, which must not run from static destructors at exit.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class ProgramKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(company.ok);
        // The demo's scheduled invoices are not due: their message box would wait for
        // an answer these tests do not give.
        ASSERT_TRUE(company.dm.connection()->execute(QStringLiteral("UPDATE INGRESOS_PROGRAMADOS SET Fecha = :F"),
                                                     {{QStringLiteral("F"), QDateTime(QDate(2099, 1, 1), QTime(0, 0))}}).ok());
        window = std::make_unique<MainWindow>(company.dm);
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The list of a ribbon command, with its grid focused as the program leaves it.
    TQDBFormList* openList(const char* command)
    {
        window->action(QString::fromLatin1(command))->trigger();
        TQDBFormList* list = activeList();
        if (!list)
            return nullptr;
        QWidget* grid = list->cxGrid1ServerModeTableView1;
        (void)QTest::qWaitFor([grid] { return grid->hasFocus(); }, 1000);
        return list;
    }

    TQDBFormList* activeList() const
    {
        QMdiSubWindow* sub = window->mdiArea()->currentSubWindow();
        return sub ? qobject_cast<TQDBFormList*>(sub->widget()) : nullptr;
    }

    // The grid of the active list with the focus again (a closed message box leaves the
    // offscreen platform without an active window).
    QWidget* refocusedList()
    {
        QApplication::setActiveWindow(window.get());
        activeList()->setFocus();
        return activeList()->cxGrid1ServerModeTableView1;
    }

    QString activeListClass() const
    {
        TQDBFormList* list = activeList();
        return list ? QString::fromLatin1(list->metaObject()->className()).section(QStringLiteral("::"), -1)
                    : QString();
    }

    test::ListCompany company{false, true};
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(ProgramKeys, MainWindowKeysWorkFromAListAndAnOpenEditorKeepsItsOwn)
{
    TQDBFormList* customers = openList("ActionListClientes");
    ASSERT_NE(customers, nullptr);
    ASSERT_TRUE(customers->cxGrid1ServerModeTableView1->hasFocus());

    // Each list key from whatever list has the focus.
    const std::pair<Qt::Key, const char*> lists[] = {{Qt::Key_F2, "TQDBFormListProductos"},
                                                     {Qt::Key_F3, "TQDBFormListProveedores"},
                                                     {Qt::Key_F4, "TQDBFormListGastos"},
                                                     {Qt::Key_F6, "TQDBFormListIngresos"},
                                                     {Qt::Key_F5, "TQDBFormListClientes"}};
    for (const auto& [key, opens] : lists) {
        QTest::keyClick(refocusedList(), key);
        EXPECT_EQ(activeListClass().toStdString(), opens) << QKeySequence(key).toString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this] { return activeList()->cxGrid1ServerModeTableView1->hasFocus(); }, 1000));
    }

    ASSERT_EQ(activeListClass(), QStringLiteral("TQDBFormListClientes"));
    QWidget* grid = refocusedList();
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(customers->focusedCellText().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), customers->focusedCellText());

    bool customizing = false;
    onModal<RibbonCustomizeDialog>([&customizing](RibbonCustomizeDialog* d) {
        customizing = true;
        d->reject();
    });
    QTest::keyClick(grid, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(customizing);

    // With the editor open, F2 arranges its layout and the list keys wait.
    const int windows = int(window->mdiArea()->subWindowList().size());
    bool arranging = false;
    int windowsWithEditor = -1;
    onModal<TQDBForm>([&](TQDBForm* editor) {
        ASSERT_TRUE(editor->dxLayoutControl->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        arranging = editor->dxLayoutControl->customizing();
        editor->dxLayoutControl->finishCustomization();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        windowsWithEditor = int(window->mdiArea()->subWindowList().size());
        editor->reject();
    });
    QTest::keyClick(grid, Qt::Key_Return); // Modificar
    EXPECT_TRUE(arranging);
    EXPECT_EQ(windowsWithEditor, windows);
}

TEST_F(ProgramKeys, EnterActsInDialogsAndMovesToTheNextFieldInDataEditors)
{
    TQDBFormList* countries = openList("ActionListPaises");
    ASSERT_NE(countries, nullptr);
    QWidget* grid = countries->cxGrid1ServerModeTableView1;
    forms::ServerModeSource* rows = countries->cxGrid1ServerModeDataSource;
    const int all = rows->rowCount();
    ASSERT_GT(all, 1);

    // The advanced search (Ctrl+F): Enter in its text box searches.
    bool searched = false;
    onModal<forms::TFormGenericQuery>([&searched](forms::TFormGenericQuery* search) {
        QTest::keyClicks(search->EditSearch, QStringLiteral("Francia"));
        searched = enterClosed(search);
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(searched);
    EXPECT_EQ(rows->rowCount(), 1);
    countries->Refrescar();

    // The save dialog of the export: Enter in the name box saves.
    const QString file = company.dir.filePath(QStringLiteral("paises"));
    bool saved = false;
    onModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(file);
        saved = enterClosed(dialog);
    });
    countries->ActionExcel->trigger();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".xlsx")));

    // A record editor is a data editor: Enter goes from one field to the next.
    bool movedOn = false;
    onModal<TQDBForm>([&movedOn](TQDBForm* editor) {
        QWidget* first = QApplication::focusWidget();
        QTest::keyClick(first, Qt::Key_Return);
        movedOn = editor->isVisible() && QApplication::focusWidget() != first &&
                  editor->isAncestorOf(QApplication::focusWidget());
        editor->reject();
    });
    QTest::keyClick(grid, Qt::Key_Return); // Modificar
    EXPECT_TRUE(movedOn);

    // The same editor showing a record for deletion is a confirmation: Enter deletes.
    bool confirmed = false;
    onModal<TQDBForm>([&confirmed](TQDBForm* editor) { confirmed = enterClosed(editor); });
    countries->DataSetDelete1->trigger();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(rows->rowCount(), all - 1);
}
