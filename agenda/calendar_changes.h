#pragma once
// Every write to CALENDARIO made through the agenda is announced here, so that the
// open calendars read their period again and the reminders are worked out anew.

#include <QObject>

namespace velmora::agenda {

class CalendarChanges : public QObject {
    Q_OBJECT
public:
    static CalendarChanges& instance();
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace velmora::agenda
