#pragma once
// The bank account of a customer or supplier as its editor checks it when the user
// leaves the field: the validity mark (the IBAN check) and, when the bank code is in
// the bank list, the bank's BIC and name to fill BIC and Entidad. The check never
// refuses the text.

#include "data/result.h"

#include <QString>

#include <optional>

namespace velmora {
class Database;
}

namespace velmora::forms {

struct PartyAccountCheck {
    bool valid = false;                // the validity mark is shown
    std::optional<QString> bic;        // set when the bank list knows the bank
    std::optional<QString> bankName;
};

// Whether the mark is shown for `account` (a text the check cannot read is invalid).
bool accountMarkShown(const QString& account);

Result<PartyAccountCheck> checkPartyAccount(Database& db, const QString& account);

} // namespace velmora::forms
