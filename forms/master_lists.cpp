/*
 * Builds the six master list descriptors once and looks them up by class name. Small helpers turn
 * a field name, caption and style into a DesignedColumn, and partyColumns gives customers and
 * suppliers the same visible columns in the same order. build() fills each descriptor and appends
 * it in the main window's order. masterListDescriptors keeps the result in a function-local
 * static, so findMasterList returns pointers into a list that lives until the program ends.
 */
#include "forms/master_lists.h"

#include "data/localization/shown_text.h"

namespace velmora::forms {

namespace {

// The field name is taken as Latin-1 text. An empty caption leaves the grid to show the field
// name, and the column is visible unless `hidden` is set.
DesignedColumn col(const char* field, QString caption = {}, ColumnStyle style = ColumnStyle::Text, bool hidden = false)
{
    DesignedColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = std::move(caption);
    c.style = style;
    c.hidden = hidden;
    return c;
}

// Hidden columns stay in the design, so the user can show them without them coming from the field
// catalogue.
DesignedColumn hiddenCol(const char* field, QString caption = {}, ColumnStyle style = ColumnStyle::Text)
{
    return col(field, std::move(caption), style, true);
}

// Every list starts with its key column under the caption "Código". Only customers and suppliers
// pass true here (through partyColumns), so they open with the newest codes first.
DesignedColumn codeColumn(const char* field, bool descending)
{
    DesignedColumn c = col(field, VTEXT("Código"));
    c.sortedDescending = descending;
    return c;
}

// A lookup column shows the "Nombre" column of the shared query row whose `key` matches the
// field's value, instead of the raw key.
DesignedColumn lookupCol(const char* field, QString caption, const char* query, const char* key, bool hidden)
{
    DesignedColumn c = col(field, std::move(caption), ColumnStyle::Lookup, hidden);
    c.lookupQuery = QString::fromLatin1(query);
    c.lookupKey = QString::fromLatin1(key);
    c.lookupResult = QStringLiteral("Nombre");
    return c;
}

// The columns customers and suppliers share, in their designed order.
QList<DesignedColumn> partyColumns(const char* key, bool withDiscount)
{
    // The order here is the grid's designed column order; for customers the discount column goes
    // in right after NIF.
    QList<DesignedColumn> c{codeColumn(key, true),
                            col("NombreComercial", VTEXT("Nombre Comercial")),
                            col("Nombre"),
                            col("Direccion", VTEXT("Dirección")),
                            col("CodigoPostal", VTEXT("Código postal")),
                            col("Ciudad"),
                            col("Provincia"),
                            col("NIF")};
    // Only customers pass true, so suppliers have no designed Descuento column.
    if (withDiscount)
        c << col("Descuento", {}, ColumnStyle::Percent);
    c << col("Telefono", VTEXT("Teléfono")) << col("Movil", VTEXT("Móvil")) << col("Fax") << col("Email")
      << col("Web") << col("NumeroCuenta", VTEXT("IBAN")) << col("Contacto") << col("Observaciones") << col("BIC");
    return c;
}

QList<MasterListDescriptor> build()
{
    QList<MasterListDescriptor> all;

    MasterListDescriptor clientes;
    clientes.className = QStringLiteral("TQDBFormListClientes");
    clientes.table = QStringLiteral("CLIENTES");
    clientes.key = QStringLiteral("ID_CLIENTES");
    clientes.noun = VTEXT("cliente");
    clientes.firstId = QStringLiteral("001");
    clientes.action = QStringLiteral("ActionListClientes");
    clientes.windowCaption = clientes.headerCaption = VTEXT("Clientes");
    clientes.editorClass = QStringLiteral("TQDBFormClientes");
    clientes.sharedQuery = QStringLiteral("QueryClientes");
    // The hidden extras are appended after the shared columns, so they follow BIC in the designed
    // order.
    clientes.columns = partyColumns("ID_CLIENTES", true);
    clientes.columns << hiddenCol("ConRE", VTEXT("Con RE"), ColumnStyle::CheckBox)
                     << hiddenCol("SinIVA", VTEXT("Sin IVA"), ColumnStyle::CheckBox)
                     << lookupCol("ID_FORMAS_PAGO", VTEXT("Forma de pago"), "QueryFormasPago", "ID_FORMAS_PAGO", true)
                     << hiddenCol("Entidad") << hiddenCol("Pais", VTEXT("País")) << hiddenCol("SEPAMndId")
                     << hiddenCol("SEPAMndDate", {}, ColumnStyle::Date) << hiddenCol("OrganoGestor")
                     << hiddenCol("UnidadTramitadora") << hiddenCol("OficinaContable")
                     << hiddenCol("OrganoProponente");
    all << clientes;

    MasterListDescriptor proveedores;
    proveedores.className = QStringLiteral("TQDBFormListProveedores");
    proveedores.table = QStringLiteral("PROVEEDORES");
    proveedores.key = QStringLiteral("ID_PROVEEDORES");
    proveedores.noun = VTEXT("proveedor");
    // Each list has its own first key; suppliers and payment forms start at four digits, customers
    // and products at three.
    proveedores.firstId = QStringLiteral("0001");
    proveedores.action = QStringLiteral("ActionListProveedores");
    proveedores.windowCaption = proveedores.headerCaption = VTEXT("Proveedores");
    proveedores.editorClass = QStringLiteral("TQDBFormProveedores");
    proveedores.sharedQuery = QStringLiteral("QueryProveedores");
    proveedores.columns = partyColumns("ID_PROVEEDORES", false);
    proveedores.columns << hiddenCol("IRPF", {}, ColumnStyle::Percent)
                        << hiddenCol("SinIVA", VTEXT("Sin IVA"), ColumnStyle::CheckBox)
                        << hiddenCol("ConIRPF", VTEXT("Con IRPF"), ColumnStyle::CheckBox) << hiddenCol("Entidad")
                        << hiddenCol("Pais", VTEXT("País"))
                        << lookupCol("ID_FORMAS_PAGO", VTEXT("Forma de pago"), "QueryFormasPago", "ID_FORMAS_PAGO",
                                     true);
    all << proveedores;

    MasterListDescriptor productos;
    productos.className = QStringLiteral("TQDBFormListProductos");
    productos.table = QStringLiteral("PRODUCTOS");
    productos.key = QStringLiteral("ID_PRODUCTOS");
    productos.noun = VTEXT("producto/servicio");
    productos.firstId = QStringLiteral("001");
    productos.action = QStringLiteral("ActionListProductos");
    productos.windowCaption = productos.headerCaption = VTEXT("Productos y servicios");
    productos.editorClass = QStringLiteral("TFormProductos");
    productos.sharedQuery = QStringLiteral("QueryProductos");
    // Products do not use partyColumns: the key sorts ascending, and the description uses the rich
    // text style.
    productos.columns = {codeColumn("ID_PRODUCTOS", false),
                         col("Nombre"),
                         col("Precio", {}, ColumnStyle::Money),
                         col("IVA", {}, ColumnStyle::Percent),
                         col("Descuento", {}, ColumnStyle::Percent),
                         col("TOTAL", {}, ColumnStyle::MoneyTotal),
                         hiddenCol("Descripcion", VTEXT("Descripción"), ColumnStyle::RichText)};
    all << productos;

    MasterListDescriptor formas;
    formas.className = QStringLiteral("TQDBFormListFormasPago");
    formas.table = QStringLiteral("FORMAS_PAGO");
    formas.key = QStringLiteral("ID_FORMAS_PAGO");
    formas.noun = VTEXT("forma de pago");
    formas.firstId = QStringLiteral("0001");
    formas.action = QStringLiteral("ActionListFormasPago");
    formas.windowCaption = formas.headerCaption = VTEXT("Formas de pago");
    formas.editorClass = QStringLiteral("TQDBFormFormasPago");
    formas.sharedQuery = QStringLiteral("QueryFormasPago");
    // The caption says the Vencimientos column holds days; the column keeps the Text style.
    formas.columns = {codeColumn("ID_FORMAS_PAGO", false), col("Nombre"), col("Vencimientos", VTEXT("Vencimientos (días)"))};
    all << formas;

    // Countries and provinces set no firstId, so it stays empty, and both set copyHidden.
    MasterListDescriptor paises;
    paises.className = QStringLiteral("TQDBFormListPaises");
    paises.table = QStringLiteral("PAISES");
    paises.key = QStringLiteral("ID_PAISES");
    paises.noun = VTEXT("pais");
    paises.action = QStringLiteral("ActionListPaises");
    // For countries the window caption and the header caption are different strings, so they are
    // set separately.
    paises.windowCaption = VTEXT("Paises");
    paises.headerCaption = VTEXT("Países");
    paises.editorClass = QStringLiteral("TQDBFormPaises");
    paises.sharedQuery = QStringLiteral("QueryPaises");
    paises.copyHidden = true;
    paises.columns = {codeColumn("ID_PAISES", false), col("Nombre"), hiddenCol("ID_IDIOMAS"),
                      hiddenCol("Nacionalidad")};
    all << paises;

    MasterListDescriptor provincias;
    provincias.className = QStringLiteral("TQDBFormListProvincias");
    provincias.table = QStringLiteral("PROVINCIAS");
    provincias.key = QStringLiteral("ID_PROVINCIAS");
    // With key2 set, gridKeys() gives "ID_PROVINCIAS;ID_PAISES", so a province is identified by
    // both columns.
    provincias.key2 = QStringLiteral("ID_PAISES");
    provincias.noun = VTEXT("provincia");
    provincias.action = QStringLiteral("ActionListProvincias");
    provincias.windowCaption = provincias.headerCaption = VTEXT("Provincias");
    provincias.editorClass = QStringLiteral("TQDBFormProvincias");
    provincias.sharedQuery = QStringLiteral("QueryProvincias");
    provincias.copyHidden = true;
    // The country lookup comes first and is visible, so provinces show their country before their
    // own code.
    provincias.columns = {lookupCol("ID_PAISES", VTEXT("País"), "QueryPaises", "ID_PAISES", false),
                          codeColumn("ID_PROVINCIAS", false), col("Nombre"), hiddenCol("ID_IDIOMAS")};
    all << provincias;
    return all;
}

} // namespace

const QList<MasterListDescriptor>& masterListDescriptors()
{
    // The static is built on first use, and C++ makes that initialisation thread-safe; later calls
    // return the same list.
    static const QList<MasterListDescriptor> all = build();
    return all;
}

// The match is exact and case-sensitive, and the first descriptor with that class name wins.
const MasterListDescriptor* findMasterList(const QString& className)
{
    for (const auto& d : masterListDescriptors())
        if (d.className == className)
            return &d;
    return nullptr;
}

} // namespace velmora::forms
