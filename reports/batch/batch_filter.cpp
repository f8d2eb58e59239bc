/*
 * Turns a BatchFilter into SQL text plus named parameters. batchKindInfo maps each kind to its
 * table, key column, report kind and party table. conditions builds the shared WHERE clause and
 * fills the parameter map, and printQuery and mailQuery each wrap it in their own SELECT, the
 * mailing one joined to the party table. Only table and column names from batchKindInfo are
 * spliced into the statement text.
 */
#include "reports/batch/batch_filter.h"

#include <QDateTime>

namespace velmora::reports {

BatchKindInfo batchKindInfo(BatchKind kind)
{
    // Each kind gives the table, key, report kind and party, in that order.
    switch (kind) {
    case BatchKind::Quotes:
        return {QStringLiteral("PRESUPUESTOS"), QStringLiteral("ID_PRESUPUESTOS"), QStringLiteral("10"),
                QStringLiteral("CLIENTES")};
    case BatchKind::PurchaseInvoices:
        return {QStringLiteral("GASTOS"), QStringLiteral("ID_GASTOS"), QStringLiteral("1"), QStringLiteral("PROVEEDORES")};
    case BatchKind::SalesInvoices:
        // Sales invoices break out to the return below, which a value matching no case also
        // reaches.
        break;
    }
    return {QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("2"), QStringLiteral("CLIENTES")};
}

BatchKind mailKindFromCode(const QString& code)
{
    // Only the exact code FV means sales invoices. Any other string, empty included, means quotes,
    // so purchase invoices cannot be chosen here.
    return code == QLatin1String("FV") ? BatchKind::SalesInvoices : BatchKind::Quotes;
}

namespace {

// The WHERE conditions shared by both windows; column names are qualified with the
// document table since the mailing query joins the customer.
QString conditions(const BatchFilter& f, const BatchKindInfo& k, QVariantMap& params)
{
    // The prefix for every column, for example INGRESOS. for sales invoices.
    const QString t = k.table + QLatin1Char('.');
    // 1=1 lets every later condition start with AND, and keeps the clause valid when no filter is
    // set.
    QString where = QStringLiteral(" WHERE 1=1 ");
    if (f.from.isValid()) {
        where += QStringLiteral(" AND ") + t + QStringLiteral("Fecha >= :DESDE ");
        // The lower bound is midnight at the start of `from`, inclusive.
        params.insert(QStringLiteral("DESDE"), QDateTime(f.from, QTime(0, 0)));
    }
    if (f.to.isValid()) {
        // Before the next day, so that a date stored with a time still counts.
        where += QStringLiteral(" AND ") + t + QStringLiteral("Fecha < :HASTA ");
        // For a `to` of day D, the bound is midnight starting D+1, exclusive, so anything stored
        // during D matches.
        params.insert(QStringLiteral("HASTA"), QDateTime(f.to.addDays(1), QTime(0, 0)));
    }
    // A blank or whitespace-only number sets no bound; otherwise the trimmed text is bound.
    if (!f.firstNumber.trimmed().isEmpty()) {
        where += QStringLiteral(" AND ") + t + k.key + QStringLiteral(" >= :NUMERO_DESDE ");
        params.insert(QStringLiteral("NUMERO_DESDE"), f.firstNumber.trimmed());
    }
    if (!f.lastNumber.trimmed().isEmpty()) {
        where += QStringLiteral(" AND ") + t + k.key + QStringLiteral(" <= :NUMERO_HASTA ");
        params.insert(QStringLiteral("NUMERO_HASTA"), f.lastNumber.trimmed());
    }
    if (!f.name.isEmpty()) {
        where += QStringLiteral(" AND ") + t + QStringLiteral("Nombre LIKE :NOMBRE ");
        // Wrapped in %, so the name matches anywhere inside Nombre.
        params.insert(QStringLiteral("NOMBRE"), QLatin1Char('%') + f.name + QLatin1Char('%'));
    }
    // A document whose Pagado was never set is pending.
    if (f.paid == PaidFilter::Pending)
        where += QStringLiteral(" AND (") + t + QStringLiteral("Pagado = false OR ") + t + QStringLiteral("Pagado IS NULL) ");
    else if (f.paid == PaidFilter::Paid)
        where += QStringLiteral(" AND ") + t + QStringLiteral("Pagado = true ");
    return where;
}

} // namespace

BatchQuery printQuery(const BatchFilter& filter)
{
    const BatchKindInfo k = batchKindInfo(filter.kind);
    BatchQuery q;
    // Ordered by the qualified key, so documents come out in key order.
    q.sql = QStringLiteral("SELECT * FROM ") + k.table + conditions(filter, k, q.params) + QStringLiteral(" ORDER BY ") +
            k.table + QLatin1Char('.') + k.key;
    return q;
}

BatchQuery mailQuery(const BatchFilter& filter)
{
    const BatchKindInfo k = batchKindInfo(filter.kind);
    BatchQuery q;
    // The LEFT JOIN keeps documents with no matching party row, whose party columns come back
    // NULL. For sales invoices the join is INGRESOS.ID_CLIENTES = CLIENTES.ID_CLIENTES.
    q.sql = QStringLiteral("SELECT * FROM ") + k.table + QStringLiteral(" LEFT JOIN ") + k.party + QStringLiteral(" ON ") +
            k.table + QLatin1Char('.') + QStringLiteral("ID_") + k.party + QStringLiteral(" = ") + k.party +
            QLatin1Char('.') + QStringLiteral("ID_") + k.party + conditions(filter, k, q.params) +
            QStringLiteral(" ORDER BY ") + k.table + QLatin1Char('.') + k.key;
    return q;
}

} // namespace velmora::reports
