/*
 * Maps a master table to the document tables and columns that hold its key. It then counts the
 * documents that name a given key, running one COUNT query per reference and skipping tables the
 * schema lacks. The counts are summed, so a key used by several document kinds counts once per
 * kind.
 */
#include "forms/document_references.h"

#include "data/database.h"

namespace velmora::forms {

namespace {

const char* const kSalesDocuments[] = {"INGRESOS", "PRESUPUESTOS", "INGRESOS_PROGRAMADOS"};
const char* const kAllDocuments[] = {"INGRESOS", "GASTOS", "PRESUPUESTOS", "INGRESOS_PROGRAMADOS"};

} // namespace

QList<DocumentReference> documentReferencesOf(const QString& table)
{
    QList<DocumentReference> refs;
    const QString t = table.toUpper();
    // The table name is upper-cased so case is ignored. Any other table gives an empty list, and
    // so a count of zero.
    if (t == QLatin1String("CLIENTES")) {
        for (const char* doc : kSalesDocuments)
            refs.append({QString::fromLatin1(doc), QStringLiteral("ID_CLIENTES"), {}});
    } else if (t == QLatin1String("PROVEEDORES")) {
        refs.append({QStringLiteral("GASTOS"), QStringLiteral("ID_PROVEEDORES"), {}});
    } else if (t == QLatin1String("PRODUCTOS")) {
        for (const char* doc : kAllDocuments)
            refs.append({QString::fromLatin1(doc), QStringLiteral("ID_PRODUCTOS"),
                         QString::fromLatin1(doc) + QStringLiteral("_DATOS")});
    }
    return refs;
}

Result<int> countReferringDocuments(Database& db, const QString& table, const QString& key)
{
    int total = 0;
    for (const DocumentReference& ref : documentReferencesOf(table)) {
        // A document table that is absent from the schema contributes nothing rather than failing
        // the query. The same holds for its lines table when the key sits in the lines.
        if (db.schema().tableName(ref.documentTable).isEmpty()
            || (!ref.linesTable.isEmpty() && db.schema().tableName(ref.linesTable).isEmpty()))
            continue;
        // The names come from the list above, never from the user; the key is bound.
        const QString documentKey = QStringLiteral("ID_") + ref.documentTable;
        // For lines, the subquery picks the documents whose lines hold the key, so a document with
        // three lines of one product counts once.
        const QString sql =
            ref.linesTable.isEmpty()
                ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :K").arg(ref.documentTable, ref.column)
                : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = :K)")
                      .arg(ref.documentTable, documentKey, ref.linesTable, ref.column);
        auto n = db.scalar(sql, {{QStringLiteral("K"), key}});
        // The first query that fails ends the count with its error, and the totals from earlier
        // tables are dropped.
        if (!n)
            return n.error();
        total += n->toInt();
    }
    return total;
}

} // namespace velmora::forms
