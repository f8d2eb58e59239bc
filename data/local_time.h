#pragma once
// Calendar dates and clock times as this computer's local time.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace velmora {

// The local time a date and a clock time name. A time the clocks skipped at the spring
// change (02:30 in Madrid on the last Sunday of March) is read with the offset in force
// before the change, as calendar programs do, so it becomes 03:30 instead of an invalid
// time.
QDateTime localWallClock(const QDate& date, const QTime& time);

} // namespace velmora
