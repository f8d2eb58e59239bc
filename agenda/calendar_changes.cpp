#include "agenda/calendar_changes.h"

namespace velmora::agenda {

// Returns one shared notifier, created on first use.
CalendarChanges& CalendarChanges::instance()
{
    static CalendarChanges* changes = new CalendarChanges;
    return *changes;
}

} // namespace velmora::agenda
