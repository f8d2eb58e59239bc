#pragma once
// The company's appointments as an iCalendar file (RFC 5545), and the events of another
// calendar program's file added to the company.
//
// Export: one VEVENT per appointment; a series as its pattern with RRULE and EXDATE and
// its changed occurrences as VEVENTs with the same UID and a RECURRENCE-ID; all-day
// entries with DATE values; the reminder as a VALARM; what iCalendar has no property
// for (the record and party the entry is linked to, the category colour, an all-day
// entry's own times) as X-VELMORA- properties, so that importing the file again gives
// the same rows.
//
// Import: times with a time zone are taken to this computer's local time, floating
// times and dates as they are; recurrences are kept as written. Events whose UID is
// already the SyncID of an entry are skipped, so importing a file twice adds nothing.

#include "agenda/calendar_store.h"
#include "data/result.h"

#include <QByteArray>
#include <QString>

namespace velmora::agenda {

Result<QByteArray> exportICalendar(CalendarStore& store);
// Writes the file atomically.
Status exportICalendarFile(CalendarStore& store, const QString& file);

struct ImportSummary {
    int added = 0;    // rows written (patterns, appointments and exceptions)
    int skipped = 0;  // events already in the company
};
// All or nothing: one transaction.
Result<ImportSummary> importICalendar(CalendarStore& store, const QByteArray& ics, const QDateTime& now);
Result<ImportSummary> importICalendarFile(CalendarStore& store, const QString& file, const QDateTime& now);

} // namespace velmora::agenda
