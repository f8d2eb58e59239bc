/*
 * Lays out one or more days as columns of half-hour rows, under a fixed header and a strip for
 * all-day and multi-day entries, and turns mouse and key input into selection, drag and creation
 * requests. layoutEvents works out strip rows and side-by-side lanes, and eventRect, eventAt and
 * paintEvent all read those results, so m_events must be laid out again before painting whenever
 * it or the period changes. The vertical scroll bar value offsets the hour grid by hand while the
 * header and strip stay put. A move or resize is only shown as a dashed outline, and releasing the
 * mouse emits moveRequested rather than changing the event.
 */
#include "agenda/ui/day_view.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velmora::agenda::ui {

namespace {
constexpr int kSlotsPerDay = 48;   // half hours
// Drags and the keyboard cursor snap to this step, and it is also the shortest duration an event
// is laid out or drawn with.
constexpr int kSnapSecs = 15 * 60;

// Rounds the time of day to the nearest quarter hour, with halves going up: 10:07:29 gives 10:00
// and 10:07:30 gives 10:15. Adding to midnight of the date lets 23:55 roll over to 00:00 of the
// next day.
QDateTime snapped(const QDateTime& t)
{
    const qint64 secs = QTime(0, 0).secsTo(t.time());
    return QDateTime(t.date(), QTime(0, 0)).addSecs((secs + kSnapSecs / 2) / kSnapSecs * kSnapSecs);
}
}

DayView::DayView(QWidget* parent) : CalendarView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One arrow click on the scroll bar moves exactly one half-hour row.
    verticalScrollBar()->setSingleStep(slotHeight());
}

void DayView::setPeriod(const CalendarPeriod& period)
{
    // The keyboard cursor keeps its time while it lies inside the new period; otherwise it
    // restarts at 08:00 on the selected date.
    CalendarView::setPeriod(period);
    if (!m_slot.isValid() || !period.contains(m_slot.date()))
        m_slot = QDateTime(m_selectedDate, QTime(8, 0));
    // Lanes and strip rows depend on the days shown, and the strip height moves gridTop, so the
    // scroll range is recomputed afterwards.
    layoutEvents();
    updateScrollRange();
}

// At least one column, so dayColumn and the layout loops never divide by zero for an empty period.
int DayView::dayCount() const { return std::max(1, m_period.dayCount()); }
int DayView::headerHeight() const { return fontMetrics().height() + 10; }
int DayView::slotHeight() const { return fontMetrics().height() + 6; }
int DayView::timeColumnWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 14; }
// The strip keeps the height of one row even when there are no all-day entries.
int DayView::allDayHeight() const { return std::max(1, m_allDayRowCount) * (fontMetrics().height() + 6) + 4; }

// Two rows per hour, so hour 8 scrolls to 16 row heights.
void DayView::scrollToHour(int hour) { verticalScrollBar()->setValue(hour * 2 * slotHeight()); }

void DayView::updateScrollRange()
{
    // Example with 20 px rows: the day is 960 px; with a 500 px viewport and a 60 px grid top, 440
    // px show, so the bar runs from 0 to 520.
    const int total = kSlotsPerDay * slotHeight();
    const int visible = std::max(0, viewport()->height() - gridTop());
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, total - visible));
}

void DayView::resizeEvent(QResizeEvent* event)
{
    CalendarView::resizeEvent(event);
    updateScrollRange();
}

// The viewport pixels are not shifted: paintEvent subtracts the scroll value itself and keeps
// header and strip fixed, so a full repaint is all that is needed.
void DayView::scrollContentsBy(int, int) { viewport()->update(); }

QRect DayView::dayColumn(int index) const
{
    const int left = timeColumnWidth();
    const int width = viewport()->width() - left;
    // Integer fractions make the columns tile the width exactly; 700 px over three days gives
    // widths 233, 233 and 234.
    const int x0 = left + width * index / dayCount();
    const int x1 = left + width * (index + 1) / dayCount();
    // Columns span the full height, header included; callers match only x against them.
    return QRect(x0, 0, x1 - x0, viewport()->height());
}

void DayView::eventsReplaced()
{
    layoutEvents();
    updateScrollRange();
}

void DayView::layoutEvents()
{
    // Every event starts in lane 0 of 1 and outside the strip; timed events starting on days not
    // shown keep these defaults.
    m_lanes = QList<QPair<int, int>>(m_events.size(), {0, 1});
    m_allDayRows = QList<int>(m_events.size(), -1);
    m_allDayRowCount = 0;
    // All-day entries and entries over several days: rows in the strip on top.
    QList<QDate> rowEnds;
    for (int i = 0; i < m_events.size(); ++i) {
        const Appointment& a = m_events[i];
        // A timed event goes to the strip only when it crosses midnight; subtracting one second
        // keeps an event ending exactly at 00:00, such as 23:00 to 00:00, on one day.
        if (!a.allDay() && a.start.date() == a.finish.addSecs(-1).date())
            continue;
        int row = 0;
        // rowEnds holds the last date taken in each row; the event takes the first row whose last
        // date is before its start, in m_events order, or opens a new row.
        while (row < rowEnds.size() && rowEnds[row] >= a.start.date())
            ++row;
        if (row == rowEnds.size())
            rowEnds << QDate();
        // The max keeps the row end at the start date when finish minus one second falls before
        // it, as for an all-day entry with no length.
        rowEnds[row] = std::max(a.start.date(), a.finish.addSecs(-1).date());
        m_allDayRows[i] = row;
    }
    m_allDayRowCount = int(rowEnds.size());
    // Timed entries: per day, groups of overlapping events share the width.
    for (int d = 0; d < dayCount(); ++d) {
        const QDate day = m_period.first.addDays(d);
        QList<int> list;
        for (int i = 0; i < m_events.size(); ++i)
            if (m_allDayRows[i] < 0 && m_events[i].start.date() == day)
                list << i;
        // Lane assignment below needs events in start order to find free lanes greedily.
        std::sort(list.begin(), list.end(), [this](int x, int y) { return m_events[x].start < m_events[y].start; });
        QList<int> group;
        QList<QDateTime> laneEnds;
        QDateTime groupEnd;
        // Closing a group gives each member the number of lanes the group needed, so all its boxes
        // share the same width.
        auto closeGroup = [&] {
            for (int i : group)
                m_lanes[i].second = int(laneEnds.size());
            group.clear();
            laneEnds.clear();
        };
        for (int i : list) {
            const Appointment& a = m_events[i];
            // An event starting at or after the latest end of the group so far begins a new group.
            if (!group.isEmpty() && a.start >= groupEnd)
                closeGroup();
            int lane = 0;
            // The first lane whose last event has ended by this start is reused. Example:
            // 9:00–10:00 in lane 0, 9:30–10:30 in lane 1, 10:00–11:00 back in lane 0 but still in
            // the group that ends 10:30, so all three are half width.
            while (lane < laneEnds.size() && laneEnds[lane] > a.start)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds << QDateTime();
            // Very short events occupy at least a quarter hour, matching the least length
            // eventRect draws.
            const QDateTime end = std::max(a.finish, a.start.addSecs(kSnapSecs));
            laneEnds[lane] = end;
            groupEnd = group.isEmpty() ? end : std::max(groupEnd, end);
            m_lanes[i].first = lane;
            group << i;
        }
        closeGroup();
    }
}

QRect DayView::eventRect(int index) const
{
    const Appointment& a = m_events[index];
    const int lh = fontMetrics().height() + 6;
    if (m_allDayRows[index] >= 0) {
        // Strip boxes are clipped to the days shown; an event lying wholly before or after them
        // gets last below first and an empty rect.
        const int first = int(std::max<qint64>(0, m_period.first.daysTo(a.start.date())));
        const int last = int(std::min<qint64>(dayCount() - 1, m_period.first.daysTo(a.finish.addSecs(-1).date())));
        if (last < first)
            return {};
        const QRect c0 = dayColumn(first);
        const QRect c1 = dayColumn(last);
        // The box runs from the left of the first column to the right of the last, one row per
        // strip row below the header.
        return QRect(c0.left() + 2, headerHeight() + 2 + m_allDayRows[index] * lh, c1.right() - c0.left() - 3, lh - 2);
    }
    const int d = int(m_period.first.daysTo(a.start.date()));
    if (d < 0 || d >= dayCount())
        return {};
    const QRect col = dayColumn(d);
    // One row height stands for 1800 seconds.
    const double perSec = double(slotHeight()) / 1800.0;
    const int top = gridTop() - verticalScrollBar()->value() + int(QTime(0, 0).secsTo(a.start.time()) * perSec);
    // The drawn length is at least a quarter hour and stops at midnight of the start day, so an
    // event running into the next day is cut at the bottom of the grid.
    const qint64 secs = std::clamp<qint64>(a.start.secsTo(a.finish), kSnapSecs,
                                           a.start.secsTo(QDateTime(a.start.date().addDays(1), QTime(0, 0))));
    const int height = std::max(slotHeight() / 2, int(secs * perSec));
    const auto [lane, lanes] = m_lanes[index];
    const int usable = col.width() - 8;
    // Example: a 208 px column leaves 200 px; the second of two lanes starts 102 px in and is 98
    // px wide.
    return QRect(col.left() + 2 + usable * lane / lanes, top, usable / lanes - 2, height - 1);
}

QDateTime DayView::timeAt(const QPoint& pos) const
{
    // Only x is matched to a column; a point in the time column or past the last column gives an
    // invalid result.
    for (int d = 0; d < dayCount(); ++d) {
        if (!dayColumn(d).contains(QPoint(pos.x(), 0)))
            continue;
        const QDate day = m_period.first.addDays(d);
        const int y = pos.y() - gridTop() + verticalScrollBar()->value();
        // Example with 20 px rows: y 250 is 22500 s, 06:15. The clamp keeps points above the grid
        // at 00:00 and the bottom at 23:45, so the result never moves to the next day.
        const qint64 secs = std::clamp<qint64>(qint64(y) * 1800 / slotHeight(), 0, 24 * 3600 - kSnapSecs);
        return QDateTime(day, QTime(0, 0)).addSecs(secs);
    }
    return {};
}

int DayView::eventAt(const QPoint& pos) const
{
    // The later box lies on top.
    for (int i = int(m_events.size()) - 1; i >= 0; --i) {
        const QRect r = eventRect(i);
        // Timed boxes scrolled up under the header are clipped away when painting, so they must
        // not catch clicks there.
        if (m_allDayRows[i] < 0 && pos.y() < gridTop())
            continue;
        if (r.contains(pos))
            return i;
    }
    return -1;
}

void DayView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QLocale locale;
    p.fillRect(viewport()->rect(), palette().base());
    const int top = gridTop();
    const int scroll = verticalScrollBar()->value();
    const int sh = slotHeight();
    const QDate today = QDate::currentDate();
    // Working hours are white, the rest shaded.
    p.save();
    // Clipping to below the grid top keeps scrolled rows and timed boxes off the header and strip,
    // which are drawn after the restore.
    p.setClipRect(QRect(0, top, viewport()->width(), viewport()->height() - top));
    for (int d = 0; d < dayCount(); ++d) {
        const QRect col = dayColumn(d);
        const QDate day = m_period.first.addDays(d);
        for (int s = 0; s < kSlotsPerDay; ++s) {
            const int y = top - scroll + s * sh;
            // Rows 16 to 35 are 08:00 to 18:00, on Monday to Friday.
            const bool work = s >= 16 && s < 36 && day.dayOfWeek() <= 5;
            const QRect slot(col.left(), y, col.width(), sh);
            const QDateTime at = QDateTime(day, QTime(0, 0)).addSecs(s * 1800);
            QColor bg = work ? palette().base().color() : QColor(245, 246, 250);
            // The keyboard cursor row is tinted only while the view has focus and no event is
            // selected.
            if (hasFocus() && m_slot.isValid() && at <= m_slot && m_slot < at.addSecs(1800) && m_selected < 0)
                bg = QColor(214, 226, 247);
            p.fillRect(slot, bg);
            // Darker lines on full hours, lighter ones on half hours.
            p.setPen(s % 2 == 0 ? QColor(200, 200, 200) : QColor(230, 230, 230));
            p.drawLine(col.left(), y, col.right(), y);
        }
        p.setPen(QColor(192, 192, 192));
        p.drawLine(col.left(), top, col.left(), viewport()->height());
    }
    // Hours.
    p.setPen(palette().text().color());
    for (int h = 0; h < 24; ++h) {
        const int y = top - scroll + h * 2 * sh;
        p.drawText(QRect(0, y, timeColumnWidth() - 6, sh), Qt::AlignRight | Qt::AlignVCenter,
                   QTime(h, 0).toString(QStringLiteral("HH:mm")));
    }
    // Now.
    if (m_period.contains(today)) {
        const int d = int(m_period.first.daysTo(today));
        const QRect col = dayColumn(d);
        const int y = top - scroll + int(QTime(0, 0).secsTo(QTime::currentTime()) * double(sh) / 1800.0);
        p.setPen(QPen(QColor(220, 60, 40), 2));
        p.drawLine(col.left(), y, col.right(), y);
    }
    for (int i = 0; i < m_events.size(); ++i) {
        if (m_allDayRows[i] >= 0)
            continue;
        const Appointment& a = m_events[i];
        const QString text = locale.toString(a.start.time(), QLocale::ShortFormat) + QLatin1Char(' ') + a.subject
            + (a.location.isEmpty() ? QString() : QStringLiteral("\n") + a.location);
        drawEventBox(p, eventRect(i), a, i == m_selected, text);
    }
    // During a drag the new times are drawn as a dashed outline, full column width, in the column
    // of the new start; the event box itself stays where it was.
    if (m_drag != Drag::None && m_selected >= 0) {
        Appointment ghost = m_events[m_selected];
        ghost.start = m_dragStart;
        ghost.finish = m_dragFinish;
        const int d = int(m_period.first.daysTo(ghost.start.date()));
        if (d >= 0 && d < dayCount()) {
            const QRect col = dayColumn(d);
            const double perSec = double(sh) / 1800.0;
            const int y = top - scroll + int(QTime(0, 0).secsTo(ghost.start.time()) * perSec);
            p.setPen(QPen(palette().highlight().color(), 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(col.left() + 2, y, col.width() - 6, std::max(sh / 2, int(m_dragStart.secsTo(m_dragFinish) * perSec)));
        }
    }
    p.restore();
    // Header and all-day strip stay in place while the hours scroll.
    p.fillRect(QRect(0, 0, viewport()->width(), top), QColor(235, 238, 244));
    for (int d = 0; d < dayCount(); ++d) {
        const QRect col = dayColumn(d);
        const QDate day = m_period.first.addDays(d);
        QFont f = font();
        f.setBold(day == today);
        p.setFont(f);
        p.setPen(palette().text().color());
        // Short day names once more than five columns share the width.
        const QString caption = locale.dayName(day.dayOfWeek(), dayCount() > 5 ? QLocale::ShortFormat : QLocale::LongFormat)
            + QLatin1Char(' ') + QString::number(day.day());
        const QRect head(col.left(), 0, col.width(), headerHeight());
        if (day == m_selectedDate)
            p.fillRect(head, QColor(214, 226, 247));
        p.drawText(head, Qt::AlignCenter, caption);
        p.setPen(QColor(192, 192, 192));
        p.drawLine(col.left(), 0, col.left(), top);
    }
    p.setFont(font());
    p.setPen(QColor(192, 192, 192));
    p.drawLine(0, headerHeight(), viewport()->width(), headerHeight());
    p.drawLine(0, top - 1, viewport()->width(), top - 1);
    // All-day boxes are drawn last, unclipped, so they lie over the header fill and do not scroll.
    for (int i = 0; i < m_events.size(); ++i)
        if (m_allDayRows[i] >= 0)
            drawEventBox(p, eventRect(i), m_events[i], i == m_selected, m_events[i].subject);
}

void DayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->position().toPoint();
    // Invalid when the press is outside the day columns; then the selected date and cursor stay as
    // they were.
    m_pressTime = timeAt(m_pressPos);
    const int hit = eventAt(m_pressPos);
    // A press on empty space passes -1 and clears the event selection.
    selectEvent(hit);
    if (m_pressTime.isValid()) {
        setSelectedDate(m_pressTime.date());
        m_slot = snapped(m_pressTime);
    }
    m_drag = Drag::None;
    if (hit >= 0 && m_allDayRows[hit] < 0) {
        const QRect r = eventRect(hit);
        // The lowest 4 pixels of a timed box start a resize, the rest a move; strip entries are
        // not dragged here.
        m_drag = m_pressPos.y() >= r.bottom() - 4 ? Drag::Resize : Drag::Move;
        // Seeding with the event's own times means a release without movement emits nothing.
        m_dragStart = m_events[hit].start;
        m_dragFinish = m_events[hit].finish;
    }
}

void DayView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Without a button held only the cursor shape changes, to show the resize edge.
    if (!(event->buttons() & Qt::LeftButton)) {
        const int hit = eventAt(pos);
        const bool edge = hit >= 0 && m_allDayRows[hit] < 0 && pos.y() >= eventRect(hit).bottom() - 4;
        viewport()->setCursor(edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    // The 4 px threshold keeps a plain click from moving the event.
    if (m_drag == Drag::None || m_selected < 0 || (pos - m_pressPos).manhattanLength() < 4)
        return;
    const QDateTime at = timeAt(pos);
    if (!at.isValid() || !m_pressTime.isValid())
        return;
    const Appointment& a = m_events[m_selected];
    if (m_drag == Drag::Move) {
        // The pointer's shift since the press, whole days included when it crossed columns, moves
        // the original start, which is then snapped; the length is kept. Example: 9:00–10:00
        // pressed at 9:20 and held at 11:05 becomes 10:45–11:45.
        const qint64 shift = m_pressTime.secsTo(at);
        m_dragStart = snapped(a.start.addSecs(shift));
        m_dragFinish = m_dragStart.addSecs(a.durationSecs());
    } else {
        m_dragStart = a.start;
        // Adding half a step before snapping rounds the end up to the quarter after the pointer,
        // never less than a quarter after the start: a pointer at 10:05 or at 10:00 gives 10:15.
        m_dragFinish = std::max(snapped(at.addSecs(kSnapSecs / 2)), a.start.addSecs(kSnapSecs));
    }
    viewport()->update();
}

void DayView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared first so the outline stops painting and the next press starts fresh.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag != Drag::None && m_selected >= 0) {
        const Appointment& a = m_events[m_selected];
        viewport()->update();
        if (m_dragStart != a.start || m_dragFinish != a.finish)
            Q_EMIT moveRequested(a, m_dragStart, m_dragFinish);
        return;
    }
    // A release without a drag gets the base class handling.
    CalendarView::mouseReleaseEvent(event);
}

void DayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Above the hours: the all-day band of the column clicked.
    QDate allDayBand;
    // Above the grid, the date of the column under the pointer is passed on; over the time column
    // it stays invalid.
    if (pos.y() < gridTop())
        for (int d = 0; d < dayCount(); ++d)
            if (dayColumn(d).contains(QPoint(pos.x(), 0)))
                allDayBand = m_period.first.addDays(d);
    // Double clicks above the grid never create a timed appointment, whatever activateOrCreate
    // returns.
    if (activateOrCreate(eventAt(pos), allDayBand) || pos.y() < gridTop())
        return;
    const QDateTime at = timeAt(pos);
    if (at.isValid()) {
        // The start is floored to the half hour holding the point: 14:47 gives 14:30 to 15:00.
        const QDateTime start = QDateTime(at.date(), QTime(0, 0)).addSecs(QTime(0, 0).secsTo(at.time()) / 1800 * 1800);
        Q_EMIT createRequested(start, start.addSecs(1800), false);
    }
}

void DayView::keyPressEvent(QKeyEvent* event)
{
    qint64 step = 0;
    switch (event->key()) {
    case Qt::Key_Up: step = -1800; break;
    case Qt::Key_Down: step = 1800; break;
    case Qt::Key_Left: step = -86400; break;
    case Qt::Key_Right: step = 86400; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter creates a half-hour appointment at the cursor only with no event selected;
        // otherwise it falls through to the common keys.
        if (m_selected < 0 && m_slot.isValid()) {
            Q_EMIT createRequested(m_slot, m_slot.addSecs(1800), false);
            return;
        }
        [[fallthrough]];
    default:
        if (!handleCommonKey(event))
            CalendarView::keyPressEvent(event);
        return;
    }
    selectEvent(-1);
    // Without a cursor the step starts from 08:00 on the selected date; Down from 23:30 lands on
    // 00:00 of the next day.
    const QDateTime next = (m_slot.isValid() ? m_slot : QDateTime(m_selectedDate, QTime(8, 0))).addSecs(step);
    m_slot = next;
    setSelectedDate(next.date());
    // Leaving the period asks for the neighbouring one and skips scrolling; the direction follows
    // whether the new date lies before the first day.
    if (!m_period.contains(next.date())) {
        Q_EMIT navigateRequested(next.date() < m_period.first ? -1 : 1);
        return;
    }
    // Keep the cursor's slot in sight.
    const int y = int(QTime(0, 0).secsTo(next.time()) / 1800) * slotHeight();
    // Scrolls by the least amount that shows the whole row: with 20 px rows, a cursor at 18:00 (y
    // 720), value 300 and page 400 set the value to 340.
    QScrollBar* bar = verticalScrollBar();
    if (y < bar->value())
        bar->setValue(y);
    else if (y + slotHeight() > bar->value() + bar->pageStep())
        bar->setValue(y + slotHeight() - bar->pageStep());
    viewport()->update();
}

} // namespace velmora::agenda::ui
