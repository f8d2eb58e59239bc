/*
 * Builds the recordsets a document is printed from: a header query joining the document table with
 * its customer or supplier and payment method, and a lines query on the table's _DATOS companion.
 * When a line carries a non-empty rich-text description, the lines are copied into an in-memory
 * recordset whose Descripcion holds that rich text. A separate query serves the receipt of a sales
 * invoice, and a small mapping gives the report kind for a table. Failures come back as Result
 * errors, not exceptions.
 */
#include "reports/document_datasets.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/services/query_text.h"

#ifdef VELMORA_HAVE_RICHTEXT
#include "richtext/rtf_reader.h"
#endif

#include <QHash>
#include <QRegularExpression>

namespace velmora::reports {

namespace {

// A line written with rich text prints its DescripcionRTF, formatted. The lines are
// then copied into memory with Descripcion unbounded (the column holds 255
// characters, a rich text often more) and the rich text in it; nothing is written back.
// Without a rich line the query itself is returned.
std::unique_ptr<recordset::RecordSet> withRichDescriptions(std::unique_ptr<recordset::Query> lines)
{
#ifdef VELMORA_HAVE_RICHTEXT
    // Without either column there is nothing to substitute, so the query goes back unchanged.
    recordset::Field* rich = lines->findField(QStringLiteral("DescripcionRTF"));
    recordset::Field* plain = lines->findField(QStringLiteral("Descripcion"));
    if (!rich || !plain)
        return lines;
    QHash<int, QString> texts; // record number -> the text of its rich description
    int recNo = 0;
    // recNo counts records in iteration order; the copy loop below walks the same query in the
    // same order, so the numbers line up.
    for (Status s = lines->first(); s && !lines->eof(); s = lines->next(), ++recNo) {
        // Nulls and texts that do not look like RTF keep the plain Descripcion.
        if (rich->isNull() || !richtext::looksLikeRtf(rich->asString()))
            continue;
        // The rich text itself goes to the report, which prints it formatted.
        if (!richtext::rtfToPlainText(rich->asString()).trimmed().isEmpty())
            texts.insert(recNo, rich->asString());
    }
    // Rewinds first, because the scan above left the query at its end.
    if (texts.isEmpty()) {
        (void)lines->first();
        return lines;
    }
    auto copy = std::make_unique<recordset::RecordSet>();
    copy->setName(lines->objectName());
    // Every field definition is copied in the query's order, so copy field i matches query field i
    // below.
    for (recordset::FieldDef def : lines->fieldDefs()) {
        if (def.name.compare(QLatin1String("Descripcion"), Qt::CaseInsensitive) == 0)
            def.size = 0;
        // Required and read-only flags are cleared so the copy takes whatever values the query
        // holds, including nulls.
        def.required = false;
        def.readOnly = false;
        // Any failure while building the copy falls back to the plain query.
        if (!copy->addFieldDef(def))
            return lines;
    }
    if (!copy->createDataSet())
        return lines;
    recNo = 0;
    for (Status s = lines->first(); s && !lines->eof(); s = lines->next(), ++recNo) {
        if (!copy->append())
            return lines;
        for (int i = 0; i < lines->fieldCount(); ++i)
            (void)copy->field(i)->setValue(lines->field(i)->value());
        // Only records found in the first pass get their Descripcion replaced by the rich text.
        if (texts.contains(recNo))
            (void)copy->findField(QStringLiteral("Descripcion"))->setAsString(texts.value(recNo));
        if (!copy->post())
            return lines;
    }
    copy->mergeChangeLog();
    (void)copy->first();
    return copy;
#else
    (void)lines->first();
    return lines;
#endif
}

} // namespace

Result<DocumentDatasets> openDocumentDatasets(Database& db, const QString& table, const QString& key,
                                              const QString& copyKind)
{
    // The table name is pasted into the SQL unquoted, so it must be a single identifier of
    // letters, digits and underscores.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        return Error(VTEXT("Nombre de tabla no válido: %1"), {table});
    // Purchase tables join suppliers; any other table joins customers. Example: INGRESOS gives key
    // column ID_INGRESOS and the join CLIENTES.ID_CLIENTES = INGRESOS.ID_CLIENTES.
    const bool purchase = table.compare(QLatin1String("GASTOS"), Qt::CaseInsensitive) == 0 ||
                          table.compare(QLatin1String("PEDIDOS_COMPRA"), Qt::CaseInsensitive) == 0 ||
                          table.compare(QLatin1String("ALBARANES_COMPRA"), Qt::CaseInsensitive) == 0;
    const QString party = purchase ? QStringLiteral("PROVEEDORES") : QStringLiteral("CLIENTES");
    const QString partyKey = purchase ? QStringLiteral("ID_PROVEEDORES") : QStringLiteral("ID_CLIENTES");
    const QString keyColumn = QStringLiteral("ID_") + table;
    // The key and the copy kind pass through ParseQuery before they are placed between single
    // quotes.
    const QString quotedKey = ParseQuery(key);
    const QString header =
        QStringLiteral("SELECT *, ") + keyColumn + QStringLiteral(" AS Numero, '") + ParseQuery(copyKind) +
        QStringLiteral("' AS Tipo, ") + party + QStringLiteral(".Pais AS Pais ") + QStringLiteral(" FROM ((") + table +
        QStringLiteral(" ") + QStringLiteral(" LEFT JOIN ") + party + QStringLiteral(" ON ") + party + QStringLiteral(".") +
        partyKey + QStringLiteral(" = ") + table + QStringLiteral(".") + partyKey + QStringLiteral(") ") +
        QStringLiteral(" LEFT JOIN FORMAS_PAGO ON FORMAS_PAGO.ID_FORMAS_PAGO = ") + table +
        QStringLiteral(".ID_FORMAS_PAGO) ") + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral("='") + quotedKey +
        QStringLiteral("'");
    DocumentDatasets out;
    out.header = std::make_unique<recordset::Query>(db);
    out.header->setName(QStringLiteral("QMaster"));
    out.header->setSql(header);
    if (Status s = out.header->open(); !s)
        return s.error();
    // An open that returns no row means the key names no document, which is reported as an error.
    if (out.header->isEmpty())
        return Error(VTEXT("No existe el documento %1."), {key});
    auto lines = std::make_unique<recordset::Query>(db);
    lines->setName(QStringLiteral("QDetalles"));
    // Example: lines of INGRESOS come from INGRESOS_DATOS, filtered by the same ID_INGRESOS key.
    lines->setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral("_DATOS WHERE ") + keyColumn +
                      QStringLiteral("='") + quotedKey + QStringLiteral("' ORDER BY Posicion"));
    if (Status s = lines->open(); !s)
        return s.error();
    out.lines = withRichDescriptions(std::move(lines));
    return out;
}

// Only invoices from INGRESOS are read, joined with their customer; a missing invoice is an error,
// like a failed open.
Result<std::unique_ptr<recordset::Query>> openReceiptDataset(Database& db, const QString& invoiceKey,
                                                             const QString& copyKind)
{
    auto receipt = std::make_unique<recordset::Query>(db);
    receipt->setName(QStringLiteral("QRecibo"));
    receipt->setSql(QStringLiteral("SELECT *, INGRESOS.ID_INGRESOS AS Numero, '") + ParseQuery(copyKind) +
                    QStringLiteral("' AS Tipo FROM (INGRESOS LEFT JOIN CLIENTES ON CLIENTES.ID_CLIENTES = "
                                   "INGRESOS.ID_CLIENTES) WHERE ID_INGRESOS = '") +
                    ParseQuery(invoiceKey) + QStringLiteral("'"));
    if (Status s = receipt->open(); !s)
        return s.error();
    if (receipt->isEmpty())
        return Error(VTEXT("No existe el documento %1."), {invoiceKey});
    return receipt;
}

QString documentReportKind(const QString& table, bool corrective)
{
    // The table name is compared without regard to case; the corrective flag matters only for
    // INGRESOS.
    const QString t = table.toUpper();
    if (t == QLatin1String("GASTOS"))
        return QStringLiteral("1");
    if (t == QLatin1String("INGRESOS"))
        return corrective ? QStringLiteral("3") : QStringLiteral("2");
    if (t == QLatin1String("PRESUPUESTOS"))
        return QStringLiteral("10");
    return {};
}

} // namespace velmora::reports
