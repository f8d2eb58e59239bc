/*
 * Builds the borderless, always-on-top splash label holding the logo, which is rendered from SVG
 * at twice its default size.
 */
#include "app/ui/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace velmora {

QWidget* createSplash()
{
    QSvgRenderer svg(QStringLiteral(":/velmora/logo.svg"));
    // A 1x1 pixmap stands in when the SVG cannot be read, so the label still gets a valid, fully
    // transparent picture.
    QPixmap logo(svg.isValid() ? svg.defaultSize() * 2 : QSize(1, 1));
    logo.fill(Qt::transparent);
    if (svg.isValid()) {
        QPainter p(&logo);
        svg.render(&p);
    }
    auto* splash = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_TranslucentBackground);
    // Closing the splash also deletes it, so the caller need not free it.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setPixmap(logo);
    splash->resize(logo.size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    return splash;
}

} // namespace velmora
