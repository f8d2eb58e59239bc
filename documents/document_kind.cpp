/*
 * Holds one fixed descriptor per DocumentKind and the lookups over them: by kind, by header table
 * and by command-line word. Line and instalment names come from suffixes on the header table and
 * key. The SQL builders use these names to read one document's lines or instalments in a stable
 * order and to search documents by line content.
 */
#include "documents/document_kind.h"

#include "data/localization/shown_text.h"

namespace velmora::documents {

namespace {

// Fields follow the declaration order. Only sales keep instalments, and scheduled templates have
// neither a series letter nor a report.
const DocumentDescriptor kDescriptors[] = {
    {DocumentKind::Sale, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("CLIENTES"),
     QStringLiteral("ID_CLIENTES"), QStringLiteral("F"), VTEXT("factura de venta"), QStringLiteral("2.fr3"),
     QStringLiteral("ActionListIngresos"), VTEXT("Facturas de venta"), QString(), true},
    {DocumentKind::Purchase, QStringLiteral("GASTOS"), QStringLiteral("ID_GASTOS"), QStringLiteral("PROVEEDORES"),
     QStringLiteral("ID_PROVEEDORES"), QStringLiteral("G"), VTEXT("factura de compra"), QStringLiteral("1.fr3"),
     QStringLiteral("ActionListGastos"), VTEXT("Facturas de compra"), QString(), false},
    {DocumentKind::Quote, QStringLiteral("PRESUPUESTOS"), QStringLiteral("ID_PRESUPUESTOS"), QStringLiteral("CLIENTES"),
     QStringLiteral("ID_CLIENTES"), QStringLiteral("P"), VTEXT("presupuesto"), QStringLiteral("10.fr3"),
     QStringLiteral("ActionListPresupuestos"), VTEXT("Presupuestos"), QString(), false},
    {DocumentKind::Scheduled, QStringLiteral("INGRESOS_PROGRAMADOS"), QStringLiteral("ID_INGRESOS_PROGRAMADOS"),
     QStringLiteral("CLIENTES"), QStringLiteral("ID_CLIENTES"), QString(), VTEXT("factura automática"), QString(),
     QStringLiteral("ActionListIngresosProgramados"), VTEXT("Facturas automáticas"), QStringLiteral("0001"), false},
};

} // namespace

QString DocumentDescriptor::linesSql() const
{
    // For Sale this gives SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS = :ID_INGRESOS ORDER BY
    // Posicion, ID_INGRESOS_DATOS; the parameter is named after the key column.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2 ORDER BY Posicion, %3").arg(lineTable(), key, lineKey());
}

QString DocumentDescriptor::instalmentsSql() const
{
    // Instalments come by date, then by their own key when dates are equal.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2 ORDER BY Fecha, %3").arg(instalmentTable(), key, instalmentKey());
}

QString DocumentDescriptor::linesSearchCondition(const QString& placeholder) const
{
    // The placeholder sits inside a quoted literal between % signs, so the text that replaces it
    // must already be quote-doubled. The surrounding spaces let the result be appended to another
    // condition.
    const QString like = QStringLiteral(" LIKE '%") + placeholder + QStringLiteral("%'");
    return QStringLiteral(" ") + key + QStringLiteral(" IN (SELECT ") + key + QStringLiteral(" FROM ") + lineTable() +
           QStringLiteral(" WHERE ID_PRODUCTOS") + like + QStringLiteral(" OR  Lote") + like +
           QStringLiteral(" OR Descripcion") + like + QStringLiteral(") ");
}

const DocumentDescriptor& descriptorOf(DocumentKind kind)
{
    for (const DocumentDescriptor& d : kDescriptors)
        if (d.kind == kind)
            return d;
    // Each of the four kinds has an entry, so this fallback to the sales descriptor is reached
    // only by a value outside the enum.
    return kDescriptors[0];
}

DocumentReminder documentReminder(const DocumentDescriptor& d, const QString& localizedNoun, const QString& key,
                                  const QString& name, const QDateTime& date, const QString& party)
{
    DocumentReminder r;
    r.table = d.table;
    r.key = key;
    r.location = name;
    r.subject = localizedNoun + QLatin1Char(' ') + key;
    r.date = date;
    if (!party.isEmpty())
        r.field = (d.partyTable == QLatin1String("PROVEEDORES") ? QStringLiteral("P") : QStringLiteral("C")) + party;
    return r;
}

std::optional<DocumentKind> kindOfTable(const QString& table)
{
    for (const DocumentDescriptor& d : kDescriptors)
        if (d.table.compare(table, Qt::CaseInsensitive) == 0)
            return d.kind;
    return std::nullopt;
}

std::optional<DocumentKind> kindFromName(const QString& name)
{
    static const struct {
        const char* name;
        DocumentKind kind;
    } kNames[] = {{"sale", DocumentKind::Sale},
                  {"purchase", DocumentKind::Purchase},
                  {"quote", DocumentKind::Quote},
                  {"scheduled", DocumentKind::Scheduled}};
    // Unlike kindOfTable, the word must match exactly, in lower case.
    for (const auto& n : kNames)
        if (name == QLatin1String(n.name))
            return n.kind;
    return std::nullopt;
}

} // namespace velmora::documents
