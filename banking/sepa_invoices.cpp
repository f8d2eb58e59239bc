/*
 * Gathers what the direct-debit file needs from the database. countryCode turns a PAISES name into
 * its code. loadSepaInvoices removes repeated numbers and asks for the invoices in batches of
 * bound IN parameters. It fills each SepaInvoice from the invoice joined with its customer, asks
 * for each country name only once, and takes a BIC from the account when the invoice has none. It
 * refuses a number that is not found, then sorts by date and number. sepaRequestFromConfiguration
 * fills the page's starting values from the configuration. Any database error stops the whole
 * call.
 */
#include "banking/sepa_invoices.h"

#include "data/banking/swift.h"
#include "data/localization/shown_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velmora::banking {
namespace {

// Numbers asked per statement: one parameter each.
constexpr qsizetype kChunk = 200;

// A NULL value becomes an empty string instead of whatever toString makes of it.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Converts the stored value as a date-time and keeps only its date; the time of day is dropped.
QDate dateOf(const QVariant& stored)
{
    return Database::fromStorage(stored, sql::ColumnKind::DateTime).toDateTime().date();
}

} // namespace

Result<QString> countryCode(Database& db, const QString& name)
{
    // An empty name gives an empty code without a query; loadSepaInvoices relies on this for
    // customers with no Pais.
    if (name.isEmpty())
        return QString();
    Result<QVariant> code =
        db.scalar(QStringLiteral("SELECT ID_PAISES FROM PAISES WHERE Nombre = :NOMBRE"), {{QStringLiteral("NOMBRE"), name}});
    if (!code)
        return code.error();
    // An invalid scalar gives an empty code, and a NULL one also ends as empty through text().
    return code->isValid() ? text(*code) : QString();
}

Result<QList<SepaInvoice>> loadSepaInvoices(Database& db, const QStringList& numbers)
{
    // Repeated numbers are dropped and the first occurrence keeps its place: A, B, A becomes A, B.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& n : numbers)
        if (!seen.contains(n)) {
            seen.insert(n);
            wanted << n;
        }

    QList<SepaInvoice> invoices;
    QHash<QString, QString> countries; // PAISES.Nombre -> ID_PAISES, asked once each
    QSet<QString> found;
    // Batches of kChunk: 450 numbers are asked in three statements of 200, 200 and 50. The
    // placeholder names :ID0, :ID1 and so on restart in each batch, since each statement has its
    // own map.
    for (qsizetype from = 0; from < wanted.size(); from += kChunk) {
        const QStringList chunk = wanted.mid(from, kChunk);
        QStringList names;
        QVariantMap params;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            names << QStringLiteral(":ID%1").arg(i);
            params.insert(QStringLiteral("ID%1").arg(i), chunk[i]);
        }
        // The LEFT JOIN still returns an invoice whose customer row is gone; the CLIENTES columns
        // are then NULL and become an empty country, mandate id and date.
        Result<QSqlQuery> q = db.select(
            QStringLiteral("SELECT INGRESOS.ID_INGRESOS, INGRESOS.Fecha, INGRESOS.ID_CLIENTES, INGRESOS.Nombre, "
                           "INGRESOS.NumeroCuenta, INGRESOS.BIC, INGRESOS.TOTAL, CLIENTES.Pais, CLIENTES.SEPAMndId, "
                           "CLIENTES.SEPAMndDate FROM (INGRESOS LEFT JOIN CLIENTES ON CLIENTES.ID_CLIENTES = "
                           "INGRESOS.ID_CLIENTES) WHERE INGRESOS.ID_INGRESOS IN (")
                + names.join(QStringLiteral(", ")) + QStringLiteral(")"),
            params);
        if (!q)
            return q.error();
        while (q->next()) {
            SepaInvoice inv;
            // Columns are read by position, so these indexes must follow the order of the SELECT
            // list.
            inv.number = text(q->value(0));
            inv.date = dateOf(q->value(1));
            inv.customerId = text(q->value(2));
            inv.name = text(q->value(3));
            inv.account = text(q->value(4));
            inv.bic = text(q->value(5));
            inv.total = Database::fromStorage(q->value(6), sql::ColumnKind::Float).toDouble();
            const QString country = text(q->value(7));
            inv.mandateId = text(q->value(8));
            inv.mandateDate = dateOf(q->value(9));
            // The cache also holds the empty name, so invoices whose customers have no country
            // cost no query.
            if (!countries.contains(country)) {
                Result<QString> code = countryCode(db, country);
                if (!code)
                    return code.error();
                countries.insert(country, *code);
            }
            inv.countryCode = countries.value(country);
            if (inv.bic.isEmpty()) {
                Result<QString> bic = qGetSWIFT(db, inv.account);
                if (!bic)
                    return bic.error();
                inv.bic = *bic;
            }
            found.insert(inv.number);
            invoices << inv;
        }
    }
    // The first missing number, in the order the caller gave, is the one reported.
    for (const QString& n : wanted)
        if (!found.contains(n))
            return Error(VTEXT("No se encuentra la factura %1."), {n});

    // Numbers compare as text, so they sort numerically only when they have the same width:
    // "24F00009" comes before "24F00010".
    std::stable_sort(invoices.begin(), invoices.end(), [](const SepaInvoice& a, const SepaInvoice& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.number < b.number;
    });
    return invoices;
}

Result<SepaRequest> sepaRequestFromConfiguration(Database& db, const Configuration& configuration,
                                                 const QDate& today)
{
    SepaRequest r;
    r.presenterName = configuration.text(QStringLiteral("Nombre")).toUpper();
    r.presenterNIF = configuration.text(QStringLiteral("NIF"));
    r.presenterSuffix = configuration.text(QStringLiteral("Sufijo"));
    // An empty Sufijo becomes "000".
    if (r.presenterSuffix.isEmpty())
        r.presenterSuffix = QStringLiteral("000");
    r.iban = configuration.text(QStringLiteral("NumeroCuenta")).toUpper();
    r.date = today;
    r.sequenceType = SepaSequenceType::OOFF;
    r.scheme = SepaScheme::COR1;
    // The dialog entry follows the scheme just set, so COR1 preselects entry 2.
    r.filterEntry = filterEntryFor(r.scheme);
    Result<QString> country = countryCode(db, configuration.text(QStringLiteral("Pais")));
    if (!country)
        return country.error();
    r.companyCountry = *country;
    r.creditorBIC = configuration.text(QStringLiteral("BIC"));
    // A BIC in the configuration wins. Only an empty one is looked up from the creditor IBAN.
    if (r.creditorBIC.isEmpty()) {
        Result<QString> bic = qGetSWIFT(db, r.iban);
        if (!bic)
            return bic.error();
        r.creditorBIC = *bic;
    }
    return r;
}

} // namespace velmora::banking
