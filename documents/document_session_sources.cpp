// Documents made from other documents: a copy, a corrective invoice filled from the
// invoice it corrects, and an invoice made from a quote ("Facturar"). Each copies by
// column name (FillInDataSet), so the user's own columns travel too, and then sets
// the columns the new document changes. Every change reaches the document script,
// which recomputes the amounts (a corrective invoice's negative quantities, too).

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/numbering/serie.h"
#include "data/recordset/dataset_copy.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "documents/document_session.h"
#include "documents/document_session_operation.h"
#include "documents/line_positions.h"

namespace velmora::documents {

using forms::ListMode;
using recordset::Field;
using recordset::RecordSet;

namespace {

const QString kRectificativa = QStringLiteral("Rectificativa");

Result<std::unique_ptr<recordset::Query>> openQuery(Database& db, const QString& sql, const QString& key)
{
    auto q = std::make_unique<recordset::Query>(db);
    q->setSql(sql);
    q->setParam(QStringLiteral("K"), key);
    if (Status s = q->open(); !s)
        return s.error();
    return q;
}

} // namespace

Status DocumentSession::copyLinesFrom(const QString& sql, const QString& key, const QStringList& setAgain,
                                      bool negate)
{
    auto source = openQuery(*m_dm.connection(), sql, key);
    if (!source)
        return source.error();
    RecordSet& from = **source;
    RecordSet& lines = ClientDataSetDetalles();
    for (Status s = from.first(); s.ok() && !from.eof(); s = from.next()) {
        if (Status e = lines.append(); !e)
            return e;
        // The line's link to its document is set by the lines themselves.
        if (Status e = recordset::fillInDataSet(from, lines, m_desc.key); !e)
            return e;
        // Writing the product code let the script fill the line from the product as it
        // is today; the document's own values go back.
        for (const QString& column : setAgain) {
            Field* to = lines.findField(column);
            const Field* value = from.findField(column);
            if (to && value)
                if (Status e = to->setValue(value->value()); !e)
                    return e;
        }
        if (negate)
            if (Field* q = lines.findField(QStringLiteral("Cantidad")); q && !q->isNull())
                if (Status e = q->setAsFloat(-q->asFloat().valueOr(0)); !e)
                    return e;
        if (Status e = lines.post(); !e)
            return e;
    }
    return {};
}

Status DocumentSession::copyDocument(const QString& key)
{
    Operation op(*this);
    m_quoteToMark.clear();
    if (Status s = openFor(ListMode::Copying, key); !s)
        return op.finish(s);
    // The copy is numbered in the series of its original (and "R" when it corrects).
    m_series = GetSerie(m_dm.QueryConfiguracion(), key);
    holdLineTotals();
    Status copied = m_list->beginCopy();
    Status totals = releaseLineTotals();
    if (!copied)
        return op.finish(copied);
    if (!totals)
        return op.finish(totals);
    attachLines();
    // A new document: numbered this year, so dated today; not paid, not invoiced,
    // made from no quote. A scheduled template keeps its next issue date.
    RecordSet& m = ClientDataSetMaster();
    if (m_desc.kind != DocumentKind::Scheduled)
        if (Status s = setValue(m, QStringLiteral("Fecha"), today().startOfDay()); !s)
            return op.finish(s);
    for (const char* flag : {"Pagado", "Traspasado"})
        if (m.findField(QString::fromLatin1(flag)))
            if (Status s = setValue(m, QString::fromLatin1(flag), false); !s)
                return op.finish(s);
    if (m_desc.kind == DocumentKind::Sale)
        if (Status s = setValue(m, QStringLiteral("ID_PRESUPUESTOS"), QVariant()); !s)
            return op.finish(s);
    clearNullFlags();
    // Instalments are the script's to write: the original's were copied after the
    // script had written the copy's own (the lines and instalments come last in a
    // copy), so they go, and the script writes them again for the copy.
    if (m_instalments && m_instalments->active()) {
        while (!m_instalments->isEmpty())
            if (Status s = m_instalments->deleteRecord(); !s)
                return op.finish(s);
        report(runHook(QStringLiteral("DataChange"),
                       QStringLiteral("DataSet=") + m.name() + QStringLiteral(", Field=ID_FORMAS_PAGO\r\n")));
    }
    m_openedNumber = number();
    return op.finish({});
}

Status DocumentSession::fillCorrectiveFrom(const QString& invoiceKey)
{
    Operation op(*this);
    if (m_desc.kind != DocumentKind::Sale)
        return Error(VTEXT("Solo una factura de venta puede rectificar otra factura."));
    RecordSet& m = ClientDataSetMaster();
    if (!hasRecord(m) || !m_lines)
        return Error(VTEXT("No hay ningún registro abierto."));
    auto picked = openQuery(*m_dm.connection(), QStringLiteral("SELECT * FROM INGRESOS WHERE ID_INGRESOS = :K"),
                            invoiceKey);
    if (!picked)
        return picked.error();
    // An invoice deleted meanwhile: nothing of the document being written is touched.
    if ((*picked)->isEmpty())
        return Error(VTEXT("La factura %1 no existe."), {invoiceKey});
    RecordSet& from = **picked;
    if (Status s = m_lines->checkBrowseMode(); !s)
        return op.finish(s);
    if (Status s = m.edit(); !s)
        return op.finish(s);

    m_renumbering = true;
    Status header = [&]() -> Status {
        if (Status s = recordset::fillInDataSet(from, m, m_desc.key); !s)
            return s;
        if (Status s = setValue(m, kRectificativa, true); !s)
            return s;
        if (Status s = setValue(m, QStringLiteral("Fecha"), today().startOfDay()); !s)
            return s;
        if (Status s = setValue(m, QStringLiteral("ID_INGRESOSRectificacion"), invoiceKey); !s)
            return s;
        for (const char* column : {"ID_CLIENTES", "Nombre", "Direccion", "CodigoPostal", "Ciudad", "Provincia", "NIF",
                                   "ID_FORMAS_PAGO", "NumeroCuenta", "SinIVA", "ConRE", "Descuento"})
            if (const Field* f = from.findField(QString::fromLatin1(column)))
                if (Status s = setValue(m, QString::fromLatin1(column), f->value()); !s)
                    return s;
        return {};
    }();
    m_renumbering = false;
    if (!header)
        return op.finish(header);
    clearNullFlags();
    // "R" and the series of the corrected invoice, whatever series this one showed.
    m_series = GetSerie(m_dm.QueryConfiguracion(), invoiceKey);
    if (Status s = renumber(); !s)
        return op.finish(s);

    holdLineTotals();
    Status lines = [&]() -> Status {
        while (!m_lines->isEmpty()) {
            if (Status s = m_lines->last(); !s)
                return s;
            if (Status s = m_lines->deleteRecord(); !s)
                return s;
        }
        return copyLinesFrom(
            QStringLiteral("SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS = :K ORDER BY Posicion, ID_INGRESOS_DATOS"),
            invoiceKey,
            {QStringLiteral("ID_PRODUCTOS"), QStringLiteral("Lote"), QStringLiteral("Descripcion"),
             QStringLiteral("DescripcionRTF"), QStringLiteral("Precio"), QStringLiteral("Descuento"), QStringLiteral("IVA"),
             QStringLiteral("Cantidad")},
            true);
    }();
    Status totals = releaseLineTotals();
    if (!lines)
        return op.finish(lines);
    return op.finish(totals);
}

Status DocumentSession::invoiceFromQuote(const QString& quoteKey)
{
    Operation op(*this);
    if (m_desc.kind != DocumentKind::Sale)
        return Error(VTEXT("Solo se puede facturar un presupuesto como factura de venta."));
    Database& db = *m_dm.connection();
    auto invoiced = db.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE ID_PRESUPUESTOS = :Q"),
                              {{QStringLiteral("Q"), quoteKey}});
    if (!invoiced)
        return invoiced.error();
    if (invoiced->toInt() > 0)
        return Error(VTEXT("Este presupuesto ya ha sido traspasado."));
    auto quote = openQuery(db, QStringLiteral("SELECT * FROM PRESUPUESTOS WHERE ID_PRESUPUESTOS = :K"), quoteKey);
    if (!quote)
        return quote.error();
    if ((*quote)->isEmpty())
        return Error(VTEXT("El registro ha sido eliminado."));

    if (Status s = newDocument(); !s)
        return op.finish(s);
    RecordSet& m = ClientDataSetMaster();
    if (Status s = recordset::fillInDataSet(**quote, m, m_desc.key); !s)
        return op.finish(s);
    clearNullFlags();
    if (Status s = setValue(m, QStringLiteral("ID_PRESUPUESTOS"), quoteKey); !s)
        return op.finish(s);
    if (Status s = setValue(m, QStringLiteral("Fecha"), today().startOfDay()); !s)
        return op.finish(s);
    m_series = GetSerie(m_dm.QueryConfiguracion(), quoteKey);
    if (Status s = renumber(); !s)
        return op.finish(s);

    holdLineTotals();
    Status lines = copyLinesFrom(
        QStringLiteral("SELECT * FROM PRESUPUESTOS_DATOS WHERE ID_PRESUPUESTOS = :K ORDER BY Posicion, "
                       "ID_PRESUPUESTOS_DATOS"),
        quoteKey,
        {QStringLiteral("Posicion"), QStringLiteral("ID_PRODUCTOS"), QStringLiteral("Lote"), QStringLiteral("Cantidad"),
         QStringLiteral("Descripcion"), QStringLiteral("DescripcionRTF"), QStringLiteral("Precio"),
         QStringLiteral("Descuento"), QStringLiteral("IVA")},
        false);
    Status totals = releaseLineTotals();
    if (!lines)
        return op.finish(lines);
    m_quoteToMark = quoteKey;
    return op.finish(totals);
}

Result<QString> DocumentSession::invoiceQuote(DataModuleMain& dm, const QString& quoteKey,
                                              const std::shared_ptr<script::Environment>& env, const QDate& today)
{
    DocumentSession session(dm, DocumentKind::Sale);
    session.setToday(today);
    if (Status s = session.loadScript(env); !s)
        return s.error();
    if (Status s = session.invoiceFromQuote(quoteKey); !s)
        return s.error();
    auto saved = session.save();
    if (!saved)
        return saved.error();
    return saved->number;
}

} // namespace velmora::documents
