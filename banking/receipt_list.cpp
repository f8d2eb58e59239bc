/*
 * Turns the window's criteria into one statement and keeps its rows in memory. receiptSearch adds
 * a clause for each criterion that is set, binding the name and the payment method as parameters.
 * search runs the statement and keeps four columns of each row in a ReceiptRow. It replaces m_rows
 * only after every row has been read. Marking, the marked numbers and the footer total then read
 * m_rows alone.
 */
#include "banking/receipt_list.h"

#include "banking/sepa_values.h"

#include <QSqlRecord>

namespace velmora::banking {

ReceiptSearch receiptSearch(const ReceiptCriteria& c)
{
    // The selection column is an alias of a Yes/No every row has, so the rows come
    // back with a mark column; corrective invoices are never collected by receipt.
    ReceiptSearch s;
    // Every fragment starts and ends with a space, so the clauses appended below never run
    // together.
    s.sql = QStringLiteral("SELECT Rectificativa as Imprimir, * FROM INGRESOS WHERE Rectificativa = false ");
    if (!c.customerName.isEmpty()) {
        s.sql += QStringLiteral(" AND Nombre = :NOMBRE ");
        s.params.insert(QStringLiteral("NOMBRE"), c.customerName);
    }
    // Dates come from a date editor, never from typed text.
    if (c.from.isValid())
        s.sql += QStringLiteral(" AND Fecha >= #") + c.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("# ");
    if (c.to.isValid())
        s.sql += QStringLiteral(" AND Fecha <= #") + c.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("# ");
    // With All no clause is added; the default criterion is Pending.
    switch (c.paid) {
    case PaidFilter::Paid: s.sql += QStringLiteral(" AND Pagado=true "); break;
    case PaidFilter::Pending: s.sql += QStringLiteral(" AND Pagado=false "); break;
    case PaidFilter::All: break;
    }
    if (!c.paymentMethod.isEmpty()) {
        s.sql += QStringLiteral(" AND ID_FORMAS_PAGO = :ID_FORMAS_PAGO ");
        s.params.insert(QStringLiteral("ID_FORMAS_PAGO"), c.paymentMethod);
    }
    // Fecha, then ID_INGRESOS: the same order that loadSepaInvoices restores after its own query.
    s.sql += QStringLiteral(" ORDER BY Fecha, ID_INGRESOS ");
    return s;
}

Status ReceiptList::search(Database& db, const ReceiptCriteria& criteria)
{
    // The list is emptied first, so an error from the query leaves it empty.
    m_rows.clear();
    const ReceiptSearch s = receiptSearch(criteria);
    Result<QSqlQuery> q = db.select(s.sql, s.params);
    if (!q)
        return q.error();
    const QSqlRecord rec = q->record();
    // SELECT * makes column positions depend on the table, so each needed column is found once by
    // name and then read by index in the loop.
    const int number = rec.indexOf(QStringLiteral("ID_INGRESOS"));
    const int date = rec.indexOf(QStringLiteral("Fecha"));
    const int name = rec.indexOf(QStringLiteral("Nombre"));
    const int total = rec.indexOf(QStringLiteral("TOTAL"));
    std::vector<ReceiptRow> rows;
    while (q->next()) {
        ReceiptRow r;
        r.number = q->value(number).toString();
        r.date = Database::fromStorage(q->value(date), sql::ColumnKind::DateTime).toDateTime().date();
        // A NULL Nombre becomes an empty string.
        r.name = q->value(name).isNull() ? QString() : q->value(name).toString();
        r.total = Database::fromStorage(q->value(total), sql::ColumnKind::Float).toDouble();
        r.marked = true;
        rows.push_back(std::move(r));
    }
    m_rows = std::move(rows);
    return Status::success();
}

void ReceiptList::markAll(bool on)
{
    for (ReceiptRow& r : m_rows)
        r.marked = on;
}

QStringList ReceiptList::markedNumbers() const
{
    QStringList numbers;
    for (const ReceiptRow& r : m_rows)
        if (r.marked)
            numbers << r.number;
    return numbers;
}

// The sum counts every row, marked or not. A total that amountCents gives no value for adds 0.
qint64 ReceiptList::totalCents() const
{
    qint64 sum = 0;
    for (const ReceiptRow& r : m_rows)
        sum += amountCents(r.total).value_or(0);
    return sum;
}

} // namespace velmora::banking
