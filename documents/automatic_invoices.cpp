#include "documents/automatic_invoices.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/numbering/invoicing_id.h"
#include "data/numbering/serie.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <optional>

namespace velmora::documents {

using sql::ColumnInfo;
using sql::ColumnKind;

namespace {

const QString kTemplates = QStringLiteral("INGRESOS_PROGRAMADOS");
const QString kTemplateKey = QStringLiteral("ID_INGRESOS_PROGRAMADOS");
const QString kTemplateLines = QStringLiteral("INGRESOS_PROGRAMADOS_DATOS");
const QString kInvoices = QStringLiteral("INGRESOS");
const QString kInvoiceKey = QStringLiteral("ID_INGRESOS");
const QString kInvoiceLines = QStringLiteral("INGRESOS_DATOS");

const char* const kMonthColumns[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                       "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Tries of one template whose number other writers keep taking meanwhile.
constexpr int kIssueAttempts = 50;

// A row by column name, folded to lower case, its values typed by the column's kind.
using Row = QHash<QString, QVariant>;

QString fold(const QString& name) { return name.toLower(); }

Result<QList<Row>> readRows(Database& db, const QString& sql, const QVariantMap& params, const QString& table)
{
    QHash<QString, ColumnKind> kinds;
    for (const ColumnInfo& c : db.schema().columns(db.schema().tableName(table)))
        kinds.insert(fold(c.name), c.kind);
    auto q = db.select(sql, params);
    if (!q)
        return q.error();
    QList<Row> rows;
    const QSqlRecord record = q->record();
    while (q->next()) {
        Row row;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = fold(record.fieldName(i));
            row.insert(name, Database::fromStorage(q->value(i), kinds.value(name, ColumnKind::Unknown)));
        }
        rows << row;
    }
    return rows;
}

// INSERT of a row of `target` from a row of `source`, by column name: every column of
// the target that the source also has takes the source's value, the key column takes
// the new number, counters are numbered by the database, and a Yes/No column the source
// lacks is No, never empty (lists and bank files select "= false").
class CopyStatement {
public:
    CopyStatement(Database& db, const QString& target, const QString& source, const QString& keyColumn)
    {
        QSet<QString> sourceColumns;
        for (const ColumnInfo& c : db.schema().columns(db.schema().tableName(source)))
            sourceColumns.insert(fold(c.name));
        QStringList names, values;
        for (const ColumnInfo& c : db.schema().columns(db.schema().tableName(target))) {
            if (c.kind == ColumnKind::Counter)
                continue;
            const QString column = fold(c.name);
            QString value;
            if (column == fold(keyColumn)) {
                value = QStringLiteral(":NUMERO");
            } else if (sourceColumns.contains(column)) {
                value = QStringLiteral(":P%1").arg(m_copied.size());
                m_copied << column;
            } else if (c.kind == ColumnKind::Boolean) {
                value = QStringLiteral("false");
            } else {
                continue;
            }
            names << QLatin1Char('[') + c.name + QLatin1Char(']');
            values << value;
        }
        m_statement = db.translate(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                       .arg(db.schema().tableName(target), names.join(QStringLiteral(", ")),
                                            values.join(QStringLiteral(", "))));
    }

    Status insert(Database& db, const Row& from, const QString& number) const
    {
        QVariantMap params{{QStringLiteral("NUMERO"), number}};
        for (int i = 0; i < m_copied.size(); ++i)
            params.insert(QStringLiteral("P%1").arg(i), from.value(m_copied[i]));
        auto r = db.run(m_statement, params);
        if (!r)
            return r.error();
        return {};
    }

private:
    QStringList m_copied; // source columns, in parameter order
    sql::TranslatedStatement m_statement;
};

struct Plan {
    QString seriesMemo;
    CopyStatement header;
    CopyStatement line;
};

// The invoice of one template, in one transaction. Nothing issued (an empty number)
// when the template is gone or no longer has the date this run saw: another program
// has issued it meanwhile, or the user moved it.
Result<QString> issueOnce(Database& db, const Plan& plan, const QString& key, const QDateTime& seen,
                          const QDate& today, QString* attempted)
{
    const QVariantMap byKey{{QStringLiteral("K"), key}};
    Transaction tx = db.transaction();
    if (!tx.active())
        return tx.commit().error();
    // The row's lock: a second program issuing the same template waits here until this
    // transaction ends, and then reads the date this one wrote.
    auto locked = db.execute(QStringLiteral("UPDATE INGRESOS_PROGRAMADOS SET Fecha = Fecha "
                                            "WHERE ID_INGRESOS_PROGRAMADOS = :K"),
                             byKey);
    if (!locked)
        return locked.error();
    auto rows = readRows(db, QStringLiteral("SELECT * FROM INGRESOS_PROGRAMADOS WHERE ID_INGRESOS_PROGRAMADOS = :K"),
                         byKey, kTemplates);
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return QString();
    const Row& t = rows->first();
    // Compared by day: the stored value may come back as UTC or with an offset, not in
    // the local time the list of due templates was read with.
    const QDate date = t.value(QStringLiteral("fecha")).toDateTime().date();
    if (!date.isValid() || date != seen.date() || date > today)
        return QString();

    QString series = GetSerie(plan.seriesMemo, key);
    if (series.isEmpty())
        series = QStringLiteral("F");
    auto number = GetInvoicingID(db, kInvoices, kInvoiceKey, series, today);
    if (!number)
        return number.error();
    *attempted = *number;
    if (Status s = plan.header.insert(db, t, *number); !s)
        return s.error();

    auto lines = readRows(db, QStringLiteral("SELECT * FROM INGRESOS_PROGRAMADOS_DATOS WHERE ID_INGRESOS_PROGRAMADOS = :K "
                                             "ORDER BY Posicion, ID_INGRESOS_PROGRAMADOS_DATOS"),
                          byKey, kTemplateLines);
    if (!lines)
        return lines.error();
    for (const Row& line : *lines)
        if (Status s = plan.line.insert(db, line, *number); !s)
            return s.error();

    IssueMonths months{};
    for (int m = 0; m < 12; ++m)
        months[m] = t.value(fold(QString::fromLatin1(kMonthColumns[m]))).toBool();
    const QVariant day = t.value(QStringLiteral("diaemision"));
    const QDate next = nextIssueDate(date, day.isNull() ? 0 : day.toInt(), months);
    auto moved = db.execute(QStringLiteral("UPDATE INGRESOS_PROGRAMADOS SET Fecha = :F WHERE ID_INGRESOS_PROGRAMADOS = :K"),
                            {{QStringLiteral("F"), next.startOfDay()}, {QStringLiteral("K"), key}});
    if (!moved)
        return moved.error();
    if (Status s = tx.commit(); !s)
        return s.error();
    return *number;
}

Result<QString> issue(Database& db, const Plan& plan, const QString& key, const QDateTime& seen, const QDate& today)
{
    Result<QString> outcome = QString();
    for (int attempt = 0; attempt < kIssueAttempts; ++attempt) {
        QString attempted;
        outcome = issueOnce(db, plan, key, seen, today, &attempted);
        if (outcome || attempted.isEmpty())
            return outcome;
        // Rolled back. On a server another writer's invoice of the same number makes
        // ours fail on the key: the next try takes the number after it.
        auto taken = db.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE ID_INGRESOS = :N"),
                               {{QStringLiteral("N"), attempted}});
        if (!taken || taken->toInt() == 0)
            return outcome;
    }
    return outcome;
}

} // namespace

QDate nextIssueDate(const QDate& current, int day, const IssueMonths& months)
{
    int year = current.year();
    int month = current.month() + 1;
    if (current.month() == 12) {
        month = 1;
        ++year;
    }
    const auto search = [&] {
        while (!months[month - 1] && month < 12)
            ++month;
    };
    search();
    if (month == 12 && !months[11]) {
        ++year;
        month = 1;
        search();
    }
    int d = day < 1 ? 1 : day;
    while (d > 1 && !QDate::isValid(year, month, d))
        --d;
    return QDate(year, month, d);
}

AutomaticInvoicesReport qAutomaticInvoices(Database& db, const QDate& today)
{
    AutomaticInvoicesReport report;
    auto failAll = [&report](const Error& e) {
        report.failures << IssueFailure{QString(), e};
        return report;
    };
    auto due = db.select(QStringLiteral("SELECT * FROM INGRESOS_PROGRAMADOS WHERE Fecha <= #%1# "
                                        "ORDER BY Fecha, DiaEmision, ID_INGRESOS_PROGRAMADOS")
                             .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    if (!due)
        return failAll(due.error());
    QList<std::pair<QString, QDateTime>> templates;
    while (due->next())
        templates.append({due->value(kTemplateKey).toString(),
                          Database::fromStorage(due->value(QStringLiteral("Fecha")), ColumnKind::DateTime).toDateTime()});
    due->finish();
    if (templates.isEmpty())
        return report;

    auto series = db.scalar(QStringLiteral("SELECT Series FROM configuracion"));
    if (!series)
        return failAll(series.error());
    const Plan plan{series->toString(), CopyStatement(db, kInvoices, kTemplates, kInvoiceKey),
                    CopyStatement(db, kInvoiceLines, kTemplateLines, kInvoiceKey)};
    for (const auto& [key, seen] : templates) {
        auto issued = issue(db, plan, key, seen, today);
        if (!issued)
            report.failures << IssueFailure{key, issued.error()};
        else if (!issued->isEmpty())
            report.issued << *issued;
    }
    return report;
}

QString issuedInvoicesMessage(int count, const std::function<QString(const QString&)>& localize)
{
    const QString text = VTEXT("Se han realizado %s facturas.");
    return QString(localize ? localize(text) : text).replace(QStringLiteral("%s"), QString::number(count));
}

Error issueFailuresError(const QList<IssueFailure>& failures, const std::function<QString(const QString&)>& localize)
{
    if (failures.size() == 1) {
        const IssueFailure& f = failures.first();
        if (f.key.isEmpty())
            return Error(VTEXT("No se han podido emitir las facturas automáticas."), {}, f.cause.message(localize));
        return Error(VTEXT("No se ha podido emitir la factura automática %1."), {f.key}, f.cause.message(localize));
    }
    // The first few causes; the rest are alike more often than not.
    constexpr int kShown = 10;
    QStringList details;
    for (const IssueFailure& f : failures.mid(0, kShown))
        details << f.key + QStringLiteral(": ") + f.cause.message(localize);
    if (failures.size() > kShown)
        details << QStringLiteral("...");
    return Error(VTEXT("No se han podido emitir %1 facturas automáticas; se emitirán la próxima vez."),
                 {QString::number(failures.size())}, details.join(QLatin1Char('\n')));
}

} // namespace velmora::documents
