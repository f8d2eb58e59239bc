// The preview window on a demo invoice: what the page area shows as pages and zoom
// change, search, every export entry, printing a page range, sending, and qPreview
// through the registered window layer.

#include "tests/reports/ui/preview/preview_company.h"

#include "reports/report_files.h"
#include "reports/ui/preview_page_view.h"
#include "reports/ui/preview_search.h"
#include "reports/ui/register_report_windows.h"
#include "tests/support/fake_program.h"
#include "tests/support/result_assert.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::reports::ui;
using namespace velmora::test;

namespace {

// Grabs what the page widget paints as an image, so tests compare the pixels on screen rather than
// internal state.
QImage shown(TFormPreview& w)
{
    return w.pageView()->widget()->grab().toImage();
}

// Previews template INFORMES/2.fr3 on the demo invoice padded with 120 extra lines, which must
// give at least three pages so that the first, a middle and the last page can differ; messages
// collects every message box text.
class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        company.openInvoice(120);
        window = company.openPreview(company.path(QStringLiteral("INFORMES/2.fr3")), &messages);
        ASSERT_GE(window->pages().pageCount(), 3);
        window->show();
    }
    // Fires a window action looked up by its object name.
    void trigger(const char* action) { window->action(QString::fromLatin1(action))->trigger(); }

    PreviewCompany company;
    std::unique_ptr<TFormPreview> window;
    QStringList messages;
};

// The view counts pages from zero and the status bar from one: after ActionSiguiente the view
// reports 1 and the bar reads "Página 2 de N". Next on the last page and Previous on the first
// page leave the page unchanged, and coming back to the first page paints the same image.
TEST_F(PreviewWindow, NavigationAndStatusBar)
{
    const int pages = window->pages().pageCount();
    EXPECT_EQ(window->statusText(), QStringLiteral("Página 1 de %1").arg(pages));
    const QImage first = shown(*window);
    trigger("ActionSiguiente");
    EXPECT_EQ(window->pageView()->currentPage(), 1);
    EXPECT_EQ(window->statusText(), QStringLiteral("Página 2 de %1").arg(pages));
    EXPECT_NE(shown(*window), first);
    trigger("ActionUltima");
    trigger("ActionSiguiente"); // stays on the last page
    EXPECT_EQ(window->statusText(), QStringLiteral("Página %1 de %1").arg(pages));
    trigger("ActionAnterior");
    // From the last page, index pages - 1, one step back is pages - 2.
    EXPECT_EQ(window->pageView()->currentPage(), pages - 2);
    trigger("ActionPrimera");
    trigger("ActionAnterior"); // stays on the first
    EXPECT_EQ(window->pageView()->currentPage(), 0);
    EXPECT_EQ(shown(*window), first);
}

// Zoom moves in steps of 0.1. From 1.0, one enlarge gives 1.1 and two reductions give 0.9, and the
// painted width grows or shrinks against the width at 100%.
TEST_F(PreviewWindow, ZoomCommandsChangeThePaintedSize)
{
    PreviewPageView* view = window->pageView();
    trigger("ActionZoom100");
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    const QSize real = view->widget()->size();
    trigger("ActionAmpliar");
    EXPECT_NEAR(view->zoom(), 1.1, 1e-9);
    EXPECT_GT(view->widget()->width(), real.width());
    trigger("ActionReducir");
    trigger("ActionReducir");
    EXPECT_NEAR(view->zoom(), 0.9, 1e-9);
    EXPECT_LT(view->widget()->width(), real.width());

    // Whole page fits the viewport both ways; page width fills its width only.
    trigger("ActionZoomFit");
    const QSize room = view->viewport()->size();
    // One pixel of slack allows for rounding when the page is scaled to fit.
    EXPECT_LE(view->widget()->height(), room.height() + 1);
    EXPECT_LE(view->widget()->width(), room.width() + 1);
    const double whole = view->zoom();
    trigger("ActionZoomWidth");
    // Fitting the width is expected to zoom further in than fitting the whole page, which holds
    // when the page's height is the side that limits it.
    EXPECT_GT(view->zoom(), whole);
    EXPECT_NEAR(view->widget()->width(), room.width(), 2);
    // The fitting modes follow the window's size.
    window->resize(window->width() + 200, window->height());
    // Processing events lets the resize reach the view, so it works out the width-fitting zoom
    // again.
    QApplication::processEvents();
    EXPECT_NEAR(view->widget()->width(), view->viewport()->width(), 2);
}

// Search ignores case and moves the view to the page of the hit. Repeating the same search carries
// on after the previous hit instead of starting over.
TEST_F(PreviewWindow, SearchShowsThePageOfEachOccurrence)
{
    const int pages = window->pages().pageCount();
    const auto shownPageHolds = [&](const QString& text) {
        // Looks only at the primitives of the page shown now; currentPage is zero-based and
        // indexes pages directly.
        for (const Primitive& p : window->pages().pages[size_t(window->pageView()->currentPage())].items)
            if (p.text.contains(text))
                return true;
        return false;
    };
    // The last line is on the last page, whatever case the search is typed in.
    EXPECT_TRUE(window->find(QStringLiteral("línea adicional NÚMERO 120")));
    EXPECT_EQ(window->pageView()->currentPage(), pages - 1);
    EXPECT_TRUE(window->find(QStringLiteral("Línea adicional número 60")));
    EXPECT_TRUE(shownPageHolds(QStringLiteral("Línea adicional número 60")));
    EXPECT_GT(window->pageView()->currentPage(), 0);
    EXPECT_LT(window->pageView()->currentPage(), pages - 1);
    // The customer heads every page: searching again goes on to the next page.
    trigger("ActionPrimera");
    EXPECT_TRUE(window->find(company.customerName));
    EXPECT_EQ(window->pageView()->currentPage(), 0);
    EXPECT_TRUE(window->find(company.customerName));
    EXPECT_EQ(window->pageView()->currentPage(), 1);
    EXPECT_TRUE(shownPageHolds(company.customerName));
    // A text with no occurrence returns false.
    EXPECT_FALSE(window->find(QStringLiteral("texto que no aparece")));

    // Repeated searches walk through the occurrences and wrap around.
    const PreparedReport& r = window->pages();
    // findText takes a start page and item index and returns the next hit from there. Starting at
    // a.item + 1 gives a later hit, either on a later page or further on the same page.
    const SearchHit a = findText(r, QStringLiteral("Línea adicional"), 0, 0);
    const SearchHit b = findText(r, QStringLiteral("Línea adicional"), a.page, a.item + 1);
    ASSERT_TRUE(a.found() && b.found());
    EXPECT_TRUE(b.page > a.page || b.item > a.item);
    const SearchHit last = findText(r, QStringLiteral("número 120"), 0, 0);
    // Searching for the only occurrence again, starting just after it, wraps around and finds the
    // same page and item.
    const SearchHit wrapped = findText(r, QStringLiteral("número 120"), last.page, last.item + 1);
    EXPECT_EQ(wrapped.page, last.page);
    EXPECT_EQ(wrapped.item, last.item);
}

// Export entries 1 to 11 each write one format. Each file is checked by its first bytes or, for
// text formats, by a fragment it must contain. Entry 0 asks through the save dialog instead.
TEST_F(PreviewWindow, EveryExportEntryWritesItsFormat)
{
    QTemporaryDir out;
    const struct {
        int number;
        const char* file;
        QByteArray start; // the file's first bytes, or text it contains when prefixed by "~"
    } cases[] = {
        {1, "f.pdf", "%PDF"},       {2, "f.jpg", "\xFF\xD8"},        {3, "f.bmp", "BM"},
        {4, "f.htm", "~<html"},     {5, "f.csv", "~;"},              {6, "f.xlsx", "PK"},
        {7, "f.txt", "~Línea adicional número 120"}, {8, "f.xml", "<?xml"}, {9, "f.html", "~<!DOCTYPE html>"},
        {10, "f.svg", "~<svg"},     {11, "f.docx", "PK"},
    };
    for (const auto& c : cases) {
        // Each case writes into its own numbered subfolder, created before the export runs.
        const QString file = out.filePath(QString::number(c.number) + QLatin1Char('/') + QString::fromLatin1(c.file));
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_OK(window->exportTo(c.number, file));
        const QByteArray bytes = readAll(file);
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        // A leading "~" turns the start-of-file check into a check for contained text, with the
        // "~" stripped.
        if (c.start.startsWith('~'))
            EXPECT_TRUE(bytes.contains(c.start.mid(1))) << c.file;
        else
            EXPECT_TRUE(bytes.startsWith(c.start)) << c.file;
    }
    // The dialog's filter picks the format and a name without extension gets the format's.
    int askedIndex = -1;
    PreviewDialogs d;
    // The dialog checks that eleven filters are offered and records which filter the window
    // preselects. It then picks index 4, the fifth filter, which matches entry 5 (CSV), and
    // returns a name without an extension.
    d.saveFile = [&](QWidget*, const QString&, const QString&, const QString& filters, const QString&, int* index) {
        EXPECT_EQ(filters.split(QStringLiteral(";;")).size(), 11);
        askedIndex = *index;
        *index = 4; // CSV
        return out.filePath(QStringLiteral("elegido"));
    };
    window->setDialogs(d);
    // Entry 0 with no file name goes through the save dialog; the chosen filter decides the
    // format, and ".csv" is added to "elegido".
    ASSERT_OK(window->exportTo(0, {}));
    EXPECT_EQ(askedIndex, 0);
    // The customer name in the CSV shows that the invoice data reached the export.
    EXPECT_TRUE(readAll(out.filePath(QStringLiteral("elegido.csv"))).contains(company.customerName.toUtf8()));
}

TEST_F(PreviewWindow, PrintsThePageRangeAskedFor)
{
    QTemporaryDir out;
    // Reads the page count from the Count of the PDF's page tree, or returns -1 when the pattern
    // isn't found.
    const auto pagesPrinted = [](const QByteArray& pdf) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b[^>]*/Count\\s+(\\d+)"))
                                              .match(QString::fromLatin1(pdf));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    QPrinter all;
    all.setOutputFormat(QPrinter::PdfFormat);
    all.setOutputFileName(out.filePath(QStringLiteral("all.pdf")));
    ASSERT_OK(window->printTo(all));
    EXPECT_EQ(pagesPrinted(readAll(out.filePath(QStringLiteral("all.pdf")))), window->pages().pageCount());

    QPrinter range;
    range.setOutputFormat(QPrinter::PdfFormat);
    range.setOutputFileName(out.filePath(QStringLiteral("range.pdf")));
    range.setPrintRange(QPrinter::PageRange);
    // Pages 2 to 3 inclusive, so the PDF should hold exactly two pages.
    range.setFromTo(2, 3);
    ASSERT_OK(window->printTo(range));
    EXPECT_EQ(pagesPrinted(readAll(out.filePath(QStringLiteral("range.pdf")))), 2);

    // "Opciones" shows the printer dialog; cancelling it prints nothing.
    bool asked = false;
    PreviewDialogs d;
    d.printDialog = [&](QWidget*, QPrinter&) {
        asked = true;
        return false;
    };
    window->setDialogs(d);
    // The printer options go through the dialog supplied by the test, where returning false means
    // cancelled.
    trigger("ActionConfigurarImpresora");
    EXPECT_TRUE(asked);
}

// Send writes a PDF at the given path, adding ".pdf" when the name lacks it and keeping an
// existing extension whatever its case. It then calls xdg-email with the configured subject, body
// and CC, and attaches the file.
TEST_F(PreviewWindow, SendOpensTheMailClientWithThePdfAttached)
{
    // The configuration values that sending reads for the subject, body and CC.
    ASSERT_OK(company.dm.QueryConfiguracion().post({{QStringLiteral("EmailAsunto"), QStringLiteral("Su factura")},
                                                    {QStringLiteral("EmailCuerpo"), QStringLiteral("Adjunta.")},
                                                    {QStringLiteral("SMTPEmailCC"), QStringLiteral("copia@example.com")}}));
    FakeProgram xdgEmail(QStringLiteral("xdg-email"));
    QTemporaryDir out;
    ASSERT_OK(window->sendTo(out.filePath(QStringLiteral("factura")))); // no ".pdf": appended
    ASSERT_OK(window->sendTo(out.filePath(QStringLiteral("otra.PDF"))));
    const QString first = out.filePath(QStringLiteral("factura.pdf"));
    // One mail client call for each of the two sends.
    ASSERT_EQ(xdgEmail.calls().size(), 2);
    EXPECT_EQ(xdgEmail.calls()[0],
              // The preview knows no recipient: the placeholder "Email" stays out, and the
              // user's mail client opens with an empty To.
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"), QStringLiteral("copia@example.com"), QStringLiteral("--subject"), QStringLiteral("Su factura"),
                           QStringLiteral("--body"), QStringLiteral("Adjunta."), QStringLiteral("--attach"), first}));
    EXPECT_EQ(xdgEmail.calls()[1].last(), out.filePath(QStringLiteral("otra.PDF")));
    EXPECT_TRUE(readAll(first).startsWith("%PDF"));

    // Cancelling the save dialog sends nothing.
    PreviewDialogs d;
    // An empty name from the save dialog means the user cancelled, so nothing is written or sent.
    d.saveFile = [](QWidget*, const QString&, const QString&, const QString&, const QString&, int*) { return QString(); };
    d.message = [this](QWidget*, const QString& text) { messages << text; };
    window->setDialogs(d);
    trigger("ActionSend");
    EXPECT_EQ(xdgEmail.calls().size(), 2);

    // A mail client that refuses the message is reported, not taken for sent.
    FakeProgram refusing(QStringLiteral("xdg-email"), 3);
    d.saveFile = [&](QWidget*, const QString&, const QString&, const QString&, const QString&, int*) {
        return out.filePath(QStringLiteral("tercera.pdf"));
    };
    window->setDialogs(d);
    trigger("ActionSend");
    // Only the start of the message is checked, so any detail that follows may vary.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("No hay ningún programa de correo configurado en el escritorio.")))
        << messages.last().toStdString();
}

// qPreview opens the registered preview window modally. The zero-delay timer runs inside that
// modal loop, reads the window's state and rejects the window, which lets qPreview return.
TEST(PreviewEntry, QPreviewShowsTheWindowWithTheKindsModels)
{
    PreviewCompany company;
    company.openInvoice(0);
    registerReportWindows(company.dm);
    QString status;
    QString filter;
    QStringList models;
    QTimer::singleShot(0, [&] {
        // A failed assertion here only leaves the lambda; the test then fails on the empty status.
        auto* w = qobject_cast<TFormPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        status = w->statusText();
        filter = w->sFilter;
        w->showModels(true);
        for (int i = 0; i < w->modelsTree()->topLevelItemCount(); ++i)
            for (int c = 0; c < w->modelsTree()->topLevelItem(i)->childCount(); ++c)
                models << w->modelsTree()->topLevelItem(i)->text(0) + QLatin1Char('/') + w->modelsTree()->topLevelItem(i)->child(c)->text(0);
        w->reject();
    });
    Error error;
    qPreview(company.dm, company.path(QStringLiteral("INFORMES/2.fr3")), {}, {}, true, 3, company.datasets(), false, &error);
    // Resets the pages handler to empty so that it doesn't carry into later tests.
    setPagesHandler({});
    EXPECT_TRUE(error.text.isEmpty()) << error.message().toStdString();
    // With no extra lines the invoice fits on one page, the filter is the template's stem, and
    // models are listed by display name with no file names or extensions.
    EXPECT_EQ(status, QStringLiteral("Página 1 de 1"));
    EXPECT_EQ(filter, QStringLiteral("2"));
    EXPECT_TRUE(models.contains(QStringLiteral("Español/Factura"))) << models.join(QLatin1Char(',')).toStdString();
    for (const QString& m : models)
        EXPECT_FALSE(m.contains(QStringLiteral("fr3")) || m.contains(QStringLiteral("2."))) << m.toStdString();
}

// Given an output file and format, qFRPreview writes that file without showing the window; a
// template that doesn't exist is refused with an error.
TEST(PreviewEntry, WindowEntryWritesThePdfUnseenAndRefusesAMissingTemplate)
{
    PreviewCompany company;
    company.openInvoice(0);
    TFormPreview w(company.dm);
    w.Initialize(company.dm.sSQLEmail, company.dm.sPath);
    // INFORMES/99.fr3 is not installed in the demo company.
    const Status missing = w.qFRPreview({company.path(QStringLiteral("INFORMES/99.fr3")), {}, {}, true, false}, company.datasets());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, QStringLiteral("No existe el informe seleccionado."));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("factura.pdf"));
    ASSERT_OK(w.qFRPreview({company.path(QStringLiteral("INFORMES/2.fr3")), pdf, QStringLiteral("PDF"), true, false}, company.datasets()));
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
    EXPECT_FALSE(w.isVisible());
    // sFile keeps the template path after the run.
    EXPECT_EQ(w.sFile, company.path(QStringLiteral("INFORMES/2.fr3")));
}

} // namespace
