/*
 * Checks a customer's or supplier's account text. The validity mark comes from the IBAN check
 * alone. When qGetSWIFT finds a BIC, the bank's name is read from BANCOS using the same bank code.
 */
#include "forms/list_party_account.h"

#include "data/banking/bank_text.h"
#include "data/banking/iban.h"
#include "data/banking/swift.h"
#include "data/database.h"

namespace velmora::forms {

bool accountMarkShown(const QString& account)
{
    if (account.trimmed().isEmpty())
        return false;
    auto valid = qValidateIBAN(account);
    // A failed check counts as invalid, the same as a check that answers false.
    return valid.ok() && *valid;
}

Result<PartyAccountCheck> checkPartyAccount(Database& db, const QString& account)
{
    PartyAccountCheck check;
    auto bic = qGetSWIFT(db, account);
    if (!bic)
        return bic.error();
    // An empty BIC leaves both bic and bankName unset, so the editor fills neither field.
    if (!bic->isEmpty()) {
        check.bic = *bic;
        // The same bank code qGetSWIFT read: characters 1-4 of a CCC, 5-8 of an IBAN.
        const QString clean = RemoveEspecialChars(account);
        // A cleaned text of 20 characters takes its first four, and one of 24 takes characters
        // 5-8; 23 is the boundary.
        const QString code = clean.size() < 23 ? clean.mid(0, 4) : clean.mid(4, 4);
        auto name = db.scalar(QStringLiteral("SELECT Nombre FROM BANCOS WHERE ID_BANCOS = :ID"),
                              {{QStringLiteral("ID"), code}});
        if (!name)
            return name.error();
        check.bankName = name->toString();
    }
    check.valid = accountMarkShown(account);
    return check;
}

} // namespace velmora::forms
