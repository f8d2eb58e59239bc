/*
 * A top-level, always-on-top browser window. Typed text becomes a URL through addressFromText and
 * is loaded into a QWebEngineView, and the view's signals keep the address field, window title and
 * buttons in step. The home button and the first load go to the configured home page, or, without
 * a valid one, to a built-in start page rendered from HTML with translated text.
 */
#include "app/ui/accessories/web_browser_window.h"

#include "app/ui/command_icons.h"
#include "app/ui/input_conventions.h"
#include "data/localization/shown_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace velmora {

// Empty or blank text gives an empty QUrl. Otherwise QUrl::fromUserInput guesses the scheme, so a
// bare host name becomes a web address and an absolute path becomes a file URL.
QUrl WebBrowserWindow::addressFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QUrl url = QUrl::fromUserInput(t);
    // Local files and the program's pages are allowed; anything else is a web address.
    return url.isValid() ? url : QUrl();
}

WebBrowserWindow::WebBrowserWindow(const std::function<QString(const QString&)>& translate, const QString& homePage,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormQExplorer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(translate(VTEXT("Explorador web")));
    // A blank or unusable home page gives an invalid URL here, which makes goHome show the
    // built-in page.
    m_home = addressFromText(homePage);
    // The translated text is HTML-escaped before it fills %1 and %2, so it cannot break the
    // markup.
    m_startPage = QStringLiteral(
                      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>%1</title><style>"
                      "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:0;background:#f3f6fa;color:#1f2d3d}"
                      "main{max-width:560px;margin:12vh auto;text-align:center}img{width:96px;height:96px}"
                      "h1{font-weight:600;margin:16px 0 4px}p{color:#5a6b80}</style></head><body><main>"
                      "<img src='qrc:/velmora/icons/velmora.svg' alt=''><h1>%1</h1><p>%2</p></main></body></html>")
                      .arg(translate(VTEXT("Explorador web")).toHtmlEscaped(),
                           translate(VTEXT("Escriba una dirección en la barra superior y pulse Intro.")).toHtmlEscaped());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    auto button = [&](const QString& caption, QStyle::StandardPixmap icon, const char* name) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(translate(caption));
        b->setText(translate(caption));
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    QToolButton* back = button(VTEXT("Atrás"), QStyle::SP_ArrowBack, "ButtonAtras");
    QToolButton* forward = button(VTEXT("Adelante"), QStyle::SP_ArrowForward, "ButtonAdelante");
    QToolButton* stop = button(VTEXT("Detener"), QStyle::SP_BrowserStop, "ButtonDetener");
    QToolButton* reload = button(VTEXT("Actualizar"), QStyle::SP_BrowserReload, "ButtonActualizar");
    QToolButton* home = button(VTEXT("Inicio"), QStyle::SP_DirHomeIcon, "ButtonInicio");
    m_address = new QLineEdit(bar);
    m_address->setObjectName(QStringLiteral("EditDireccion"));
    m_address->setClearButtonEnabled(true);
    InputConventions::keepsEnter(m_address); // Enter navigates
    row->addWidget(m_address, 1);
    layout->addWidget(bar);

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("WebBrowser"));
    layout->addWidget(m_view, 1);

    connect(back, &QToolButton::clicked, m_view, &QWebEngineView::back);
    connect(forward, &QToolButton::clicked, m_view, &QWebEngineView::forward);
    connect(stop, &QToolButton::clicked, m_view, &QWebEngineView::stop);
    connect(reload, &QToolButton::clicked, m_view, &QWebEngineView::reload);
    connect(home, &QToolButton::clicked, this, &WebBrowserWindow::goHome);
    connect(m_address, &QLineEdit::returnPressed, this, [this] { navigate(m_address->text()); });
    connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        // For the built-in page, the address field is left empty instead of showing its internal
        // URL.
        m_address->setText(url.scheme() == u"qrc" || url.scheme() == u"data" ? QString() : url.toString());
    });
    connect(m_view, &QWebEngineView::titleChanged, this, [this, translate](const QString& title) {
        // The program's own start page has no title of its own to show.
        const bool own = m_view->url().scheme() == u"qrc" || m_view->url().scheme() == u"data" || title.isEmpty();
        setWindowTitle(own ? translate(VTEXT("Explorador web"))
                           : title + QStringLiteral(" - ") + translate(VTEXT("Explorador web")));
    });
    // back and forward are captured by pointer. history() runs once here and again on each load
    // start and finish, so the buttons match the view's history.
    auto history = [this, back, forward] {
        back->setEnabled(m_view->history()->canGoBack());
        forward->setEnabled(m_view->history()->canGoForward());
    };
    // Stop is enabled only while a page is loading.
    connect(m_view, &QWebEngineView::loadStarted, this, [stop, history] { stop->setEnabled(true); history(); });
    connect(m_view, &QWebEngineView::loadFinished, this, [stop, history] { stop->setEnabled(false); history(); });
    history();
    resize(1000, 700);
    // Called last, once the view and every connection exist, so the first load already updates the
    // buttons and the title.
    goHome();
}

// setHtml is given a qrc base URL so the start page's qrc image resolves.
void WebBrowserWindow::goHome()
{
    // Without a configured start page, the program's own page (no network needed).
    if (m_home.isValid())
        m_view->setUrl(m_home);
    else
        m_view->setHtml(m_startPage, QUrl(QStringLiteral("qrc:/velmora/")));
}

void WebBrowserWindow::navigate(const QString& text)
{
    const QUrl url = addressFromText(text);
    // Text that gives no valid URL is ignored, and the current page stays.
    if (url.isValid())
        m_view->setUrl(url);
}

} // namespace velmora
