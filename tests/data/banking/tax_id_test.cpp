#include "data/banking/tax_id.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Case {
    const char* text;
    TaxIdKind kind;
    bool valid;
};

// Real identifiers of companies and public bodies, the textbook DNI and NIE numbers,
// and each of them with one character changed.
const Case kCases[] = {
    // NIF of a person: eight digits and the letter of their remainder by 23.
    {"12345678Z", TaxIdKind::Nif, true},
    {"00000000T", TaxIdKind::Nif, true},
    {"12345678A", TaxIdKind::Nif, false},
    {"K1234567L", TaxIdKind::Nif, true},
    {"K1234567Z", TaxIdKind::Nif, false},
    // NIE: X, Y and Z stand for 0, 1 and 2.
    {"X1234567L", TaxIdKind::Nie, true},
    {"Y1234567X", TaxIdKind::Nie, true},
    {"Z1234567R", TaxIdKind::Nie, true},
    {"Z1234567L", TaxIdKind::Nie, false},
    // CIF ending in a digit (A, B, E, H must), in a letter (P, Q, S, N must), or either.
    {"A28015865", TaxIdKind::Cif, true},
    {"A46103834", TaxIdKind::Cif, true},
    {"A15075062", TaxIdKind::Cif, true},
    {"B12345674", TaxIdKind::Cif, true},
    {"A2801586E", TaxIdKind::Cif, false},  // the right control as a letter: not for an A
    {"A28015866", TaxIdKind::Cif, false},
    {"Q2826000H", TaxIdKind::Cif, true},
    {"P0800000B", TaxIdKind::Cif, true},
    {"S2833002E", TaxIdKind::Cif, true},
    {"Q28260008", TaxIdKind::Cif, false},  // the right control as a digit: not for a Q
    {"G28029643", TaxIdKind::Cif, true},
    {"G2802964C", TaxIdKind::Cif, true},
    {"G28029644", TaxIdKind::Cif, false},
    // Written as people type them: lower case, spaces, dots, hyphens, the "ES" prefix.
    {"12345678z", TaxIdKind::Nif, true},
    {"12.345.678-Z", TaxIdKind::Nif, true},
    {" x-1234567-l ", TaxIdKind::Nie, true},
    {"b 12345674", TaxIdKind::Cif, true},
    {"ES12345678Z", TaxIdKind::Nif, true},
    {"ESB12345674", TaxIdKind::Cif, true},
    {"es-a28015865", TaxIdKind::Cif, true},
    // Not Spanish identifiers at all: no kind, never valid.
    {"", TaxIdKind::Unknown, false},
    {"1234567Z", TaxIdKind::Unknown, false},
    {"123456789Z", TaxIdKind::Unknown, false},
    {"DE123456789", TaxIdKind::Unknown, false},
    {"I12345674", TaxIdKind::Unknown, false},
    {"X12345678", TaxIdKind::Nie, false},
};

} // namespace

TEST(TaxId, CheckCharactersOfNifNieAndCif)
{
    for (const Case& c : kCases) {
        const TaxIdCheck check = checkSpanishTaxId(QString::fromUtf8(c.text));
        EXPECT_EQ(check.kind, c.kind) << c.text;
        EXPECT_EQ(check.valid, c.valid) << c.text;
        EXPECT_EQ(qValidateNIF(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
    EXPECT_EQ(checkSpanishTaxId(QStringLiteral("es b-1234567.4")).cleaned, QStringLiteral("B12345674"));
}
