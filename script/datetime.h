/*
 * Declares the conversions between that double and calendar parts, QDateTime and text; the
 * functions taking FormatSettings read separators, names and default formats from it, and the
 * parsers report failure through their bool result, leaving *out untouched.
 */
#pragma once
// TDateTime arithmetic and texts: a double counting days since 1899-12-30, the
// fraction being the time of day.

#include "script/format_settings.h"

#include <QDateTime>
#include <QString>

namespace velmora::script {

// *ok is also false for years outside 1..9999.
double encodeDate(int year, int month, int day, bool* ok = nullptr);
double encodeTime(int hour, int minute, int second, int msec, bool* ok = nullptr);
void decodeDate(double dt, int* year, int* month, int* day);
void decodeTime(double dt, int* hour, int* minute, int* second, int* msec);
double fromQDateTime(const QDateTime& dt);
QDateTime toQDateTime(double dt);
// Sunday 1 through Saturday 7, derived from Qt's Monday-first numbering.
int dayOfWeek(double dt); // 1 = Sunday
double incMonth(double dt, int months);
bool isLeapYear(int year);
int daysInMonth(int year, int month);

QString formatDateTime(const QString& format, double dt, const FormatSettings& fs);
QString dateToStr(double dt, const FormatSettings& fs);
QString timeToStr(double dt, const FormatSettings& fs);
QString dateTimeToStr(double dt, const FormatSettings& fs);
bool strToDate(const QString& s, const FormatSettings& fs, double* out);
bool strToTime(const QString& s, const FormatSettings& fs, double* out);
bool strToDateTime(const QString& s, const FormatSettings& fs, double* out);

} // namespace velmora::script
