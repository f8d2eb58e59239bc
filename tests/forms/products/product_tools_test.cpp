// The VAT and price tools on a company database, the same on SQLite and PostgreSQL:
// which products move, the rounding of the recomputed prices, the configured rates,
// and all or nothing.

#include "forms/product_tools.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;
using namespace velmora::forms;
using velmora::test::ListCompany;
using V = std::optional<double>;

namespace {

// One row of PRODUCTOS as inserted; an empty optional is written as NULL, so a product can lack a
// price, a VAT rate, a discount or a retail price.
struct Product {
    const char* id;
    V price, vat, discount, retail;
};

// Each test gets its own ListCompany, made in SetUp and owned by the fixture; a build with
// VELMORA_PRODUCTS_TEST_POSTGRES passes true to it, any other build false, so the same tests run
// on either database.
class ProductTools : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef VELMORA_PRODUCTS_TEST_POSTGRES
        company = std::make_unique<ListCompany>(true);
#else
        company = std::make_unique<ListCompany>(false);
#endif
        // A company that cannot be made for a stated reason skips the test; any other failure to
        // make it fails the test.
        if (!company->skipReason.isEmpty())
            GTEST_SKIP() << company->skipReason.toStdString();
        ASSERT_TRUE(company->ok);
    }

    void insert(const Product& p)
    {
        // An absent value is bound as a QVariant of type Double holding no value, so the column
        // gets NULL rather than 0.
        auto number = [](V v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); };
        // Nombre takes the id as well, since only the prices matter here.
        company->exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, Descuento, TOTAL) "
                                     "VALUES (:ID, :ID, :P, :I, :D, :T)"),
                      {{QStringLiteral("ID"), QString::fromLatin1(p.id)},
                       {QStringLiteral("P"), number(p.price)},
                       {QStringLiteral("I"), number(p.vat)},
                       {QStringLiteral("D"), number(p.discount)},
                       {QStringLiteral("T"), number(p.retail)}});
    }
    // Price, VAT and retail price as stored.
    std::tuple<V, V, V> stored(const char* id)
    {
        auto q = company->db().select(
            QStringLiteral("SELECT Precio, IVA, TOTAL FROM PRODUCTOS WHERE ID_PRODUCTOS = :ID"),
            {{QStringLiteral("ID"), QString::fromLatin1(id)}});
        // The test needs both a working query and a row; the failure message names the product.
        EXPECT_TRUE(q.ok() && q->next()) << id;
        // On a failed query the three values come back empty.
        if (!q.ok())
            return {};
        // NULL reads back as an empty optional, anything else as a double.
        auto value = [&](int i) { return q->value(i).isNull() ? V() : V(q->value(i).toDouble()); };
        return {value(0), value(1), value(2)};
    }
    // The configuration the company's data module holds in memory; the VAT tool updates it beside
    // the stored table, and the tests check both.
    Configuration& cfg() { return company->dm.QueryConfiguracion(); }
    // Reads one rate straight from the configuracion table; the column name is spliced into the
    // SQL, so only the fixed column names these tests pass belong here.
    V storedRate(const QString& column)
    {
        auto v = company->db().scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM configuracion"));
        EXPECT_TRUE(v.ok());
        return v.ok() && !v->isNull() ? V(v->toDouble()) : V();
    }

    std::unique_ptr<ListCompany> company;
};

// The three rate rows in the order general, reduced, super-reduced, each with its configuracion
// column, the rate products carry now and the rate they move to; an empty current rate makes the
// tool skip that row.
std::array<VatRateChange, 3> rates(V general, V generalNew, V reduced, V reducedNew, V superReduced,
                                   V superReducedNew)
{
    return {VatRateChange{QStringLiteral("IVAGeneral"), general, generalNew},
            VatRateChange{QStringLiteral("IVAReducido"), reduced, reducedNew},
            VatRateChange{QStringLiteral("IVASuperReducido"), superReduced, superReducedNew}};
}

} // namespace

TEST_F(ProductTools, VatRatesMoveTogetherAndEveryRetailPriceIsRecomputed)
{
    const V none;
    insert({"A", 100, 21, none, 121});      // general, no discount
    insert({"B", 10, 10, 50, 5.5});         // reduced, half price
    insert({"C", 2.3125, 4, 0, 0});         // super-reduced, its row left empty; stale retail price
    insert({"D", 1.99, none, none, none});  // no VAT
    insert({"E", none, 21, none, none});    // no price
    // General 21 → 10 and reduced 10 → 4 act on the rates as they were: A ends at 10,
    // not at 4. The super-reduced row has no current rate and is skipped.
    ASSERT_OK(updateProductVat(company->db(), cfg(), rates(21, 10, 10, 4, none, 2), 2));

    // 21 matches the general row: 100 × 1.10 = 110.
    EXPECT_EQ(stored("A"), std::make_tuple(V(100), V(10), V(110)));
    // 10 matches the reduced row, at half price: 10 × 0.5 × 1.04 = 5.2.
    EXPECT_EQ(stored("B"), std::make_tuple(V(10), V(4), V(5.2)));
    EXPECT_EQ(stored("C"), std::make_tuple(V(2.3125), V(4), V(2.41)));  // 2.405 rounds up
    // Without VAT the retail price is the price itself, filled in although it was empty.
    EXPECT_EQ(stored("D"), std::make_tuple(V(1.99), none, V(1.99)));
    // The rate moves even without a price; the retail price stays empty.
    EXPECT_EQ(stored("E"), std::make_tuple(none, V(10), none));

    // The configuration, stored and in memory, carries the rows that applied.
    EXPECT_EQ(storedRate(QStringLiteral("IVAGeneral")), 10);
    EXPECT_EQ(storedRate(QStringLiteral("IVAReducido")), 4);
    // The skipped super-reduced row leaves its column at the company's configured 4.
    EXPECT_EQ(storedRate(QStringLiteral("IVASuperReducido")), 4);
    // The in-memory configuration follows the table without being reopened.
    EXPECT_EQ(cfg().number(QStringLiteral("IVAGeneral")), 10);
    EXPECT_EQ(cfg().number(QStringLiteral("IVAReducido")), 4);
}

TEST_F(ProductTools, VatRatesThatCannotBeStoredLeaveEveryProductAsItWas)
{
    insert({"A", 100, 21, std::nullopt, 121});
    auto rows = rates(21, 10, 10, 4, 4, 2);
    // configuracion has no such column, so storing the rates fails.
    rows[2].column = QStringLiteral("IVAInexistente");
    const Status s = updateProductVat(company->db(), cfg(), rows, 2);
    ASSERT_FALSE(s.ok());
    // Neither the product, the stored rate nor the in-memory rate has moved, and no transaction is
    // left open.
    EXPECT_EQ(stored("A"), std::make_tuple(V(100), V(21), V(121)));
    EXPECT_EQ(storedRate(QStringLiteral("IVAGeneral")), 21);
    EXPECT_EQ(cfg().number(QStringLiteral("IVAGeneral")), 21);
    EXPECT_EQ(company->db().transactionDepth(), 0);
}

TEST_F(ProductTools, MarginRaisesOrLowersEveryPriceAndItsRetailPrice)
{
    struct Case {
        const char* margin;
        V a, aRetail, b, bRetail;
    };
    // B's retail price is worked out from its rounded price with its 20 % discount and 10 % VAT,
    // not from the stale 0 it was stored with.
    const Case cases[] = {
        {"-10", 90, 108.9, 17.99, 15.83},    // 19.99 × 0.9 = 17.991; × 0.8 × 1.1 = 15.8312
        {"2,5", 102.5, 124.03, 20.49, 18.03},  // 124.025 rounds up; 20.48975 → 20.49
        {"", 100, 121, 19.99, 17.59},           // empty: prices kept, retail prices recomputed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        // Each case starts from the same three rows.
        company->exec(QStringLiteral("DELETE FROM PRODUCTOS"));
        insert({"A", 100, 21, std::nullopt, 121});
        insert({"B", 19.99, 10, 20, 0});
        // A product without a price keeps no price and gets no retail price.
        insert({"N", std::nullopt, 21, std::nullopt, std::nullopt});
        auto margin = parsePercentText(QString::fromLatin1(c.margin));
        ASSERT_OK(margin);
        // Empty text parses to no value, which counts as a 0 % margin, so only the retail prices
        // are recomputed.
        ASSERT_OK(updateProductPrices(company->db(), margin->value_or(0), 2));
        EXPECT_EQ(stored("A"), std::make_tuple(c.a, V(21), c.aRetail));
        EXPECT_EQ(stored("B"), std::make_tuple(c.b, V(10), c.bRetail));
        EXPECT_EQ(stored("N"), std::make_tuple(V(), V(21), V()));
    }
    // Below -100 % prices would turn negative: refused, nothing changes.
    EXPECT_FALSE(updateProductPrices(company->db(), -100.01, 2).ok());
    // A is as the last case, the empty margin, left it.
    EXPECT_EQ(stored("A"), std::make_tuple(V(100), V(21), V(121)));
}
