/*
 * Finds a bank's BIC by cutting the four-character bank code from the cleaned account, at a
 * position chosen by its length, and reading the matching BANCOS row through a scalar query.
 */
#include "data/banking/swift.h"

#include "data/banking/bank_text.h"
#include "data/database.h"

namespace velmora {

Result<QString> qGetSWIFT(Database& db, const QString& account)
{
    const QString clean = RemoveEspecialChars(account);
    const QString code = clean.size() < 23 ? clean.mid(0, 4) : clean.mid(4, 4);
    // An empty account gives an empty BIC without querying.
    if (code.isEmpty())
        return QString();
    Result<QVariant> bic =
        db.scalar(QStringLiteral("SELECT BIC FROM BANCOS WHERE ID_BANCOS = :ID"), {{QStringLiteral("ID"), code}});
    if (!bic)
        return bic.error();
    // An invalid QVariant means scalar() found no row.
    return bic->isValid() ? bic->toString() : QString();
}

} // namespace velmora
