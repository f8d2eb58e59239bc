// The receipts window opened by the main window's command "Impresión de recibos" on a
// demo company started as the program starts it: the search and its marks, receipts
// printed as one job after one printer dialog, the free receipt through the receipt
// report, and the SEPA page writing a file the schema accepts, or saying what it
// refuses.

#include "app/core/startup_sequence.h"
#include "app/ui/gui_startup_host.h"
#include "app/ui/main_window.h"
#include "banking/ui/form_recibos.h"
#include "banking/ui/free_receipt_page.h"
#include "banking/ui/receipt_list_model.h"
#include "banking/ui/receipts_search_page.h"
#include "banking/ui/sepa_page.h"
#include "data/data_module.h"
#include "data/schema/demo_data.h"
#include "forms/ui/db_date_edit.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_text_controls.h"
#include "reports/ui/form_preview.h"
#include "tests/app/ui_test_support.h"
#include "tests/banking/sepa_test_support.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::banking::ui::ReceiptListModel;
using velmora::banking::ui::TFormRecibos;
using velmora::test::app;
using velmora::test::ModalDriver;

namespace {

// Passed to insertDemoData in SetUp so the seeded rows do not depend on the real clock; the SEPA
// test sets its own presentation date separately, and that page's default date still follows
// QDate::currentDate.
const QDate kToday(2026, 12, 15);

// Extracts a PDF's text by running pdftotext with -layout and "-" as output, so the text comes
// back on standard output; it waits up to a minute. If the tool is missing or fails, the result is
// empty, and the callers' contains checks then fail with the empty text printed.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Keeps only the digits, so an amount compares whatever its thousands separator, decimal point or
// currency sign: "1.234,50 €" becomes "123450".
QString digitsOnly(QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9]"))); }

// Each test gets a fresh company folder (dir), a separate folder for the PDFs and XML it writes
// (out), one data module shared by the main window and the startup host, and the lists of message
// boxes and errors seen while the receipts window was open.
class ReceiptsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before any widget is built. The C locale is then made the default, so typed and
        // printed amounts use '.' as decimal point, as the free-receipt test relies on.
        app();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        // The window and host take dm by reference and are built before the startup sequence. The
        // demo rows and the corrective invoice are inserted only after prepareMainWindow
        // succeeded, because they go through dm's connection.
        window = std::make_unique<MainWindow>(dm);
        host = std::make_unique<GuiStartupHost>(dm, *window);
        StartupEnvironment env;
        env.currentDir = dir.path();
        StartupSequence startup(dm, *host, env);
        ASSERT_TRUE(startup.prepareMainWindow());
        ASSERT_OK(insertDemoData(*dm.connection(), kToday));
        // The demo company's settings, as a start on its folder reads them.
        ASSERT_OK(dm.QueryConfiguracion().open(*dm.connection()));
        // An unpaid corrective invoice: "Pendientes" would list it if it let one through.
        ASSERT_OK(dm.connection()->execute(QStringLiteral(
            "INSERT INTO INGRESOS (ID_INGRESOS, Fecha, ID_CLIENTES, Nombre, ID_FORMAS_PAGO, NumeroCuenta, TOTAL, "
            "Pagado, Rectificativa) VALUES ('26RA00001', #2026-12-01#, '010', 'Ferretería Hermanos Pardo, S.L.', "
            "'04', 'ES9720959387422795823848', -50, false, true)")));
        // Shown and made active so that setFocus and the simulated key clicks inside the modal
        // windows act as they would for a user.
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // Runs a query and returns its first column as strings, in result order. A failed query adds a
    // test failure and returns an empty list, which the callers' size assertions then reject.
    QStringList column(const QString& sql)
    {
        QStringList values;
        auto q = dm.connection()->select(sql);
        EXPECT_TRUE(q.ok());
        while (q.ok() && q->next())
            values << q->value(0).toString();
        return values;
    }

    // Reads the receipt numbers the search grid shows, top to bottom, from the model's Numero
    // column, for comparison with the SQL lists.
    static QStringList listed(banking::ui::ReceiptsSearchPage* page)
    {
        QStringList numbers;
        auto* model = page->GridVencimientos->model();
        for (int r = 0; r < model->rowCount(); ++r)
            numbers << model->index(r, ReceiptListModel::Numero).data().toString();
        return numbers;
    }

    // Runs the ribbon command; `act` gets the receipts window once it is up, `other`
    // every other modal window (message boxes are answered OK and kept in `boxes`).
    void openReceipts(const std::function<void(TFormRecibos*)>& act,
                      const std::function<void(QWidget*)>& other = {})
    {
        // opened proves the receipts window really appeared. Any modal window that is not the
        // receipts window goes to `other` if given, or is closed.
        bool opened = false;
        ModalDriver driver{[&](QWidget* w, int visit) {
            if (auto* form = qobject_cast<TFormRecibos*>(w)) {
                // The driver may visit the receipts window more than once; only the first visit
                // runs `act`. Every visit ends in reject, so runCommand can return.
                if (visit == 0) {
                    opened = true;
                    act(form);
                }
                form->reject();
                return;
            }
            if (other)
                other(w);
            else
                ModalDriver::closeWindow(w);
        }};
        // runCommand returns only after the driver has closed the receipts window. The texts the
        // driver collected are then copied into the fixture for the checks that follow.
        window->runCommand(QStringLiteral("ActionInformeRecibos"));
        EXPECT_TRUE(opened);
        boxes = driver.boxes;
        errors = driver.errors;
    }

    QTemporaryDir dir;
    QTemporaryDir out;
    DataModuleMain dm;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiStartupHost> host;
    QStringList boxes;
    QStringList errors;
};

} // namespace

// The SQL lists are ordered by Fecha, then ID_INGRESOS, the order the grid must match. Each of
// them excludes corrective invoices, so the unpaid corrective invoice from SetUp must never be
// listed.
TEST_F(ReceiptsWindow, SearchesMarksAndPrintsTheMarkedReceiptsAfterOnePrinterDialog)
{
    const QStringList pending = column(QStringLiteral(
        "SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false AND Pagado = false ORDER BY Fecha, ID_INGRESOS"));
    const QStringList all = column(QStringLiteral(
        "SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY Fecha, ID_INGRESOS"));
    // The pending total as whole cents, rounded, for example 1234.5 becomes 123450, so it can be
    // compared with the digits of LabelSuma. This assumes the label shows two decimals.
    const qint64 pendingCents = qRound64(
        column(QStringLiteral("SELECT SUM(TOTAL) FROM INGRESOS WHERE Rectificativa = false AND Pagado = false"))
            .value(0)
            .toDouble()
        * 100);
    const QStringList november = column(QStringLiteral(
        "SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false AND Fecha >= #2026-11-01# AND "
        "Fecha <= #2026-11-30# ORDER BY Fecha, ID_INGRESOS"));
    ASSERT_GE(pending.size(), 2);
    ASSERT_GT(all.size(), pending.size());
    ASSERT_FALSE(november.isEmpty());
    ASSERT_LT(november.size(), all.size());

    const QString printed = out.filePath(QStringLiteral("recibos.pdf"));
    int printDialogs = 0;
    openReceipts(
        [&](TFormRecibos* form) {
            auto* page = form->TabSheetRecibos;
            // The caption as the translation table writes it.
            EXPECT_EQ(form->windowTitle().toLower(), QStringLiteral("impresión de recibos"));
            // Before any search, "Pendientes" is the default, and printing and SEPA stay disabled
            // until a search fills the grid.
            EXPECT_FALSE(form->sepaTabVisible());
            EXPECT_TRUE(page->RadioButtonPendientes->isChecked());
            EXPECT_FALSE(page->ButtonImprimir->isEnabled());
            EXPECT_FALSE(page->ButtonSEPA->isEnabled());

            page->ButtonBuscar->click();
            EXPECT_EQ(listed(page), pending);
            EXPECT_TRUE(page->ButtonImprimir->isEnabled());
            EXPECT_TRUE(page->ButtonSEPA->isEnabled());
            // LabelCuenta shows the row count as a plain number.
            EXPECT_EQ(page->LabelCuenta->text(), QString::number(pending.size()));
            EXPECT_EQ(digitsOnly(page->LabelSuma->text()), QString::number(pendingCents));

            page->RadioButtonTodos->click();
            page->ButtonBuscar->click();
            EXPECT_EQ(listed(page), all);

            // A month typed into the empty date editors, then cleared again.
            for (auto [edit, text] : {std::pair{page->DateEditInicial, "01/11/2026"},
                                      std::pair{page->DateEditFinal, "30/11/2026"}}) {
                edit->setFocus();
                QTest::keyClicks(edit, QString::fromLatin1(text));
                page->ButtonBuscar->setFocus(); // leaving the editor
            }
            page->ButtonBuscar->click();
            EXPECT_EQ(listed(page), november);
            // Select-all plus Delete empties both editors again, so the next search has no date
            // bounds.
            for (forms::DBDateEdit* edit : {page->DateEditInicial, page->DateEditFinal}) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
            }
            page->RadioButtonPendientes->click();
            page->ButtonBuscar->click();
            EXPECT_EQ(listed(page), pending);

            // Nothing marked prints nothing.
            page->ButtonDesmarcarTodos->click();
            page->ButtonImprimir->click();
            EXPECT_EQ(printDialogs, 0);

            // Every receipt but the first, straight to the printer.
            page->ButtonMarcarTodos->click();
            // Row 0 is unticked through the model's CheckStateRole, the path a click on its check
            // box takes. setData must accept it. With preview off, printing goes straight to the
            // printer dialog.
            auto* model = page->GridVencimientos->model();
            EXPECT_TRUE(model->setData(model->index(0, ReceiptListModel::Imprimir), Qt::Unchecked, Qt::CheckStateRole));
            page->CheckBoxVistaPrevia->setChecked(false);
            page->ButtonImprimir->click();
        },
        [&](QWidget* w) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(w)) {
                ++printDialogs;
                // The chosen printer is redirected to a PDF file in out, so the printed text can
                // be read back.
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(printed);
                // done() keeps the printer as set here; accept() would take the
                // dialog's own choices.
                dialog->done(QDialog::Accepted);
                return;
            }
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
            ModalDriver::closeWindow(w);
        });

    // The single box comes from the empty print. One printer dialog for every marked receipt means
    // they went out as one job.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("No hay ningún recibo marcado.")});
    EXPECT_EQ(printDialogs, 1);
    const QString text = pdfText(printed);
    EXPECT_FALSE(text.contains(pending[0])) << text.toStdString();
    for (const QString& number : pending.mid(1))
        EXPECT_TRUE(text.contains(number)) << number.toStdString() << "\n" << text.toStdString();
    // The marks never reach the database.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE Pagado = false")).value(0).toInt(),
              pending.size() + 1);
}

TEST_F(ReceiptsWindow, FreeReceiptPrintsThroughTheReceiptReport)
{
    const QString customer = QStringLiteral("Jordi Puig Soler");
    // The customer's stored address, which ButtonVer has to copy into EditDireccion.
    const QString address = column(QStringLiteral("SELECT Direccion FROM CLIENTES WHERE Nombre = 'Jordi Puig Soler'")).value(0);
    ASSERT_FALSE(address.isEmpty());
    const QString pdf = out.filePath(QStringLiteral("libre.pdf"));
    int previews = 0;
    openReceipts(
        [&](TFormRecibos* form) {
            // Page index 1 of PageControl is the free receipt page.
            form->PageControl->setCurrentIndex(1);
            auto* page = form->TabSheetReciboLibre;
            QTest::keyClicks(page->EditNumero, QStringLiteral("RL-0007"));
            page->EditImporte->setFocus();
            // 1234.5 typed with the locale's decimal point, '.' under the C locale set in SetUp.
            QTest::keyClicks(page->EditImporte, QStringLiteral("1234") + QLocale().decimalPoint() + QStringLiteral("5"));
            QTest::keyClicks(page->ComboBoxCliente->lineEdit(), customer);
            // ButtonVer fills the address and opens the receipt report preview. The other handler
            // exports that preview to a PDF and closes it.
            page->ButtonVer->click();
            EXPECT_EQ(page->EditDireccion->text(), address);
        },
        [&](QWidget* w) {
            if (auto* preview = qobject_cast<reports::ui::TFormPreview*>(w)) {
                ++previews;
                EXPECT_OK(preview->exportTo(1, pdf));
                preview->reject();
                return;
            }
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
            ModalDriver::closeWindow(w);
        });
    // No error box while the window was open, and exactly one preview.
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(previews, 1);
    const QString text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("RL-0007"), customer, address})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // "123450" among the digits shows that 1234.5 was printed with two decimals, whatever
    // separators the report uses.
    EXPECT_TRUE(digitsOnly(text).contains(QStringLiteral("123450"))) << text.toStdString();
}

TEST_F(ReceiptsWindow, SepaPageWritesAFileTheSchemaAcceptsAndSaysWhatItRefuses)
{
    const QStringList pending = column(QStringLiteral(
        "SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false AND Pagado = false ORDER BY Fecha, ID_INGRESOS"));
    ASSERT_GE(pending.size(), 2);

    // What the save dialog is answered with, one entry per "Continuar" that gets there.
    struct Save {
        QString file;
        QString filter; // the entry to choose; empty keeps the preselected one
    };
    QList<Save> saves;
    QStringList offeredFilters, offeredNames, captions;
    // Records each save dialog's caption, preselected filter and offered file name, then answers
    // with the next queued Save. A file dialog with nothing queued, or any other window, fails the
    // test, so a "Continuar" that must not reach the dialog is checked too.
    auto saveDialog = [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || saves.isEmpty()) {
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
            ModalDriver::closeWindow(w);
            return;
        }
        captions << dialog->windowTitle();
        offeredFilters << dialog->selectedNameFilter();
        offeredNames << QFileInfo(dialog->selectedFiles().value(0)).fileName();
        const Save save = saves.takeFirst();
        if (!save.filter.isEmpty())
            dialog->selectNameFilter(save.filter);
        dialog->setDirectory(QFileInfo(save.file).absolutePath());
        // What the user types into the name box (selectFile leaves a focused box alone).
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFileInfo(save.file).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
    };
    auto file = [&](const char* name) { return out.filePath(QString::fromLatin1(name)); };

    openReceipts(
        [&](TFormRecibos* form) {
            auto* list = form->TabSheetRecibos;
            auto* sepa = form->TabSheetSEPA;
            list->ButtonBuscar->click();
            ASSERT_EQ(listed(list), pending);

            // The tab shows only while its page is shown.
            list->ButtonSEPA->click();
            EXPECT_TRUE(form->sepaTabVisible());
            EXPECT_EQ(form->PageControl->currentWidget(), sepa);
            EXPECT_EQ(sepa->EditPresentador->text(), QStringLiteral("SOLUCIONES OFIMÁTICAS DEL TAJO, S.L."));
            EXPECT_EQ(sepa->EditNIF->text(), QStringLiteral("B86123452"));
            EXPECT_EQ(sepa->EditSufijo->text(), QStringLiteral("000"));
            EXPECT_EQ(sepa->EditIBAN->text(), QStringLiteral("ES9121000418450200051332"));
            EXPECT_EQ(sepa->DateEditPresentacion->date(), QDate::currentDate());
            EXPECT_EQ(sepa->ComboBoxAdeudo->currentText(), QStringLiteral("OOFF"));
            EXPECT_EQ(sepa->ComboBoxEsquema->currentText(), QStringLiteral("COR1"));
            // Moving to another page hides the tab again. Cancelar returns to the list page and
            // hides it too.
            form->PageControl->setCurrentIndex(1);
            EXPECT_FALSE(form->sepaTabVisible());
            list->ButtonSEPA->click();
            sepa->ButtonCancelar->click();
            EXPECT_EQ(form->PageControl->currentWidget(), list);
            EXPECT_FALSE(form->sepaTabVisible());

            // A creditor NIF with a wrong check letter: no file.
            list->ButtonSEPA->click();
            // A wrong check letter. The queued answer must still be consumed, since saves ends
            // empty and a leftover entry would have named the next file. Yet nif.xml must not
            // exist, and the first box must name the NIF. The correct NIF is restored afterwards.
            sepa->EditNIF->setText(QStringLiteral("B86123453"));
            saves << Save{file("nif.xml"), {}};
            sepa->ButtonContinuar->click();
            sepa->EditNIF->setText(QStringLiteral("B86123452"));

            // The preselected COR1 entry writes COR1.
            sepa->DateEditPresentacion->setDate(QDate(2026, 12, 20));
            saves << Save{file("cor1.xml"), {}};
            sepa->ButtonContinuar->click();

            // The dialog's "Norma 58" entry, not the scheme field, makes the Norma 58 file.
            saves << Save{file("norma58.xml"), QStringLiteral("Norma 58 (*.xml)")};
            sepa->ButtonContinuar->click();

            // A customer without an account: the message names the invoice.
            ASSERT_OK(dm.connection()->execute(
                QStringLiteral("UPDATE INGRESOS SET NumeroCuenta = NULL WHERE ID_INGRESOS = :ID"), {{QStringLiteral("ID"), pending[1]}}));
            saves << Save{file("sin-iban.xml"), {}};
            sepa->ButtonContinuar->click();

            // Nothing marked: no dialog, no file.
            sepa->ButtonCancelar->click();
            list->ButtonDesmarcarTodos->click();
            list->ButtonSEPA->click();
            sepa->ButtonContinuar->click();
        },
        saveDialog);

    // All four queued answers were used, so four save dialogs were shown. The first one offered
    // the COR1 filter and the name SEPA19.xml.
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(captions.value(0), QStringLiteral("Guardar recibos en archivo"));
    EXPECT_EQ(offeredFilters.value(0), QStringLiteral("SEPA COR1 xml (*.xml)"));
    EXPECT_EQ(offeredNames.value(0), QStringLiteral("SEPA19.xml"));
    // Five boxes, in the order the steps above produced them.
    ASSERT_EQ(boxes.size(), 5) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("B86123453"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(file("cor1.xml"))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[2].contains(file("norma58.xml"))) << boxes[2].toStdString();
    EXPECT_TRUE(boxes[3].contains(pending[1])) << boxes[3].toStdString();
    EXPECT_TRUE(boxes[4].contains(QStringLiteral("No hay ninguna factura seleccionada"))) << boxes[4].toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("nif.xml")));
    EXPECT_FALSE(QFileInfo::exists(file("sin-iban.xml")));

    for (const char* name : {"cor1.xml", "norma58.xml"}) {
        SCOPED_TRACE(name);
        QFile written(file(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        bool skipped = false;
        // An empty string means the schema reported no error. The skipped flag is filled but not
        // checked.
        EXPECT_EQ(velmora::test::schemaErrors(bytes, &skipped), QString());
        const velmora::test::SepaFileFigures f = velmora::test::readSepaFile(bytes);
        // The header count equals the number of pending receipts. The end-to-end ids, in block
        // order, must equal the pending numbers, so every marked receipt appears once.
        EXPECT_EQ(f.headerCount, QString::number(pending.size()));
        EXPECT_EQ(f.creationDateTime, QStringLiteral("2026-12-20T00:00:00"));
        const bool norma58 = QLatin1String(name) == QLatin1String("norma58.xml");
        EXPECT_EQ(f.messageId.startsWith(QStringLiteral("FSDD")), norma58) << f.messageId.toStdString();
        QStringList numbers;
        for (const auto& block : f.blocks) {
            EXPECT_EQ(block.scheme, norma58 ? QStringLiteral("CORE") : QStringLiteral("COR1"));
            EXPECT_EQ(block.sequence, QStringLiteral("OOFF"));
            numbers += block.endToEnd;
        }
        EXPECT_EQ(numbers, pending);
    }
}
