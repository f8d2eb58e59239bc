/*
 * Builds local date-times, reading a skipped clock time with the pre-change offset.
 */
#include "data/local_time.h"

namespace velmora {

QDateTime localWallClock(const QDate& date, const QTime& time)
{
    QDateTime dt(date, time);
    if (dt.isValid() || !date.isValid() || !time.isValid())
        return dt;
    // The previous day's offset stands for it.
    const int offsetBefore = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetBefore).toLocalTime();
}

} // namespace velmora
