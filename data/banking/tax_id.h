#pragma once
// The check characters of Spanish tax identifiers: the NIF of a person (DNI number and
// letter, and the K, L and M forms), the NIE of a foreigner (X, Y or Z, seven digits,
// letter) and the CIF of a company (organisation letter, seven digits, a control digit
// or letter). The editors show a mark beside a valid one and never refuse the text, so
// a foreign VAT number is simply left unmarked.
//
// Before the check the text is cleaned: separators (".", "-", "/", "*", spaces) go,
// letters count in either case, and the "ES" prefix of an intra-community VAT number
// is dropped.

#include <QString>

namespace velmora {

enum class TaxIdKind { Unknown, Nif, Nie, Cif };

struct TaxIdCheck {
    TaxIdKind kind = TaxIdKind::Unknown;  // by shape, valid or not
    bool valid = false;
    QString cleaned;                      // the identifier as checked ("B12345674")
};

TaxIdCheck checkSpanishTaxId(const QString& text);

// Whether `text` is a NIF, NIE or CIF with the right check character.
inline bool qValidateNIF(const QString& text) { return checkSpanishTaxId(text).valid; }

} // namespace velmora
