#pragma once
// The texts that describe a series and a reminder's due time, in Spanish (for a
// Spanish or Catalan interface) and in English (any other interface language).
//
// A series reads, in full, "Tiene lugar cada 2 semanas en martes y jueves efectiva el
// 1/3/16 hasta 31/5/16 de 10:00 a 11:00." and, short, "cada 2 semanas en martes y
// jueves de 10:00 a 11:00". Day and month names are those of the locale given.

#include "agenda/recurrence.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace velmora::agenda {

enum class TextLanguage { Spanish, English };
// Spanish for "Español" and "Català", English for every other interface language.
TextLanguage textLanguageFor(const QString& interfaceLanguage);

// What a description is made of: the rule and the pattern's times.
struct SeriesDescription {
    QString rrule;           // the pattern's RRULE
    QDateTime start;         // the pattern's start and finish
    QDateTime finish;
    bool allDay = false;
};

// The rule text alone ("cada día", "el último día del fin de semana de cada 3 meses").
QString ruleText(const RecurrenceRule& rule, TextLanguage language, const QLocale& locale);

// qEScxGetRecurrenceDescriptionString: empty for a pattern without a rule. A rule the
// editor cannot show is described by its frequency.
QString recurrenceDescription(const SeriesDescription& series, bool full, TextLanguage language,
                              const QLocale& locale);

// A duration in whole minutes as words: "2 horas", "1 día", "90 minutos".
QString minutesText(qint64 minutes, TextLanguage language);

// qEScxDueTimeInfoToText: how far the event's start is from `now`: "Ahora" within a
// minute, else "1 hora", "3 minutos", "2 dias vencido"...
QString dueTimeText(const QDateTime& eventStart, const QDateTime& now, TextLanguage language);

} // namespace velmora::agenda
