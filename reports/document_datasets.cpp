#include "reports/document_datasets.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/services/query_text.h"

#include <QRegularExpression>

namespace velmora::reports {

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
    return out;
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
