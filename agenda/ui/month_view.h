#pragma once
// The month view: whole weeks around the month, each day a cell listing its events
// ("10:00 Visita"), all-day entries as bars. A drag moves an event to another day at
// the same time; a double click on a day creates an appointment there.

#include "agenda/ui/calendar_view.h"

namespace velmora::agenda::ui {

class MonthView : public CalendarView {
    Q_OBJECT
public:
    explicit MonthView(QWidget* parent = nullptr);

    QDate firstShown() const;
    int weekCount() const;
    // The cell of a day, in viewport coordinates (empty when not shown).
    QRect cellRect(const QDate& day) const;
    QDate dayAt(const QPoint& pos) const;
    int eventAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int headerHeight() const;
    int lineHeight() const;
    QList<int> eventsOf(const QDate& day) const;

    // Hit boxes of the last paint, for the mouse.
    QList<QPair<QRect, int>> m_boxes;
    int m_dragging = -1;
    QPoint m_pressPos;
    QDate m_dropDay;
};

} // namespace velmora::agenda::ui
