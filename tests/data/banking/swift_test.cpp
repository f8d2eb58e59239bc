/*
 * Checks that qGetSWIFT finds a bank's BIC in a BANCOS table, from either an IBAN or a domestic
 * account number. The fixture creates the table when it is missing and seeds it with two banks.
 * Unknown banks, short text and empty text must all succeed with an empty BIC.
 */
#include "data/banking/swift.h"
#include "tests/data/numbering/test_backend.h"

using namespace velmora;

namespace {

class Swift : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_OPEN_SCRATCH(m_scratch);
        // A company database already has BANCOS; a scratch PostgreSQL one may too.
        Database& db = m_scratch.db();
        // Only a table created here sets m_created, so TearDown never drops a BANCOS that existed
        // before the test.
        if (db.schema().tableName(QStringLiteral("BANCOS")).isEmpty()) {
            ASSERT_TRUE(db.execute(QStringLiteral(
                "CREATE TABLE BANCOS (ID_BANCOS VARCHAR(4), Nombre VARCHAR(100), BIC VARCHAR(11), PRIMARY KEY (ID_BANCOS))")).ok());
            m_created = true;
        }
        (void)db.execute(QStringLiteral("DELETE FROM BANCOS WHERE ID_BANCOS IN ('2100', '0049')"));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO BANCOS (ID_BANCOS, Nombre, BIC) VALUES "
                                              "('2100', 'CaixaBank', 'CAIXESBBXXX')")).ok());
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO BANCOS (ID_BANCOS, Nombre, BIC) VALUES "
                                              "('0049', 'Banco Santander', 'BSCHESMMXXX')")).ok());
    }
    void TearDown() override
    {
        if (m_created)
            (void)m_scratch.db().execute(QStringLiteral("DROP TABLE BANCOS"));
    }
    velmora::testing::ScratchDatabase m_scratch;
    bool m_created = false;
};

} // namespace

TEST_F(Swift, BankCodeFromAnAccountOrAnIban)
{
    struct Case {
        const char* account;
        const char* bic;
    };
    const Case cases[] = {
        {"ES91 2100 0418 4502 0005 1332", "CAIXESBBXXX"},  // IBAN: characters 5-8
        {"2100-0418-45-0200051332", "CAIXESBBXXX"},        // CCC: characters 1-4
        {"0049 1500 05 1234567890", "BSCHESMMXXX"},
        {"ES12 9999 0000 0000 0000 0000", ""},             // unknown bank
        {"21", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        Result<QString> bic = qGetSWIFT(m_scratch.db(), QString::fromUtf8(c.account));
        // A lookup that finds nothing is still ok; only the value tells it apart.
        ASSERT_TRUE(bic.ok()) << qPrintable(bic.error().message());
        EXPECT_EQ(bic.value(), QString::fromUtf8(c.bic)) << c.account;
    }
}
