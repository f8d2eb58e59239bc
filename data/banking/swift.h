#pragma once
// The BIC of a Spanish bank, from its four-digit code (table BANCOS).

#include "data/result.h"

#include <QString>

namespace velmora {

class Database;

// The bank code is characters 1-4 of the cleaned account when it is shorter than 23
// characters (a 20-digit CCC) and characters 5-8 otherwise (an IBAN). The BIC of that
// BANCOS row, or empty when the code is unknown. Database errors reach the caller.
Result<QString> qGetSWIFT(Database& db, const QString& account);

} // namespace velmora
