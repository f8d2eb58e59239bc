#pragma once
// IBAN (ISO 13616) check and construction, and the SEPA creditor identifier.
// Account texts may carry the separators ".", "-", "/", "*" and spaces; they are
// removed first. Letters count only in upper case, as the standard writes them: a
// lower-case letter or any other character is a conversion Error, which the editor
// that asked reports to the user.

#include "data/result.h"

#include <QString>

namespace velmora {

// Remainder modulo 97 of a decimal number of any length, digit by digit; 0..96.
// Any character that is not a decimal digit is a conversion Error.
Result<int> Mod97(const QString& digits);

// Every upper-case "A".."Z" replaced by its two-digit value "10".."35"; anything else
// is kept as it is (so Mod97 will reject it).
QString IBANLettersToDigits(const QString& text);

// Whether the cleaned text passes the ISO 13616 check: its first four characters moved
// to the end, letters converted, remainder 1. A text with characters Mod97 cannot read
// gives the conversion Error. The length is not checked per country (the check alone
// is what the account editors rely on).
Result<bool> qValidateIBAN(const QString& iban);

// The IBAN of an account: a cleaned text of 23 characters or more, or a shorter one
// that is a valid IBAN (two capital letters, two digits, passing the check: the
// German, British, Dutch... ones), is taken to be an IBAN already and returned as it
// is; otherwise `country` + two check digits (leading
// "0" below 10) + the cleaned account. (2100-0418-45-0200051332, "ES") ->
// ES9121000418450200051332.
Result<QString> qSEPAIBAN(const QString& account, const QString& country);

// The SEPA creditor identifier: `country` + two check digits + `suffix` (the creditor
// business code, outside the check as the SEPA rulebook says) + the cleaned NIF.
// (B12345678, "ES", "000") -> ES97000B12345678. The check number is read as a 64-bit
// integer: a NIF too long for it is a conversion Error.
Result<QString> qSEPABIC(const QString& nif, const QString& country, const QString& suffix);

} // namespace velmora
