// The shipped document templates on the demo company: every sales invoice, corrective
// invoice, quote and purchase invoice prints its stored figures to the cent; a long
// invoice paginates with repeated headings and the totals on its last page; and
// velmora-cli writes the PDF of one invoice.

#include "data/banking/decimal_round.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/schema_upgrade.h"
#include "reports/document_datasets.h"
#include "reports/report_engine.h"
#include "reports/report_files.h"
#include "reports/template_xml.h"
#include "script/convert.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::test;

namespace {

// Prints the shipped document templates over a demo company built in SetUp and compares the
// printed object texts with the figures stored in the database. Each print opens a document's
// header and lines with openDocumentDatasets and binds them, with the configuracion settings
// query, under the dataset names the templates use. The datasets are moved into the caller's
// DocumentDatasets so the test can read the same records after buildReport. The last test drives
// the built velmora-cli instead and skips when it or pdftotext is absent. kToday fixes the date
// given to the demo data, so every run gets the same rows.
const QDate kToday(2024, 6, 15);

// The expected texts go through the same script formatter, with two decimals and grouping, after
// rounding to the cent with qRound(v, 2), so their separators match whatever the printed ones are.
QString money(double v) { return script::formatFloat(QStringLiteral("#,##0.00"), qRound(v, 2), script::FormatSettings{}); }

class DemoDocuments : public ::testing::Test {
protected:
    // The schema steps run before the demo rows are inserted, and the settings query opens only
    // after both, on the filled database.
    void SetUp() override
    {
        ASSERT_TRUE(m_fixture.db);
        ASSERT_OK(applyUpgradeRows(db(), builtinVersionSteps()));
        ASSERT_OK(insertDemoData(db(), kToday));
        // m_settings lives for the whole test because print() hands its raw pointer to every
        // report.
        m_settings = std::make_unique<recordset::Query>(db());
        m_settings->setSql(QStringLiteral("SELECT * FROM configuracion"));
        ASSERT_OK(m_settings->open());
    }
    Database& db() { return *m_fixture.db; }

    // The first column of each row is collected as text; a failing query is flagged by EXPECT_TRUE
    // and gives an empty list instead of aborting.
    QStringList keys(const QString& sql)
    {
        QStringList out;
        auto q = db().select(sql);
        EXPECT_TRUE(q.ok());
        while (q.ok() && q->next())
            out << q->value(0).toString();
        return out;
    }

    // Loads "<kind>.fr3" from the shipped folder; on failure it reports the error and returns an
    // empty template, so the test goes on and fails at its checks.
    ReportTemplate shipped(const QString& kind)
    {
        Result<ReportTemplate> t = loadTemplate(QDir(shippedReportsFolder()).filePath(kind + QStringLiteral(".fr3")));
        EXPECT_TRUE(t.ok()) << VELMORA_RESULT_TEXT(t);
        return t.ok() ? *t : ReportTemplate{};
    }

    // The datasets are moved into *keep before the build, so the RecordSets whose pointers
    // ReportData holds stay alive while the caller checks the result; if opening fails, the error
    // is returned and *keep is left as it was.
    Result<PreparedReport> print(const ReportTemplate& t, const QString& table, const QString& key, DocumentDatasets* keep)
    {
        Result<DocumentDatasets> docs = openDocumentDatasets(db(), table, key);
        if (!docs)
            return docs.error();
        *keep = std::move(*docs);
        ReportData data;
        // frxDBDataset1, 2 and 3 are the names the shipped templates refer to: the settings, the
        // document header and the document lines.
        data.add(QStringLiteral("frxDBDataset1"), m_settings.get());
        data.add(QStringLiteral("frxDBDataset2"), keep->header.get());
        data.add(QStringLiteral("frxDBDataset3"), keep->lines.get());
        return buildReport(t, data);
    }

    // Gathers the texts of one named object over all pages, in page order.
    static QStringList all(const PreparedReport& r, const QString& object)
    {
        QStringList out;
        for (const PreparedPage& p : r.pages)
            out += objectTexts(p, object);
        return out;
    }

    SqliteFixture m_fixture;
    std::unique_ptr<recordset::Query> m_settings;
};

TEST_F(DemoDocuments, EveryDocumentPrintsItsStoredTotalsToTheCent)
{
    // Each entry pairs a table and a filter with the template kind that prints it: ordinary sales
    // invoices (Rectificativa false) use kind 2 and corrective ones kind 3.
    const struct {
        const char* table;
        const char* where;
        const char* kind;
    } kinds[] = {{"INGRESOS", "Rectificativa = false", "2"},
                 {"INGRESOS", "Rectificativa = true", "3"},
                 {"PRESUPUESTOS", "1 = 1", "10"},
                 {"GASTOS", "1 = 1", "1"}};
    int printed = 0;
    for (const auto& k : kinds) {
        const QString table = QString::fromLatin1(k.table);
        const ReportTemplate t = shipped(QString::fromLatin1(k.kind));
        // The key column is "ID_" plus the table name, for example ID_INGRESOS, and the keys come
        // in ascending order.
        const QStringList docKeys = keys(QStringLiteral("SELECT ID_%1 FROM %1 WHERE %2 ORDER BY ID_%1").arg(table, QString::fromLatin1(k.where)));
        for (const QString& key : docKeys) {
            DocumentDatasets docs;
            Result<PreparedReport> r = print(t, table, key, &docs);
            ASSERT_OK(r);
            ++printed;
            recordset::RecordSet& h = *docs.header;
            // A missing or null header column counts as 0, so a group without a base is expected
            // to print no VAT row below.
            const auto num = [&](const char* col) {
                recordset::Field* f = h.findField(QString::fromLatin1(col));
                return f && !f->isNull() ? *f->asFloat() : 0.0;
            };
            // Exactly one Total must print: the stored TOTAL as money with " €" after it.
            EXPECT_EQ(all(*r, QStringLiteral("Total")), QStringList{money(num("TOTAL")) + QStringLiteral(" €")}) << key.toStdString();
            // The first Numero printed is the document key itself.
            EXPECT_EQ(all(*r, QStringLiteral("Numero")).value(0), key);
            // The base and the VAT of the totals box are the stored groups' sums.
            EXPECT_EQ(all(*r, QStringLiteral("TotalValor0")),
                      QStringList{money(num("BaseImponible1") + num("BaseImponible2") + num("BaseImponible3"))});
            EXPECT_EQ(all(*r, QStringLiteral("TotalValor1")),
                      QStringList{money(num("TotalIVA1") + num("TotalIVA2") + num("TotalIVA3"))});
            // One VAT row per group with a base, with its stored figures.
            for (int g = 1; g <= 3; ++g) {
                const double base = num(QStringLiteral("BaseImponible%1").arg(g).toLatin1().constData());
                const QStringList shown = all(*r, QStringLiteral("Base%1").arg(g));
                // A zero base means no Base row at all for that group; a group with a base shows
                // its base and its VAT amount once each.
                if (base == 0) {
                    EXPECT_TRUE(shown.isEmpty()) << key.toStdString() << " group " << g;
                } else {
                    EXPECT_EQ(shown, QStringList{money(base)}) << key.toStdString() << " group " << g;
                    EXPECT_EQ(all(*r, QStringLiteral("CuotaIVA%1").arg(g)),
                              QStringList{money(num(QStringLiteral("TotalIVA%1").arg(g).toLatin1().constData()))});
                }
            }
            // Lines: one row each, amounts as stored.
            QStringList expected;
            recordset::RecordSet& lines = *docs.lines;
            // The expected amounts are read from the lines RecordSet the report used, rewound to
            // its first record, so they follow the same record order as the printed rows.
            ASSERT_OK(lines.first());
            while (!lines.eof()) {
                expected << money(*lines.findField(QStringLiteral("Importe"))->asFloat());
                ASSERT_OK(lines.next());
            }
            EXPECT_EQ(all(*r, QStringLiteral("LineaImporte")), expected) << key.toStdString();
            const double irpf = num("TotalIRPF");
            // The withholding prints negated, so a stored TotalIRPF of 15 is expected as
            // money(-15); when it is zero, TotalValor3 must not print at all.
            EXPECT_EQ(all(*r, QStringLiteral("TotalValor3")), irpf != 0 ? QStringList{money(-irpf)} : QStringList{});
        }
    }
    // More than ten documents over the four kinds, so an empty demo set cannot pass this test.
    EXPECT_GT(printed, 10);
}

TEST_F(DemoDocuments, LongInvoicePaginatesWithHeadingsAndTotalsAtTheEnd)
{
    // The first ordinary invoice; the key is empty when the demo has none, and the next assertion
    // catches that.
    const QString key = keys(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS")).value(0);
    ASSERT_FALSE(key.isEmpty());
    // 120 extra one-unit lines at price 1, at positions 1000 to 1119, make the invoice long enough
    // for at least three pages.
    for (int i = 0; i < 120; ++i)
        ASSERT_OK(db().execute(QStringLiteral("INSERT INTO INGRESOS_DATOS (ID_INGRESOS, Posicion, ID_PRODUCTOS, Descripcion, "
                                              "Cantidad, Precio, Descuento, IVA, Importe) VALUES (:k, :p, 'P%1', :d, 1, 1, 0, 21, 1)")
                                   .arg(i),
                               {{QStringLiteral("k"), key},
                                {QStringLiteral("p"), 1000 + i},
                                {QStringLiteral("d"), QStringLiteral("Línea adicional número %1").arg(i + 1)}}));
    DocumentDatasets docs;
    Result<PreparedReport> r = print(shipped(QStringLiteral("2")), QStringLiteral("INGRESOS"), key, &docs);
    ASSERT_OK(r);
    const int pages = r->pageCount();
    ASSERT_GE(pages, 3);
    for (int i = 0; i < pages; ++i) {
        const PreparedPage& p = r->pages[size_t(i)];
        // Every page repeats the column heading and a "Página n de N" footer, while Total prints
        // only on the last page.
        EXPECT_EQ(objectTexts(p, QStringLiteral("Cabecera1")), QStringList{QStringLiteral("Descripción")}) << "page " << i + 1;
        EXPECT_EQ(objectTexts(p, QStringLiteral("PiePagina")), QStringList{QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages)});
        EXPECT_EQ(objectTexts(p, QStringLiteral("Total")).size(), i + 1 == pages ? 1 : 0) << "page " << i + 1;
        // Nothing may pass 10 mm above the bottom of the 297 mm page; the 0.001 allows for
        // rounding.
        for (const Primitive& prim : p.items)
            EXPECT_LE(prim.rect.bottom(), 297 - 10 + 0.001) << prim.objectName.toStdString();
    }
    // The count of printed amounts must equal the count of line records, so no line is lost or
    // doubled across the page breaks.
    EXPECT_EQ(all(*r, QStringLiteral("LineaImporte")).size(), docs.lines->recordCount());
}

// VELMORA_CLI_PATH comes from the build; an empty result means the binary is absent or not
// executable, and the command test then skips.
QString cli()
{
    const QString path = QStringLiteral(VELMORA_CLI_PATH);
    return QFileInfo(path).isExecutable() ? path : QString();
}

TEST(ReportCommand, WritesTheInvoicePdfOfADemoCompany)
{
    if (cli().isEmpty())
        GTEST_SKIP() << "velmora-cli not built";
    QTemporaryDir dir;
    const QString company = dir.filePath(QStringLiteral("empresa"));
    QProcess init;
    // The company is created with demo data; the process gets up to two minutes.
    init.start(cli(), {QStringLiteral("init"), company, QStringLiteral("--demo")});
    init.waitForFinished(120000);
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();

    QProcess sql;
    sql.start(cli(), {QStringLiteral("sql"), company,
                      QStringLiteral("SELECT ID_INGRESOS, TOTAL, Nombre FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS")});
    sql.waitForFinished(60000);
    // The output is split into non-empty lines of tab-separated fields; rows[1] is taken as the
    // first invoice, with its key, TOTAL and Nombre in that order.
    const QStringList rows = QString::fromUtf8(sql.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    const QStringList first = rows[1].split(QLatin1Char('\t'));
    ASSERT_GE(first.size(), 3);

    const QString pdf = dir.filePath(QStringLiteral("factura.pdf"));
    QProcess report;
    // Prints kind 2 for that invoice's key into the PDF path.
    report.start(cli(), {QStringLiteral("report"), company, QStringLiteral("2"), QStringLiteral("--key"), first[0],
                         QStringLiteral("--out"), pdf});
    report.waitForFinished(120000);
    ASSERT_EQ(report.exitCode(), 0) << report.readAllStandardError().toStdString();
    // The command leaves 2.fr3 in the company's reports folder, under either spelling.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("empresa/INFORMES/2.fr3"))) ||
                QFileInfo::exists(dir.filePath(QStringLiteral("empresa/Informes/2.fr3"))));
    bool skipped = false;
    // pdfText sets skipped when pdftotext is missing, and the text checks are then skipped.
    const QString text = pdfText(pdf, &skipped);
    if (skipped)
        GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains(first[0]));
    EXPECT_TRUE(text.contains(first[2])) << first[2].toStdString();
    // The PDF text must contain the key, the name and the total as money with " €", on a single
    // page.
    EXPECT_TRUE(text.contains(money(first[1].toDouble()) + QStringLiteral(" €"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1")));

    // A document report without its key is refused on one line.
    QProcess bad;
    bad.start(cli(), {QStringLiteral("report"), company, QStringLiteral("2"), QStringLiteral("--out"), pdf});
    bad.waitForFinished(60000);
    // Only a nonzero exit code is checked.
    EXPECT_NE(bad.exitCode(), 0);
}

} // namespace
