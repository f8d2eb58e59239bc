/*
 * Reads customers and then suppliers as one UNION ALL query, keyed by a "C" or "P" prefix and
 * optionally narrowed by a name filter bound as :T.
 */
#include "agenda/partner_list.h"

#include "data/database.h"

#include <QSqlQuery>

namespace velmora::agenda {

Result<QList<Partner>> partnerList(Database& db, const QString& text)
{
    QVariantMap params;
    QString where;
    if (!text.isEmpty()) {
        where = QStringLiteral(" WHERE Nombre LIKE :T");
        params.insert(QStringLiteral("T"), QStringLiteral("%") + text + QStringLiteral("%"));
    }
    // The same WHERE text and the single bound :T value serve both halves of the union.
    auto q = db.select(QStringLiteral("SELECT 'C' + ID_CLIENTES AS Clave, Nombre FROM CLIENTES") + where
                           + QStringLiteral(" UNION ALL SELECT 'P' + ID_PROVEEDORES AS Clave, Nombre FROM PROVEEDORES")
                           + where,
                       params);
    if (!q)
        return q.error();
    QList<Partner> out;
    while (q->next())
        out.append({q->value(0).toString(), q->value(1).toString()});
    return out;
}

} // namespace velmora::agenda
