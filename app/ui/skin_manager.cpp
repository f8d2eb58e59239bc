#include "app/ui/skin_manager.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace velmora {

SkinManager::SkinManager(QObject* parent) : QObject(parent)
{
    m_initialStyle = QApplication::style() ? QApplication::style()->name() : QStringLiteral("Fusion");
}

bool SkinManager::apply(const QString& dataFolder, const QString& name)
{
    if (name.isEmpty())
        return false;
    // First pass for the style's name: the palette's unnamed roles come from that style.
    auto probe = loadSkin(dataFolder, name, QPalette());
    if (!probe)
        return false;
    const QString styleName = probe->style.isEmpty() ? m_initialStyle : probe->style;
    QStyle* style = QStyleFactory::create(styleName);
    if (!style)
        style = QStyleFactory::create(m_initialStyle);
    if (!style)
        return false;
    auto skin = loadSkin(dataFolder, name, style->standardPalette());
    if (!skin) {
        delete style;
        return false;
    }
    // Style sheet first: setting it re-polishes every widget once with the new style.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(style);
    QApplication::setPalette(skin->hasPalette ? skin->palette : style->standardPalette());
    qApp->setStyleSheet(skin->styleSheet);
    m_current = name;
    m_skin = *skin;
    Q_EMIT changed(*skin);
    for (QWidget* w : QApplication::topLevelWidgets())
        w->update();
    return true;
}

} // namespace velmora
