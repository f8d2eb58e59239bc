/*
 * Builds the free receipt as a record set held only in memory, then lets a chosen customer be
 * copied into it. makeFreeReceipt adds one field definition per kColumns entry, in table order. It
 * then creates the dataset, appends the single row, sets Fecha and posts. fillFreeReceiptCustomer
 * must get a record set made by makeFreeReceipt. It finds its target fields by the names in
 * kColumns and reopens that same current row with edit. Both functions stop at the first failing
 * step and return that step's error.
 */
#include "banking/free_receipt.h"

#include "data/database.h"
#include "data/recordset/field.h"
#include "data/recordset/record_set.h"

#include <QSqlRecord>

namespace velmora::banking {
namespace {

using recordset::FieldDef;
using recordset::FieldKind;

// One field definition: its dataset name, its kind and a width, which is 0 in every entry of
// kColumns whose kind is not String or Memo.
struct Column {
    const char* name;
    FieldKind kind;
    int size;
};

// In the order of the receipt dataset, with the widths of the stored columns.
constexpr Column kColumns[] = {
    {"Numero", FieldKind::String, 12},
    {"Tipo", FieldKind::String, 255},
    {"Fecha", FieldKind::DateTime, 0},
    {"INGRESOS.ID_CLIENTES", FieldKind::String, 6},
    {"INGRESOS.Nombre", FieldKind::String, 50},
    {"INGRESOS.Direccion", FieldKind::String, 100},
    {"INGRESOS.CodigoPostal", FieldKind::String, 10},
    {"INGRESOS.Ciudad", FieldKind::String, 100},
    {"INGRESOS.Provincia", FieldKind::String, 60},
    {"INGRESOS.NIF", FieldKind::String, 18},
    {"INGRESOS.ConRE", FieldKind::Boolean, 0},
    {"ConIRPF", FieldKind::Boolean, 0},
    {"INGRESOS.SinIVA", FieldKind::Boolean, 0},
    {"Pagado", FieldKind::Boolean, 0},
    {"INGRESOS.Descuento", FieldKind::Float, 0},
    {"IRPF", FieldKind::Float, 0},
    {"BaseImponible1", FieldKind::Float, 0},
    {"IVA1", FieldKind::Float, 0},
    {"RE1", FieldKind::Float, 0},
    {"BaseImponible2", FieldKind::Float, 0},
    {"IVA2", FieldKind::Float, 0},
    {"RE2", FieldKind::Float, 0},
    {"BaseImponible3", FieldKind::Float, 0},
    {"IVA3", FieldKind::Float, 0},
    {"RE3", FieldKind::Float, 0},
    {"INGRESOS.ID_FORMAS_PAGO", FieldKind::String, 2},
    {"INGRESOS.NumeroCuenta", FieldKind::String, 50},
    {"TOTAL", FieldKind::Float, 0},
    {"Rectificativa", FieldKind::Boolean, 0},
    {"MotivoRectificacion", FieldKind::String, 255},
    {"ID_INGRESOSRectificacion", FieldKind::String, 12},
    {"INGRESOS.Observaciones", FieldKind::Memo, 0},
    {"ID_PRESUPUESTOS", FieldKind::String, 12},
    {"INGRESOS.BIC", FieldKind::String, 11},
    {"TotalIVA1", FieldKind::Float, 0},
    {"TotalIVA2", FieldKind::Float, 0},
    {"TotalIVA3", FieldKind::Float, 0},
    {"TotalRE1", FieldKind::Float, 0},
    {"TotalRE2", FieldKind::Float, 0},
    {"TotalRE3", FieldKind::Float, 0},
    {"TotalIRPF", FieldKind::Float, 0},
    {"TotalDescuento", FieldKind::Float, 0},
    {"CLIENTES.ID_CLIENTES", FieldKind::String, 6},
    {"NombreComercial", FieldKind::String, 50},
    {"CLIENTES.Nombre", FieldKind::String, 50},
    {"CLIENTES.Direccion", FieldKind::String, 100},
    {"CLIENTES.CodigoPostal", FieldKind::String, 10},
    {"CLIENTES.Ciudad", FieldKind::String, 100},
    {"CLIENTES.Provincia", FieldKind::String, 60},
    {"CLIENTES.NIF", FieldKind::String, 18},
    {"CLIENTES.Descuento", FieldKind::Float, 0},
    {"CLIENTES.ConRE", FieldKind::Boolean, 0},
    {"CLIENTES.SinIVA", FieldKind::Boolean, 0},
    {"Telefono", FieldKind::String, 25},
    {"Movil", FieldKind::String, 25},
    {"Fax", FieldKind::String, 25},
    {"Email", FieldKind::String, 60},
    {"Web", FieldKind::String, 60},
    {"CLIENTES.NumeroCuenta", FieldKind::String, 50},
    {"CLIENTES.Observaciones", FieldKind::Memo, 0},
    {"Contacto", FieldKind::String, 50},
    {"CLIENTES.ID_FORMAS_PAGO", FieldKind::String, 2},
    {"Entidad", FieldKind::String, 50},
    {"Pais", FieldKind::String, 40},
    {"CLIENTES.BIC", FieldKind::String, 11},
    {"SEPAMndId", FieldKind::String, 35},
    {"SEPAMndDate", FieldKind::DateTime, 0},
    {"OrganoGestor", FieldKind::String, 10},
    {"UnidadTramitadora", FieldKind::String, 10},
    {"OficinaContable", FieldKind::String, 10},
    {"OrganoProponente", FieldKind::String, 10},
};

// Customer column -> receipt column.
constexpr std::pair<const char*, const char*> kCustomerCopy[] = {
    {"ID_CLIENTES", "CLIENTES.ID_CLIENTES"},   {"Nombre", "CLIENTES.Nombre"},
    {"Direccion", "CLIENTES.Direccion"},       {"CodigoPostal", "CLIENTES.CodigoPostal"},
    {"Ciudad", "CLIENTES.Ciudad"},             {"Provincia", "CLIENTES.Provincia"},
    {"NIF", "CLIENTES.NIF"},                   {"NumeroCuenta", "INGRESOS.NumeroCuenta"},
    {"Entidad", "Entidad"},
};

} // namespace

// If any step fails, the unique_ptr is destroyed on return, so a half-built record set never
// reaches the caller.
Result<std::unique_ptr<recordset::RecordSet>> makeFreeReceipt(const QDate& today)
{
    auto receipt = std::make_unique<recordset::RecordSet>();
    receipt->setName(QStringLiteral("ClientDataSetRecibo"));
    for (const Column& c : kColumns) {
        FieldDef def = FieldDef::make(QString::fromLatin1(c.name), c.kind, c.size);
        // The match is on the exact name, so "Tipo" is the only read-only field; every other
        // field, the INGRESOS. and CLIENTES. ones included, stays writable.
        def.readOnly = QLatin1String(c.name) == QLatin1String("Tipo");
        if (Status s = receipt->addFieldDef(std::move(def)); !s)
            return s.error();
    }
    // The dataset is created only after the loop, so it holds every definition that was added.
    if (Status s = receipt->createDataSet(); !s)
        return s.error();
    if (Status s = receipt->append(); !s)
        return s.error();
    // The field is looked up by a name that is always among the definitions added above.
    // startOfDay() gives midnight local time of `today`, so the stored value carries no time of
    // day.
    if (Status s = receipt->findField(QStringLiteral("Fecha"))->setAsDateTime(today.startOfDay()); !s)
        return s.error();
    // Posting ends the append, leaving one stored row; fillFreeReceiptCustomer later reopens that
    // same row with edit.
    if (Status s = receipt->post(); !s)
        return s.error();
    return receipt;
}

Result<bool> fillFreeReceiptCustomer(Database& db, recordset::RecordSet& receipt, const QString& name)
{
    // An empty name returns false before the database is queried, so the row stays untouched.
    if (name.isEmpty())
        return false;
    // The name is a bound value. Ordering by ID_CLIENTES decides ties: when customers "000012" and
    // "000007" share the Nombre, the first row read, and so the one copied, is "000007".
    Result<QSqlQuery> q = db.select(QStringLiteral("SELECT ID_CLIENTES, Nombre, Direccion, CodigoPostal, Ciudad, "
                                                   "Provincia, NIF, NumeroCuenta, Entidad FROM CLIENTES "
                                                   "WHERE Nombre = :NOMBRE ORDER BY ID_CLIENTES"),
                                    {{QStringLiteral("NOMBRE"), name}});
    if (!q)
        return q.error();
    // No customer with that Nombre gives false, and the row is not put into edit.
    if (!q->next())
        return false;
    if (Status s = receipt.edit(); !s)
        return s.error();
    for (const auto& [from, to] : kCustomerCopy) {
        const QVariant v = q->value(QString::fromLatin1(from));
        recordset::Field* field = receipt.findField(QString::fromLatin1(to));
        // A NULL column clears the field instead of writing toString()'s empty text, so the field
        // stays empty rather than holding "".
        if (Status s = v.isNull() ? field->clear() : field->setAsString(v.toString()); !s) {
            // Cancel drops the values this loop has already written, so a failed copy never leaves
            // half a customer in the row.
            receipt.cancel();
            return s.error();
        }
    }
    if (Status s = receipt.post(); !s)
        return s.error();
    return true;
}

} // namespace velmora::banking
