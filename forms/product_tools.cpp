/*
 * Implements the bulk VAT and margin tools over PRODUCTOS. Each public function opens a
 * transaction, passes rewriteProducts a callback that edits one product's price or VAT, and
 * returns before committing on any failure. rewriteProducts loads every row into memory first. It
 * then applies the callback, recomputes the retail price with retailPrice and sends one keyed
 * UPDATE for each product that changed. The VAT tool also posts the replacement rates to the
 * Configuration before committing, and reloads it from the database if the commit fails.
 */
#include "forms/product_tools.h"

#include "data/banking/decimal_round.h"
#include "data/localization/shown_text.h"
#include "data/services/configuration.h"
#include "forms/edit_repository.h"
#include "forms/product_prices.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <cmath>
#include <functional>
#include <vector>

namespace velmora::forms {

namespace {

// One product row as read. Any of the four numbers may be NULL in the table, which is why each is
// optional.
struct ProductPrices {
    QString id;
    std::optional<double> price, vat, discount, retail;
};

QVariant storedNumber(std::optional<double> value)
{
    // An absent number is bound as a null of Double type, so the column receives NULL rather than
    // 0.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// The same rate, whichever way its binary value was reached (typed, stored, computed).
bool sameRate(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a)); }

// Reads every product, lets `change` set its price and VAT, recomputes its retail
// price and writes back the products that changed. Runs inside the caller's transaction.
Status rewriteProducts(Database& db, int decimals, const std::function<void(ProductPrices&)>& change)
{
    // The block scope closes the SELECT before the first UPDATE runs on the same table.
    std::vector<ProductPrices> products;
    {
        auto q = db.select(QStringLiteral("SELECT ID_PRODUCTOS, Precio, IVA, Descuento, TOTAL FROM PRODUCTOS"));
        if (!q)
            return q.error();
        while (q->next())
            products.push_back({q->value(0).toString(), numberOf(q->value(1)), numberOf(q->value(2)),
                                numberOf(q->value(3)), numberOf(q->value(4))});
    }
    const QString update = QStringLiteral(
        "UPDATE PRODUCTOS SET Precio = :PRECIO, IVA = :IVA, TOTAL = :TOTAL WHERE ID_PRODUCTOS = :ID");
    for (ProductPrices& p : products) {
        const ProductPrices before = p;
        change(p);
        p.retail = retailPrice(p.price, p.vat, p.discount, decimals);
        // Optionals compare equal when both are absent, so a product whose values were and stay
        // NULL is skipped. Discount is never written because neither callback touches it.
        if (p.price == before.price && p.vat == before.vat && p.retail == before.retail)
            continue;
        auto r = db.execute(update, {{QStringLiteral("PRECIO"), storedNumber(p.price)},
                                     {QStringLiteral("IVA"), storedNumber(p.vat)},
                                     {QStringLiteral("TOTAL"), storedNumber(p.retail)},
                                     {QStringLiteral("ID"), p.id}});
        // A failed UPDATE ends the loop at once; the rows written so far stay uncommitted in the
        // caller's transaction.
        if (!r)
            return r.error();
    }
    return Status::success();
}

} // namespace

Result<std::optional<double>> parsePercentText(const QString& text)
{
    // Parsing follows the number settings of the edit repository's qPercent2d item. numberOf then
    // turns the parsed value into an optional, empty for empty text.
    const RepositoryItem* percent = EditRepository::shared().item(QStringLiteral("qPercent2d"));
    auto parsed = parseNumber(percent->number, text);
    if (!parsed)
        return parsed.error();
    return numberOf(*parsed);
}

Status updateProductVat(Database& db, Configuration& cfg, const std::array<VatRateChange, 3>& rows, int decimals)
{
    // An inactive transaction means BEGIN failed, and committing it hands that error back as the
    // Status.
    Transaction tx = db.transaction();
    if (!tx.active())
        return tx.commit();  // the error of the BEGIN
    Status s = rewriteProducts(db, decimals, [&rows](ProductPrices& p) {
        if (!p.vat)
            return;
        // The early return makes the rows act on the old rates. A product matched by the first row
        // never reaches a later one, so with 21→10 and 10→4 a product at 21 stops at 10.
        for (const VatRateChange& row : rows) {
            // The tolerance grows with the rate: for 21 it is 2.1e-8, so a stored 21.0000000001
            // still matches.
            if (row.applies() && sameRate(*p.vat, *row.current)) {
                p.vat = *row.replacement;
                return;
            }
        }
    });
    if (!s)
        return s;
    // Only applying rows reach the configuration; a skipped row leaves its configured rate
    // unchanged.
    QVariantMap rates;
    for (const VatRateChange& row : rows)
        if (row.applies())
            rates.insert(row.column, *row.replacement);
    // The rates are posted before the commit, so a failed post returns with the product changes
    // still uncommitted.
    if (s = cfg.post(rates); !s)
        return s;
    if (s = tx.commit(); !s) {
        // The configuration in memory took the new rates: read the stored ones again.
        (void)cfg.open(db);
        return s;
    }
    return Status::success();
}

Status updateProductPrices(Database& db, double margin, int decimals)
{
    // Below -100 % every price would turn negative, and nothing could bring them back.
    if (margin < -100.0)
        return Error(VTEXT("Un margen inferior a -100 % dejaría los precios en negativo."));
    Transaction tx = db.transaction();
    if (!tx.active())
        return tx.commit();
    // Worked example: margin 10, price 12.345 and 2 decimals give 12.345 + 1.2345 = 13.5795,
    // rounded to 13.58. A margin of -100 gives 0. Products without a price keep it, but their
    // retail is still recomputed.
    Status s = rewriteProducts(db, decimals, [margin, decimals](ProductPrices& p) {
        if (p.price)
            p.price = qRound(*p.price + *p.price * margin / 100.0, decimals);
    });
    if (!s)
        return s;
    return tx.commit();
}

} // namespace velmora::forms
