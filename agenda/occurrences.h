#pragma once
// The events a period shows: appointments and changed occurrences as stored, and the
// unchanged occurrences of every series expanded from its pattern (EXDATE and the
// exceptions' occurrences left out), sorted by start.

#include "agenda/appointment.h"

#include <QList>

namespace velmora::agenda {

QList<Appointment> eventsInRange(const QList<Appointment>& rows, const QDateTime& from, const QDateTime& to);

// The occurrence of `pattern` starting at `start`, as a shown event.
Appointment occurrenceOf(const Appointment& pattern, const QDateTime& start);

// Whether an event overlaps [from, to): a zero-length event counts at its start.
bool overlaps(const Appointment& a, const QDateTime& from, const QDateTime& to);

} // namespace velmora::agenda
