#pragma once
// "Explorador web": a small browser that stays on top of the main window, with an
// address box and the buttons Atrás, Adelante, Detener, Actualizar and Inicio.

#include <QUrl>
#include <QWidget>

#include <functional>

class QLineEdit;
class QWebEngineView;
class QToolButton;

namespace velmora {

class WebBrowserWindow : public QWidget {
    Q_OBJECT
public:
    // `translate` is qLocalize; `homePage` empty: the built-in start page.
    WebBrowserWindow(const std::function<QString(const QString&)>& translate, const QString& homePage,
                     QWidget* parent = nullptr);

    QWebEngineView* view() const { return m_view; }
    QLineEdit* addressBox() const { return m_address; }
    QUrl homeUrl() const { return m_home; }
    // Enter in the address box: what was typed, made an address ("example.org" gets https://).
    static QUrl addressFromText(const QString& text);
    void navigate(const QString& text);
    void goHome();

private:
    QWebEngineView* m_view = nullptr;
    QLineEdit* m_address = nullptr;
    QUrl m_home;
    QString m_startPage;
};

} // namespace velmora
