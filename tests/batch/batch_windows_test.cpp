// The batch windows offscreen, opened by the names the main window's commands use:
// the mailing window runs on the event loop, refuses to close during a run and sums up
// at the end; the printing window prints each copy to a PDF printer.

#include "batch_test_company.h"

#include "data/services/class_registry.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/qdbform_list.h"
#include "forms/ui/register_forms.h"
#include "reports/batch/ui/batch_filter_fields.h"
#include "reports/batch/ui/form_enviar.h"
#include "reports/batch/ui/form_imprimir.h"
#include "reports/batch/ui/register_batch_windows.h"

#include <QDateEdit>
#include <QDir>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QToolButton>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::reports::ui;
using velmora::test::BatchCompany;

namespace {

// Installs a message hook that records each text and answers Ok, so the windows' message boxes
// never block a test. The destructor removes the hook. Each test declares this before its window,
// so the hook outlives the window's destruction.
struct Messages {
    QStringList texts;
    Messages()
    {
        forms::setMessageHook([this](forms::MessageKind, const QString& text, QMessageBox::StandardButtons) {
            texts << text;
            return QMessageBox::Ok;
        });
    }
    ~Messages() { forms::setMessageHook({}); }
};

template <class W>
std::unique_ptr<W> openByName(DataModuleMain& dm, const QString& name)
{
    // Registered before the lookup so that FindAnyClass can resolve the window's name.
    registerBatchWindows(dm);
    const ClassFactory factory = FindAnyClass(name);
    EXPECT_TRUE(bool(factory)) << name.toStdString();
    // The factory is called with no parent, and the unique_ptr owns the result. qobject_cast gives
    // null when the class is not a W, which the callers' ASSERT_TRUE catches.
    return std::unique_ptr<W>(factory ? qobject_cast<W*>(factory(nullptr)) : nullptr);
}

// Covers every invoice addInvoices dates in 2030, up to 365 of them.
void set2030(BatchFilterFields& fields) { fields.setDates(QDate(2030, 1, 1), QDate(2030, 12, 31)); }

} // namespace

TEST(MailingWindow, RunsOnTheEventLoopRefusesToCloseAndSumsUp)
{
    BatchCompany c;
    c.addCustomer(QStringLiteral("T01"), QString());
    QStringList customers(6, QStringLiteral("001"));
    // T01 has no email address, so the third invoice, keys[2], cannot be mailed. The run should
    // send 5 and name that key in its summary.
    customers[2] = QStringLiteral("T01");
    const QStringList keys = c.addInvoices(6, customers);
    Messages messages;
    auto window = openByName<TFormEnviar>(c.dm, QStringLiteral("TFormEnviarN"));
    ASSERT_TRUE(window);
    window->show();
    set2030(*window->Fields);
    ASSERT_EQ(window->cxGrid1->model()->rowCount(), 6);
    // Translated captions keep their colon.
    for (const QLabel* label : window->findChildren<QLabel*>())
        EXPECT_TRUE(label->text().endsWith(QLatin1Char(':'))) << label->text().toStdString();

    QEventLoop loop;
    // Connected before the click: the run goes on in the event loop after the click returns, and
    // only this signal ends the loop.
    QObject::connect(window.get(), &TFormEnviar::runFinished, &loop, &QEventLoop::quit);
    window->ButtonAceptar->click();
    ASSERT_TRUE(window->running());
    EXPECT_TRUE(window->ButtonCancelar->isEnabled());
    EXPECT_FALSE(window->ButtonAceptar->isEnabled());
    // close() returns false while the run is in progress, and the window stays visible.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // A guard of 60 seconds, so a run that never finishes cannot hang the test.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_FALSE(window->running());
    EXPECT_EQ(c.server.received().size(), 5);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(keys[2])) << messages.texts[0].toStdString();
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("5"))) << messages.texts[0].toStdString();
    EXPECT_TRUE(window->ButtonAceptar->isEnabled());
    EXPECT_TRUE(window->close());
}

TEST(MailingWindow, DetenerDuringTheFourthDocumentSendsTheFifthAndStops)
{
    BatchCompany c;
    c.addInvoices(10);
    Messages messages;
    auto window = openByName<TFormEnviar>(c.dm, QStringLiteral("TFormEnviar"));
    ASSERT_TRUE(window);
    window->show();
    set2030(*window->Fields);
    QEventLoop loop;
    QObject::connect(window.get(), &TFormEnviar::runFinished, &loop, &QEventLoop::quit);
    // The grid follows the run: press "Detener" when the fourth row becomes current.
    QObject::connect(window->cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, window.get(),
                     [&](const QModelIndex& current) {
                         // Row 3 is the fourth document. running() is checked so that a row change
                         // after the run has ended does not press the button again.
                         if (current.row() == 3 && window->running())
                             window->ButtonCancelar->click();
                     });
    window->ButtonAceptar->click();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(window->lastRun());
    // The stop is pressed during the fourth document, yet 5 are counted and sent, out of the 10
    // added.
    EXPECT_EQ(window->lastRun()->processedCount(), 5);
    EXPECT_EQ(c.server.received().size(), 5);
    // The summary counts the documents the stop left out.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("5 de 10"))) << messages.texts[0].toStdString();
}

TEST(PrintingWindow, PrintsEachCopyToThePrinter)
{
    BatchCompany c;
    const QStringList keys = c.addInvoices(2);
    Messages messages;
    auto window = openByName<TFormImprimir>(c.dm, QStringLiteral("TFormImprimirN"));
    ASSERT_TRUE(window);
    set2030(*window->Fields);
    // The spin box does not go below 1: asking for 0 leaves 1.
    window->SpinCopias->setValue(0);
    EXPECT_EQ(window->SpinCopias->value(), 1);
    window->SpinCopias->setValue(2);
    QTemporaryDir out;
    QStringList printed;
    // The factory is called once per copy. Numbering each file by the count so far keeps copies
    // from overwriting one another: keys[0]-0.pdf, keys[0]-1.pdf, keys[1]-2.pdf, keys[1]-3.pdf.
    window->setPrinterFactory([&](const QString& name) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out.filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(printed.size())));
        printed << name;
        return printer;
    });
    // No event loop here: printing has finished when the click returns.
    window->ButtonAceptar->click();
    EXPECT_EQ(printed, (QStringList{keys[0], keys[0], keys[1], keys[1]}));
    const QFileInfoList files = QDir(out.path()).entryInfoList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 4);
    for (const QFileInfo& f : files)
        EXPECT_GT(f.size(), 1000) << f.fileName().toStdString();
    EXPECT_TRUE(messages.texts.isEmpty());

    // Nothing matches: said so, nothing printed.
    printed.clear();
    window->Fields->setDates(QDate(2031, 1, 1), QDate(2031, 1, 31));
    window->ButtonAceptar->click();
    EXPECT_TRUE(printed.isEmpty());
    // The single message is the notice that no document matched.
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST(PrintingWindow, TheNamePickerCopiesTheChosenCustomersName)
{
    BatchCompany c;
    // Registers the form windows, so that the picker's list window can be created.
    forms::registerFormWindows(c.dm);
    auto window = openByName<TFormImprimir>(c.dm, QStringLiteral("TFormImprimir"));
    ASSERT_TRUE(window);
    window->show();
    bool selectable = false;
    // The picker runs modally: answer it from the event loop as a user would, with Enter.
    QTimer::singleShot(0, window.get(), [&] {
        QApplication::processEvents();
        auto* list = qobject_cast<forms::TQDBFormList*>(QApplication::activeModalWidget());
        ASSERT_TRUE(list);
        selectable = list->ActionSeleccionar->isEnabled();
        list->ActionSeleccionar->trigger();
        if (list->isVisible())
            list->reject();
    });
    window->Fields->ButtonBuscar->click();
    EXPECT_TRUE(selectable);
    EXPECT_FALSE(window->Fields->EditNombre->text().isEmpty());
}
