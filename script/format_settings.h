#pragma once
// Locale of the scripts' number and date texts. The defaults are Spanish, as the
// scripts of the program's users expect ("1,5", "31/12/2024"); every conversion
// of the interpreter reads this one object of its state.

#include <QString>
#include <QStringList>

namespace velmora::script {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("a. m.");
    QString timePMString = QStringLiteral("p. m.");
    QString currencyString = QStringLiteral("€");
    int currencyFormat = 3;  // "1 €"
    int negCurrFormat = 8;   // "-1 €"
    int currencyDecimals = 2;
    QStringList shortMonthNames{QStringLiteral("ene"), QStringLiteral("feb"), QStringLiteral("mar"),
                                QStringLiteral("abr"), QStringLiteral("may"), QStringLiteral("jun"),
                                QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("sep"),
                                QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dic")};
    QStringList longMonthNames{QStringLiteral("enero"), QStringLiteral("febrero"), QStringLiteral("marzo"),
                               QStringLiteral("abril"), QStringLiteral("mayo"), QStringLiteral("junio"),
                               QStringLiteral("julio"), QStringLiteral("agosto"), QStringLiteral("septiembre"),
                               QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
    // Sunday first, as DayOfWeek counts.
    QStringList shortDayNames{QStringLiteral("dom"), QStringLiteral("lun"), QStringLiteral("mar"),
                              QStringLiteral("mié"), QStringLiteral("jue"), QStringLiteral("vie"),
                              QStringLiteral("sáb")};
    QStringList longDayNames{QStringLiteral("domingo"), QStringLiteral("lunes"), QStringLiteral("martes"),
                             QStringLiteral("miércoles"), QStringLiteral("jueves"), QStringLiteral("viernes"),
                             QStringLiteral("sábado")};

    static FormatSettings spanish() { return {}; }
    // "." and "," as in English, for places that must not depend on the locale.
    static FormatSettings invariant();
};

} // namespace velmora::script
