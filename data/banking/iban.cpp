/*
 * Implements IBAN arithmetic. Texts are cleaned of separators, letters become two-digit numbers,
 * and the resulting digit string is reduced modulo 97 one digit at a time, so any length fits in
 * an int. qValidateIBAN moves the first four characters to the end before the check. qSEPAIBAN and
 * qSEPABIC append the country and "00" to build a check text and take the two check digits as 98
 * minus its remainder. qSEPAIBAN first asks qValidateIBAN whether a short text is already an IBAN.
 */
#include "data/banking/iban.h"

#include "data/banking/bank_text.h"
#include "data/localization/shown_text.h"

namespace velmora {

namespace {

Error notANumber(const QString& text)
{
    return Error(VTEXT("'%1' no es un número entero válido."), {text});
}

// 98 - remainder, as two digits.
QString checkDigits(int remainder)
{
    // Zero-padded to width two: remainder 91 gives "07", and remainder 1 gives "97".
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QLatin1Char('0'));
}

// The check text: `text` without any occurrence of `country`, then `country` and "00",
// letters converted.
QString checkText(const QString& text, const QString& country)
{
    QString s = text;
    // With no country nothing is removed, and only "00" is appended.
    if (!country.isEmpty())
        s.remove(country, Qt::CaseSensitive);
    return IBANLettersToDigits(s + country + QStringLiteral("00"));
}

// Many IBANs are shorter than 23 characters (DE and GB 22, NL 18, BE 16); one of
// those given whole must not get a second country code and check digits.
bool looksLikeIban(const QString& clean)
{
    // A cheap shape test runs before the mod-97 check. The size test also guards the indexing of
    // characters 0 to 3. The `> 'Z'` tests reject non-ASCII capitals that isUpper() accepts.
    if (clean.size() < 15 || !clean[0].isUpper() || !clean[1].isUpper() || clean[0].unicode() > 'Z'
        || clean[1].unicode() > 'Z' || !clean[2].isDigit() || !clean[3].isDigit())
        return false;
    Result<bool> valid = qValidateIBAN(clean);
    return valid.ok() && valid.value();
}

} // namespace

Result<int> Mod97(const QString& digits)
{
    int m = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return notANumber(digits);
        // The running remainder stays below 97, so m*10+9 never exceeds 969 and an int holds digit
        // strings of any length.
        m = (m * 10 + (c.unicode() - u'0')) % 97;
    }
    return m;
}

QString IBANLettersToDigits(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += QString::number(c.unicode() - u'A' + 10);
        else
            out += c;
    }
    return out;
}

Result<bool> qValidateIBAN(const QString& iban)
{
    const QString clean = RemoveEspecialChars(iban);
    Result<int> m = Mod97(IBANLettersToDigits(clean.mid(4) + clean.left(4)));
    if (!m)
        return m.error();
    return *m == 1;
}

Result<QString> qSEPAIBAN(const QString& account, const QString& country)
{
    const QString clean = RemoveEspecialChars(account);
    if (clean.size() >= 23 || looksLikeIban(clean))
        return clean;
    Result<int> a = Mod97(checkText(clean, country));
    // A lower-case letter in the account survives conversion and makes Mod97 fail; that conversion
    // Error is passed on unchanged.
    if (!a)
        return a.error();
    return country + checkDigits(*a) + clean;
}

Result<QString> qSEPABIC(const QString& nif, const QString& country, const QString& suffix)
{
    const QString clean = RemoveEspecialChars(nif);
    const QString s = checkText(clean, country);
    bool ok = false;
    // toLongLong fails past 64 bits. The explicit loop also accepts only '0' to '9', whatever else
    // toLongLong might parse, and both tests must pass.
    const qint64 n = s.toLongLong(&ok, 10);
    bool digitsOnly = !s.isEmpty();
    for (QChar c : s)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok || !digitsOnly)
        return notANumber(s);
    // The suffix is inserted after the check digits, so it takes no part in the remainder.
    return country + checkDigits(int(n % 97)) + suffix + clean;
}

} // namespace velmora
