/*
 * Holds what every agenda view shares: the period, its events, the selected event as an index into
 * m_events, and the selected date. Subclasses paint through drawEventBox and pass input to
 * handleCommonKey and activateOrCreate. Those helpers only emit requests, and the window acts on
 * them. setEvents keeps the selection across a reload by matching keyOf identities, then calls the
 * eventsReplaced hook so subclasses can rebuild their layout.
 */
#include "agenda/ui/calendar_view.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmora::agenda::ui {

CalendarView::CalendarView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
}

void CalendarView::setPeriod(const CalendarPeriod& period)
{
    m_period = period;
    // The selected date is kept while it lies in the new period; otherwise it becomes today if
    // today is inside, else the period's first day.
    if (!m_period.contains(m_selectedDate))
        m_selectedDate = m_period.contains(QDate::currentDate()) ? QDate::currentDate() : m_period.first;
    viewport()->update();
}

void CalendarView::setEvents(const QList<Appointment>& events)
{
    // The key is taken from the old list before it is replaced; value() gives a default
    // Appointment when the index is out of range.
    const QString kept = m_selected >= 0 ? keyOf(m_events.value(m_selected)) : QString();
    m_events = events;
    m_selected = -1;
    for (int i = 0; i < m_events.size() && !kept.isEmpty(); ++i)
        if (keyOf(m_events[i]) == kept)
            m_selected = i;
    // The hook runs after the list and the selection are set and before the repaint.
    // selectionChanged is emitted even when the same event stays selected.
    eventsReplaced();
    viewport()->update();
    Q_EMIT selectionChanged();
}

const Appointment* CalendarView::selectedEvent() const
{
    return m_selected >= 0 && m_selected < m_events.size() ? &m_events[m_selected] : nullptr;
}

void CalendarView::selectEvent(int index)
{
    // Re-selecting the same index emits nothing.
    if (index == m_selected)
        return;
    m_selected = index;
    viewport()->update();
    Q_EMIT selectionChanged();
}

void CalendarView::setSelectedDate(const QDate& date)
{
    // An invalid date is ignored, so the selected date can never be reset to invalid through this
    // call.
    if (date == m_selectedDate || !date.isValid())
        return;
    m_selectedDate = date;
    viewport()->update();
    Q_EMIT selectedDateChanged(date);
}

QBrush CalendarView::stateBrush(int state)
{
    switch (state) {
    case int(ShowAs::Free):
        return QBrush(Qt::white);
    case int(ShowAs::Tentative):
        return QBrush(QColor(79, 80, 240), Qt::BDiagPattern);
    case int(ShowAs::OutOfOffice):
        return QBrush(QColor(128, 0, 128));
    default:
        // Busy and any unknown state share the solid blue.
        return QBrush(QColor(79, 80, 240));
    }
}

QColor CalendarView::fillOf(const Appointment& a)
{
    if (a.color == kNoColor)
        return QColor(222, 232, 250);
    // Category colours are strong; the box takes a light shade so the text stays readable.
    return QColor::fromRgb(QRgb(a.color)).lighter(150);
}

QString CalendarView::keyOf(const Appointment& a)
{
    // Example: an occurrence of stored series 42 gets "42@" followed by its occurrence start in
    // ISO form, so occurrences of one series stay distinct.
    return QString::number(a.storedId()) + QLatin1Char('@')
        + (a.occurrenceStart.isValid() ? a.occurrenceStart : a.start).toString(Qt::ISODate);
}

void CalendarView::drawEventBox(QPainter& p, const QRect& box, const Appointment& a, bool selected,
                                const QString& text) const
{
    p.save();
    p.setPen(selected ? QPen(palette().highlight().color(), 2) : QPen(QColor(150, 160, 180)));
    p.setBrush(fillOf(a));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    const QRect strip(box.left() + 1, box.top() + 1, 5, box.height() - 2);
    // The strip is filled white first, so the gaps of the hatched tentative brush show white
    // rather than the box colour.
    p.fillRect(strip, Qt::white);
    p.fillRect(strip, stateBrush(a.state));
    p.setPen(Qt::black);
    // The text starts 9 px in, clear of the 5-px strip, and is clipped so wrapped lines stay
    // inside the box.
    const QRect textBox = box.adjusted(9, 1, -3, -1);
    p.setClipRect(textBox);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    p.restore();
}

bool CalendarView::handleCommonKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no event selected, Enter proposes a timed half hour from 9:00 on the selected date,
        // not an all-day entry.
        if (const Appointment* a = selectedEvent())
            Q_EMIT eventActivated(*a);
        else if (m_selectedDate.isValid())
            Q_EMIT createRequested(QDateTime(m_selectedDate, QTime(9, 0)), QDateTime(m_selectedDate, QTime(9, 30)),
                                   false);
        return true;
    case Qt::Key_Delete:
        if (const Appointment* a = selectedEvent())
            Q_EMIT deleteRequested(*a);
        return true;
    case Qt::Key_PageUp:
        Q_EMIT navigateRequested(-1);
        return true;
    case Qt::Key_PageDown:
        Q_EMIT navigateRequested(1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // With no events, Tab is not taken, so focus moves on as usual.
        if (m_events.isEmpty())
            return false;
        const int step = event->key() == Qt::Key_Tab ? 1 : -1;
        // The index wraps around. With three events, Tab from index 2 gives (2+1+3)%3 = 0. From no
        // selection (-1), Tab gives 0 and Backtab gives (-1-1+3)%3 = 1.
        selectEvent((m_selected + step + int(m_events.size())) % int(m_events.size()));
        return true;
    }
    default:
        return false;
    }
}

bool CalendarView::activateOrCreate(int hit, const QDate& day)
{
    if (hit >= 0 && hit < m_events.size()) {
        Q_EMIT eventActivated(m_events[hit]);
        return true;
    }
    if (!day.isValid())
        return false;
    // A double click on an empty day asks for an all-day entry from the start of that day to the
    // start of the next.
    Q_EMIT createRequested(day.startOfDay(), day.addDays(1).startOfDay(), true);
    return true;
}

} // namespace velmora::agenda::ui
