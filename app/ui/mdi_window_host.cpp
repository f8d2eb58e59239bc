/*
 * Adapts a QMdiArea to WindowHost. windows lists the widgets inside the sub-windows in creation
 * order, and bringToFront activates and focuses any sub-window holding the given widget. adopt
 * wraps a widget in a new maximized, active sub-window.
 */
#include "app/ui/mdi_window_host.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace velmora {

QList<QObject*> MdiWindowHost::windows() const
{
    QList<QObject*> out;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            out << sub->widget();
    return out;
}

void MdiWindowHost::bringToFront(QObject* window)
{
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (sub->widget() == window) {
            m_area->setActiveSubWindow(sub);
            sub->widget()->setFocus();
        }
}

void MdiWindowHost::adopt(QObject* window)
{
    auto* widget = qobject_cast<QWidget*>(window);
    if (!widget)
        return;
    QMdiSubWindow* sub = m_area->addSubWindow(widget);
    // Closing the tab deletes the sub-window and the widget inside it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(widget->windowIcon());
    widget->show();
    sub->showMaximized();
    m_area->setActiveSubWindow(sub);
}

QObject* MdiWindowHost::owner() { return m_owner; }

} // namespace velmora
