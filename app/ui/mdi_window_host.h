#pragma once
// The MDI client seen as the WindowHost of qGetClass: the children are the widgets
// inside the sub-windows.

#include "app/core/window_opener.h"

class QMdiArea;
class QWidget;

namespace velmora {

class MdiWindowHost : public WindowHost {
public:
    MdiWindowHost(QMdiArea* area, QWidget* owner) : m_area(area), m_owner(owner) {}
    QList<QObject*> windows() const override;
    void bringToFront(QObject* window) override;
    void adopt(QObject* window) override;
    QObject* owner() override;

private:
    QMdiArea* m_area;
    QWidget* m_owner;
};

} // namespace velmora
