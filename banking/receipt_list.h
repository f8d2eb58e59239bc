#pragma once
// The due list of the receipts window: the sales invoices that match the search
// criteria (corrective invoices never), in order of date and number, each with a
// selection mark kept in memory only. Marks start set after every search; nothing of
// the list is ever written to the database.

#include "data/database.h"
#include "data/result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace velmora::banking {

// "Pendientes", "Todos", "Pagados".
enum class PaidFilter { Pending, All, Paid };

struct ReceiptCriteria {
    QString paymentMethod;  // ID_FORMAS_PAGO; empty for any
    QString customerName;   // the customer's Nombre as the invoices copy it; empty for any
    QDate from;             // "Inicial:", null for no lower bound
    QDate to;               // "Final:", null for no upper bound
    PaidFilter paid = PaidFilter::Pending;
};

// The search statement. The customer name and the payment method are bound values
// (:NOMBRE, :ID_FORMAS_PAGO), never pasted into the text.
struct ReceiptSearch {
    QString sql;
    QVariantMap params;
};
ReceiptSearch receiptSearch(const ReceiptCriteria& criteria);

struct ReceiptRow {
    QString number;   // ID_INGRESOS
    QDate date;       // Fecha
    QString name;     // Nombre, as copied into the invoice
    double total = 0; // TOTAL
    bool marked = true;
};

class ReceiptList {
public:
    // Replaces the list by the invoices that match, every one marked. On an error the
    // list is left empty.
    Status search(Database& db, const ReceiptCriteria& criteria);
    void clear() { m_rows.clear(); }

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const ReceiptRow& row(int i) const { return m_rows[size_t(i)]; }

    void setMarked(int i, bool on) { m_rows[size_t(i)].marked = on; }
    // "Marcar todos" / "Desmarcar todos".
    void markAll(bool on);
    // The numbers of the marked invoices, in list order.
    QStringList markedNumbers() const;

    // The footer's sum of "Total" over every row, in cents (each total rounded to the
    // cent first, so the sum is the one the receipts print).
    qint64 totalCents() const;

private:
    std::vector<ReceiptRow> m_rows;
};

} // namespace velmora::banking
