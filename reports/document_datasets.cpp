#include "reports/document_datasets.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/services/query_text.h"

#ifdef VELMORA_HAVE_RICHTEXT
#include "richtext/rtf_reader.h"
#endif

#include <QRegularExpression>

namespace velmora::reports {

namespace {

// A line written with rich text prints the text of its DescripcionRTF: the printed
// Descripcion of the in-memory lines takes it, nothing is written back. A line whose
// text cannot be taken prints its plain Descripcion, as before rich text existed.
void takeRichDescriptions(recordset::RecordSet& lines)
{
#ifdef VELMORA_HAVE_RICHTEXT
    recordset::Field* rich = lines.findField(QStringLiteral("DescripcionRTF"));
    recordset::Field* plain = lines.findField(QStringLiteral("Descripcion"));
    if (!rich || !plain)
        return;
    bool changed = false;
    for (Status s = lines.first(); s && !lines.eof(); s = lines.next()) {
        if (rich->isNull() || !richtext::looksLikeRtf(rich->asString()))
            continue;
        const QString text = richtext::rtfToPlainText(rich->asString()).trimmed();
        if (text.isEmpty() || !lines.edit())
            continue;
        if (plain->setAsString(text) && lines.post())
            changed = true;
        else
            lines.cancel();
    }
    if (changed)
        lines.mergeChangeLog();
    (void)lines.first();
#else
    (void)lines;
#endif
}

} // namespace

Result<DocumentDatasets> openDocumentDatasets(Database& db, const QString& table, const QString& key,
                                              const QString& copyKind)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        return Error(VTEXT("Nombre de tabla no válido: %1"), {table});
    const bool purchase = table.compare(QLatin1String("GASTOS"), Qt::CaseInsensitive) == 0 ||
                          table.compare(QLatin1String("PEDIDOS_COMPRA"), Qt::CaseInsensitive) == 0 ||
                          table.compare(QLatin1String("ALBARANES_COMPRA"), Qt::CaseInsensitive) == 0;
    const QString party = purchase ? QStringLiteral("PROVEEDORES") : QStringLiteral("CLIENTES");
    const QString partyKey = purchase ? QStringLiteral("ID_PROVEEDORES") : QStringLiteral("ID_CLIENTES");
    const QString keyColumn = QStringLiteral("ID_") + table;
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
    if (out.header->isEmpty())
        return Error(VTEXT("No existe el documento %1."), {key});
    out.lines = std::make_unique<recordset::Query>(db);
    out.lines->setName(QStringLiteral("QDetalles"));
    out.lines->setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral("_DATOS WHERE ") + keyColumn +
                      QStringLiteral("='") + quotedKey + QStringLiteral("' ORDER BY Posicion"));
    if (Status s = out.lines->open(); !s)
        return s.error();
    takeRichDescriptions(*out.lines);
    return out;
}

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
