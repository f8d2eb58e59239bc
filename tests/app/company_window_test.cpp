// The main window on a demo company, made by the program's own start-up: every ribbon
// command run as its button runs it, the reports previewed through their parameter
// forms, the busy picture after list commands, and Qt's own texts and number formats
// in the interface language.

#include "app/core/startup_sequence.h"
#include "app/ui/gui_startup_host.h"
#include "app/ui/main_window.h"
#include "data/data_module.h"
#include "data/schema/demo_data.h"
#include "forms/ui/products/form_actualizar_iva.h"
#include "forms/ui/products/form_actualizar_precios.h"
#include "forms/ui/qdbform_list.h"
#include "reports/ui/form_preview.h"
#include "reports/ui/parameter_form.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"
#include "tests/app/ui_test_support.h"
#include "tests/support/fake_program.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::test::app;
using velmora::test::ModalDriver;

namespace {

const QString kNotAvailable = QStringLiteral("Esta función no está disponible todavía.");
const QString kDone = QStringLiteral("Se ha completado el proceso con éxito.");
const QString kCloseWindows = QStringLiteral("Debe cerrar todas las ventanas antes de proceder.");

class CompanyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        // The machine's own locale plays no part: the program sets its own.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        // As main() does: scripts (the documents' f.fs among them) see this company.
        script::registerDataModule(script::TQScript::globalEnvironment(), dm);
        window = std::make_unique<MainWindow>(dm);
        host = std::make_unique<GuiStartupHost>(dm, *window);
        StartupEnvironment env;
        env.currentDir = dir.path();
        StartupSequence startup(dm, *host, env);
        ASSERT_TRUE(startup.prepareMainWindow());
        ASSERT_OK(insertDemoData(*dm.connection()));
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        if (window)
            window->mdiArea()->closeAllSubWindows();
    }
    QString caption(const QString& command) const
    {
        return dm.qLocalize(window->commands().find(command)->caption).trimmed();
    }

    QTemporaryDir dir;
    DataModuleMain dm;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiStartupHost> host;
};

// A parameter form runs its report once with what it shows, then is closed; each
// preview is kept with its number of pages.
struct ReportDriver {
    QStringList formCaptions;
    QList<int> previewPages;
    ModalDriver driver{[this](QWidget* w, int visit) {
        if (auto* form = qobject_cast<reports::ui::TQFormInforme*>(w)) {
            if (visit == 0) {
                formCaptions << form->windowTitle();
                form->findChild<QPushButton*>(QStringLiteral("ButtonAceptar"))->click();
                return;
            }
        } else if (auto* preview = qobject_cast<reports::ui::TFormPreview*>(w)) {
            previewPages << preview->pages().pageCount();
        }
        ModalDriver::closeWindow(w);
    }};
};

} // namespace

TEST_F(CompanyWindow, EveryReportCommandPreviewsThroughItsParameterForm)
{
    for (const CommandDef& command : window->commands().commands()) {
        if (command.kind != CommandKind::Report)
            continue;
        SCOPED_TRACE(command.name.toStdString());
        ReportDriver reports;
        window->runCommand(command.name);
        EXPECT_EQ(reports.driver.boxes, QStringList());
        EXPECT_EQ(reports.formCaptions, QStringList{caption(command.name)});
        ASSERT_EQ(reports.previewPages.size(), 1);
        EXPECT_GE(reports.previewPages[0], 1);
    }
}

TEST_F(CompanyWindow, EveryRibbonCommandWithAWindowOpensWithoutAnErrorOrNotAvailableBox)
{
    // Commands whose windows or services come with later work may still say so.
    const QStringList laterWork{
        QStringLiteral("ActionInformeImprimirN"),         QStringLiteral("ActionEnviarN"),
        QStringLiteral("ActionEmpresas")};
    const QStringList laterWorkTexts{kNotAvailable};
    // The mail commands open the user's mail client: a recording one here.
    test::FakeProgram xdgEmail(QStringLiteral("xdg-email"));
    // Handed to the desktop (help viewer, web browser), ending the program, or a web
    // engine, which its own test executable starts.
    const QStringList leftOut{QStringLiteral("ActionAyuda"), QStringLiteral("ActionSoporteRemoto"),
                              QStringLiteral("ActionSalir"), QStringLiteral("ActionQEplorer")};

    const CommandTable& table = window->commands();
    QStringList commands = table.defaultLayout().placedCommands() + table.defaultLayout().quickAccess
        + table.applicationMenu();
    commands.removeDuplicates();
    commands.removeAll(QStringLiteral("-"));
    int opened = 0;
    for (const QString& command : commands) {
        if (leftOut.contains(command))
            continue;
        SCOPED_TRACE(command.toStdString());
        ReportDriver answers;
        const bool windowsOpen = !window->mdiArea()->subWindowList().isEmpty();
        window->runCommand(command);
        if (command == u"ActionOptimizarBD" || command == u"ActionRestaurarCopia") {
            // Compaction and restore say why they wait while the lists opened before are
            // open; the restore's file dialog is cancelled.
            const QStringList expected = windowsOpen ? QStringList{kCloseWindows}
                : command == u"ActionOptimizarBD" ? QStringList{kDone} : QStringList();
            EXPECT_EQ(answers.driver.boxes, expected);
            continue;
        }
        if (laterWork.contains(command)) {
            for (const QString& text : answers.driver.boxes)  // the message, then what the desktop said
                EXPECT_TRUE(laterWorkTexts.contains(text.section(QLatin1Char('\n'), 0, 0))) << text.toStdString();
            continue;
        }
        EXPECT_EQ(answers.driver.boxes, QStringList());
        ++opened;
    }
    EXPECT_GE(opened, 14); // lists, reports and accessories of the ribbon
    EXPECT_EQ(xdgEmail.calls().size(), 2); // "Enviar un correo electrónico..." and "Buzón de sugerencias"
    // The list commands (the document lists among them), the agenda and the notes left
    // their windows open.
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 12);
}

TEST_F(CompanyWindow, DatabaseCommandsCopyRestoreAndCompactTheCompany)
{
    QTemporaryDir out;
    const QString chosen = out.filePath(QStringLiteral("copia"));
    QStringList titles, proposals;
    // Each file dialog is answered with `chosen`, or with the copy once it exists.
    const auto answerFileDialogs = [&](QWidget* w, int) {
        auto* files = qobject_cast<QFileDialog*>(w);
        if (!files) {
            ModalDriver::closeWindow(w);
            return;
        }
        titles << files->windowTitle();
        proposals << QFileInfo(files->selectedFiles().value(0)).fileName();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(files->acceptMode() == QFileDialog::AcceptSave ? chosen : chosen + QStringLiteral(".mdb"));
        QMetaObject::invokeMethod(files, "accept");
        if (files->isVisible()) // not taken: the test fails instead of waiting
            files->reject();
    };
    {
        ModalDriver driver(answerFileDialogs);
        window->runCommand(QStringLiteral("ActionCrearCopia"));
        EXPECT_EQ(driver.boxes, QStringList{kDone});
    }
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".mdb")));
    ASSERT_OK(dm.connection()->execute(QStringLiteral("DELETE FROM CLIENTES")));

    // With a customers window open, restore and compaction wait for it to close.
    window->runCommand(QStringLiteral("ActionListClientes"));
    for (const char* command : {"ActionRestaurarCopia", "ActionOptimizarBD"}) {
        ModalDriver driver(answerFileDialogs);
        window->runCommand(QString::fromLatin1(command));
        EXPECT_EQ(driver.errors, QStringList{kCloseWindows}) << command;
    }
    window->mdiArea()->closeAllSubWindows();
    {
        ModalDriver driver(answerFileDialogs, [](const QString&) { return QMessageBox::Yes; });
        window->runCommand(QStringLiteral("ActionRestaurarCopia"));
        EXPECT_EQ(driver.boxes, (QStringList{QStringLiteral("¿Está seguro que desea reemplazar la base de datos actual?"), kDone}));
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Crear copia de seguridad"), QStringLiteral("Restaurar copia de seguridad")}));
    EXPECT_EQ(proposals.value(0), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb"));
    {
        ModalDriver driver;
        window->runCommand(QStringLiteral("ActionOptimizarBD"));
        EXPECT_EQ(driver.boxes, QStringList{kDone});
    }
    // The restored customers, in a list opened on the reopened connection.
    EXPECT_GT(dm.connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))->toInt(), 0);
    ModalDriver driver;
    window->runCommand(QStringLiteral("ActionListClientes"));
    EXPECT_EQ(driver.boxes, QStringList());
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
}

TEST_F(CompanyWindow, BusyPictureLeavesAfterListCommandsAsAfterRibbonCommands)
{
    auto idleLong = [] { velmora::test::runEventLoop(BusyIndicator::kHideDelayMs + 400); };
    window->action(QStringLiteral("ActionListClientes"))->trigger();
    auto* list = qobject_cast<forms::TQDBFormList*>(window->mdiArea()->currentSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    idleLong();
    ASSERT_TRUE(window->busyPicture()->isHidden());

    // "Buscar" again, then "Crear" with its editor closed by Cancel.
    list->ActionRefrescar->trigger();
    EXPECT_FALSE(window->busyPicture()->isHidden());
    idleLong();
    EXPECT_TRUE(window->busyPicture()->isHidden());
    {
        // Cancel, and No to saving the new record.
        ModalDriver cancel({}, [](const QString&) { return QMessageBox::No; });
        list->DataSetInsert1->trigger();
        EXPECT_TRUE(cancel.errors.isEmpty());
    }
    EXPECT_FALSE(window->busyPicture()->isHidden());
    idleLong();
    EXPECT_TRUE(window->busyPicture()->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CompanyWindow, QtsOwnTextsAndNumbersSpeakTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* number; // 12345.5 with two decimals
        const char* lookIn; // the file dialog's "Look in:"
        const char* ok;
    };
    const Case cases[] = {
        {"Español", "12.345,50", "Ver en:", "Aceptar"},
        {"Deutsch", "12.345,50", "Suchen in:", "OK"},
        {"English", "12,345.50", "Look in:", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_OK(dm.SetLocalize(QString::fromUtf8(c.language)));
        EXPECT_EQ(QLocale().toString(12345.5, 'f', 2), QString::fromUtf8(c.number));
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QString::fromUtf8(c.lookIn));
        QDialogButtonBox buttons(QDialogButtonBox::Ok);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')), QString::fromUtf8(c.ok));
    }
}

TEST_F(CompanyWindow, ProductToolsOpenFromTheirCommandsAndNoOrEscapeChangeNothing)
{
    auto snapshot = [this] {
        auto q = dm.connection()->select(QStringLiteral(
            "SELECT ID_PRODUCTOS, Precio, IVA, TOTAL FROM PRODUCTOS ORDER BY ID_PRODUCTOS"));
        QStringList rows;
        while (q && q->next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q->value(0).toString(), q->value(1).toString(),
                                                      q->value(2).toString(), q->value(3).toString());
        return rows + QStringList{dm.QueryConfiguracion().text(QStringLiteral("IVAGeneral"))};
    };
    const QStringList before = snapshot();
    ASSERT_GT(before.size(), 1);
    struct Case {
        const char* command;
        const char* caption;
        const char* confirmation;
    };
    const Case cases[] = {
        {"ActionInformeActualizarIVA", "Actualizar IVA de productos", "Esta herramienta asigna un nuevo tipo de IVA"},
        {"ActionInformeActualizarPrecios", "Actualizar precios", "Esta herramienta aumenta o disminuye el precio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QStringList windows;
        // Actualizar answered No, then Escape.
        ModalDriver driver(
            [&](QWidget* w, int visit) {
                if (visit == 0) {
                    windows << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
                    w->findChild<QPushButton*>(QStringLiteral("ButtonActualizar"))->click();
                    return;
                }
                QTest::keyClick(w, Qt::Key_Escape);
            },
            [](const QString&) { return QMessageBox::No; });
        window->runCommand(QString::fromLatin1(c.command));
        const QString tool = QString::fromLatin1(c.command) == u"ActionInformeActualizarIVA"
                                 ? QStringLiteral("velmora::forms::TFormActualizarIVA ")
                                 : QStringLiteral("velmora::forms::TFormActualizarPrecios ");
        EXPECT_EQ(windows, QStringList{tool + QString::fromUtf8(c.caption)});
        ASSERT_EQ(driver.boxes.size(), 1);
        EXPECT_TRUE(driver.boxes[0].startsWith(QString::fromUtf8(c.confirmation))) << driver.boxes[0].toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(snapshot(), before);
    }
}
