// The SEPA file from a company: the page's values from the configuration record, the
// selected invoices joined with their customers, and a whole demo selection written
// and judged by the schema.

#include "banking/sepa_invoices.h"
#include "banking/sepa_writer.h"
#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/configuration.h"
#include "data/banking/decimal_round.h"
#include "tests/banking/sepa_test_support.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <cmath>

using namespace velmora;
using namespace velmora::banking;
using namespace velmora::test;

namespace {

// Sets the date used as today for the demo data and the SEPA requests, so every test sees the same
// figures. SepaCompany builds a SQLite company per test: it upgrades to the built-in schema,
// inserts demo data dated kToday, then opens the configuration and posts presenter values. Those
// values include a lowercase, spaced IBAN and an empty suffix and BIC. Tests turn that
// configuration into a SepaRequest, load chosen invoices with their customers, write the file with
// sepaDirectDebitBytes, and read it back through the shared SEPA test helpers.
const QDate kToday(2024, 6, 15);

class SepaCompany : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.db);
        ASSERT_OK(applyUpgradeRows(db(), builtinVersionSteps()));
        ASSERT_OK(insertDemoData(db(), kToday));
        ASSERT_OK(m_config.open(db()));
        // The name carries an apostrophe and an ampersand, the IBAN is lowercase with spaces, and
        // suffix and BIC are empty, so the request must normalise or fill in each one.
        ASSERT_OK(m_config.post({{QStringLiteral("Nombre"), QStringLiteral("Cooperativa l'Horta & Cía")},
                                 {QStringLiteral("NIF"), QStringLiteral("F12345678")},
                                 {QStringLiteral("Sufijo"), QString()},
                                 {QStringLiteral("NumeroCuenta"), QStringLiteral("es91 2100 0418 4502 0005 1332")},
                                 {QStringLiteral("BIC"), QString()},
                                 {QStringLiteral("Pais"), QStringLiteral("España")}}));
    }
    Database& db() { return *m_fixture.db; }

    // Sales invoices that the receipts window lists (never corrective ones).
    QStringList invoiceNumbers()
    {
        QStringList numbers;
        // Corrective invoices are left out, as in the receipts window, and the numbers come
        // sorted.
        auto q = db().select(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS"));
        EXPECT_TRUE(q.ok());
        while (q.ok() && q->next())
            numbers << q->value(0).toString();
        return numbers;
    }

    SqliteFixture m_fixture;
    Configuration m_config;
};

} // namespace

TEST_F(SepaCompany, FillsThePageFromTheConfiguration)
{
    Result<SepaRequest> r = sepaRequestFromConfiguration(db(), m_config, kToday);
    ASSERT_OK(r);
    // The presenter name is upper-cased with its accent kept.
    EXPECT_EQ(r->presenterName, QStringLiteral("COOPERATIVA L'HORTA & CÍA"));
    EXPECT_EQ(r->presenterNIF, QStringLiteral("F12345678"));
    // An empty suffix becomes 000, the IBAN is upper-cased in groups of four, and the country
    // España becomes the code ES.
    EXPECT_EQ(r->presenterSuffix, QStringLiteral("000"));
    EXPECT_EQ(r->iban, QStringLiteral("ES91 2100 0418 4502 0005 1332"));
    EXPECT_EQ(r->companyCountry, QStringLiteral("ES"));
    EXPECT_FALSE(r->creditorBIC.isEmpty()) << "the BIC of bank 2100 from BANCOS";
    EXPECT_EQ(r->date, kToday);
    // Defaults: a one-off sequence, the COR1 scheme with its matching filter entry, and no
    // invoices.
    EXPECT_EQ(r->sequenceType, SepaSequenceType::OOFF);
    EXPECT_EQ(r->scheme, SepaScheme::COR1);
    EXPECT_EQ(r->filterEntry, SepaFilterEntry::Cor1);
    EXPECT_TRUE(r->invoices.isEmpty());
}

TEST_F(SepaCompany, LoadsTheSelectionInListOrderWithItsCustomers)
{
    const QStringList numbers = invoiceNumbers();
    ASSERT_GE(numbers.size(), 5);
    // Asked backwards and with a repetition: read once each, by date and number.
    QStringList asked = {numbers[4], numbers[0], numbers[2], numbers[0]};
    // Invoices 4 and 2 move to March and 0 to April, so the order by date and then number is 2, 4,
    // 0.
    ASSERT_OK(db().execute(QStringLiteral("UPDATE INGRESOS SET Fecha = #2024-03-01# WHERE ID_INGRESOS IN (:A, :B)"),
                           {{QStringLiteral("A"), numbers[4]}, {QStringLiteral("B"), numbers[2]}}));
    // Invoice 0's BIC is blanked so the loop below shows it is taken from BANCOS.
    ASSERT_OK(db().execute(QStringLiteral("UPDATE INGRESOS SET Fecha = #2024-04-01#, BIC = '' WHERE ID_INGRESOS = :A"),
                           {{QStringLiteral("A"), numbers[0]}}));
    Result<QList<SepaInvoice>> loaded = loadSepaInvoices(db(), asked);
    ASSERT_OK(loaded);
    // Three results: the repeated number is loaded once.
    ASSERT_EQ(loaded->size(), 3);
    EXPECT_EQ((*loaded)[0].number, numbers[2]);
    EXPECT_EQ((*loaded)[1].number, numbers[4]);
    EXPECT_EQ((*loaded)[2].number, numbers[0]);
    EXPECT_EQ((*loaded)[0].date, QDate(2024, 3, 1));

    for (const SepaInvoice& inv : *loaded) {
        SCOPED_TRACE(inv.number.toStdString());
        auto row = db().select(QStringLiteral("SELECT INGRESOS.Nombre, INGRESOS.TOTAL, INGRESOS.NumeroCuenta, "
                                              "CLIENTES.SEPAMndId FROM INGRESOS LEFT JOIN CLIENTES ON "
                                              "CLIENTES.ID_CLIENTES = INGRESOS.ID_CLIENTES WHERE ID_INGRESOS = :N"),
                               {{QStringLiteral("N"), inv.number}});
        ASSERT_OK(row);
        ASSERT_TRUE(row->next());
        EXPECT_EQ(inv.name, row->value(0).toString());
        EXPECT_DOUBLE_EQ(inv.total, row->value(1).toDouble());
        EXPECT_EQ(inv.account, row->value(2).toString());
        EXPECT_EQ(inv.mandateId, row->value(3).toString());
        // A mandate id and a mandate date come together: both present or both absent.
        EXPECT_EQ(inv.mandateId.isEmpty(), !inv.mandateDate.isValid());
        EXPECT_EQ(inv.countryCode, QStringLiteral("ES"));
        EXPECT_FALSE(inv.bic.isEmpty()) << "an invoice without BIC takes its bank's from BANCOS";
    }
}

TEST_F(SepaCompany, RefusesNumbersThatAreNotInvoices)
{
    const QString injected = QStringLiteral("x' OR '1'='1");
    // One unknown number fails the whole load, and the error's args hold exactly that number.
    Result<QList<SepaInvoice>> loaded = loadSepaInvoices(db(), {invoiceNumbers().value(0), injected});
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().args, QStringList{injected});
}

TEST_F(SepaCompany, CustomersOutsidePaisesAreInTheCompanysCountry)
{
    const QString number = invoiceNumbers().value(0);
    // A country missing from PAISES gives an empty country code, and the account is set to a
    // domestic number with no IBAN prefix.
    ASSERT_OK(db().execute(QStringLiteral("UPDATE CLIENTES SET Pais = 'Atlántida' WHERE ID_CLIENTES = "
                                          "(SELECT ID_CLIENTES FROM INGRESOS WHERE ID_INGRESOS = :N)"),
                           {{QStringLiteral("N"), number}}));
    ASSERT_OK(db().execute(QStringLiteral("UPDATE INGRESOS SET NumeroCuenta = '2100 0418 45 0200051332' "
                                          "WHERE ID_INGRESOS = :N"),
                           {{QStringLiteral("N"), number}}));
    Result<QList<SepaInvoice>> loaded = loadSepaInvoices(db(), {number});
    ASSERT_OK(loaded);
    EXPECT_EQ(loaded->value(0).countryCode, QString());
    Result<SepaRequest> r = sepaRequestFromConfiguration(db(), m_config, kToday);
    ASSERT_OK(r);
    r->invoices = *loaded;
    Result<QByteArray> bytes = sepaDirectDebitBytes(*r);
    ASSERT_OK(bytes);
    // The writer turns the domestic number into an IBAN under the company's country, ES91 followed
    // by its 20 digits.
    EXPECT_EQ(readSepaFile(*bytes).blocks.value(0).ibans.value(0), QStringLiteral("ES9121000418450200051332"));
}

// Every invoice of the demo company in one file: valid, and its totals are the
// invoices' totals to the cent.
TEST_F(SepaCompany, WritesTheWholeSelection)
{
    const QStringList numbers = invoiceNumbers();
    Result<QList<SepaInvoice>> loaded = loadSepaInvoices(db(), numbers);
    ASSERT_OK(loaded);
    ASSERT_EQ(loaded->size(), numbers.size());
    for (SepaScheme scheme : {SepaScheme::CORE, SepaScheme::COR1, SepaScheme::B2B, SepaScheme::Norma58}) {
        SCOPED_TRACE(schemeName(scheme).toStdString());
        Result<SepaRequest> r = sepaRequestFromConfiguration(db(), m_config, kToday);
        ASSERT_OK(r);
        r->scheme = scheme;
        // Each scheme is written with its own filter entry and a recurring sequence.
        r->filterEntry = filterEntryFor(scheme);
        r->sequenceType = SepaSequenceType::RCUR;
        r->invoices = *loaded;
        Result<QByteArray> bytes = sepaDirectDebitBytes(*r);
        ASSERT_OK(bytes);
        bool skipped = false;
        EXPECT_EQ(schemaErrors(*bytes, &skipped), QString());

        const SepaFileFigures f = readSepaFile(*bytes);
        ASSERT_TRUE(f.error.isEmpty());
        qint64 expected = 0;
        for (const SepaInvoice& inv : *loaded)
            expected += std::llround(qRound(inv.total, 2) * 100);
        EXPECT_EQ(centsOf(f.headerSum), expected);
        EXPECT_EQ(f.headerCount, QString::number(numbers.size()));
        QSet<QString> dates;
        for (const SepaInvoice& inv : *loaded)
            dates.insert(inv.date.toString(Qt::ISODate));
        // One block per distinct invoice date, so the block count equals the number of dates.
        EXPECT_EQ(f.blocks.size(), dates.size());
    }
}
