/*
 * Classifies a cleaned Spanish tax identifier by shape and checks its last character. Eight
 * digits, the NIE forms and the K, L and M forms take a letter from a 23-letter table indexed by
 * the number modulo 23. A CIF takes a control computed from its seven central digits, written as a
 * digit or as a letter from a ten-letter table. The shape tests run in a fixed order, and the
 * first that matches decides the kind.
 */
#include "data/banking/tax_id.h"

#include "data/banking/bank_text.h"

#include <algorithm>

namespace velmora {

namespace {

const QString kDniLetters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
const QString kCifLetters = QStringLiteral("JABCDEFGHI");
// Organisation letters of a CIF, and which of them end in a digit or in a letter.
const QString kCifFirst = QStringLiteral("ABCDEFGHJNPQRSUVW");
const QString kCifDigitOnly = QStringLiteral("ABEH");
const QString kCifLetterOnly = QStringLiteral("NPQRSW");

bool allDigits(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QChar dniLetter(QStringView digits)
{
    // The callers pass only all-digit strings of at most eight characters, so the value fits in 64
    // bits and the index is 0 to 22.
    return kDniLetters.at(int(digits.toLongLong() % 23));
}

// The CIF control digit of the seven central digits.
int cifControl(QStringView digits)
{
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = digits[i].digitValue();
        // The first, third, fifth and seventh digits are doubled and the two decimal digits of
        // each product are added: 7 doubles to 14 and adds 1+4=5.
        if (i % 2 == 0) {
            const int doubled = d * 2;
            sum += doubled / 10 + doubled % 10;
        } else {
            sum += d;
        }
    }
    // The outer % 10 turns a sum that is a multiple of ten into control 0 rather than 10; a sum of
    // 23 gives 7.
    return (10 - sum % 10) % 10;
}

} // namespace

TaxIdCheck checkSpanishTaxId(const QString& text)
{
    TaxIdCheck check;
    QString s = RemoveEspecialChars(text).toUpper();
    // Only an 11-character text loses the "ES" prefix, which leaves exactly the nine characters
    // the checks need.
    if (s.size() == 11 && s.startsWith(QLatin1String("ES")))
        s.remove(0, 2);
    check.cleaned = s;
    // Any other length comes back as Unknown and not valid, with cleaned still filled in.
    if (s.size() != 9)
        return check;
    const QChar first = s.at(0);
    const QChar last = s.at(8);
    const QStringView middle = QStringView(s).mid(1, 7);

    // This test runs first, so eight leading digits are always read as a DNI, whatever the last
    // character is.
    if (allDigits(QStringView(s).left(8))) {
        check.kind = TaxIdKind::Nif;
        check.valid = last == dniLetter(QStringView(s).left(8));
        return check;
    }
    if ((first == QLatin1Char('X') || first == QLatin1Char('Y') || first == QLatin1Char('Z')) && allDigits(middle)) {
        check.kind = TaxIdKind::Nie;
        // X, Y and Z stand for a leading 0, 1 and 2, so "Y1234567" is checked as the number
        // 11234567.
        const QString number = QString::number(first.unicode() - 'X') + middle.toString();
        check.valid = last == dniLetter(number);
        return check;
    }
    if ((first == QLatin1Char('K') || first == QLatin1Char('L') || first == QLatin1Char('M')) && allDigits(middle)) {
        check.kind = TaxIdKind::Nif;
        check.valid = last == dniLetter(middle);
        return check;
    }
    if (kCifFirst.contains(first) && allDigits(middle)) {
        check.kind = TaxIdKind::Cif;
        const int control = cifControl(middle);
        const bool digitOk = last.isDigit() && last.digitValue() == control;
        // The control is 0 to 9, so it always indexes the ten-letter table: 0 gives 'J' and 1
        // gives 'A'.
        const bool letterOk = last == kCifLetters.at(control);
        // Organisation letters in neither list accept either a digit or a letter.
        if (kCifDigitOnly.contains(first))
            check.valid = digitOk;
        else if (kCifLetterOnly.contains(first))
            check.valid = letterOk;
        else
            check.valid = digitOk || letterOk;
    }
    return check;
}

} // namespace velmora
