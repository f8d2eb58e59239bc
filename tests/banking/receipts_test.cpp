// The receipts window's rules on both backends: the due list searched by each
// criterion (corrective invoices never), its marks and sum, and the free receipt
// filled from a customer.

#include "banking/free_receipt.h"
#include "banking/receipt_list.h"
#include "data/recordset/field.h"
#include "data/recordset/record_set.h"
#include "data/schema/builtin_steps.h"
#include "data/services/schema_upgrade.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::banking;

namespace {

// Runs every test once per backend named by the parameter. For each run, SetUp builds a fresh
// database upgraded to the built-in schema and fills it with two customers and six invoices, four
// ordinary and two corrective. found() runs a ReceiptList search on that database and returns the
// invoice numbers in list order, which the search test compares with expected strings. The other
// tests drive the list's marks and its cent total, and a free receipt record set that is filled
// from a customer chosen by name.
class Receipts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        db = m_backend.open(GetParam());
        // A postgres run needs an outside server; when none opens, the test is skipped rather than
        // failed, while sqlite must always open.
        if (!db && std::string(GetParam()) == "postgres")
            GTEST_SKIP() << "VELMORA_TEST_PG is not set";
        ASSERT_TRUE(db);
        // The upgrade steps create CLIENTES and INGRESOS, so they must run before the inserts
        // below.
        ASSERT_OK(applyUpgradeRows(*db, builtinVersionSteps()));
        // Two customers, one with a quote in its name; invoices on either side of
        // each criterion, and a corrective invoice of each customer, one unpaid.
        const char* statements[] = {
            "INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Direccion, CodigoPostal, Ciudad, Provincia, NIF, NumeroCuenta, "
            "Entidad) VALUES ('001', 'Ana O''Neill', 'Calle Mayor 1', '28001', 'Madrid', 'Madrid', '12345678Z', "
            "'ES9121000418450200051332', 'CaixaBank')",
            "INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('002', 'Bodegas del Sur, S.L.')",
        };
        for (const char* sql : statements)
            ASSERT_OK(db->execute(QString::fromUtf8(sql)));
        // The invoices fall on either side of each criterion: dates of 1, 2 and 3 May and 10 June,
        // payment methods 04 and 05, paid or unpaid, and corrective invoices under 24RA numbers.
        const struct {
            const char* number;
            const char* date;
            const char* customer;
            const char* name;
            const char* payment;
            const char* total;
            bool paid;
            bool corrective;
        } invoices[] = {
            {"24FA00001", "2024-05-01", "001", "Ana O''Neill", "04", "100", false, false},
            {"24FA00002", "2024-05-01", "002", "Bodegas del Sur, S.L.", "05", "200.5", true, false},
            {"24FA00003", "2024-05-03", "001", "Ana O''Neill", "05", "50.125", false, false},
            {"24FA00004", "2024-06-10", "002", "Bodegas del Sur, S.L.", "04", "10", false, false},
            {"24RA00001", "2024-05-02", "001", "Ana O''Neill", "04", "-100", false, true},
            {"24RA00002", "2024-05-02", "002", "Bodegas del Sur, S.L.", "05", "-200.5", true, true},
        };
        // Names keep their doubled quote for the SQL literal, and dates use the #...# form, which
        // db->execute accepts on both backends.
        for (const auto& i : invoices)
            ASSERT_OK(db->execute(
                QStringLiteral("INSERT INTO INGRESOS (ID_INGRESOS, Fecha, ID_CLIENTES, Nombre, ID_FORMAS_PAGO, TOTAL, "
                               "Pagado, Rectificativa) VALUES ('%1', #%2#, '%3', '%4', '%5', %6, %7, %8)")
                    .arg(QLatin1String(i.number), QLatin1String(i.date), QLatin1String(i.customer),
                         QString::fromUtf8(i.name), QLatin1String(i.payment), QLatin1String(i.total),
                         QLatin1String(i.paid ? "true" : "false"), QLatin1String(i.corrective ? "true" : "false"))));
    }

    QStringList found(const ReceiptCriteria& criteria)
    {
        ReceiptList list;
        const Status s = list.search(*db, criteria);
        EXPECT_TRUE(s.ok()) << s.error().message().toStdString();
        QStringList numbers;
        for (int i = 0; i < list.rowCount(); ++i)
            numbers << list.row(i).number;
        return numbers;
    }

    Database* db = nullptr;
    test::EitherBackend m_backend;
};

// Reads a record set column by name as text; the column must exist.
QString field(recordset::RecordSet& r, const char* name) { return r.findField(QString::fromLatin1(name))->asString(); }

} // namespace

TEST_P(Receipts, SearchesByEachCriterionAndNeverListsCorrectiveInvoices)
{
    // The defaults leave name and payment empty and both dates invalid, so each case sets only the
    // criteria it exercises.
    auto criteria = [](PaidFilter paid, const char* customer = "", const char* payment = "", QDate from = {},
                       QDate to = {}) {
        ReceiptCriteria c;
        c.paid = paid;
        c.customerName = QString::fromUtf8(customer);
        c.paymentMethod = QString::fromUtf8(payment);
        c.from = from;
        c.to = to;
        return c;
    };
    const struct {
        const char* what;
        ReceiptCriteria criteria;
        const char* numbers;
    } cases[] = {
        {"pending, the initial choice", ReceiptCriteria{}, "24FA00001 24FA00003 24FA00004"},
        {"all, by date then number", criteria(PaidFilter::All), "24FA00001 24FA00002 24FA00003 24FA00004"},
        {"paid", criteria(PaidFilter::Paid), "24FA00002"},
        {"customer with a quote", criteria(PaidFilter::All, "Ana O'Neill"), "24FA00001 24FA00003"},
        {"customer name is a value, never SQL", criteria(PaidFilter::All, "x' OR '1'='1"), ""},
        {"payment method", criteria(PaidFilter::All, "", "05"), "24FA00002 24FA00003"},
        {"payment method is a value, never SQL", criteria(PaidFilter::All, "", "0' OR ''='"), ""},
        {"both dates are included", criteria(PaidFilter::All, "", "", QDate(2024, 5, 1), QDate(2024, 5, 3)),
         "24FA00001 24FA00002 24FA00003"},
        {"from only", criteria(PaidFilter::Pending, "", "", QDate(2024, 5, 2)), "24FA00003 24FA00004"},
        {"to only", criteria(PaidFilter::All, "", "", {}, QDate(2024, 5, 2)), "24FA00001 24FA00002"},
        {"every criterion at once",
         criteria(PaidFilter::Pending, "Ana O'Neill", "05", QDate(2024, 5, 1), QDate(2024, 5, 31)), "24FA00003"},
    };
    // SCOPED_TRACE labels any failure with the case; expected numbers are space-separated in list
    // order, by date and then by number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found(c.criteria).join(QLatin1Char(' ')), QString::fromUtf8(c.numbers));
    }
    // The statement carries neither the name nor the payment method.
    const ReceiptSearch s = receiptSearch(criteria(PaidFilter::All, "Ana O'Neill", "05"));
    // Neither the name fragment nor the quoted payment code appears in the SQL, so both travel as
    // bound values, and quotes inside them cannot alter the statement, as the injection cases
    // show.
    EXPECT_FALSE(s.sql.contains(QStringLiteral("Neill"))) << s.sql.toStdString();
    EXPECT_FALSE(s.sql.contains(QStringLiteral("'05'"))) << s.sql.toStdString();
}

TEST_P(Receipts, MarksStayInMemoryAndTheSumIsOfWholeCents)
{
    ReceiptCriteria all;
    all.paid = PaidFilter::All;
    ReceiptList list;
    ASSERT_OK(list.search(*db, all));
    // Four rows: the two corrective invoices stay out even with All.
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.markedNumbers().size(), 4); // every row marked after a search
    // 100 + 200.50 + 50.13 (half a cent rounds up) + 10
    EXPECT_EQ(list.totalCents(), 36063);

    list.markAll(false);
    EXPECT_TRUE(list.markedNumbers().isEmpty());
    // Marks go by row index, and markedNumbers lists them in row order, not in the order they were
    // set.
    list.setMarked(3, true);
    list.setMarked(0, true);
    EXPECT_EQ(list.markedNumbers(), (QStringList{QStringLiteral("24FA00001"), QStringLiteral("24FA00004")}));
    // Both corrective rows are still in the table; marking changes nothing stored.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE Rectificativa = true"))->toInt(), 2);

    // A new search starts marked again.
    ASSERT_OK(list.search(*db, all));
    EXPECT_EQ(list.markedNumbers().size(), 4);
}

TEST_P(Receipts, FreeReceiptTakesTheChosenCustomerAndKeepsATypedName)
{
    // Built without a database and dated from the argument: one record of 71 fields, Numero first
    // and Tipo read-only.
    auto made = makeFreeReceipt(QDate(2024, 6, 15));
    ASSERT_OK(made);
    recordset::RecordSet& receipt = **made;
    EXPECT_EQ(receipt.recordCount(), 1);
    EXPECT_EQ(receipt.fieldCount(), 71);
    EXPECT_EQ(receipt.field(0)->fieldName(), QStringLiteral("Numero"));
    EXPECT_TRUE(receipt.findField(QStringLiteral("Tipo"))->readOnly());
    EXPECT_EQ(receipt.findField(QStringLiteral("Fecha"))->value().toDateTime().date(), QDate(2024, 6, 15));

    // A name that is no customer's leaves the row as it is.
    auto none = fillFreeReceiptCustomer(*db, receipt, QStringLiteral("Nadie"));
    ASSERT_OK(none);
    // No matching customer gives an ok result holding false, and the fields stay empty.
    EXPECT_FALSE(*none);
    EXPECT_EQ(field(receipt, "CLIENTES.Direccion"), QString());

    // The name is matched as given, quote included.
    auto filled = fillFreeReceiptCustomer(*db, receipt, QStringLiteral("Ana O'Neill"));
    ASSERT_OK(filled);
    EXPECT_TRUE(*filled);
    const struct {
        const char* column;
        const char* value;
    } expected[] = {
        {"CLIENTES.ID_CLIENTES", "001"}, {"CLIENTES.Nombre", "Ana O'Neill"}, {"CLIENTES.Direccion", "Calle Mayor 1"},
        {"CLIENTES.CodigoPostal", "28001"}, {"CLIENTES.Ciudad", "Madrid"}, {"CLIENTES.Provincia", "Madrid"},
        {"CLIENTES.NIF", "12345678Z"}, {"INGRESOS.NumeroCuenta", "ES9121000418450200051332"},
        {"Entidad", "CaixaBank"}, {"INGRESOS.Nombre", ""}, {"CLIENTES.NumeroCuenta", ""},
    };
    // The CLIENTES columns, the account under INGRESOS and Entidad take the customer's values,
    // while INGRESOS.Nombre and CLIENTES.NumeroCuenta stay empty.
    for (const auto& e : expected)
        EXPECT_EQ(field(receipt, e.column), QString::fromUtf8(e.value)) << e.column;

    // A customer with empty columns clears what the previous one filled.
    ASSERT_OK(fillFreeReceiptCustomer(*db, receipt, QStringLiteral("Bodegas del Sur, S.L.")));
    EXPECT_EQ(field(receipt, "CLIENTES.Direccion"), QString());
    // The new customer's id replaces the previous one.
    EXPECT_EQ(field(receipt, "CLIENTES.ID_CLIENTES"), QStringLiteral("002"));
}

// Each test runs twice under the Backends prefix, /0 for sqlite and /1 for postgres.
INSTANTIATE_TEST_SUITE_P(Backends, Receipts, ::testing::Values("sqlite", "postgres"));
