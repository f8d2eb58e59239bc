// Scripts run against a company: a fresh demo company per program of
// tests/script/company, its data module registered in the script environment, and
// ClientDataSetClientes (the customers read through a provider, as a list window
// holds them) added to the program. Expectations are written in the files as for
// the language corpus.

#include "corpus.h"
#include "data/data_module.h"
#include "data/recordset/provider.h"
#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "script/data_module_binding.h"
#include "script/dataset_classes.h"
#include "script/convert.h"
#include "script/qscript.h"
#include "tests/support/fake_program.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::script;
using namespace velmora::script::testing;

namespace {

// Builds a fresh company for one test: a database file in the temporary folder, upgraded by the
// built-in steps, filled with demo data, its configuration, lookup and translation data opened,
// and then registered in the environment. The members are declared in this order, so they are
// built in this order and destroyed in the reverse order: env goes first, then dm, then the
// folder.
struct ScriptCompany {
    QTemporaryDir dir;
    DataModuleMain dm;
    std::shared_ptr<Environment> env = TQScript::newEnvironment();

    ScriptCompany()
    {
        dm.sPath = dir.path();
        // The constructor uses EXPECT, not ASSERT, so a failed step is reported and the steps
        // after it still run.
        EXPECT_TRUE(ensureDatabaseFile(dir.filePath(QStringLiteral("DB.mdb"))).ok());
        EXPECT_TRUE(dm.openConnection(QStringLiteral("Data Source=DB.mdb")).ok());
        auto up = applyUpgradeRows(*dm.connection(), builtinVersionSteps());
        EXPECT_TRUE(up.ok()) << (up.ok() ? std::string() : up.error().message().toStdString());
        // The date is fixed, so the demo rows do not depend on the day the test runs.
        Status demo = insertDemoData(*dm.connection(), QDate(2026, 6, 15));
        EXPECT_TRUE(demo.ok()) << (demo.ok() ? std::string() : demo.error().message().toStdString());
        EXPECT_TRUE(dm.QueryConfiguracion().open(*dm.connection()).ok());
        EXPECT_TRUE(dm.openLookupQueries().ok());
        // This makes sure idioma.mdb exists before openTranslations opens it from the same folder.
        EXPECT_TRUE(ensureIdiomaFile(dir.path()).ok());
        EXPECT_TRUE(dm.openTranslations(dir.filePath(QStringLiteral("idioma.mdb"))).ok());
        // Registration comes last, after every query of the data module is open.
        registerDataModule(env, dm);
    }
};

// One instance per .pas file of the company folder. Each instance builds its own ScriptCompany, so
// one program's changes to the data never reach another.
class CompanyScripts : public ::testing::TestWithParam<std::string> {};

TEST_P(CompanyScripts, OutputMatchesExpectation)
{
    const CorpusCase c = readCase(GetParam());
    // A file with neither expectation would pass on any silent run, so it is rejected before
    // anything runs.
    ASSERT_FALSE(c.expectedOutput.isEmpty() && c.expectedError.isEmpty()) << "no expectation in " << GetParam();
    ScriptCompany company;

    recordset::RecordSet clientes;
    clientes.setName(QStringLiteral("ClientDataSetClientes"));
    recordset::Provider provider(*company.dm.connection(), QStringLiteral("CLIENTES"));
    // Ordering by ID_CLIENTES keeps the row order the same on each run, which the expected output
    // relies on.
    ASSERT_TRUE(provider.open(clientes, QStringLiteral("SELECT * FROM CLIENTES ORDER BY ID_CLIENTES")).ok());
    Value cds = wrapRecordSet(*company.env, &clientes);
    // The script's ApplyUpdates goes to the provider, which writes the changes back to CLIENTES.
    // The lambda captures by reference, so it holds only while clientes and provider live, that
    // is, within this test.
    dataSetObject(cds)->applyUpdates = [&] { return provider.applyUpdates(clientes); };

    // The host shares the company's environment, where the data module's objects were registered.
    TQScript host(company.env, company.dm.sPath);
    QString out;
    host.interpreter().setOutput([&out](const QString& t) { out += t; });
    host.AddObject(QStringLiteral("ClientDataSetClientes"), cds);
    QString error;
    // A compile failure skips execution. Either failure leaves its text in lastError, which is
    // compared with the expect error line. Unlike the language corpus, this test does not compare
    // the exit code.
    if (!host.CompileScript(c.path)) {
        error = host.interpreter().lastError().text();
    } else if (!host.ExecScript().ok()) {
        error = host.interpreter().lastError().text();
    }
    EXPECT_EQ(out.toStdString(), c.expectedOutput.toStdString());
    EXPECT_EQ(error.toStdString(), c.expectedError.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Company, CompanyScripts, ::testing::ValuesIn(corpusFiles("company")),
                         [](const auto& info) { return caseName(info.param); });

} // namespace

namespace {

// The data module's objects follow a reconnection; a query a script made on the
// closed connection is gone with it; without the data module the services are
// not available.
TEST(ScriptDataModule, ObjectsFollowTheConnection)
{
    // The company is on the heap so that it can be destroyed partway through the test by reset().
    auto company = std::make_unique<ScriptCompany>();
    TQScript host(company->env, company->dm.sPath);
    QString out;
    host.interpreter().setOutput([&out](const QString& t) { out += t; });
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "var q: TADOQuery;\n"
        "function Cuenta(s: string): string;\n"
        "begin\n"
        "  QR1.SQL.Text := 'SELECT COUNT(*) AS N FROM PAISES';\n"
        "  QR1.Open;\n"
        "  Result := QR1.Fields[0].AsString;\n"
        "end;\n"
        "function Propia(s: string): string;\n"
        "begin\n"
        "  Result := IntToStr(q.RecordCount);\n"
        "end;\n"
        "begin\n"
        "  q := TADOQuery.Create(nil);\n"
        "  q.SQL.Text := 'SELECT * FROM FAMILIAS';\n"
        "  q.Open;\n"
        "end.\n")));
    // The main block runs first and leaves the global q opened on the current connection.
    ASSERT_TRUE(host.ExecScript().ok());
    // The count is kept so it can be compared with the count after the reconnection.
    auto before = host.ExecScript(QStringLiteral("Cuenta"), QString());
    ASSERT_TRUE(before.ok());
    ASSERT_TRUE(host.ExecScript(QStringLiteral("Propia"), QString()).ok());

    company->dm.closeConnection();
    // With the connection closed, QR1 cannot open.
    EXPECT_FALSE(host.ExecScript(QStringLiteral("Cuenta"), QString()).ok());
    ASSERT_TRUE(company->dm.openConnection(QStringLiteral("Data Source=DB.mdb")).ok());
    // QR1 belongs to the data module and follows the new connection, so it gives the same count.
    // The q made by the script stays tied to the closed connection.
    auto after = host.ExecScript(QStringLiteral("Cuenta"), QString());
    ASSERT_TRUE(after.ok()) << host.interpreter().lastError().text().toStdString();
    EXPECT_EQ(varToStr(*after, host.interpreter().formatSettings()), varToStr(*before, host.interpreter().formatSettings()));
    EXPECT_FALSE(host.ExecScript(QStringLiteral("Propia"), QString()).ok());
    EXPECT_TRUE(host.interpreter().lastError().message.contains(QStringLiteral("no longer exists")));

    company.reset(); // the data module goes: its services with it
    // A new environment has no data module registered, so the service reports that it is not
    // available.
    TQScript bare(TQScript::newEnvironment());
    ASSERT_TRUE(bare.CompileText(QStringLiteral("begin WriteLn(qGetNextDataBaseId('CLIENTES', 'ID_CLIENTES', '')); end.")));
    EXPECT_FALSE(bare.ExecScript().ok());
    EXPECT_EQ(bare.interpreter().lastError().message, QStringLiteral("qGetNextDataBaseId: servicio no disponible."));
}

// qSendMail takes its arguments by position (recipient, subject, body, attachments
// separated by ";") and opens the mail client with the configured copy address; a
// mail client that refuses is a script error, not a 1.
TEST(ScriptDataModule, SendMailOpensTheMailClientWithTheAttachments)
{
    ScriptCompany company;
    // The configured copy address is what qSendMail passes as --cc.
    ASSERT_TRUE(company.dm.QueryConfiguracion().post({{QStringLiteral("SMTPEmailCC"), QStringLiteral("copia@example.com")}}).ok());
    TQScript host(company.env, company.dm.sPath);
    ASSERT_TRUE(host.CompileText(QStringLiteral(
        "function Enviar(s: string): string;\n"
        "begin\n"
        "  Result := IntToStr(qSendMail('ana@example.com', 'Factura 7; junio', 'Adjunta.', '/tmp/f 7.pdf;/tmp/anexo.pdf'));\n"
        "end;")));
    {
        // The block ends this program before the one that exits with 2 is made.
        test::FakeProgram xdgEmail(QStringLiteral("xdg-email"));
        auto r = host.ExecScript(QStringLiteral("Enviar"), QString());
        ASSERT_TRUE(r.ok()) << host.interpreter().lastError().text().toStdString();
        EXPECT_EQ(varToStr(*r, host.interpreter().formatSettings()), QStringLiteral("1"));
        // The subject keeps its ";". Only the attachments are split on ";", each into its own
        // --attach, and the path with a space stays a single argument.
        const QStringList expected{QStringLiteral("--utf8"), QStringLiteral("--to"), QStringLiteral("ana@example.com"),
                                   QStringLiteral("--cc"), QStringLiteral("copia@example.com"), QStringLiteral("--subject"),
                                   QStringLiteral("Factura 7; junio"), QStringLiteral("--body"), QStringLiteral("Adjunta."),
                                   QStringLiteral("--attach"), QStringLiteral("/tmp/f 7.pdf"), QStringLiteral("--attach"),
                                   QStringLiteral("/tmp/anexo.pdf")};
        EXPECT_EQ(xdgEmail.calls(), QList<QStringList>{expected});
    }
    // An exit status of 2 makes the call fail with the attachment message, rather than return a
    // value.
    test::FakeProgram refusing(QStringLiteral("xdg-email"), 2);
    EXPECT_FALSE(host.ExecScript(QStringLiteral("Enviar"), QString()).ok());
    EXPECT_TRUE(host.interpreter().lastError().message.startsWith(QStringLiteral("No se encuentra el archivo adjunto.")))
        << host.interpreter().lastError().message.toStdString();
}

} // namespace
