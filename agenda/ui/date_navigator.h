#pragma once
// The date navigator: two by two months, the dates of the period shown highlighted,
// days with appointments in bold. A click picks a day, a drag picks a range; the
// arrows page the months.

#include "agenda/calendar_period.h"

#include <QDate>
#include <QSet>
#include <QWidget>

namespace velmora::agenda::ui {

class DateNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DateNavigator(QWidget* parent = nullptr);

    // The first of the four months shown.
    QDate firstMonth() const { return m_first; }
    void setFirstMonth(const QDate& month);
    // The highlighted dates; the months follow when they are out of sight.
    void setPeriod(const CalendarPeriod& period);
    void setBusyDays(const QSet<QDate>& days);

    QSize sizeHint() const override;
    QDate dayAt(const QPoint& pos) const;

Q_SIGNALS:
    void datesSelected(const QDate& first, const QDate& last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect monthRect(int index) const;
    QSize cellSize() const;
    QRect arrowRect(int direction) const;

    QDate m_first;
    CalendarPeriod m_period;
    QSet<QDate> m_busy;
    QDate m_pressDay;
    QDate m_hoverDay;
};

} // namespace velmora::agenda::ui
