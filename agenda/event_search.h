#pragma once
// The agenda's search box. The calendar keeps an event when the search text is empty
// or when subject, message and location, joined without separators and upper-cased,
// contain the upper-cased text; only the letters a to z change case, so an accented
// letter matches only itself. The list below the calendar keeps an event whose
// subject, location or message contains the text in any case, or, when the text
// reads as a date, whose start or finish falls on that date.

#include "agenda/appointment.h"

#include <QLocale>
#include <QString>

namespace velmora::agenda {

// Upper case of the letters a to z only.
QString upperAsciiLetters(const QString& text);

bool matchesSearch(const Appointment& a, const QString& text);

// The date a search text stands for in `locale` (its short or long date format, or
// ISO), if any.
QDate searchDate(const QString& text, const QLocale& locale);

bool matchesListFilter(const Appointment& a, const QString& text, const QLocale& locale);

} // namespace velmora::agenda
