// The document lists and editors of a demo company, opened by their ribbon commands
// as the program opens them: an invoice written with the keyboard alone, the panes and
// the series selector, reordering lines by dragging, corrective invoices, printing a
// copy and invoicing a quote.

#include "app/core/startup_sequence.h"
#include "app/ui/gui_startup_host.h"
#include "app/ui/main_window.h"
#include "app/ui/script_services.h"
#include "data/data_module.h"
#include "data/recordset/field.h"
#include "data/schema/demo_data.h"
#include "data/services/send_email.h"
#include "documents/ui/document_editors.h"
#include "documents/ui/document_lines_grid.h"
#include "documents/ui/document_lists.h"
#include "documents/ui/document_totals_panel.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/lookup_combo_box.h"
#include "forms/ui/server_mode_grid_view.h"
#include "reports/report_service.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"
#include "tests/app/ui_test_support.h"
#include "tests/support/on_modal.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

using namespace velmora;
using namespace velmora::documents::ui;
using velmora::test::onModal;

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds the program's main window over a demo company in a temporary directory and opens document
// lists through its ribbon actions. A ModalDriver answers every message box and records its text
// in boxes->boxes, which tests compare afterwards.
class DocumentWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora::test::app();
        // The C locale fixes number text to a decimal point, so displayed values such as the IRPF
        // rate compare the same on any machine.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        // As main() does: scripts see this company, and ask through the program's dialogs.
        script::registerDataModule(script::TQScript::globalEnvironment(), dm);
        // The window is created before the host, which is built on it, and script services are
        // installed before startup so scripts run during startup already have them.
        window = std::make_unique<MainWindow>(dm);
        installScriptServices(dm, window.get());
        host = std::make_unique<GuiStartupHost>(dm, *window);
        StartupEnvironment env;
        env.currentDir = dir.path();
        StartupSequence startup(dm, *host, env);
        ASSERT_TRUE(startup.prepareMainWindow());
        // Demo data goes in after startup has built the schema, and the lookup queries open after
        // that so their lists hold the demo parties.
        ASSERT_OK(insertDemoData(*dm.connection()));
        ASSERT_OK(dm.openLookupQueries());  // the editors' lists of parties, with the demo's
        // Message boxes are kept and answered (No to saving a cancelled document); the
        // document editors are left to the tests.
        boxes = std::make_unique<velmora::test::ModalDriver>(
            [](QWidget* w, int) {
                // Every modal window except the document editors is closed. The editors are left
                // to the onModal callbacks in each test.
                if (!qobject_cast<TFormFacturacion*>(w))
                    velmora::test::ModalDriver::closeWindow(w);
            },
            [](const QString& text) {
                // A cancelled document is not saved; every other box gets Ok.
                return text.startsWith(QStringLiteral("¿Desea guardar")) ? QMessageBox::No : QMessageBox::Ok;
            });
        window->resize(1200, 800);
        window->show();
        // Keyboard tests need the main window active so that focus and key events land in its
        // widgets.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // The driver is dropped first so that boxes raised while windows close are not recorded.
        // The invoice picker is cleared so a later test does not get this test's invoice.
        boxes.reset();
        TFormIngresos::setInvoicePicker({});
        if (window)
            window->mdiArea()->closeAllSubWindows();
    }

    template <class List>
    List* openList(const char* command)
    {
        // The command is found by the action's object name. The list is the current MDI
        // subwindow's widget, or null if the command opened something else.
        window->action(QString::fromLatin1(command))->trigger();
        QMdiSubWindow* sub = window->mdiArea()->currentSubWindow();
        auto* list = sub ? qobject_cast<List*>(sub->widget()) : nullptr;
        if (list)
            (void)QTest::qWaitFor([list] { return list->cxGrid1ServerModeTableView1->hasFocus(); }, 1000);
        return list;
    }

    // Rows of a query, each as its values in column order.
    QList<QVariantList> rows(const QString& sql, const QVariantMap& params = {})
    {
        QList<QVariantList> out;
        auto q = dm.connection()->select(sql, params);
        // A failed query fails the test through EXPECT and yields an empty list, so later
        // comparisons also fail instead of crashing.
        EXPECT_TRUE(q.ok()) << sql.toStdString();
        if (!q)
            return out;
        while (q->next()) {
            QVariantList row;
            for (int c = 0; c < q->record().count(); ++c)
                row << q->value(c);
            out << row;
        }
        return out;
    }
    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        auto v = dm.connection()->scalar(sql, params);
        EXPECT_TRUE(v.ok()) << sql.toStdString();
        return v ? *v : QVariant();
    }
    qint64 cents(const QString& sql, const QVariantMap& params = {})
    {
        // Rounding to whole cents makes sums of doubles compare exactly; 815.24 becomes 81524.
        return qRound64(scalar(sql, params).toDouble() * 100.0);
    }
    void exec(const QString& sql, const QVariantMap& params = {})
    {
        auto r = dm.connection()->execute(sql, params);
        EXPECT_TRUE(r.ok()) << sql.toStdString();
    }
    void configure(const QString& column, const QVariant& value)
    {
        // Posts a single column to the company's configuration record.
        ASSERT_OK(dm.QueryConfiguracion().post({{column, value}}));
    }

    // Where a key pressed now goes. A closed drop-down leaves the offscreen platform
    // without an active window, which a window manager would give back.
    static QWidget* focused(QWidget* window)
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;  // an open drop-down takes the keys
        if (!window->isActiveWindow())
            QApplication::setActiveWindow(window);
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : window;
    }

    // Types a product code into the open code cell and presses Enter.
    static void typeCode(DocumentLinesGrid* grid, const QString& code)
    {
        // Focus is read again before Return because typing can open a drop-down that then takes
        // the keys.
        QWidget* focus = focused(grid->window());
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(grid->isAncestorOf(focus)) << "no cell editor has the focus";
        QTest::keyClicks(focus, code);
        QTest::keyClick(focused(grid->window()), Qt::Key_Return);
    }

    QTemporaryDir dir;
    DataModuleMain dm;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiStartupHost> host;
    std::unique_ptr<velmora::test::ModalDriver> boxes;
};

} // namespace

TEST_F(DocumentWindows, InvoiceWrittenWithTheKeyboardIsStoredWithTheScriptsTotals)
{
    // As the demo company has it: the general rate on new lines, batches shown.
    configure(QStringLiteral("IVAPorDefecto"), true);
    configure(QStringLiteral("EtiquetaLote"), QStringLiteral("Lote"));
    auto* list = openList<TQDBFormListIngresos>("ActionListIngresos");
    ASSERT_NE(list, nullptr);
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt();

    bool open = false, escapeKeptWindow = false, rejectedStayed = false, nextLineOpen = false,
         leftGrid = false;
    QString number;
    // The callback runs when the editor opens modally. Its findings go into flags checked after
    // the list's Insert returns, that is, once the editor has closed.
    onModal<TFormIngresos>([&](TFormIngresos* editor) {
        open = true;
        number = editor->EditNumero->text();
        // The party by its name, chosen in the drop-down with Enter.
        QLineEdit* party = editor->LookupTercero->lineEdit();
        EXPECT_TRUE(party->hasFocus());
        QTest::keyClicks(party, QStringLiteral("Talleres"));
        // Waits up to two seconds for the drop-down to highlight a match. The Enter then goes to
        // that popup through focused().
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->LookupTercero->highlightedRow() >= 0; }, 2000));
        QTest::keyClick(focused(editor), Qt::Key_Return);
        // The lines grid: Insert starts a line with its code cell open.
        DocumentLinesGrid* grid = editor->GridDetalles;
        QTest::keyClick(focused(editor), Qt::Key_Insert);
        // Escape in a cell editor closes the cell, not the window.
        QTest::keyClick(focused(editor), Qt::Key_Escape);
        escapeKeptWindow = editor->isVisible() && !grid->cellEditorOpen();
        // Escape closed the cell, so it is opened again before typing.
        grid->editFirstCell();
        // A code the script does not know: the same line, its code cell open again.
        typeCode(grid, QStringLiteral("XYZ"));
        rejectedStayed = grid->linesModel()->rowCount() == 1 && grid->cellEditorOpen() &&
                         grid->currentIndex().column() == grid->codeColumn();
        // Ctrl+A selects the rejected "XYZ" so the next code replaces it instead of being
        // appended.
        QTest::keyClick(focused(editor), Qt::Key_A, Qt::ControlModifier);
        typeCode(grid, QStringLiteral("001"));  // 21 %
        typeCode(grid, QStringLiteral("011"));  // 4 %
        typeCode(grid, QStringLiteral("015"));  // 10 %
        // Each known code started the next line, shown in the grid with its code cell open.
        nextLineOpen = grid->verticalHeader()->count() == 4 && grid->cellEditorOpen() &&
                       grid->currentIndex().row() == 3 && grid->isAncestorOf(QApplication::focusWidget());
        // Ctrl+Tab leaves the grid for the totals; Ctrl+Enter is Aceptar (the empty
        // new line is dropped).
        QTest::keyClick(focused(editor), Qt::Key_Tab, Qt::ControlModifier);
        leftGrid = QApplication::focusWidget() && !grid->isAncestorOf(QApplication::focusWidget()) &&
                   QApplication::focusWidget() != grid;
        QTest::keyClick(focused(editor), Qt::Key_Return, Qt::ControlModifier);
        // If Ctrl+Enter did not close the editor, rejecting it ends the modal loop so the test can
        // continue and fail on its checks.
        if (editor->isVisible())
            editor->reject();
    });
    // Insert on the list opens the editor; this returns only after the callback has closed it.
    QTest::keyClick(list->cxGrid1ServerModeTableView1, Qt::Key_Insert);
    EXPECT_EQ(boxes->boxes, QStringList());
    ASSERT_TRUE(open);
    EXPECT_TRUE(escapeKeptWindow);
    EXPECT_TRUE(rejectedStayed);
    EXPECT_TRUE(nextLineOpen);
    EXPECT_TRUE(leftGrid);

    // Exactly one invoice was stored, and the empty fourth line was dropped, leaving three detail
    // rows.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), before + 1);
    const QVariantMap k{{QStringLiteral("K"), number}};
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_CLIENTES FROM INGRESOS WHERE ID_INGRESOS = :K"), k).toString(),
              QStringLiteral("001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_DATOS WHERE ID_INGRESOS = :K"), k).toInt(), 3);
    // Three VAT groups, the highest rate first: 649.00 at 21 %, 4.50 at 10 %, 24.04 at 4 %.
    EXPECT_EQ(cents(QStringLiteral("SELECT BaseImponible1 FROM INGRESOS WHERE ID_INGRESOS = :K"), k), 64900);
    EXPECT_EQ(cents(QStringLiteral("SELECT BaseImponible2 FROM INGRESOS WHERE ID_INGRESOS = :K"), k), 450);
    EXPECT_EQ(cents(QStringLiteral("SELECT BaseImponible3 FROM INGRESOS WHERE ID_INGRESOS = :K"), k), 2404);
    // 649 + 136.29 + 4.50 + 0.45 + 24.04 + 0.96
    EXPECT_EQ(cents(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"), k), 81524);
    // The list focuses the new invoice.
    EXPECT_EQ(list->controller().focusedKey(), number);
}

TEST_F(DocumentWindows, PanesFollowTheBoxesAndTheSeriesSelectorHidesWithoutSeries)
{
    // Without series the selector is hidden and the number has two digits, F and five digits. With
    // IRPF off, its pane starts hidden even though the company has a 15 % rate.
    configure(QStringLiteral("Series"), QString());
    configure(QStringLiteral("ConIRPF"), false);
    configure(QStringLiteral("IRPF"), 15.0);
    auto* list = openList<TQDBFormListIngresos>("ActionListIngresos");
    ASSERT_NE(list, nullptr);
    bool seriesHidden = false;
    QString number, irpfRate;
    QList<bool> irpf, re;
    onModal<TFormIngresos>([&](TFormIngresos* editor) {
        seriesHidden = !editor->ComboSerie->isVisible();
        number = editor->EditNumero->text();
        DocumentTotalsPanel* totals = editor->PanelTotales;
        irpf << totals->irpfShown();
        re << totals->reShown();
        // Clicks land near the left edge, at mid-height, rather than at the widget's centre.
        QTest::mouseClick(editor->CheckIRPF, Qt::LeftButton, {}, QPoint(5, editor->CheckIRPF->height() / 2));
        QTest::mouseClick(editor->CheckRE, Qt::LeftButton, {}, QPoint(5, editor->CheckRE->height() / 2));
        irpf << totals->irpfShown();
        re << totals->reShown();
        irpfRate = totals->EditIRPF->text();
        // A second click on RE unticks it and hides its pane again, giving the false, true, false
        // sequence.
        QTest::mouseClick(editor->CheckRE, Qt::LeftButton, {}, QPoint(5, editor->CheckRE->height() / 2));
        re << totals->reShown();
        // Cancel raises the question about saving, which the driver answers No, so nothing is
        // stored.
        editor->ButtonCancelar->click();
    });
    list->DataSetInsert1->trigger();
    EXPECT_TRUE(seriesHidden);
    EXPECT_TRUE(number.contains(QRegularExpression(QStringLiteral("^\\d\\dF\\d{5}$")))) << number.toStdString();
    EXPECT_EQ(irpf, (QList<bool>{false, true}));
    EXPECT_TRUE(irpfRate.startsWith(QStringLiteral("15"))) << "ticking IRPF takes the company's rate: " << irpfRate.toStdString();
    EXPECT_EQ(re, (QList<bool>{false, true, false}));
}

TEST_F(DocumentWindows, LinesDraggedOntoAnotherAreReorderedAndStored)
{
    auto* list = openList<TQDBFormListIngresos>("ActionListIngresos");
    ASSERT_NE(list, nullptr);
    // An invoice of several lines, focused.
    const QString invoice = scalar(QStringLiteral("SELECT MAX(ID_INGRESOS) FROM INGRESOS_DATOS WHERE ID_INGRESOS IN "
                                                  "(SELECT ID_INGRESOS FROM INGRESOS_DATOS GROUP BY ID_INGRESOS "
                                                  "HAVING COUNT(*) >= 3)")).toString();
    ASSERT_FALSE(invoice.isEmpty());
    ASSERT_OK(list->cxGrid1ServerModeTableView1->refreshKeepingFocus({invoice}));
    QStringList before, after;
    QString number;
    onModal<TFormIngresos>([&](TFormIngresos* editor) {
        number = editor->EditNumero->text();
        DocumentLinesGrid* grid = editor->GridDetalles;
        DocumentLinesModel* model = grid->linesModel();
        auto codes = [&] {
            QStringList out;
            for (int r = 0; r < model->rowCount(); ++r)
                out << model->index(r, grid->codeColumn()).data().toString();
            return out;
        };
        before = codes();
        // The last line dropped on the first goes in front of it.
        if (model->rowCount() >= 2)
            grid->dropLine(model->keyOf(model->rowCount() - 1, QStringLiteral("ID_INGRESOS_DATOS")), 0);
        after = codes();
        editor->ButtonAceptar->click();
    });
    list->DataSetEdit1->trigger();
    ASSERT_GE(before.size(), 2);
    QStringList expected = before;
    // Builds the same rotation from the codes read before the drop.
    expected.prepend(expected.takeLast());
    EXPECT_EQ(after, expected);
    // Stored in that order, positions 1..n.
    QStringList codes;
    int position = 0;
    for (const QVariantList& row :
         rows(QStringLiteral("SELECT ID_PRODUCTOS, Posicion FROM INGRESOS_DATOS WHERE ID_INGRESOS = :K ORDER BY Posicion"),
              {{QStringLiteral("K"), number}})) {
        codes << row[0].toString();
        // Stored positions must run 1, 2, … n with no gaps, in the dragged order.
        EXPECT_EQ(row[1].toInt(), ++position);
    }
    EXPECT_EQ(codes, expected);
}

TEST_F(DocumentWindows, CorrectiveInvoiceFromAPickedInvoiceNegatesItsLines)
{
    // The lowest-numbered invoice that is not itself corrective, handed to the editor by a picker
    // that returns it without a dialog.
    const QString picked = scalar(QStringLiteral(
        "SELECT MIN(ID_INGRESOS) FROM INGRESOS WHERE Rectificativa = false OR Rectificativa IS NULL")).toString();
    ASSERT_FALSE(picked.isEmpty());
    TFormIngresos::setInvoicePicker([picked](QWidget*) { return std::optional<QString>(picked); });
    auto* list = openList<TQDBFormListIngresos>("ActionListIngresos");
    ASSERT_NE(list, nullptr);
    QString number;
    bool groupShown = false;
    onModal<TFormIngresos>([&](TFormIngresos* editor) {
        editor->ButtonRectificar->click();
        number = editor->EditNumero->text();
        groupShown = editor->EditMotivo->isVisible() && editor->CheckRectificativa->isChecked();
        editor->ButtonAceptar->click();
    });
    list->DataSetInsert1->trigger();
    EXPECT_TRUE(groupShown);
    const QVariantMap k{{QStringLiteral("K"), number}}, p{{QStringLiteral("K"), picked}};
    // The third character of a corrective number is R.
    EXPECT_TRUE(number.mid(2, 1) == QStringLiteral("R")) << number.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_INGRESOSRectificacion FROM INGRESOS WHERE ID_INGRESOS = :K"), k).toString(),
              picked);
    // Quantity, price and VAT in hundredths, line by line in position order.
    auto lines = [this](const QVariantMap& key) {
        QList<QList<qint64>> out;
        for (const QVariantList& row : rows(QStringLiteral("SELECT Cantidad, Precio, IVA FROM INGRESOS_DATOS "
                                                           "WHERE ID_INGRESOS = :K ORDER BY Posicion"),
                                            key))
                out << QList<qint64>{qRound64(row[0].toDouble() * 100), qRound64(row[1].toDouble() * 100),
                                     qRound64(row[2].toDouble() * 100)};
        return out;
    };
    QList<QList<qint64>> expected = lines(p);
    ASSERT_FALSE(expected.isEmpty());
    // Only the quantities change sign; price and VAT are kept, so the total comes out negated.
    for (auto& l : expected)
        l[0] = -l[0];
    EXPECT_EQ(lines(k), expected);
    EXPECT_EQ(cents(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"), k),
              -cents(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"), p));
}

TEST_F(DocumentWindows, CopiaPrintsTheInvoiceWithTipoCopiaAndOriginalWithout)
{
    QStringList tipos;
    reports::setPagesHandler([&tipos](const reports::PreparedReport&, const reports::ReportTemplate&,
                                      const reports::PreviewRequest&, const QList<recordset::RecordSet*>& datasets) {
        const recordset::Field* f = datasets.size() > 1 ? datasets[1]->findField(QStringLiteral("Tipo")) : nullptr;
        tipos << (f ? f->asString() : QStringLiteral("<none>"));
        return Status();
    });
    auto* list = openList<TQDBFormListIngresos>("ActionListIngresos");
    ASSERT_NE(list, nullptr);
    list->ActionImprimirCopia->trigger();
    list->ActionImprimirOriginal->trigger();
    list->ActionImprimir->trigger();
    EXPECT_EQ(boxes->boxes, QStringList());
    // Only the copy command sets Tipo; the original and plain print leave it empty.
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("Copia"), QString(), QString()}));
    // Restores normal printing for later tests.
    reports::setPagesHandler({});
}

TEST_F(DocumentWindows, QuoteIsInvoicedOnceAndFacturarSaysSoTheSecondTime)
{
    auto* list = openList<TQDBFormListPresupuestos>("ActionListPresupuestos");
    ASSERT_NE(list, nullptr);
    // A quote not invoiced yet, focused.
    const QString quote = scalar(QStringLiteral("SELECT MAX(ID_PRESUPUESTOS) FROM PRESUPUESTOS WHERE NOT Traspasado")).toString();
    ASSERT_FALSE(quote.isEmpty());
    ASSERT_OK(list->cxGrid1ServerModeTableView1->refreshKeepingFocus({quote}));
    list->updateActions();
    ASSERT_TRUE(list->ActionFacturar->isEnabled());
    // Invoicing stores exactly one invoice carrying the quote's number, ticks Traspasado and
    // disables the action.
    list->ActionFacturar->trigger();
    const QVariantMap q{{QStringLiteral("Q"), quote}};
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE ID_PRESUPUESTOS = :Q"), q).toInt(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Traspasado FROM PRESUPUESTOS WHERE ID_PRESUPUESTOS = :Q"), q).toBool());
    EXPECT_FALSE(list->ActionFacturar->isEnabled());
    // Unticked by hand, it still refuses: the invoice carries the quote's number.
    ASSERT_TRUE(dm.connection()->execute(QStringLiteral("UPDATE PRESUPUESTOS SET Traspasado = false WHERE ID_PRESUPUESTOS = :Q"), q).ok());
    ASSERT_OK(list->cxGrid1ServerModeTableView1->refreshKeepingFocus({quote}));
    list->updateActions();
    // The refusal now comes from the existing invoice, not from the flag. It appears as a message
    // box and no second invoice is created.
    list->ActionFacturar->trigger();
    EXPECT_EQ(boxes->boxes, QStringList{QStringLiteral("Este presupuesto ya ha sido traspasado.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE ID_PRESUPUESTOS = :Q"), q).toInt(), 1);
}

TEST_F(DocumentWindows, MailFromADocumentListGoesToTheFocusedDocumentsParty)
{
    QStringList recipients;
    // Replaces sending and records each message's recipient; it is cleared again before the
    // checks.
    setMailSender([&recipients](const MailMessage& m) {
        recipients << m.to;
        return Status();
    });
    auto* list = openList<TQDBFormListIngresos>("ActionListIngresos");
    ASSERT_NE(list, nullptr);
    const QString invoice = list->cxGrid1ServerModeTableView1->currentValue(QStringLiteral("ID_INGRESOS")).toString();
    ASSERT_FALSE(invoice.isEmpty());
    const QVariantMap k{{QStringLiteral("K"), invoice}};
    const QString customer = scalar(QStringLiteral("SELECT ID_CLIENTES FROM INGRESOS WHERE ID_INGRESOS = :K"), k).toString();
    exec(QStringLiteral("UPDATE CLIENTES SET Email = 'pagos@example.org' WHERE ID_CLIENTES = :C"), {{QStringLiteral("C"), customer}});
    window->action(QStringLiteral("ActionEmail"))->trigger();
    // With the address removed, the second mail to the same invoice's customer gets the
    // placeholder word instead.
    exec(QStringLiteral("UPDATE CLIENTES SET Email = NULL WHERE ID_CLIENTES = :C"), {{QStringLiteral("C"), customer}});
    window->action(QStringLiteral("ActionEmail"))->trigger();
    setMailSender({});
    EXPECT_EQ(recipients, (QStringList{QStringLiteral("pagos@example.org"), QStringLiteral("Email")}))
        << "without an address the mail window shows the word for the user to write over";
}
