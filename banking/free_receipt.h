#pragma once
// The free receipt of the receipts window: one receipt typed by hand, held as a
// one-row record set in memory with the columns of the receipt dataset of an invoice
// (INGRESOS joined with CLIENTES, the number as Numero), so that the one receipt
// report prints both. Choosing a customer by name copies its data into the row.

#include "data/result.h"

#include <QDate>
#include <QString>

#include <memory>

namespace velmora {
class Database;
namespace recordset {
class RecordSet;
}
} // namespace velmora

namespace velmora::banking {

// The record, open, with its one row: Fecha set to `today`, every other column empty.
// Tipo is read-only.
Result<std::unique_ptr<recordset::RecordSet>> makeFreeReceipt(const QDate& today);

// When a customer's Nombre is `name`, copies its ID_CLIENTES, Nombre, Direccion,
// CodigoPostal, Ciudad, Provincia and NIF into the CLIENTES. columns, its NumeroCuenta
// into INGRESOS.NumeroCuenta and its Entidad into Entidad, and returns true. Any other
// name leaves the row as it is and returns false.
Result<bool> fillFreeReceiptCustomer(Database& db, recordset::RecordSet& receipt, const QString& name);

} // namespace velmora::banking
