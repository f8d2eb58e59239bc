#pragma once
// How values are written into a direct-debit file: cut to their field's length without
// breaking the XML, amounts in cents with "." as separator, and the formats the
// pain.008.001.02 schema imposes on IBANs and BICs.

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora::banking {

// The five XML specials as entities ("&" first), as RemoveSpanishChars writes them, for
// the values that do not pass through it (invoice numbers, mandate references...).
QString xmlEscaped(const QString& text);

// `text` without the characters XML 1.0 cannot carry at all (control characters other
// than tab, line feed and carriage return; U+FFFE, U+FFFF; unpaired surrogates).
QString withoutXmlInvalidChars(const QString& text);

// qSEPALen for an already escaped text: its first `n` characters, except that an entity
// the cut would split ("&am") is dropped whole, so the result is still well-formed.
QString cutEscaped(const QString& escaped, int n);

// TOTAL rounded half-up to the cent with the program's one policy (qRound); nullopt for
// a value that is not a finite number.
std::optional<qint64> amountCents(double total);

// "#0.00" with "." as separator: 123450 -> "1234.50", 5 -> "0.05".
QString amountText(qint64 cents);

// A direct debit collects from 0.01 to 999999999.99 euros (11 digits, 2 of them decimals).
inline constexpr qint64 kMinDebitCents = 1;
inline constexpr qint64 kMaxDebitCents = 99999999999;

// IBAN2007Identifier: [A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}.
bool isSchemaIBAN(const QString& iban);
// BICIdentifier: [A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?.
bool isSchemaBIC(const QString& bic);

// The seconds from 1970-01-01 00:00:00 to the local date and time of `now`, read as if
// that wall-clock time were UTC (message and payment identifiers count this way).
qint64 localSecondsSinceEpoch(const QDateTime& now);

} // namespace velmora::banking
