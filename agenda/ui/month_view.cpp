/*
 * Paints a six-week month grid, lists each day's entries in its cell, and turns clicks, drags,
 * keys and the wheel into selection, move, navigation and creation requests. The grid starts at
 * the week holding the first of the month of the period's first day. paintEvent records the
 * rectangle and index of every entry box it draws in m_boxes, and eventAt hit-tests against that
 * list, so hits match the last paint. A drag only records a drop day; the release emits
 * moveRequested with both times shifted by whole days.
 */
#include "agenda/ui/month_view.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace velmora::agenda::ui {

MonthView::MonthView(QWidget* parent) : CalendarView(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QDate MonthView::firstShown() const
{
    // Only the month of period.first counts; the grid begins at the week start weekStartOf gives
    // for its first day.
    return weekStartOf(QDate(m_period.first.year(), m_period.first.month(), 1));
}

int MonthView::weekCount() const
{
    // Six weeks always, so that the grid keeps its size from month to month.
    return 6;
}

int MonthView::headerHeight() const { return fontMetrics().height() + 8; }
int MonthView::lineHeight() const { return fontMetrics().height() + 4; }

QRect MonthView::cellRect(const QDate& day) const
{
    // Position of the day among the 42 cells; days outside give an empty rect, which keyPressEvent
    // uses to see the selection has left the grid.
    const qint64 index = firstShown().daysTo(day);
    if (index < 0 || index >= weekCount() * 7)
        return {};
    const QRect area = viewport()->rect().adjusted(0, headerHeight(), 0, 0);
    const int col = int(index % 7);
    const int row = int(index / 7);
    // Integer fractions tile width and height exactly, without gaps between cells.
    const int x0 = area.left() + area.width() * col / 7;
    const int x1 = area.left() + area.width() * (col + 1) / 7;
    const int y0 = area.top() + area.height() * row / weekCount();
    const int y1 = area.top() + area.height() * (row + 1) / weekCount();
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QDate MonthView::dayAt(const QPoint& pos) const
{
    const QRect area = viewport()->rect().adjusted(0, headerHeight(), 0, 0);
    if (!area.contains(pos) || area.width() <= 0 || area.height() <= 0)
        return {};
    // The clamps keep points on the last pixel row or column inside the grid; an empty area
    // returns an invalid date before any division.
    const int col = std::clamp((pos.x() - area.left()) * 7 / area.width(), 0, 6);
    const int row = std::clamp((pos.y() - area.top()) * weekCount() / area.height(), 0, weekCount() - 1);
    return firstShown().addDays(row * 7 + col);
}

int MonthView::eventAt(const QPoint& pos) const
{
    // Entries hidden behind a "+n" line have no box and cannot be hit.
    for (const auto& [box, index] : m_boxes)
        if (box.contains(pos))
            return index;
    return -1;
}

QList<int> MonthView::eventsOf(const QDate& day) const
{
    QList<int> out;
    for (int i = 0; i < m_events.size(); ++i) {
        const Appointment& a = m_events[i];
        const QDate first = a.start.date();
        // An event ending at midnight does not show on the next day.
        QDate last = a.finish.addSecs(-1).date();
        // A zero-length or inverted event still shows on its start day.
        if (last < first)
            last = first;
        if (day >= first && day <= last)
            out << i;
    }
    // All-day entries come first, then by start; the stable sort keeps m_events order for ties.
    std::stable_sort(out.begin(), out.end(), [this](int x, int y) {
        if (m_events[x].allDay() != m_events[y].allDay())
            return m_events[x].allDay();
        return m_events[x].start < m_events[y].start;
    });
    return out;
}

void MonthView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    const QLocale locale;
    const QDate first = firstShown();
    const int hh = headerHeight();
    // Day names.
    for (int c = 0; c < 7; ++c) {
        // Header columns take their x from the first week's cells so they line up with the grid.
        QRect head = cellRect(first.addDays(c));
        head = QRect(head.left(), 0, head.width(), hh);
        p.fillRect(head, QColor(235, 238, 244));
        p.setPen(palette().text().color());
        p.drawText(head, Qt::AlignCenter, locale.dayName(first.addDays(c).dayOfWeek(), QLocale::LongFormat));
    }
    // Rebuilt on each paint so it holds only boxes visible now.
    m_boxes.clear();
    const QDate today = QDate::currentDate();
    const int lh = lineHeight();
    for (int i = 0; i < weekCount() * 7; ++i) {
        const QDate day = first.addDays(i);
        const QRect cell = cellRect(day);
        // Days of the neighbouring months get a grey background and grey numbers.
        const bool inMonth = day.month() == m_period.first.month() && day.year() == m_period.first.year();
        QColor bg = inMonth ? palette().base().color() : QColor(244, 245, 248);
        if (day == m_selectedDate)
            bg = QColor(214, 226, 247);
        p.fillRect(cell, bg);
        // Silver borders between the days.
        p.setPen(QColor(192, 192, 192));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        QFont f = font();
        f.setBold(day == today);
        p.setFont(f);
        p.setPen(inMonth ? palette().text().color() : QColor(140, 140, 140));
        // The first of each month carries the month name, marking the boundary inside the grid.
        const QString number = day.day() == 1 ? locale.toString(day, QStringLiteral("d MMM")) : QString::number(day.day());
        const QRect numberBox(cell.left() + 4, cell.top() + 2, cell.width() - 8, lh);
        if (day == today)
            p.fillRect(numberBox.adjusted(-3, -1, 3, 0), QColor(255, 233, 168));
        p.drawText(numberBox, Qt::AlignRight | Qt::AlignVCenter, number);
        p.setFont(font());
        const QList<int> list = eventsOf(day);
        // Number of entry lines that fit below the day number.
        const int room = std::max(0, (cell.height() - lh - 4) / lh);
        int y = cell.top() + lh + 2;
        for (int k = 0; k < list.size(); ++k) {
            // When entries overflow, the last line shows how many are left: with room for 4 and
            // six entries, three are drawn and the fourth line reads +3.
            if (k == room - 1 && list.size() > room) {
                p.setPen(palette().text().color());
                p.drawText(QRect(cell.left() + 4, y, cell.width() - 8, lh), Qt::AlignRight | Qt::AlignVCenter,
                           tr("+%1").arg(list.size() - k));
                break;
            }
            // With room 0 nothing is drawn.
            if (k >= room)
                break;
            const Appointment& a = m_events[list[k]];
            const QString text = a.allDay() ? a.subject
                                            : locale.toString(a.start.time(), QLocale::ShortFormat) + QLatin1Char(' ')
                    + a.subject;
            const QRect box(cell.left() + 2, y, cell.width() - 4, lh - 1);
            drawEventBox(p, box, a, list[k] == m_selected, text);
            m_boxes.append({box, list[k]});
            y += lh;
        }
    }
    if (m_dragging >= 0 && m_dropDay.isValid()) {
        p.setPen(QPen(palette().highlight().color(), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(m_dropDay).adjusted(1, 1, -2, -2));
    }
}

void MonthView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->position().toPoint();
    const int hit = eventAt(m_pressPos);
    // A press selects both the day and the event under it; -1 clears the event selection.
    setSelectedDate(dayAt(m_pressPos));
    selectEvent(hit);
    m_dragging = -1;
    m_dropDay = {};
}

void MonthView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_selected < 0)
        return;
    const QPoint pos = event->position().toPoint();
    // A drag begins only after 6 px of movement; once begun, every move updates the drop day.
    if (m_dragging < 0 && (pos - m_pressPos).manhattanLength() < 6)
        return;
    m_dragging = m_selected;
    m_dropDay = dayAt(pos);
    viewport()->update();
}

void MonthView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging >= 0 && m_dropDay.isValid()) {
        const Appointment a = m_events[m_dragging];
        const QDate from = dayAt(m_pressPos);
        // Whole days from the pressed cell to the drop cell, added to start and finish so time of
        // day and length stay; pressing on the 3rd and dropping on the 10th shifts by 7.
        const qint64 shift = from.daysTo(m_dropDay);
        m_dragging = -1;
        m_dropDay = {};
        viewport()->update();
        // Dropping on the same day emits nothing.
        if (shift != 0)
            Q_EMIT moveRequested(a, a.start.addDays(shift), a.finish.addDays(shift));
        return;
    }
    m_dragging = -1;
    CalendarView::mouseReleaseEvent(event);
}

void MonthView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Both the event under the pointer and the day are handed to activateOrCreate.
    activateOrCreate(eventAt(pos), dayAt(pos));
}

void MonthView::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    switch (event->key()) {
    // Left and Right move one day, Up and Down one week.
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    default:
        if (!handleCommonKey(event))
            CalendarView::keyPressEvent(event);
        return;
    }
    const QDate next = m_selectedDate.addDays(step);
    selectEvent(-1);
    // After the selection moves, a date outside the grid or the period's month triggers
    // navigateRequested, backward when it lies before period.first.
    setSelectedDate(next);
    // Leaving the month moves the view with the selection.
    if (!cellRect(next).isValid() || next.month() != m_period.first.month())
        Q_EMIT navigateRequested(next < m_period.first ? -1 : 1);
}

void MonthView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Each wheel event with a vertical delta pages once, whatever its size; turning away from the
    // user (positive) goes backward.
    if (delta != 0)
        Q_EMIT navigateRequested(delta > 0 ? -1 : 1);
}

} // namespace velmora::agenda::ui
