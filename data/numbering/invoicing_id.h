#pragma once
// Document numbers: the two last digits of the year of issue, the series, then a
// counter of five digits ("26" + "A" + "00042" = 26A00042). The counter restarts at
// 00001 every year and for every series.

#include "data/result.h"

#include <QDate>
#include <QString>

namespace velmora {

class Database;

// The next document key of `series` in `table`.`field` for the year of `today`.
//
// Only keys that are exactly year + series + digits count as numbers of the series.
// A plain "longest, then greatest key LIKE '26A%'" would also see the keys of a series
// "AB" (26AB00003 is longer than 26A00041) or a hand-typed 26A-EXTRA, and raising
// those gives a key of another series or, after the year check, 26A00001 again.
// Such keys are skipped; with an empty series only year + digits keys count.
//
// Past 99999 the counter grows a digit: 26A99999 -> 26A100000 -> 26A100001. Raising
// the digits of the whole key instead would carry into the year (27A00000), and the
// year check would then restart at 26A00001, an existing number.
//
// The result starts with the year and the series exactly as given. A counter too long
// for a 64-bit integer is a conversion Error; database errors reach the caller.
Result<QString> GetInvoicingID(Database& db, const QString& table, const QString& field, const QString& series,
                               QDate today = QDate::currentDate());

} // namespace velmora
