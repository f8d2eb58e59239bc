#pragma once
// The day view, also showing a work week, a week or any few days side by side: a
// column per day, a strip of all-day entries on top and half-hour rows below. An
// event is dragged to another time or day, or resized by its lower edge, in steps of
// a quarter of an hour; a double click on a free slot creates an appointment there.

#include "agenda/ui/calendar_view.h"

namespace velmora::agenda::ui {

class DayView : public CalendarView {
    Q_OBJECT
public:
    explicit DayView(QWidget* parent = nullptr);

    void setPeriod(const CalendarPeriod& period) override;
    // Scrolls so that the hour is at the top (08:00 when the view first shows).
    void scrollToHour(int hour);

    // Geometry, in viewport coordinates (for the mouse and for tests).
    int dayCount() const;
    QRect dayColumn(int index) const;
    QRect eventRect(int index) const;
    QDateTime timeAt(const QPoint& pos) const;
    int eventAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void eventsReplaced() override;

private:
    enum class Drag { None, Move, Resize };
    int headerHeight() const;
    int allDayHeight() const;
    int gridTop() const { return headerHeight() + allDayHeight(); }
    int timeColumnWidth() const;
    int slotHeight() const;
    void layoutEvents();
    void updateScrollRange();

    // Side-by-side placing of overlapping events: column and column count per event.
    QList<QPair<int, int>> m_lanes;
    QList<int> m_allDayRows;
    int m_allDayRowCount = 0;
    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QDateTime m_pressTime;
    QDateTime m_dragStart;
    QDateTime m_dragFinish;
    QDateTime m_slot;  // keyboard cursor
};

} // namespace velmora::agenda::ui
