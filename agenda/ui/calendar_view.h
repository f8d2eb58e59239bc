#pragma once
// What the day, week and month views share: the events of the period, the selected
// event and date, the drawing of one event box (category colour, show-as strip), and
// the requests the agenda window acts on. The views never write: a drag ends in
// moveRequested, and the window saves it through the scheduler controller.

#include "agenda/appointment.h"
#include "agenda/calendar_period.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QList>

namespace velmora::agenda::ui {

class CalendarView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CalendarView(QWidget* parent = nullptr);

    virtual void setPeriod(const CalendarPeriod& period);
    const CalendarPeriod& period() const { return m_period; }
    // The period's events; the selection is kept when its event is still among them.
    void setEvents(const QList<Appointment>& events);
    const QList<Appointment>& events() const { return m_events; }

    const Appointment* selectedEvent() const;
    void selectEvent(int index);
    QDate selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDate& date);

    // Show-as strip: free white, tentative hatched, busy blue, out of office purple.
    static QBrush stateBrush(int state);
    // The box colour: the category's, or the default for events without one.
    static QColor fillOf(const Appointment& a);
    // One identity per shown event (an occurrence by its series and start).
    static QString keyOf(const Appointment& a);

Q_SIGNALS:
    void eventActivated(const velmora::agenda::Appointment& event);
    void createRequested(const QDateTime& start, const QDateTime& finish, bool allDay);
    void moveRequested(const velmora::agenda::Appointment& event, const QDateTime& start, const QDateTime& finish);
    void deleteRequested(const velmora::agenda::Appointment& event);
    void selectionChanged();
    // Page keys and the wheel past the end: the window moves the period.
    void navigateRequested(int direction);
    void selectedDateChanged(const QDate& date);

protected:
    void drawEventBox(QPainter& p, const QRect& box, const Appointment& a, bool selected, const QString& text) const;
    // Keys every view takes alike: Enter opens or creates, Delete deletes, Page keys move.
    bool handleCommonKey(QKeyEvent* event);
    // A double click: opens the event at `hit` (an index of m_events) when there is one,
    // else asks for an all-day entry on `day` when that is valid. False when neither.
    bool activateOrCreate(int hit, const QDate& day);
    virtual void eventsReplaced() {}

    CalendarPeriod m_period;
    QList<Appointment> m_events;
    int m_selected = -1;
    QDate m_selectedDate;
};

} // namespace velmora::agenda::ui
