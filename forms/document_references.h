#pragma once
// Which documents name a record of a master table: customers in sales invoices, quotes
// and automatic invoices, suppliers in purchase invoices, products in the lines of all
// of them. Documents keep their own copy of the party's data and of each line, so
// deleting the record breaks none of them; the list asks once more all the same, with
// the number of documents, since the record can no longer be chosen for new ones.

#include "data/result.h"

#include <QList>
#include <QString>

namespace velmora {
class Database;
}

namespace velmora::forms {

struct DocumentReference {
    QString documentTable;  // INGRESOS
    QString column;         // the column that holds the master key (ID_CLIENTES)
    QString linesTable;     // when the key is in the lines (INGRESOS_DATOS), else empty
};

// The references to records of `table`; none for a table that documents do not name.
QList<DocumentReference> documentReferencesOf(const QString& table);

// The number of documents that name `key` of `table`. Document tables missing from the
// database (a company made before they existed) count nothing.
Result<int> countReferringDocuments(Database& db, const QString& table, const QString& key);

} // namespace velmora::forms
