// The web browser window under the offscreen platform (QtWebEngine without sandbox or GPU).

#include "app/ui/accessories/web_browser_window.h"
#include "app/ui/input_conventions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace velmora;

namespace {

// Builds one QApplication for the whole process on first call, then drives a WebBrowserWindow
// through two page loads. Inside the lambda, the QtWebEngine sandbox and GPU are turned off
// through environment variables and the shared OpenGL context attribute is set, all before the
// application object exists. The test waits on the view's loadFinished signal, first for the
// window's own start page and then for a local HTML file entered in the address box with Return.
// It checks the window title, the address text and the static addressFromText parser.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "web_browser_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        // QtWebEngine needs AA_ShareOpenGLContexts set before the QApplication is constructed,
        // which is why it comes ahead of the new.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(argc, argv);
    }();
    return *a;
}

} // namespace

TEST(WebBrowser, StartsOnItsOwnPageAndNavigatesFromTheAddressBox)
{
    app();
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("prueba.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Prueba</title></head><body>hola</body></html>");
    page.close();

    // The first argument returns its text unchanged; the empty second argument leaves the window
    // on its own start page with an empty address box.
    auto* browser = new WebBrowserWindow([](const QString& t) { return t; }, QString());
    EXPECT_TRUE(browser->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(InputConventions::entersItself(browser->addressBox()));
    // The spy is attached before show() so the start page's loadFinished is not missed; the second
    // wait reuses the same spy and its last() entry.
    QSignalSpy loaded(browser->view(), &QWebEngineView::loadFinished);
    browser->show();
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(loaded.last().at(0).toBool());
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Explorador web"));
    EXPECT_TRUE(browser->addressBox()->text().isEmpty());

    // A file URL built from the temporary path, so the load needs no network.
    browser->addressBox()->setText(QUrl::fromLocalFile(page.fileName()).toString());
    QTest::keyClick(browser->addressBox(), Qt::Key_Return);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(browser->view()->title(), QStringLiteral("Prueba"));
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Prueba - Explorador web"));
    EXPECT_EQ(browser->addressBox()->text(), QUrl::fromLocalFile(page.fileName()).toString());
    browser->close();

    // A bare host name with no scheme is still read as that host; a string of spaces gives an
    // invalid URL.
    EXPECT_EQ(WebBrowserWindow::addressFromText(QStringLiteral("example.org")).host(), QStringLiteral("example.org"));
    EXPECT_FALSE(WebBrowserWindow::addressFromText(QStringLiteral("   ")).isValid());
}
