// The shipped templates rendered headless on the demo company, as velmora-cli export
// renders them: invoices to PDF with their figures, a long invoice over several pages,
// every export format read back, lists and the profit chart with their parameters,
// the receipt, a model translated into English, signing of exported sales invoices,
// and a translation row for every text the templates print.

#include "data/banking/decimal_round.h"
#include "data/data_module.h"
#include "data/localization/languages.h"
#include "data/recordset/field.h"
#include "data/schema/builtin_steps.h"
#include "data/services/ini_file.h"
#include "reports/invoice_signing.h"
#include "reports/parameter_definition.h"
#include "reports/page_painter.h"
#include "reports/report_files.h"
#include "reports/rich_text_layout.h"
#include "reports/text_measure.h"
#include "reports/report_job.h"
#include "reports/report_expressions.h"
#include "reports/report_service.h"
#include "reports/template_xml.h"
#include "script/convert.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/result_assert.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::test;

namespace {

// The velmora-cli binary named at build time, or empty when it is not an executable file. Every
// test that needs it skips when this is empty.
QString cli()
{
    const QString path = QStringLiteral(VELMORA_CLI_PATH);
    return QFileInfo(path).isExecutable() ? path : QString();
}

// Formats a figure the way the reports print money: rounded to cents, then put through the
// "#,##0.00" pattern with default format settings. Expected texts therefore match the printed ones
// character for character.
QString money(double v) { return script::formatFloat(QStringLiteral("#,##0.00"), qRound(v, 2), script::FormatSettings{}); }

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs velmora-cli with args for up to 180 s. A run that did not exit normally reports code -1, so
// a crash never passes as success.
CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(cli(), args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The bytes of one entry of a zip archive, as printed by unzip -p. When no unzip is on the PATH,
// skipped is set and nothing is returned.
QByteArray unzipEntry(const QString& archive, const QString& entry, bool* skipped)
{
    *skipped = QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
    if (*skipped)
        return {};
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// One demo company for the whole program (made by velmora-cli init --demo, as a user
// makes it), opened in-process as the program opens it.
class DemoCompany : public ::testing::Test {
protected:
    // Runs once for the suite. One demo company, made through the CLI, is shared by every
    // DemoCompany test, so a test that changes it must leave it usable for the others. When init
    // fails, its stderr is kept for SetUp to report.
    static void SetUpTestSuite()
    {
        if (cli().isEmpty())
            return;
        s_dir = new QTemporaryDir;
        const QString company = s_dir->filePath(QStringLiteral("empresa"));
        // --demo fills the company with the sample customers, suppliers, products and documents
        // that the tests query.
        const CliRun init = runCli({QStringLiteral("init"), company, QStringLiteral("--demo")});
        if (init.code == 0)
            s_company = company;
        else
            s_initError = init.err;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
        s_company.clear();
    }

    // Each test gets its own data module opened on the shared company. A missing CLI skips the
    // test, and a failed init fails it.
    void SetUp() override
    {
        if (cli().isEmpty())
            GTEST_SKIP() << "velmora-cli not built";
        ASSERT_FALSE(s_company.isEmpty()) << s_initError.toStdString();
        ASSERT_OK(open(m_dm));
    }

    // Opens dm in this order, stopping at the first failure: the data folder from cfg.ini's
    // Directory/Path (the company folder when that is empty), the connection from
    // Server/ConnectionString, the configuration record, and the translations in idioma.mdb.
    static Status open(DataModuleMain& dm)
    {
        const IniFile cfg = IniFile::load(QDir(s_company).filePath(QStringLiteral("cfg.ini")));
        const QString path = cfg.value(QStringLiteral("Directory"), QStringLiteral("Path"));
        dm.sPath = path.isEmpty() ? s_company : path;
        if (Status s = dm.openConnection(cfg.value(QStringLiteral("Server"), QStringLiteral("ConnectionString"))); !s)
            return s;
        if (Status s = dm.QueryConfiguracion().open(*dm.connection()); !s)
            return s;
        return dm.openTranslations(dm.dataFile(QStringLiteral("idioma.mdb")));
    }

    // Every row of sql, with each column as a string. A failed query counts as a test failure and
    // gives no rows.
    QList<QStringList> rows(const QString& sql)
    {
        QList<QStringList> out;
        auto q = m_dm.connection()->select(sql);
        EXPECT_TRUE(q.ok()) << VELMORA_RESULT_TEXT(q);
        while (q.ok() && q->next()) {
            QStringList row;
            for (int i = 0; i < q->record().count(); ++i)
                row << q->value(i).toString();
            out << row;
        }
        return out;
    }
    // The first column of the first row, or an empty string when there is none.
    QString first(const QString& sql) { return rows(sql).value(0).value(0); }

    // A path in the suite's temporary folder, which all tests of the suite share.
    QString out(const QString& name) const { return QDir(s_dir->path()).filePath(name); }

    // The printed texts of every primitive named object, page after page.
    static QStringList all(const PreparedReport& r, const QString& object)
    {
        QStringList texts;
        for (const PreparedPage& p : r.pages)
            texts += objectTexts(p, object);
        return texts;
    }

    // Lays the report out in memory without writing a file. params are name=value strings, as the
    // CLI takes them.
    Result<PreparedReport> prepare(const QString& report, const QString& key = {}, const QStringList& params = {})
    {
        ExportJob job;
        job.report = report;
        job.key = key;
        job.params = params;
        return ReportExporter(m_dm).prepare(job);
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_company;
    static inline QString s_initError;
    DataModuleMain m_dm;
};

TEST_F(DemoCompany, ExportedInvoicePdfShowsFiguresPartiesAndVatGroups)
{
    // Invoices with the largest second VAT base come first, so the invoice checked has a second
    // VAT group whenever the demo has one.
    const QStringList inv = rows(QStringLiteral(
        "SELECT ID_INGRESOS, Nombre, NIF, TOTAL, BaseImponible1, BaseImponible2, BaseImponible3, TotalIVA1, TotalIVA2, TotalIVA3 "
        "FROM INGRESOS WHERE Rectificativa = false ORDER BY BaseImponible2 DESC, ID_INGRESOS"))
                                .value(0);
    // Ten columns: number, name, NIF, total, three bases and three VAT amounts.
    ASSERT_EQ(inv.size(), 10);
    const QString pdf = out(QStringLiteral("factura-duplicado.pdf"));
    // Report 2, the invoice, exported as PDF for that key with "Duplicado" as the copy label.
    const CliRun r = runCli({QStringLiteral("export"), s_company, QStringLiteral("2"), QStringLiteral("pdf"), pdf,
                          QStringLiteral("--key"), inv[0], QStringLiteral("--copy"), QStringLiteral("Duplicado")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // On success the CLI prints only the cleaned output path.
    EXPECT_EQ(r.out.trimmed(), QDir::cleanPath(pdf));
    bool skipped = false;
    // Compatibility forms undo the typographic ligatures ("ﬁ") the PDF's text keeps.
    const QString text = pdfText(pdf, &skipped).normalized(QString::NormalizationForm_KC);
    if (skipped)
        GTEST_SKIP() << "pdftotext not installed";
    const QString company = m_dm.QueryConfiguracion().text(QStringLiteral("Nombre"));
    for (const QString& expected : {inv[0], inv[1], inv[2], company, money(inv[3].toDouble()) + QStringLiteral(" €"),
                                    QStringLiteral("Duplicado"), QStringLiteral("Página 1 de 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Columns 4 to 6 hold the three VAT bases and columns 7 to 9 their VAT. A group with a zero
    // base is not looked for.
    for (int g = 0; g < 3; ++g) {
        const double base = inv[4 + g].toDouble();
        if (base != 0) {
            EXPECT_TRUE(text.contains(money(base))) << "base of group " << g + 1;
            EXPECT_TRUE(text.contains(money(inv[7 + g].toDouble()))) << "VAT of group " << g + 1;
        }
    }
    // A receipt needs its invoice; a document kind its key: both refused on one line.
    for (const QString& report : {QStringLiteral("16"), QStringLiteral("10")}) {
        const CliRun bad = runCli({QStringLiteral("export"), s_company, report, QStringLiteral("pdf"), out(QStringLiteral("x.pdf"))});
        EXPECT_NE(bad.code, 0) << report.toStdString();
        // Once trimmed, the error contains no line break, so each refusal is a single line.
        EXPECT_EQ(bad.err.trimmed().count(QLatin1Char('\n')), 0) << bad.err.toStdString();
    }
}

TEST_F(DemoCompany, LongInvoicePdfRepeatsHeadingsAndTotalsOnTheLastPage)
{
    // The last invoice gets 120 more lines (the other tests print the first ones).
    const QString longKey = first(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS DESC"));
    ASSERT_FALSE(longKey.isEmpty());
    // Positions 1000 to 1119 follow the invoice's own lines. Each new line is one unit at price
    // one with IVA 21.
    for (int i = 0; i < 120; ++i)
        ASSERT_OK(m_dm.connection()->execute(
            QStringLiteral("INSERT INTO INGRESOS_DATOS (ID_INGRESOS, Posicion, ID_PRODUCTOS, Descripcion, Cantidad, Precio, "
                           "Descuento, IVA, Importe) VALUES (:k, :p, :c, :d, 1, 1, 0, 21, 1)"),
            {{QStringLiteral("k"), longKey},
             {QStringLiteral("p"), 1000 + i},
             {QStringLiteral("c"), QStringLiteral("P%1").arg(i + 1)},
             {QStringLiteral("d"), QStringLiteral("Línea número %1").arg(i + 1)}}));
    // The total is read from the invoice row after the inserts, which is where the report reads
    // it.
    const QString total = money(first(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = '%1'").arg(longKey)).toDouble());

    const QString pdf = out(QStringLiteral("larga.pdf"));
    const CliRun r = runCli({QStringLiteral("export"), s_company, QStringLiteral("2"), QStringLiteral("pdf"), pdf,
                          QStringLiteral("--key"), longKey});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    bool skipped = false;
    const QString text = pdfText(pdf, &skipped);
    if (skipped)
        GTEST_SKIP() << "pdftotext not installed";
    // pdftotext separates pages with a form feed. The empty text after the last one is dropped, so
    // n counts real pages.
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 3);
    // With n known, each page must print "Página i de n", the column headings, and the total only
    // when it is the last page.
    const int n = int(pages.size());
    for (int i = 0; i < n; ++i) {
        const QString& page = pages[i];
        EXPECT_TRUE(page.contains(QStringLiteral("Descripción"))) << "headings on page " << i + 1;
        EXPECT_TRUE(page.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(n))) << page.toStdString();
        EXPECT_EQ(page.contains(total + QStringLiteral(" €")), i + 1 == n) << "total on page " << i + 1;
    }
    for (int line : {1, 60, 120})
        EXPECT_TRUE(text.contains(QStringLiteral("Línea número %1").arg(line))) << line;
}

TEST_F(DemoCompany, EveryExportFormatOfTheInvoiceReadsBack)
{
    const QString key = first(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS"));
    const QString customer = first(QStringLiteral("SELECT Nombre FROM INGRESOS WHERE ID_INGRESOS = '%1'").arg(key));
    const QString total = money(first(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = '%1'").arg(key)).toDouble());
    ReportExporter exporter(m_dm);
    const struct {
        const char* format;
        const char* file;
    } formats[] = {{"pdf", "f.pdf"},   {"png", "f.png"},   {"jpg", "f.jpg"}, {"bmp", "f.bmp"},   {"svg", "f.svg"},
                   {"html", "f.htm"},  {"html5", "f.html"}, {"csv", "f.csv"}, {"txt", "f.txt"},  {"xml", "f.xml"},
                   {"xlsx", "f.xlsx"}, {"docx", "f.docx"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        ExportJob job;
        job.report = QStringLiteral("2");
        job.key = key;
        // Every name in the table is one that exportFormatFromName knows; the optional is
        // dereferenced without a check.
        job.format = *exportFormatFromName(QString::fromLatin1(f.format));
        job.output = out(QStringLiteral("formats/") + QString::fromLatin1(f.file));
        QDir().mkpath(out(QStringLiteral("formats")));
        Result<ExportOutcome> done = exporter.run(job);
        ASSERT_OK(done);
        ASSERT_FALSE(done->files.isEmpty());
        // done->files lists what was written, and only the first file is read.
        const QString path = done->files.first();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        ASSERT_FALSE(bytes.isEmpty());
        const QString format = QString::fromLatin1(f.format);
        QString text; // what the format holds as text, to find the invoice in
        bool skipped = false;
        if (format == QLatin1String("pdf")) {
            text = pdfText(path, &skipped);
        } else if (format == QLatin1String("png") || format == QLatin1String("jpg") || format == QLatin1String("bmp")) {
            const QImage page(path);
            ASSERT_FALSE(page.isNull());
            // A4 is 297 × 210 mm, so a page's height over its width must be about 1.414, within
            // 0.02.
            EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210.0, 0.02); // an A4 page
            continue;
        } else if (format == QLatin1String("svg") || format == QLatin1String("xml")) {
            QDomDocument doc;
            QString error;
            ASSERT_TRUE(doc.setContent(bytes, &error)) << error.toStdString();
            // The root element's text is all the character data in the document, so the key and
            // the customer can be searched for in it.
            text = doc.documentElement().text();
            if (format == QLatin1String("svg")) {
                EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("svg"));
                continue; // SVG paints glyphs as paths; its structure is what is checked
            }
        } else if (format == QLatin1String("xlsx") || format == QLatin1String("docx")) {
            const bool xlsx = format == QLatin1String("xlsx");
            // A sheet's strings and a document's text live in these entries of the zip package.
            // Without unzip the format is skipped.
            const QByteArray xml = unzipEntry(path, xlsx ? QStringLiteral("xl/sharedStrings.xml") : QStringLiteral("word/document.xml"), &skipped);
            if (skipped)
                continue;
            QDomDocument doc;
            QString error;
            ASSERT_TRUE(doc.setContent(xml, &error)) << error.toStdString();
            text = doc.documentElement().text();
            if (xlsx) {
                // Figures are numbers in the sheet, not strings: the total is a cell value.
                const QByteArray sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"), &skipped);
                QDomDocument sheetDoc;
                ASSERT_TRUE(bool(sheetDoc.setContent(sheet)));
                text += QLatin1Char(' ') + sheetDoc.documentElement().text();
            }
        } else {
            // html, html5, csv and txt are searched directly as UTF-8 text.
            text = QString::fromUtf8(bytes);
        }
        if (skipped)
            continue;
        EXPECT_TRUE(text.contains(key)) << text.left(2000).toStdString();
        EXPECT_TRUE(text.contains(customer)) << customer.toStdString();
        // In xlsx the total is a plain cell number, so its money() form is not looked for there.
        if (format != QLatin1String("xlsx")) {
            EXPECT_TRUE(text.contains(total)) << total.toStdString();
        }
    }
}

TEST_F(DemoCompany, ListsAndChartFollowTheirParameters)
{
    // Sales documents: pending invoices of one customer in a date range.
    const QStringList inv = rows(QStringLiteral("SELECT Nombre, Fecha FROM INGRESOS ORDER BY Fecha")).value(0);
    ASSERT_EQ(inv.size(), 2);
    const QString customer = inv[0];
    // Fecha may come back as an ISO date-time or as text beginning with yyyy-MM-dd. The first form
    // that parses is used.
    const QDate from = QDateTime::fromString(inv[1], Qt::ISODate).date().isValid()
                           ? QDateTime::fromString(inv[1], Qt::ISODate).date()
                           : QDate::fromString(inv[1].left(10), QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(from.isValid()) << inv[1].toStdString();
    // Eight months from the earliest invoice date: the range given to report 6.
    const QDate to = from.addMonths(8);
    // The customer's invoice numbers in the range, ordered by date and then number. A quote in the
    // name is doubled for the SQL literal, and extra narrows the list by paid state.
    const auto keys = [&](const QString& extra) {
        QStringList out;
        for (const QStringList& r : rows(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Nombre = '%1' AND Fecha >= #%2# AND "
                                                        "Fecha <= #%3# %4 ORDER BY Fecha, ID_INGRESOS")
                                             .arg(QString(customer).replace(QLatin1Char('\''), QStringLiteral("''")),
                                                  from.toString(Qt::ISODate), to.toString(Qt::ISODate), extra)))
            out << r[0];
        return out;
    };
    const struct {
        const char* estado;
        const char* where;
    } states[] = {{"Todos", ""}, {"Pagados", "AND Pagado = true"}, {"Pendientes", "AND Pagado = false"}};
    for (const auto& st : states) {
        // Report 6 gets the range, the customer and one Estado value per pass.
        Result<PreparedReport> r = prepare(QStringLiteral("6"), {},
                                           {QStringLiteral("FechaInicial=") + from.toString(Qt::ISODate),
                                            QStringLiteral("FechaFinal=") + to.toString(Qt::ISODate),
                                            QStringLiteral("Cliente=") + customer, QStringLiteral("Estado=") + QString::fromLatin1(st.estado)});
        ASSERT_OK(r);
        // The list's Numero objects must print the same invoices in the same order.
        EXPECT_EQ(all(*r, QStringLiteral("Numero")), keys(QString::fromLatin1(st.where))) << st.estado;
    }

    // Every customer, supplier and product is in its list; a province narrows the list.
    const struct {
        const char* report;
        const char* sql;
        const char* object;
    } lists[] = {{"7", "SELECT ID_CLIENTES FROM CLIENTES ORDER BY Nombre", "Codigo"},
                 {"9", "SELECT ID_PROVEEDORES FROM PROVEEDORES ORDER BY Nombre", "Codigo"},
                 {"8", "SELECT ID_PRODUCTOS FROM PRODUCTOS ORDER BY ID_FAMILIAS, Nombre", "Codigo"}};
    // Reports 7, 9 and 8 list customers, suppliers and products. Each printed Codigo sequence must
    // equal the table's keys in the query's order.
    for (const auto& l : lists) {
        Result<PreparedReport> r = prepare(QString::fromLatin1(l.report));
        ASSERT_OK(r);
        QStringList expected;
        for (const QStringList& row : rows(QString::fromLatin1(l.sql)))
            expected << row[0];
        ASSERT_FALSE(expected.isEmpty()) << l.report;
        EXPECT_EQ(all(*r, QString::fromLatin1(l.object)), expected) << l.report;
    }
    // The alphabetically first province that is set, used as the Provincia parameter.
    const QString province = first(QStringLiteral("SELECT Provincia FROM CLIENTES WHERE Provincia <> '' ORDER BY Provincia"));
    Result<PreparedReport> some = prepare(QStringLiteral("7"), {}, {QStringLiteral("Provincia=") + province});
    ASSERT_OK(some);
    // Compared as texts, since the query returns the count as a string.
    EXPECT_EQ(QString::number(all(*some, QStringLiteral("Codigo")).size()),
              first(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE Provincia = '%1'").arg(province)));

    // The profit chart: sales less purchases of the range, month by month, to the cent.
    Result<PreparedReport> chart = prepare(QStringLiteral("5"));
    ASSERT_OK(chart);
    // Nz turns a NULL base into 0, so an invoice with an empty group still adds its other bases.
    const double sales = first(QStringLiteral("SELECT SUM(Nz(BaseImponible1, 0) + Nz(BaseImponible2, 0) + Nz(BaseImponible3, 0)) FROM INGRESOS")).toDouble();
    const double purchases = first(QStringLiteral("SELECT SUM(Nz(BaseImponible1, 0) + Nz(BaseImponible2, 0) + Nz(BaseImponible3, 0)) FROM GASTOS")).toDouble();
    // Each total must be printed exactly once, in money() form.
    EXPECT_EQ(all(*chart, QStringLiteral("TotalVentas")), QStringList{money(sales)});
    EXPECT_EQ(all(*chart, QStringLiteral("TotalCompras")), QStringList{money(purchases)});
    EXPECT_EQ(all(*chart, QStringLiteral("TotalBeneficio")), QStringList{money(sales - purchases)});
    // The chart draws at least one primitive named Barras.
    bool bars = false;
    for (const PreparedPage& p : chart->pages)
        for (const Primitive& prim : p.items)
            bars = bars || prim.objectName == QLatin1String("Barras");
    EXPECT_TRUE(bars);

    // Purchase documents with a parameter it does not have: refused.
    EXPECT_FALSE(prepare(QStringLiteral("11"), {}, {QStringLiteral("Cliente=x")}).ok());
    // 31/02 is not a date, so report 6 refuses the parameter.
    EXPECT_FALSE(prepare(QStringLiteral("6"), {}, {QStringLiteral("FechaInicial=31/02/2024")}).ok());
}

TEST_F(DemoCompany, ReceiptOfAnInvoiceShowsAmountPartiesAndAccount)
{
    // Only invoices whose customer has an account number; the first one by number is used.
    const QStringList inv = rows(QStringLiteral("SELECT INGRESOS.ID_INGRESOS, INGRESOS.TOTAL, CLIENTES.Nombre, CLIENTES.NIF, "
                                                "CLIENTES.NumeroCuenta, INGRESOS.NumeroCuenta FROM INGRESOS INNER JOIN CLIENTES ON CLIENTES.ID_CLIENTES = "
                                                "INGRESOS.ID_CLIENTES WHERE CLIENTES.NumeroCuenta <> '' ORDER BY INGRESOS.ID_INGRESOS"))
                                .value(0);
    ASSERT_EQ(inv.size(), 6);
    // Report 16 is the receipt, printed for that invoice's key.
    Result<PreparedReport> r = prepare(QStringLiteral("16"), inv[0]);
    ASSERT_OK(r);
    EXPECT_EQ(all(*r, QStringLiteral("Numero")), QStringList{inv[0]});
    EXPECT_EQ(all(*r, QStringLiteral("Importe")), QStringList{money(inv[1].toDouble()) + QStringLiteral(" €")});
    EXPECT_EQ(all(*r, QStringLiteral("ClienteNombre")), QStringList{inv[2]});
    EXPECT_TRUE(all(*r, QStringLiteral("ClienteDatos")).join(QLatin1Char(' ')).contains(inv[3]));
    // The account may be printed across several Cuenta objects. Joined and with its blanks
    // removed, it compares with the stored number.
    const QString iban = all(*r, QStringLiteral("Cuenta")).join(QString()).remove(QLatin1Char(' '));
    // The invoice's own account first, the customer's when the invoice has none.
    EXPECT_EQ(iban, QString(inv[5].trimmed().isEmpty() ? inv[4] : inv[5]).remove(QLatin1Char(' ')));
    EXPECT_EQ(all(*r, QStringLiteral("EmpresaNombre")), QStringList{m_dm.QueryConfiguracion().text(QStringLiteral("Nombre"))});
    // A key that has no invoice makes the receipt fail.
    EXPECT_FALSE(prepare(QStringLiteral("16"), QStringLiteral("NO-EXISTE")).ok());
}

TEST_F(DemoCompany, RichLineDescriptionsPrintTheirText)
{
#ifndef VELMORA_HAVE_RICHTEXT
    GTEST_SKIP() << "built without the RTF reader";
#endif
    const QString key = first(QStringLiteral("SELECT ID_PRESUPUESTOS FROM PRESUPUESTOS ORDER BY ID_PRESUPUESTOS DESC"));
    // A rich description longer than the plain column, a plain one beside it, and a
    // "rich" value that is plain text.
    QString longText;
    // Thirty words, so the rich text runs well past the plain column's 255 characters.
    for (int i = 1; i <= 30; ++i)
        longText += QStringLiteral(" palabra%1").arg(i);
    const struct {
        int position;
        const char* plain;
        QString rich;
    } lines[] = {
        {901, "Resumen", QStringLiteral("{\\rtf1\\ansi {\\b Mantenimiento} anual\\par Incluye visitas%1\\par}").arg(longText)},
        {902, "Sin formato", QString()},
        {903, "Texto llano", QStringLiteral("no es rtf")},
    };
    for (const auto& l : lines)
        ASSERT_OK(m_dm.connection()->execute(
            QStringLiteral("INSERT INTO PRESUPUESTOS_DATOS (ID_PRESUPUESTOS, Posicion, Descripcion, DescripcionRTF, Cantidad, Precio, "
                           "Descuento, IVA, Importe) VALUES (:k, :p, :d, :r, 1, 1, 0, 21, 1)"),
            {{QStringLiteral("k"), key},
             {QStringLiteral("p"), l.position},
             {QStringLiteral("d"), QString::fromUtf8(l.plain)},
             {QStringLiteral("r"), l.rich.isEmpty() ? QVariant() : QVariant(l.rich)}}));
    Result<PreparedReport> r = prepare(QStringLiteral("10"), key);
    ASSERT_OK(r);
    const QString printed = all(*r, QStringLiteral("LineaDescripcion")).join(QLatin1Char('\n'));
    EXPECT_TRUE(printed.contains(QStringLiteral("Mantenimiento anual"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("palabra30"))) << "the whole rich text, past the plain column's 255 characters";
    EXPECT_FALSE(printed.contains(QStringLiteral("Resumen")));
    EXPECT_FALSE(printed.contains(QStringLiteral("rtf1")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Sin formato")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Texto llano")));
    // The rich line prints formatted (its bold word), the others as plain lines; and its
    // object grew to the height of the formatted text.
    int rich = 0;
    // Only primitives that carry rich HTML are counted. The "no es rtf" value prints as plain
    // text, so exactly one primitive is rich.
    for (const PreparedPage& page : r->pages)
        for (const Primitive& p : page.items)
            if (p.objectName == QLatin1String("LineaDescripcion") && !p.richHtml.isEmpty()) {
                ++rich;
                EXPECT_TRUE(p.richHtml.contains(QStringLiteral("font-weight"))) << p.richHtml.toStdString();
                // The box, less its padding on both sides, must be tall enough for the HTML laid
                // out at that width. The 0.01 allows for rounding.
                EXPECT_GE(p.rect.height() + 0.01, richTextHeight(p.richHtml, p.font, p.rect.width() - 2 * p.padding));
            }
    EXPECT_EQ(rich, 1);
}

TEST_F(DemoCompany, ModelCopiedIntoEnglishPrintsTranslated)
{
    const QString key = first(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS"));
    // Models for every interface language, then English made the default, as the
    // settings window's change of language does.
    Result<QStringList> installed = installShippedModelsForAllLanguages(m_dm.sPath, false);
    // Copies the shipped models into each language's folder under Informes/Modelos.
    ASSERT_OK(installed);
    for (const char* language : {"English", "Català", "Deutsch", "Français", "中文", "日本語", "Español"})
        EXPECT_TRUE(QFileInfo::exists(resolvePath(m_dm.sPath, QStringLiteral("Informes/Modelos/%1/default/2.fr3").arg(QString::fromUtf8(language)))))
            << language;
    const QString english = resolvePath(m_dm.sPath, QStringLiteral("Informes/Modelos/English/default"));
    const QString spanish = resolvePath(m_dm.sPath, QStringLiteral("Informes/Modelos/Español/default"));
    // SetDefaultsReports copies a folder's templates into the active ones and returns the names of
    // the files it copied.
    EXPECT_TRUE(SetDefaultsReports(m_dm.sPath, english).contains(QStringLiteral("2.fr3")));
    Result<PreparedReport> r = prepare(QStringLiteral("2"), key);
    // Spanish is restored before the result is checked, so a failed assertion cannot leave the
    // shared company printing in English for the tests that follow.
    SetDefaultsReports(m_dm.sPath, spanish);
    ASSERT_OK(r);
    // Texts fixed in the template come out in English, while values from the data (Numero) do not
    // change.
    EXPECT_EQ(all(*r, QStringLiteral("Titulo")), QStringList{QStringLiteral("INVOICE")});
    EXPECT_EQ(all(*r, QStringLiteral("Cabecera1")), QStringList{QStringLiteral("Description")});
    EXPECT_EQ(all(*r, QStringLiteral("TerceroTitulo")), QStringList{QStringLiteral("CUSTOMER")});
    EXPECT_EQ(all(*r, QStringLiteral("PiePagina")), QStringList{QStringLiteral("Page 1 of 1")});
    EXPECT_EQ(all(*r, QStringLiteral("Numero")), QStringList{key}); // data is never translated
    // Back in Spanish.
    Result<PreparedReport> again = prepare(QStringLiteral("2"), key);
    ASSERT_OK(again);
    EXPECT_EQ(all(*again, QStringLiteral("Cabecera1")), QStringList{QStringLiteral("Descripción")});
}

TEST_F(DemoCompany, ExportedSalesInvoicesAreSignedWhenACertificateIsSet)
{
    const QString key = first(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS"));
    const QString quote = first(QStringLiteral("SELECT ID_PRESUPUESTOS FROM PRESUPUESTOS ORDER BY ID_PRESUPUESTOS"));
    // The folder where the signing library is looked for; every export below passes it to the
    // exporter.
    const QStringList libs{QStringLiteral(VELMORA_SIGNING_LIB_DIR)};
    const auto exportPdf = [&](DataModuleMain& dm, const QString& report, const QString& k, const QString& file) {
        ExportJob job;
        job.report = report;
        job.key = k;
        job.output = out(file);
        job.signingLibraryDirs = libs;
        return ReportExporter(dm).run(job);
    };
    // Without a certificate: a plain PDF and no attempt.
    Result<ExportOutcome> plain = exportPdf(m_dm, QStringLiteral("2"), key, QStringLiteral("sin-firma.pdf"));
    ASSERT_OK(plain);
    // With no FirmaCertificado set, the exporter does not try to sign.
    EXPECT_FALSE(plain->signing.attempted);

    // The rest needs openssl to make a certificate and the built libqPDF to sign with. Without
    // either, the test stops here, after the unsigned case.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl not installed";
    if (!QFileInfo::exists(QStringLiteral(VELMORA_SIGNING_LIB_DIR "/libqPDF.so.1")))
        GTEST_SKIP() << "libqPDF not built";
    const QString keyPem = out(QStringLiteral("k.pem")), certPem = out(QStringLiteral("c.pem")), p12 = out(QStringLiteral("c.p12"));
    QProcess ssl;
    // A self-signed RSA certificate valid for two days, with an unencrypted key. The next call
    // packs the key and the certificate into a PKCS#12 file protected by "clave".
    ssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                         QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPem, QStringLiteral("-out"), certPem,
                                         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Velmora prueba")});
    ssl.waitForFinished(60000);
    ASSERT_EQ(ssl.exitCode(), 0) << ssl.readAllStandardError().toStdString();
    ssl.start(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), keyPem,
                                         QStringLiteral("-in"), certPem, QStringLiteral("-out"), p12, QStringLiteral("-passout"),
                                         QStringLiteral("pass:clave")});
    ssl.waitForFinished(60000);
    ASSERT_EQ(ssl.exitCode(), 0) << ssl.readAllStandardError().toStdString();

    const auto configure = [&](const QString& password) {
        return m_dm.QueryConfiguracion().post({{QStringLiteral("FirmaCertificado"), p12},
                                               {QStringLiteral("FirmaCertificadoPassword"), password},
                                               {QStringLiteral("FirmaRazon"), QStringLiteral("Factura emitida")}});
    };
    // The right password, so the invoice exported next must come out signed.
    ASSERT_OK(configure(QStringLiteral("clave")));
    const auto signedPdf = [](const QString& path) {
        QFile f(path);
        // A signed PDF carries a /ByteRange entry in its signature dictionary, and an unsigned one
        // has none.
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("/ByteRange");
    };
    Result<ExportOutcome> invoice = exportPdf(m_dm, QStringLiteral("2"), key, QStringLiteral("firmada.pdf"));
    ASSERT_OK(invoice);
    EXPECT_TRUE(invoice->signing.signedOk()) << invoice->signing.report.text.toStdString();
    EXPECT_TRUE(signedPdf(out(QStringLiteral("firmada.pdf"))));
    // A quote is never signed; a refused signature leaves the unsigned PDF in place.
    Result<ExportOutcome> q = exportPdf(m_dm, QStringLiteral("10"), quote, QStringLiteral("presupuesto.pdf"));
    ASSERT_OK(q);
    EXPECT_FALSE(q->signing.attempted);
    EXPECT_FALSE(signedPdf(out(QStringLiteral("presupuesto.pdf"))));
    // A wrong certificate password. The export still succeeds, and the signing attempt reports the
    // code checked below.
    ASSERT_OK(configure(QStringLiteral("equivocada")));
    Result<ExportOutcome> refused = exportPdf(m_dm, QStringLiteral("2"), key, QStringLiteral("rechazada.pdf"));
    ASSERT_OK(refused);
    EXPECT_TRUE(refused->signing.attempted);
    EXPECT_EQ(refused->signing.report.code, 7) << refused->signing.report.text.toStdString();
    // The PDF was still written, without a signature.
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("rechazada.pdf"))).size() > 0);
    EXPECT_FALSE(signedPdf(out(QStringLiteral("rechazada.pdf"))));
    ASSERT_OK(configure(QString()));
}

TEST(TemplateTranslation, HeadingsKeepTheirCapitals)
{
    const struct {
        const char* source;
        const char* translated;
        const char* expected;
    } cases[] = {
        {"PROVEEDOR", "supplier", "SUPPLIER"},
        {"Proveedor", "supplier", "Supplier"},
        {"Factura [<frxDBDataset2.\"Numero\">]", "invoice [<frxDBDataset2.\"Numero\">]", "Invoice [<frxDBDataset2.\"Numero\">]"},
        {"TOTAL [SUM(x)]", "total [SUM(x)]", "TOTAL [SUM(x)]"},
        {"nota", "note", "note"},
        {"IVA %", "增值税 %", "增值税 %"},
        {"[Page#] de [TotalPages#]", "[Page#] of [TotalPages#]", "[Page#] of [TotalPages#]"},
    };
    // keepCapitals applies the source's capitals to the translation. An all-capital source makes
    // it all capitals, a capitalised source capitalises its first letter, and a lower-case source
    // leaves it as is. Bracketed expressions pass through, and a translation with no Latin letters
    // is unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(keepCapitals(QString::fromUtf8(c.source), QString::fromUtf8(c.translated)), QString::fromUtf8(c.expected)) << c.source;
}

// The report files of a company (templates and parameter definitions), each with a
// digest of its content, to tell whether anything under the data folder was written.
QStringList reportFiles(const QString& folder)
{
    // Each entry is the path relative to folder, a blank, and the SHA-1 of the content. Sorting
    // makes two listings comparable whatever order the iterator walks in.
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.fr3"), QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        files << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
    }
    files.sort();
    return files;
}

TEST_F(DemoCompany, MistypedReportNameChangesNothingOnDisk)
{
    // The user's own invoice layout.
    const QString invoice = resolvePath(s_company, QStringLiteral("INFORMES/2.fr3"));
    {
        // The inner scope closes the file before the edited template is read.
        QFile f(invoice);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        f.close();
        // The shipped template must contain FACTURA. Renaming it makes this company's own layout
        // recognisable in the output.
        ASSERT_TRUE(xml.contains(">FACTURA<"));
        xml.replace(">FACTURA<", ">MI FACTURA<");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    }
    const QStringList before = reportFiles(s_company);
    const QString pdf = out(QStringLiteral("no-existe.pdf"));
    // An unknown number, a report title instead of a number, and the report command: all three
    // must be refused in the same way.
    const QStringList runs[] = {
        {QStringLiteral("export"), s_company, QStringLiteral("22"), QStringLiteral("pdf"), pdf},
        {QStringLiteral("export"), s_company, QStringLiteral("Lista de clientes"), QStringLiteral("pdf"), pdf},
        {QStringLiteral("report"), s_company, QStringLiteral("22"), QStringLiteral("--out"), pdf},
    };
    for (const QStringList& args : runs) {
        const CliRun r = runCli(args);
        EXPECT_NE(r.code, 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("No existe el informe seleccionado."))) << r.err.toStdString();
    }
    // The listings are compared joined, so a failure shows every changed file with its digest.
    EXPECT_EQ(reportFiles(s_company).join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    const QString key = first(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS"));
    Result<PreparedReport> mine = prepare(QStringLiteral("2"), key);
    ASSERT_OK(mine);
    // The edited layout is still the one used, so nothing copied a shipped template over it.
    EXPECT_EQ(all(*mine, QStringLiteral("Titulo")), QStringList{QStringLiteral("MI FACTURA")});
}

// Makes each interface language's default templates the company's active ones in turn
// (as a change of language does) and hands every report they hold to `print`, the
// blank template of a new user report included; Spanish is active again afterwards.
void forEveryLanguageAndReport(const QString& company, const std::function<void(const QString& report)>& print)
{
    // Each language listed by languages() has its default folder made active in turn.
    for (const LanguageInfo& language : languages()) {
        const QString defaults = resolvePath(company, QStringLiteral("Informes/Modelos/%1/default").arg(language.configName));
        const QStringList copied = SetDefaultsReports(company, defaults);
        // Fewer than 11 copied files means that language's folder lacks shipped templates.
        ASSERT_GE(copied.size(), 11) << language.configName.toStdString();
        // The blank template is passed by its path. Every other report is passed as the kind that
        // reportKind takes from the copied file name.
        QStringList reports = {resolvePath(company, QStringLiteral("blank.fr3"))};
        for (const QString& f : copied)
            reports << reportKind(f);
        for (const QString& report : reports) {
            SCOPED_TRACE((language.configName + QLatin1Char('/') + report).toStdString());
            print(report);
        }
    }
    SetDefaultsReports(company, resolvePath(company, QStringLiteral("Informes/Modelos/Español/default")));
}

// A Latin letter or a digit: a line broken between two of them broke a word (Chinese
// and Japanese break between any two characters).
bool wordCharacter(QChar c) { return c.isDigit() || (c.isLetter() && c.script() == QChar::Script_Latin); }

// Whether a line needs a character that no installed font has (printed as a box).
bool printsMissingGlyphs(const QString& line, const FontSpec& font)
{
    // The line is laid out in the font the primitive prints with. Glyph index 0, a font's
    // missing-glyph glyph, marks a character it cannot show.
    QTextLayout layout(line, makeFont(font));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return true;
    return false;
}

// What is wrong with how the texts of a page are laid out, one line per fault (empty
// when nothing is): two texts whose painted lines run into each other, a line wider
// than its box (cut on paper that clips, spilling over elsewhere), lines painted
// below their box, a word broken in two because its box is too narrow for it, a
// character no font can print.
QString layoutFaults(const PreparedPage& page)
{
    // Differences of 0.05 mm or less are treated as rounding, not faults.
    constexpr double kTolerance = 0.05; // mm
    // A text primitive and the rectangles its lines cover on the page.
    struct Painted {
        const Primitive* p;
        std::vector<QRectF> lines;
    };
    std::vector<Painted> texts;
    QStringList faults;
    // Names a text in a fault line: band, object and the first 40 characters of the text.
    const auto name = [](const Primitive& p) {
        return (p.bandName + QLatin1Char('.') + p.objectName + QStringLiteral(" «") + p.text.left(40) + QStringLiteral("»"));
    };
    for (const Primitive& p : page.items) {
        // Only text primitives with something to print are checked.
        if (p.kind != PrimitiveKind::Text || p.text.trimmed().isEmpty())
            continue;
        Painted t{&p, {}};
        const QRectF inner = p.rect.adjusted(p.padding, p.padding, -p.padding, -p.padding);
        // A rich text is painted clipped to its inner box, so the whole box counts as one of its
        // lines.
        if (!p.richHtml.isEmpty())
            t.lines.push_back(inner); // painted clipped to its box
        for (const PaintedLine& l : paintedLines(p))
            t.lines.push_back(l.rect);
        // Each line is checked on its own, so a text with several bad lines repeats the fault;
        // removeDuplicates collapses the repeats.
        for (const QString& line : p.lines)
            if (printsMissingGlyphs(line, p.font))
                faults << QStringLiteral("%1 has characters no installed font has").arg(name(p));
        for (qsizetype i = 0; i + 1 < p.lines.size(); ++i) {
            const QString& a = p.lines[i];
            const QString& b = p.lines[i + 1];
            // A word was broken when one line ends and the next begins with a Latin letter or a
            // digit, and the two lines joined appear in the text. For example, lines "Mante" and
            // "nimiento" of "Mantenimiento".
            if (!a.isEmpty() && !b.isEmpty() && wordCharacter(a.back()) && wordCharacter(b.front()) && p.text.contains(a + b))
                faults << QStringLiteral("%1 breaks a word after «%2»").arg(name(p), a);
        }
        for (const QRectF& l : t.lines) {
            // Wider than the box less its padding.
            if (l.width() > inner.width() + kTolerance)
                faults << QStringLiteral("%1 is %2 mm wide in a box of %3 mm").arg(name(p)).arg(l.width(), 0, 'f', 1).arg(inner.width(), 0, 'f', 1);
            // Checked against the outer box, so painting into the padding is allowed.
            if (l.bottom() > p.rect.bottom() + kTolerance)
                faults << QStringLiteral("%1 runs %2 mm below its box").arg(name(p)).arg(l.bottom() - p.rect.bottom(), 0, 'f', 1);
        }
        texts.push_back(std::move(t));
    }
    // Lines of the same text are never compared with each other. Two texts collide only when some
    // pair of their lines overlaps by more than the tolerance both across and down, so boxes that
    // merely touch pass.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            for (const QRectF& a : texts[i].lines)
                for (const QRectF& b : texts[j].lines) {
                    const QRectF both = a.intersected(b);
                    if (both.width() > kTolerance && both.height() > kTolerance)
                        faults << QStringLiteral("%1 runs into %2").arg(name(*texts[i].p), name(*texts[j].p));
                }
    faults.removeDuplicates();
    return faults.join(QLatin1Char('\n'));
}

// A company whose settings, parties and documents hold nothing a user may leave empty:
// a document is its number, date, party and total.
class EmptyColumnsCompany : public ::testing::Test {
protected:
    // Each test gets a new company of its own (init without --demo), so changes made here never
    // reach other tests.
    void SetUp() override
    {
        if (cli().isEmpty())
            GTEST_SKIP() << "velmora-cli not built";
        m_company = m_dir.filePath(QStringLiteral("vacia"));
        const CliRun init = runCli({QStringLiteral("init"), m_company});
        ASSERT_EQ(init.code, 0) << init.err.toStdString();
        const IniFile cfg = IniFile::load(QDir(m_company).filePath(QStringLiteral("cfg.ini")));
        m_dm.sPath = m_company;
        ASSERT_OK(m_dm.openConnection(cfg.value(QStringLiteral("Server"), QStringLiteral("ConnectionString"))));
        Database& db = *m_dm.connection();
        // A date literal for today, in the # form the document inserts use.
        const QString date = QStringLiteral("#%1#").arg(QDate::currentDate().toString(Qt::ISODate));
        for (const char* sql : {"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Cliente Uno')",
                                "INSERT INTO PROVEEDORES (ID_PROVEEDORES, Nombre) VALUES ('001', 'Proveedor Uno')",
                                "INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre) VALUES ('001', 'Producto Uno')"})
            ASSERT_OK(db.execute(QString::fromUtf8(sql)));
        const struct {
            const char* table;
            const char* party;
        } documents[] = {{"INGRESOS", "ID_CLIENTES"}, {"GASTOS", "ID_PROVEEDORES"}, {"PRESUPUESTOS", "ID_CLIENTES"}};
        for (const auto& d : documents) {
            const QString table = QString::fromLatin1(d.table);
            const QString party = QString::fromLatin1(d.party);
            // One document D1 in each table, for customer or supplier 001, with a total of 121.
            ASSERT_OK(db.execute(QStringLiteral("INSERT INTO %1 (ID_%1, Fecha, %2, Nombre, TOTAL) VALUES ('D1', %3, '001', 'Tercero Uno', 121)")
                                     .arg(table, party, date)));
            // m_keep maps each table to the columns that keep their values.
            m_keep.insert(table, {QStringLiteral("ID_") + table, QStringLiteral("Fecha"), party, QStringLiteral("Nombre"),
                                  QStringLiteral("TOTAL")});
        }
        m_keep.insert(QStringLiteral("CLIENTES"), {QStringLiteral("ID_CLIENTES"), QStringLiteral("Nombre")});
        m_keep.insert(QStringLiteral("PROVEEDORES"), {QStringLiteral("ID_PROVEEDORES"), QStringLiteral("Nombre")});
        m_keep.insert(QStringLiteral("PRODUCTOS"), {QStringLiteral("ID_PRODUCTOS"), QStringLiteral("Nombre")});
        // No column of the configuration record is kept.
        m_keep.insert(QStringLiteral("configuracion"), {});
        // Every other column that may be left empty is.
        for (auto it = m_keep.begin(); it != m_keep.end(); ++it) {
            // tableName gives the key's table name in the schema. An unknown key fails the setup.
            const QString table = db.schema().tableName(it.key());
            ASSERT_FALSE(table.isEmpty()) << it.key().toStdString();
            // Key columns, NOT NULL columns and kept columns (compared without case) keep their
            // values. Every other column of every row is set to NULL.
            for (const sql::ColumnInfo& c : db.schema().columns(table))
                if (!c.primaryKey && !c.notNull && !it.value().contains(c.name, Qt::CaseInsensitive))
                    ASSERT_OK(db.execute(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table, c.name)));
        }
        // The configuration record and the translations are opened only now, so they read the
        // emptied values.
        ASSERT_OK(m_dm.QueryConfiguracion().open(db));
        ASSERT_OK(m_dm.openTranslations(m_dm.dataFile(QStringLiteral("idioma.mdb"))));
    }

    // A report of the company, a document kind printing its one document.
    Result<PreparedReport> prepare(const QString& report)
    {
        ExportJob job;
        job.report = report;
        // A document kind prints the one document D1. Other reports get no key.
        if (!documentTableForKind(report).isEmpty())
            job.key = QStringLiteral("D1");
        return ReportExporter(m_dm).prepare(job);
    }

    QTemporaryDir m_dir;
    QString m_company;
    QMap<QString, QStringList> m_keep;
    DataModuleMain m_dm;
};

// Every shipped template, in every interface language, prints such a document, list or
// receipt, and leaves its empty places empty: no "0" standing for an empty text, no
// label or separator left without its value.
TEST_F(EmptyColumnsCompany, EveryShippedTemplatePrintsEmptyPlacesEmpty)
{
    // Separators and labels left alone at either end of a line, or with nothing between.
    static const QRegularExpression stray(QStringLiteral(R"(^[\s()·,;:/|-]+$|\(\s*\)|^[·,;:)/|]|[·,;:(/|：]$)"));
    const auto dynamicObjects = [](const QString& file) {
        // For each text object whose text has expressions: true when it has a format, since a
        // printed "0" is then a value and not an empty text.
        QHash<QString, bool> numeric; // object name -> prints a number format
        Result<ReportTemplate> tpl = loadTemplate(file);
        EXPECT_TRUE(tpl.ok()) << file.toStdString();
        if (tpl)
            for (const Band& b : tpl->bands)
                for (const ReportObject& o : b.objects)
                    if (o.kind == ObjectKind::Text && hasExpressions(o.text))
                        numeric.insert(o.name, !o.format.isEmpty() || o.formatKind != FormatKind::Auto);
        return numeric;
    };
    forEveryLanguageAndReport(m_company, [&](const QString& report) {
        Result<PreparedReport> pages = prepare(report);
        ASSERT_OK(pages);
        ASSERT_GE(pages->pageCount(), 1);
        // The blank template arrives as a path. A report kind is mapped to its template file.
        const QString file = report.endsWith(QStringLiteral(".fr3")) ? report : templateFile(m_company, report);
        const QHash<QString, bool> dynamic = dynamicObjects(file);
        for (const PreparedPage& page : pages->pages)
            for (const Primitive& p : page.items) {
                // Static labels are skipped; only objects filled from data are checked.
                if (p.kind != PrimitiveKind::Text || !dynamic.contains(p.objectName))
                    continue;
                for (const QString& line : p.lines) {
                    const QString t = line.trimmed();
                    EXPECT_FALSE(t == QLatin1String("0") && !dynamic.value(p.objectName)) << p.objectName.toStdString();
                    // stray matches a line made only of blanks, parentheses and separators, an
                    // empty pair of parentheses, a line beginning with one of · , ; : ) / |, or a
                    // line ending with one of · , ; : ( / | or the full-width colon.
                    EXPECT_FALSE(t.contains(stray)) << p.objectName.toStdString() << ": «" << line.toStdString() << "»";
                }
            }
    });
}

TEST_F(EmptyColumnsCompany, EveryShippedTemplateLaysItsTextsOutApart)
{
    // Names as long as companies register them, with an address below: they wrap in
    // their own columns and push the address down.
    const QString company = QStringLiteral("Construcciones, Reformas y Mantenimientos Integrales del Mediterráneo, S.L.");
    const QString party = QStringLiteral("Asociación de Comerciantes y Hosteleros del Casco Antiguo de Villanueva, S.L.U.");
    const QString address = QStringLiteral("Calle Mayor, 1");
    // The long company name and address go into the configuration. The long party name, with the
    // same address, goes into every party and document table.
    ASSERT_OK(m_dm.QueryConfiguracion().post({{QStringLiteral("Nombre"), company}, {QStringLiteral("Direccion"), address}}));
    for (const char* table : {"CLIENTES", "PROVEEDORES", "INGRESOS", "GASTOS", "PRESUPUESTOS"})
        ASSERT_OK(m_dm.connection()->execute(QStringLiteral("UPDATE %1 SET Nombre = :n, Direccion = :d").arg(QString::fromLatin1(table)),
                                             {{QStringLiteral("n"), party}, {QStringLiteral("d"), address}}));
    forEveryLanguageAndReport(m_company, [&](const QString& report) {
        Result<PreparedReport> pages = prepare(report);
        ASSERT_OK(pages);
        for (int i = 0; i < pages->pageCount(); ++i) {
            // Every page of every report must give an empty fault list.
            const QString faults = layoutFaults(pages->pages[size_t(i)]);
            EXPECT_TRUE(faults.isEmpty()) << "page " << i + 1 << ":\n" << faults.toStdString();
        }
    });
}

// Every shipped template, in every language, prints each document, receipt and list of
// the demo company with no text running into another or out of its box.
TEST_F(DemoCompany, EveryShippedTemplateLaysItsTextsOutApart)
{
    // Each document table's keys, so every document kind prints every document of the demo.
    QHash<QString, QStringList> keys; // document table -> every key
    for (const char* table : {"INGRESOS", "GASTOS", "PRESUPUESTOS"})
        for (const QStringList& row : rows(QStringLiteral("SELECT ID_%1 FROM %1 ORDER BY ID_%1").arg(QString::fromLatin1(table))))
            keys[QString::fromLatin1(table)] << row[0];
    forEveryLanguageAndReport(s_company, [&](const QString& report) {
        const QString table = documentTableForKind(report);
        // A report without a document table runs once, with no key. A document kind runs once per
        // document of its table.
        const QStringList documents = table.isEmpty() ? QStringList{QString()} : keys.value(table);
        // A document kind whose table had no rows would check nothing, so that case fails instead.
        ASSERT_FALSE(documents.isEmpty()) << table.toStdString();
        for (const QString& key : documents) {
            Result<PreparedReport> pages = prepare(report, key);
            ASSERT_OK(pages);
            for (int i = 0; i < pages->pageCount(); ++i) {
                const QString faults = layoutFaults(pages->pages[size_t(i)]);
                EXPECT_TRUE(faults.isEmpty()) << key.toStdString() << " page " << i + 1 << ":\n" << faults.toStdString();
            }
        }
    });
}

// Every text a shipped template or parameter definition shows has a translation row
// filled in for every language, so a model copied into any language folder prints
// nothing in Spanish.
TEST(TemplateTranslation, EveryShippedTextHasARow)
{
    Result<QList<IdiomaRow>> rows = builtinIdiomaRows();
    ASSERT_OK(rows);
    // Rows keyed by their case-folded native text; the first row for a text wins.
    QHash<QString, QStringList> byNative;
    for (const IdiomaRow& r : *rows)
        if (!byNative.contains(r.native.toCaseFolded()))
            byNative.insert(r.native.toCaseFolded(), r.texts);
    // Bracketed expressions are removed before deciding whether a text needs translating.
    static const QRegularExpression expression(QStringLiteral("\\[[^\\]]*\\]"));
    // Any letter: a word character that is neither a digit nor an underscore.
    static const QRegularExpression letter(QStringLiteral("[^\\W\\d_]"));
    // The lookup drops one leading blank and one trailing colon, so "Total:" and " Total" both
    // find the row of "Total".
    const auto lookupKey = [](QString t) {
        if (t.startsWith(QLatin1Char(' ')))
            t.remove(0, 1);
        if (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        return t;
    };
    QStringList missing;
    const auto check = [&](const QString& text, const QString& where) {
        // A text with no letter outside brackets, such as "[Page#]" or "%", needs no row.
        if (!QString(text).remove(expression).contains(letter))
            return;
        const QStringList texts = byNative.value(lookupKey(text).toCaseFolded());
        // A row counts as filled when it has at least seven texts and the second to the seventh
        // are non-empty. The first is not checked.
        bool filled = texts.size() >= 7;
        for (int i = 1; filled && i < 7; ++i)
            filled = !texts[i].isEmpty();
        if (!filled)
            missing << where + QStringLiteral(": ") + text;
    };
    const QDir shipped(shippedReportsFolder());
    for (const QFileInfo& fi : shipped.entryInfoList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
        Result<ReportTemplate> tpl = loadTemplate(fi.absoluteFilePath());
        ASSERT_OK(tpl);
        // CR LF pairs are removed first, so a multi-line text needs a row for its joined form.
        for (const Band& b : tpl->bands)
            for (const ReportObject& o : b.objects)
                if (o.kind == ObjectKind::Text)
                    check(QString(o.text).remove(QStringLiteral("\r\n")), fi.fileName() + QLatin1Char('/') + o.name);
    }
    for (const QFileInfo& fi : shipped.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        Result<QList<ParameterLine>> lines = loadParameterDefinition(fi.absoluteFilePath());
        ASSERT_OK(lines);
        for (const ParameterLine& l : *lines) {
            check(l.label(), fi.fileName());
            check(l.header(), fi.fileName());
            // Choice texts are checked only for parameters whose choices are localized.
            if (l.localizeChoices())
                for (const QString& c : l.choices())
                    check(c, fi.fileName());
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

} // namespace
