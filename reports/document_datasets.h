#pragma once
// The datasets a document is printed with, built as the document lists build them:
// the header joined with its party and payment method (with the document key as
// Numero and the copy kind as Tipo) and the lines ordered by Posicion.

#include "data/result.h"

#include <QString>

#include <memory>

namespace velmora {
class Database;
namespace recordset {
class Query;
class RecordSet;
} // namespace recordset
} // namespace velmora

namespace velmora::reports {

struct DocumentDatasets {
    std::unique_ptr<recordset::Query> header;
    // The lines as read; when a line holds a rich description (DescripcionRTF), an
    // in-memory copy whose Descripcion is the text of it, as long as it is.
    std::unique_ptr<recordset::RecordSet> lines;
};

// `table` is INGRESOS, GASTOS or PRESUPUESTOS (or another document table with its
// _DATOS lines); the key is quoted, never pasted raw into the SQL. A key without a
// document is an Error.
Result<DocumentDatasets> openDocumentDatasets(Database& db, const QString& table, const QString& key,
                                              const QString& copyKind = {});

// The receipt of one sales invoice (report 16): the invoice joined with its customer,
// with the invoice key as Numero and the copy kind as Tipo. Columns both tables hold
// carry their table ("CLIENTES.Nombre", "INGRESOS.NumeroCuenta"), as in the free
// receipt of the receipts window. A key without an invoice is an Error.
Result<std::unique_ptr<recordset::Query>> openReceiptDataset(Database& db, const QString& invoiceKey,
                                                             const QString& copyKind = {});

// The report kind a document prints with: 1 purchase invoice, 2 sales invoice,
// 3 corrective invoice, 10 quote; empty for other tables.
QString documentReportKind(const QString& table, bool corrective);

} // namespace velmora::reports
