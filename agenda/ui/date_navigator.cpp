/*
 * Draws four months in a 2×2 grid starting at m_first. The current period is shaded, busy days are
 * bold and today is outlined. Pressing a day and releasing, possibly after dragging, emits the
 * covered date range through datesSelected, and the corner arrows move the grid by one month.
 * Every size comes from cellSize, so sizeHint, monthRect, dayAt and paintEvent agree on the same
 * geometry. While a press is held, m_pressDay and m_hoverDay override the period's shading.
 */
#include "agenda/ui/date_navigator.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velmora::agenda::ui {

DateNavigator::DateNavigator(QWidget* parent) : QWidget(parent)
{
    const QDate today = QDate::currentDate();
    // The grid opens on the first day of the current month.
    m_first = QDate(today.year(), today.month(), 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void DateNavigator::setFirstMonth(const QDate& month)
{
    m_first = QDate(month.year(), month.month(), 1);
    update();
}

void DateNavigator::setPeriod(const CalendarPeriod& period)
{
    m_period = period;
    // Only the period's first day is tested: if it falls within the four months shown, the grid
    // stays put; otherwise it jumps to that day's month.
    const QDate end = m_first.addMonths(4);
    if (period.first < m_first || period.first >= end)
        m_first = QDate(period.first.year(), period.first.month(), 1);
    update();
}

void DateNavigator::setBusyDays(const QSet<QDate>& days)
{
    m_busy = days;
    update();
}

QSize DateNavigator::cellSize() const
{
    const QFontMetrics fm(font());
    // A cell is wide enough for two digits plus 10 px, and one line of text plus 4 px high.
    return QSize(fm.horizontalAdvance(QStringLiteral("00")) + 10, fm.height() + 4);
}

QSize DateNavigator::sizeHint() const
{
    const QSize c = cellSize();
    // Two months side by side, each 7 columns wide; a title row, a day-name row and 6 weeks.
    return QSize(2 * (7 * c.width() + 12), 2 * (8 * c.height() + 10));
}

QRect DateNavigator::monthRect(int index) const
{
    const QSize c = cellSize();
    const int w = 7 * c.width() + 12;
    const int h = 8 * c.height() + 10;
    // Months 0 and 1 form the top row and months 2 and 3 the bottom row, each 7 cells plus 12 px
    // wide and 8 rows plus 10 px high.
    return QRect((index % 2) * w, (index / 2) * h, w, h);
}

QRect DateNavigator::arrowRect(int direction) const
{
    const QSize c = cellSize();
    // The arrows occupy the first and last cell-sized squares of the top edge, over the titles of
    // the two top months.
    return direction < 0 ? QRect(0, 0, c.width(), c.height()) : QRect(width() - c.width(), 0, c.width(), c.height());
}

QDate DateNavigator::dayAt(const QPoint& pos) const
{
    const QSize c = cellSize();
    for (int m = 0; m < 4; ++m) {
        const QRect r = monthRect(m);
        if (!r.contains(pos))
            continue;
        const int col = (pos.x() - r.left() - 6) / c.width();
        const int row = (pos.y() - r.top() - 2 * c.height()) / c.height();
        // Clicks in the 6-px margin, on the title or day-name rows, or past the sixth week give no
        // day.
        if (pos.y() < r.top() + 2 * c.height() || col < 0 || col > 6 || row < 0 || row > 5)
            return {};
        const QDate month = m_first.addMonths(m);
        const QDate day = weekStartOf(month).addDays(row * 7 + col);
        // Leading and trailing days from neighbouring months are not drawn, so a click on them
        // gives no day.
        return day.month() == month.month() ? day : QDate();
    }
    return {};
}

void DateNavigator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QLocale locale;
    const QSize c = cellSize();
    const QDate today = QDate::currentDate();
    QDate selFirst = m_period.first, selLast = m_period.last;
    // While dragging, the shading follows the dragged range instead of the period.
    if (m_pressDay.isValid() && m_hoverDay.isValid()) {
        selFirst = std::min(m_pressDay, m_hoverDay);
        selLast = std::max(m_pressDay, m_hoverDay);
    }
    for (int m = 0; m < 4; ++m) {
        const QRect r = monthRect(m);
        const QDate month = m_first.addMonths(m);
        const QRect title(r.left(), r.top(), r.width(), c.height());
        p.fillRect(title.adjusted(2, 1, -2, 0), QColor(224, 230, 240));
        p.setPen(palette().text().color());
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(title, Qt::AlignCenter, locale.toString(month, QStringLiteral("MMMM yyyy")));
        p.setFont(font());
        const QDate weekStart = weekStartOf(month);
        for (int col = 0; col < 7; ++col)
            p.drawText(QRect(r.left() + 6 + col * c.width(), r.top() + c.height(), c.width(), c.height()), Qt::AlignCenter,
                       locale.dayName(weekStart.addDays(col).dayOfWeek(), QLocale::NarrowFormat));
        // 42 cells cover six weeks, so any month fits; cells outside the month stay blank.
        for (int i = 0; i < 42; ++i) {
            const QDate day = weekStart.addDays(i);
            if (day.month() != month.month())
                continue;
            const QRect cell(r.left() + 6 + (i % 7) * c.width(), r.top() + (2 + i / 7) * c.height(), c.width(), c.height());
            if (day >= selFirst && day <= selLast)
                p.fillRect(cell, QColor(190, 210, 245));
            if (day == today) {
                p.setPen(QColor(220, 60, 40));
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            QFont f = font();
            f.setBold(m_busy.contains(day));
            p.setFont(f);
            p.setPen(palette().text().color());
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        }
        p.setFont(font());
    }
    p.setPen(palette().text().color());
    p.drawText(arrowRect(-1), Qt::AlignCenter, QStringLiteral("\u25C0"));
    p.drawText(arrowRect(1), Qt::AlignCenter, QStringLiteral("\u25B6"));
}

void DateNavigator::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The arrows are tested before the days, so pressing an arrow never starts a range selection.
    if (arrowRect(-1).contains(pos) || arrowRect(1).contains(pos)) {
        setFirstMonth(m_first.addMonths(arrowRect(-1).contains(pos) ? -1 : 1));
        return;
    }
    // A press outside any day leaves m_pressDay invalid, and move and release then do nothing.
    m_pressDay = dayAt(pos);
    m_hoverDay = m_pressDay;
    update();
}

void DateNavigator::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressDay.isValid())
        return;
    // Moving over a gap or margin keeps the last day hovered.
    if (const QDate d = dayAt(event->position().toPoint()); d.isValid() && d != m_hoverDay) {
        m_hoverDay = d;
        update();
    }
}

void DateNavigator::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_pressDay.isValid())
        return;
    // The order is normalised so a backward drag gives the same range. The press state is cleared
    // before the signal, so later paints return to showing the period.
    const QDate first = std::min(m_pressDay, m_hoverDay);
    const QDate last = std::max(m_pressDay, m_hoverDay);
    m_pressDay = {};
    m_hoverDay = {};
    Q_EMIT datesSelected(first, last);
}

} // namespace velmora::agenda::ui
