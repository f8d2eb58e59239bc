#pragma once
// The demo company's agenda: visits and calls with its customers and suppliers around
// `today`, a weekly meeting, an all-day entry and a reminder, written as the agenda
// writes them.

#include "data/result.h"

#include <QDate>

namespace velmora::agenda {

class CalendarStore;

Status insertDemoAppointments(CalendarStore& store, const QDate& today);

} // namespace velmora::agenda
