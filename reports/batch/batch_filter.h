#pragma once
// The documents a batch run acts on: a kind (sales invoices, quotes, purchase invoices)
// and the filters of the batch windows. Every filter value reaches the SQL as a bound
// parameter, never as text of the statement.

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace velmora::reports {

enum class BatchKind { SalesInvoices, Quotes, PurchaseInvoices };

struct BatchKindInfo {
    QString table;  // INGRESOS, PRESUPUESTOS, GASTOS
    QString key;    // ID_<table>
    QString report; // the template's kind: "2", "10", "1"
    QString party;  // CLIENTES or PROVEEDORES
};
BatchKindInfo batchKindInfo(BatchKind kind);

// The mailing window's codes: "FV" sales invoices, anything else quotes.
BatchKind mailKindFromCode(const QString& code);

enum class PaidFilter { All, Paid, Pending };

struct BatchFilter {
    BatchKind kind = BatchKind::SalesInvoices;
    QDate from;          // empty: no lower date
    QDate to;            // empty: no upper date; the whole day counts
    QString firstNumber; // key range, compared as text
    QString lastNumber;
    QString name;        // part of the document's Nombre
    PaidFilter paid = PaidFilter::All;
};

struct BatchQuery {
    QString sql;
    QVariantMap params;
};

// Documents to print: the kind's table alone, ordered by key.
BatchQuery printQuery(const BatchFilter& filter);
// Documents to mail: the kind's table with its customer (documents without one are
// kept, so that they are reported rather than silently left out), ordered by key.
BatchQuery mailQuery(const BatchFilter& filter);

} // namespace velmora::reports
