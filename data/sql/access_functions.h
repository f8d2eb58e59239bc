#pragma once
// Access's text, number and date functions with the behaviour of a Spanish
// installation (decimal comma, Spanish day and month names). The SQLite connection
// calls these through vel_* functions; the PostgreSQL versions in
// postgres_functions.cpp follow the same rules, and the tests hold both to the same
// results.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace velmora::sql::access {

// Format(value, format): named formats ("Short Date", "Standard", "Percent"...) and
// custom date (d m y h n s w q, AM/PM) and number (0 # . , % ; sections) patterns.
// value: a QDateTime, a number, or text holding a stored date or a number.
QString format(const QVariant& value, const QString& pattern);
QString formatDate(const QDateTime& value, const QString& pattern);
QString formatNumber(double value, const QString& pattern);

QString str(double value);        // Str: leading blank for non-negative, "." decimal
QString cstr(const QVariant& value); // CStr: "," decimal, dates as dd/mm/yyyy [hh:nn:ss]
double val(const QString& text);  // Val: leading number, blanks ignored, 0 when none
qint64 cint(double value);        // CInt/CLng: halves to even

// A date from stored text ("yyyy-MM-dd hh:mm:ss", ISO forms) or as typed in Spain
// ("dd/mm/yyyy [hh:nn[:ss]]"); nullopt when the text is no date.
std::optional<QDateTime> parseDate(const QString& text);
QString storedDate(const QDateTime& value); // "yyyy-MM-dd hh:mm:ss"

std::optional<QDateTime> dateAdd(const QString& interval, double number, const QDateTime& date);
std::optional<qint64> dateDiff(const QString& interval, const QDateTime& from, const QDateTime& to);
std::optional<int> datePart(const QString& interval, const QDateTime& date);

} // namespace velmora::sql::access
