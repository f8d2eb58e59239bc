// The document session: numbers by kind and series, the defaults of a new document,
// the party and product fills, line positions, corrective invoices, quotes invoiced,
// copies, instalments, and saving (renumbering a number taken meanwhile; a failed save
// leaves the database and the document as they were).

#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "documents/document_script_file.h"
#include "documents/document_session.h"
#include "documents/script_functions.h"
#include "tests/documents/document_company.h"
#include "tests/support/result_assert.h"

#include <QFile>
#include <QSqlQuery>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::documents;
using namespace velmora::test;

namespace {

QVariant value(recordset::RecordSet& set, const char* column)
{
    // An unknown column gives an invalid QVariant instead of failing, so a misnamed column shows
    // up as a mismatched expectation.
    recordset::Field* f = set.findField(QString::fromLatin1(column));
    return f ? f->value() : QVariant();
}

// A stored sales invoice with one line per description, at the given positions.
void storeInvoice(DocumentCompany& c, const QString& key, const QStringList& descriptions, const QList<int>& positions)
{
    // The header is the bare minimum for a stored sales invoice: customer 000001, not corrective,
    // not paid.
    c.exec(QStringLiteral("INSERT INTO INGRESOS (ID_INGRESOS, Fecha, ID_CLIENTES, Rectificativa, Pagado) "
                          "VALUES (:K, #2024-06-01#, '000001', false, false)"),
           {{QStringLiteral("K"), key}});
    // Each line is 1 × 10 at 21 % with Importe 10, so lines differ only in description and
    // position; positions.value(i) gives 0 when fewer positions than descriptions are passed, the
    // same as a line stored without position.
    for (int i = 0; i < descriptions.size(); ++i)
        c.exec(QStringLiteral("INSERT INTO INGRESOS_DATOS (ID_INGRESOS, Posicion, Descripcion, Cantidad, Precio, IVA, "
                              "Importe) VALUES (:K, :P, :D, 1, 10, 21, 10)"),
               {{QStringLiteral("K"), key}, {QStringLiteral("P"), positions.value(i)}, {QStringLiteral("D"), descriptions[i]}});
}

// Descriptions in position order, and the positions, as stored.
QPair<QStringList, QList<int>> storedLines(DocumentCompany& c, const QString& key)
{
    QPair<QStringList, QList<int>> out;
    auto q = c.db().select(
        QStringLiteral("SELECT Descripcion, Posicion FROM INGRESOS_DATOS WHERE ID_INGRESOS = :K ORDER BY Posicion"),
        {{QStringLiteral("K"), key}});
    EXPECT_TRUE(q.ok());
    // A failed select is recorded once and leaves both lists empty.
    while (q.ok() && q->next()) {
        out.first << q->value(0).toString();
        out.second << q->value(1).toInt();
    }
    return out;
}

// A customer known to the tests.
void storeCustomer(DocumentCompany& c)
{
    // The account number is stored lowercase on purpose: the party fill test expects it back
    // uppercase. Payment method 08 is the one the tests expect to split a total into three
    // instalments.
    c.exec(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Direccion, CodigoPostal, Ciudad, Provincia, NIF, "
                          "ID_FORMAS_PAGO, NumeroCuenta, BIC) VALUES ('000001', 'Ferretería l''Àngel', 'Major, 1', "
                          "'08001', 'Barcelona', 'Barcelona', 'B12345678', '08', 'es9121000418450200051332', "
                          "'CAIXESBBXXX')"));
    // A price with three decimals, so the line total in the fill test has to be rounded.
    c.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Descripcion, Precio, IVA) "
                          "VALUES ('P1', 'Tornillo', 'Tornillo de 5 mm', 0.155, 21)"));
}

Status addLine(DocumentSession& s, const QString& description, double quantity = 1, double price = 10, double vat = 21)
{
    // Each step stops at the first failure and returns its status; a line that fails midway stays
    // appended but unposted.
    if (Status e = s.appendLine(); !e)
        return e;
    const QList<QPair<QString, QVariant>> values{{QStringLiteral("Descripcion"), description},
                                                 {QStringLiteral("Cantidad"), quantity},
                                                 {QStringLiteral("Precio"), price},
                                                 {QStringLiteral("IVA"), vat}};
    for (const auto& [column, v] : values)
        if (Status e = s.setLineValue(column, v); !e)
            return e;
    return s.postLine();
}

// ---------------------------------------------------------------- numbers

struct NumberCase {
    // Becomes the test name, with every run of characters other than letters and digits turned
    // into one underscore.
    const char* name;
    const char* series;  // configuracion.Series
    // Inserted into the kind's own table and key column before the session starts, so the counter
    // sees it.
    const char* stored;  // a number already stored in the kind's table, or none
    DocumentKind kind;
    const char* chosen;  // series picked in the editor, or none (the first)
    bool corrective;
    // Two-digit year, the kind's letter, the series and a five-digit counter; checked both before
    // and after saving.
    const char* expected;
};

// The year 24 comes from kDocumentsToday. Sales use F, corrective invoices R, purchases G and
// quotes P, while a scheduled template carries the series alone. The count follows the whole
// prefix: with 24FA00003 stored, series A continues at 24FA00004 but series B and the letter F
// alone start at 00001.
const NumberCase kNumbers[] = {
    {"no series: the kind's letter alone", "", nullptr, DocumentKind::Sale, nullptr, false, "24F00001"},
    // 24FA00003 belongs to series A: without series the count is the letter's own.
    {"a longer prefix is another series", "", "24FA00003", DocumentKind::Sale, nullptr, false, "24F00001"},
    {"the first series", "A\r\nB", "24FA00003", DocumentKind::Sale, nullptr, false, "24FA00004"},
    {"another series picked", "A\r\nB", "24FA00003", DocumentKind::Sale, "B", false, "24FB00001"},
    {"a corrective invoice by hand", "A", "24FA00003", DocumentKind::Sale, nullptr, true, "24RA00001"},
    {"a corrective invoice without series", "", nullptr, DocumentKind::Sale, nullptr, true, "24R00001"},
    {"a purchase invoice", "A", nullptr, DocumentKind::Purchase, nullptr, false, "24GA00001"},
    {"a quote", "A", "24PA00009", DocumentKind::Quote, nullptr, false, "24PA00010"},
    {"a scheduled template takes the series alone", "A", nullptr, DocumentKind::Scheduled, nullptr, false, "24A00001"},
};

class DocumentNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DocumentNumbers, NewDocumentsAreNumberedByKindAndSeries)
{
    const NumberCase& n = GetParam();
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    // Written even when empty, so each case starts from a known list; series are separated by CRLF
    // here and by LF in later tests, and both are read as separate series.
    company.configure(QStringLiteral("Series"), QString::fromLatin1(n.series));
    const DocumentDescriptor& d = descriptorOf(n.kind);
    if (n.stored)
        company.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:K)").arg(d.table, d.key),
                     {{QStringLiteral("K"), QString::fromLatin1(n.stored)}});
    auto session = company.session(n.kind);
    // newDocument proposes the number of the first series; the optional series and corrective flag
    // below change it before it is read.
    ASSERT_OK(session->newDocument());
    if (n.chosen)
        ASSERT_OK(session->setSeries(QString::fromLatin1(n.chosen)));
    if (n.corrective)
        ASSERT_OK(session->setCorrective(true));
    EXPECT_EQ(session->number(), QString::fromLatin1(n.expected));
    auto saved = session->save();
    ASSERT_OK(saved);
    EXPECT_EQ(saved->number, QString::fromLatin1(n.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentNumbers, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(DocumentSession, UncheckingCorrectiveAndChangingSeriesRenumber)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    company.configure(QStringLiteral("Series"), QStringLiteral("A\nB"));
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->newDocument());
    EXPECT_EQ(session->series(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // Writing the header field renumbers the same way setCorrective does: 24FA00001 becomes
    // 24RA00001.
    ASSERT_OK(session->setHeaderValue(QStringLiteral("Rectificativa"), true));  // the check box
    EXPECT_EQ(session->number(), QStringLiteral("24RA00001"));
    ASSERT_OK(session->setSeries(QStringLiteral("B")));
    EXPECT_EQ(session->number(), QStringLiteral("24RB00001"));
    ASSERT_OK(session->setHeaderValue(QStringLiteral("Rectificativa"), false));
    // Unticking goes back to F while keeping the series picked, B.
    EXPECT_EQ(session->number(), QStringLiteral("24FB00001"));
    // Only a new sales invoice is marked by hand.
    ASSERT_OK(session->save());
    // Once saved the document is no longer new, so marking it corrective by hand is refused.
    EXPECT_FALSE(session->setCorrective(true).ok());
}

TEST(DocumentSession, ANumberTakenMeanwhileIsReplacedWhenSaving)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    // Both sessions propose 24FA00001 because neither has saved yet; the second saves it first, so
    // the first one must move to 24FA00002 and take its two lines along.
    auto first = company.session(DocumentKind::Sale);
    auto second = company.session(DocumentKind::Sale);
    ASSERT_OK(first->newDocument());
    ASSERT_OK(addLine(*first, QStringLiteral("uno")));
    ASSERT_OK(addLine(*first, QStringLiteral("dos")));
    ASSERT_OK(second->newDocument());
    EXPECT_EQ(first->number(), second->number());
    ASSERT_OK(second->save());

    QStringList renumbered;
    // Connected after the second session saved, so only the first session's change is recorded,
    // written as from>to.
    QObject::connect(first.get(), &DocumentSession::renumbered,
                     [&](const QString& from, const QString& to) { renumbered << from + QStringLiteral(">") + to; });
    auto saved = first->save();
    ASSERT_OK(saved);
    EXPECT_EQ(saved->proposed, QStringLiteral("24FA00001"));
    EXPECT_EQ(saved->number, QStringLiteral("24FA00002"));
    EXPECT_TRUE(saved->renumbered());
    EXPECT_EQ(renumbered, QStringList({QStringLiteral("24FA00001>24FA00002")}));
    EXPECT_EQ(storedLines(company, QStringLiteral("24FA00002")).first, QStringList({QStringLiteral("uno"), QStringLiteral("dos")}));
    // No line was left under the proposed number.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_DATOS WHERE ID_INGRESOS = '24FA00001'")).toInt(), 0);
    // Saved again after a change: an update of its own number, nothing renumbered.
    ASSERT_OK(first->setHeaderValue(QStringLiteral("Observaciones"), QStringLiteral("revisada")));
    auto again = first->save();
    ASSERT_OK(again);
    EXPECT_EQ(again->number, QStringLiteral("24FA00002"));
    // Two rows: the second session's invoice and this one, updated in place rather than inserted
    // again.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), 2);
}

// Makes every insert into `table` fail, as a full disk or a lost server would.
void refuseInserts(DocumentCompany& c, const QString& table)
{
    // A failing ASSERT here ends only this helper; the calling test goes on to its own checks.
    QSqlQuery q(c.db().connection());
    if (c.db().backend() == sql::Backend::SQLite) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(table)));
    } else {
        // PostgreSQL needs a trigger function, created without OR REPLACE, so this helper runs at
        // most once per PostgreSQL company; table names are quoted there so their case is kept as
        // written.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION refuse_insert() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                          "'refused'; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON \"%1\" FOR EACH ROW EXECUTE "
                                          "FUNCTION refuse_insert()")
                               .arg(table)));
    }
}

void allowInserts(DocumentCompany& c, const QString& table)
{
    QSqlQuery q(c.db().connection());
    // PostgreSQL's DROP TRIGGER names the table; the function refuse_insert stays in the schema.
    ASSERT_TRUE(q.exec(c.db().backend() == sql::Backend::SQLite
                           ? QStringLiteral("DROP TRIGGER refuse_%1").arg(table)
                           : QStringLiteral("DROP TRIGGER refuse_%1 ON \"%1\"").arg(table)));
}

TEST(DocumentSession, AFailedSaveLeavesNeitherHalfADocumentNorLostChanges)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->newDocument());
    ASSERT_OK(addLine(*session, QStringLiteral("uno")));
    ASSERT_OK(addLine(*session, QStringLiteral("dos")));
    // Only the lines are refused, after the header insert; an empty INGRESOS below shows the
    // header was rolled back with them.
    refuseInserts(company, QStringLiteral("INGRESOS_DATOS"));
    EXPECT_FALSE(session->save().ok());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), 0);
    // The session keeps both lines and its pending changes, so the retry after allowInserts saves
    // the same document with both lines.
    EXPECT_EQ(session->ClientDataSetDetalles().recordCount(), 2);
    EXPECT_GT(session->ClientDataSetMaster().changeCount(), 0) << "the changes wait to be saved again";
    allowInserts(company, QStringLiteral("INGRESOS_DATOS"));
    auto saved = session->save();
    ASSERT_OK(saved);
    EXPECT_EQ(storedLines(company, saved->number).first, QStringList({QStringLiteral("uno"), QStringLiteral("dos")}));
}

// ---------------------------------------------------------------- defaults and fills

TEST(DocumentSession, NewDocumentsTakeTheDefaultsOfTheirKind)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    // IRPF on with 15 %, RE on and the default VAT on, so every default below can be told apart
    // from an empty field.
    company.configure(QStringLiteral("ConIRPF"), true);
    company.configure(QStringLiteral("IRPF"), 15.0);
    company.configure(QStringLiteral("ConRE"), true);
    company.configure(QStringLiteral("IVAPorDefecto"), true);

    auto sale = company.session(DocumentKind::Sale);
    ASSERT_OK(sale->newDocument());
    recordset::RecordSet& m = sale->ClientDataSetMaster();
    EXPECT_EQ(value(m, "Fecha").toDate(), kDocumentsToday);
    EXPECT_TRUE(value(m, "ConIRPF").toBool());
    EXPECT_EQ(value(m, "IRPF").toDouble(), 15.0);
    EXPECT_FALSE(value(m, "ConRE").toBool()) << "RE comes from the configuration on supplier documents only";
    for (const char* flag : {"SinIVA", "Pagado", "Rectificativa"})
        EXPECT_EQ(value(m, flag), QVariant(false)) << flag << " is No, never empty";
    ASSERT_OK(sale->appendLine());
    // 21 % is the VAT a new line takes with IVAPorDefecto on.
    EXPECT_EQ(value(sale->ClientDataSetDetalles(), "IVA").toDouble(), 21.0);
    EXPECT_EQ(value(sale->ClientDataSetDetalles(), "Cantidad").toDouble(), 1.0);
    // The first line of a new document is at position 1, not 0.
    EXPECT_EQ(value(sale->ClientDataSetDetalles(), "Posicion").toInt(), 1);

    auto purchase = company.session(DocumentKind::Purchase);
    ASSERT_OK(purchase->newDocument());
    EXPECT_TRUE(value(purchase->ClientDataSetMaster(), "ConRE").toBool());

    auto quote = company.session(DocumentKind::Quote);
    ASSERT_OK(quote->newDocument());
    EXPECT_EQ(value(quote->ClientDataSetMaster(), "Traspasado"), QVariant(false));

    auto scheduled = company.session(DocumentKind::Scheduled);
    ASSERT_OK(scheduled->newDocument());
    recordset::RecordSet& t = scheduled->ClientDataSetMaster();
    EXPECT_TRUE(value(t, "Fecha").isNull()) << "a template without a date is never issued";
    EXPECT_EQ(value(t, "DiaEmision").toInt(), 1);
    EXPECT_EQ(value(t, "Enero"), QVariant(false));
    // Scheduled templates take ConIRPF from the configuration as sales do.
    EXPECT_TRUE(value(t, "ConIRPF").toBool());
}

TEST(DocumentSession, TickingIRPFTakesTheCompanyRateOnlyWhenTheDocumentHasNone)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    company.configure(QStringLiteral("ConIRPF"), false);
    company.configure(QStringLiteral("IRPF"), 15.0);

    // Each kind with a withholding rate, tried on a fresh session so the rate starts empty or
    // zero.
    for (DocumentKind kind : {DocumentKind::Sale, DocumentKind::Quote, DocumentKind::Scheduled}) {
        auto session = company.session(kind);
        ASSERT_OK(session->newDocument());
        recordset::RecordSet& m = session->ClientDataSetMaster();
        ASSERT_TRUE(value(m, "IRPF").isNull() || value(m, "IRPF").toDouble() == 0.0);
        ASSERT_OK(session->setHeaderValue(QStringLiteral("ConIRPF"), true));
        // An empty rate takes the company's 15 % when IRPF is ticked.
        EXPECT_EQ(value(m, "IRPF").toDouble(), 15.0) << int(kind);

        ASSERT_OK(session->setHeaderValue(QStringLiteral("IRPF"), 7.0));
        ASSERT_OK(session->setHeaderValue(QStringLiteral("ConIRPF"), false));
        ASSERT_OK(session->setHeaderValue(QStringLiteral("ConIRPF"), true));
        // Unticking and ticking again keeps 7, so the company rate is copied only into an empty or
        // zero rate.
        EXPECT_EQ(value(m, "IRPF").toDouble(), 7.0) << "a typed rate stays";
    }
}

TEST(DocumentSession, TheScriptFillsPartyProductAndInstalments)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    storeCustomer(company);
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->newDocument());
    // Without a picker (no window) the search button changes nothing.
    ASSERT_OK(session->selectParty());
    EXPECT_TRUE(value(session->ClientDataSetMaster(), "ID_CLIENTES").isNull());
    // The picker answers CLIENTES with the stored customer and any other table with product P1; it
    // is reset before the asserts so a failed one cannot leave it set for later tests.
    setRecordPicker([](const QString& table) -> std::optional<QString> {
        return table == QLatin1String("CLIENTES") ? QStringLiteral("000001") : QStringLiteral("P1");
    });
    Status party = session->selectParty();
    Status product = session->selectProduct();
    setRecordPicker({});
    ASSERT_OK(party);
    ASSERT_OK(product);
    recordset::RecordSet& m = session->ClientDataSetMaster();
    EXPECT_EQ(value(m, "Nombre").toString(), QStringLiteral("Ferretería l'Àngel"));
    EXPECT_EQ(value(m, "NIF").toString(), QStringLiteral("B12345678"));
    // Stored lowercase by storeCustomer, filled in uppercase.
    EXPECT_EQ(value(m, "NumeroCuenta").toString(), QStringLiteral("ES9121000418450200051332"));
    EXPECT_EQ(value(m, "ID_FORMAS_PAGO").toString(), QStringLiteral("08"));
    recordset::RecordSet& l = session->ClientDataSetDetalles();
    EXPECT_EQ(value(l, "Descripcion").toString(), QStringLiteral("Tornillo de 5 mm"));
    // The product price is filled as stored, with all three decimals.
    EXPECT_EQ(value(l, "Precio").toDouble(), 0.155);
    ASSERT_OK(session->setLineValue(QStringLiteral("Cantidad"), 645.0));
    ASSERT_OK(session->postLine());
    auto saved = session->save();
    ASSERT_OK(saved);

    // 645 × 0.155 = 99.975 → 99.98, + 21 % (20.9958 → 21.00) = 120.98: three instalments
    // at 30, 60 and 90 days, the remainder on the last.
    EXPECT_EQ(company.cents(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"),
                            {{QStringLiteral("K"), saved->number}}),
              12098);
    auto q = company.db().select(
        QStringLiteral("SELECT Fecha, Importe FROM INGRESOS_PLAZOS WHERE ID_INGRESOS = :K ORDER BY Fecha"),
        {{QStringLiteral("K"), saved->number}});
    ASSERT_OK(q);
    // 4032 + 4032 + 4034 = 12098: 120.98 / 3 = 40.3266 rounds to 40.32 for the first two, and the
    // last takes the remaining 40.34.
    const QList<QPair<int, qint64>> expected{{30, 4032}, {60, 4032}, {90, 4034}};
    for (const auto& [days, cents] : expected) {
        ASSERT_TRUE(q->next());
        // Dates come back in the backend's storage form, so fromStorage turns them into a
        // QDateTime before comparing with 30, 60 and 90 days after kDocumentsToday.
        EXPECT_EQ(Database::fromStorage(q->value(0), sql::ColumnKind::DateTime).toDate(), kDocumentsToday.addDays(days));
        EXPECT_EQ(std::llround(q->value(1).toDouble() * 100), cents);
    }
    EXPECT_FALSE(q->next());

    // Another way of paying: the instalments are written again.
    ASSERT_OK(session->openDocument(saved->number));
    ASSERT_OK(session->setHeaderValue(QStringLiteral("ID_FORMAS_PAGO"), QStringLiteral("03")));
    ASSERT_OK(session->save());
    // Payment method 03 gives a single instalment, and the three rows written before are gone.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_PLAZOS WHERE ID_INGRESOS = :K"),
                             {{QStringLiteral("K"), saved->number}}).toInt(),
              1);
}

// ---------------------------------------------------------------- line positions

TEST(LinePositions, ANewLineGoesAfterTheHighestAndADeletedOneLeavesNoGap)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    // Positions 1, 2 and 5 with a gap; the new line must go to 6, one above the highest, not to 4.
    storeInvoice(company, QStringLiteral("24FA00001"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e")},
                 {1, 2, 5});
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->openDocument(QStringLiteral("24FA00001")));
    ASSERT_OK(session->appendLine());
    EXPECT_EQ(value(session->ClientDataSetDetalles(), "Posicion").toInt(), 6);
    // Drops the unsaved line so the next openDocument starts clean.
    session->discard();

    storeInvoice(company, QStringLiteral("24FA00002"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, {1, 2, 3, 4});
    ASSERT_OK(session->openDocument(QStringLiteral("24FA00002")));
    recordset::RecordSet& lines = session->ClientDataSetDetalles();
    // Moves to the line at position 2 (b) so deleteLine removes that one; on saving, c and d close
    // the gap as 2 and 3.
    auto found = lines.locate(QStringLiteral("Posicion"), 2);
    ASSERT_OK(found);
    ASSERT_TRUE(*found);
    ASSERT_OK(session->deleteLine());
    ASSERT_OK(session->save());
    EXPECT_EQ(storedLines(company, QStringLiteral("24FA00002")),
              qMakePair(QStringList({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}), QList<int>({1, 2, 3})));
}

struct DragCase {
    const char* name;
    // Position of the dragged line, counted from 1.
    int from;
    // Position of the line it is dropped on.
    int to;
    // Descriptions joined in position order after the move and save.
    const char* order;
};

class LineDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(LineDrags, ADroppedLineTakesThePlaceOfItsTarget)
{
    const DragCase& c = GetParam();
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    storeInvoice(company, QStringLiteral("24FA00001"),
                 {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
                 {1, 2, 3, 4, 5});
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->openDocument(QStringLiteral("24FA00001")));
    // The dragged line takes its target's position and the lines in between shift by one towards
    // where it came from.
    ASSERT_OK(session->moveLine(c.from, c.to));
    ASSERT_OK(session->save());
    const auto stored = storedLines(company, QStringLiteral("24FA00001"));
    EXPECT_EQ(stored.first.join(QString()), QString::fromLatin1(c.order));
    // Positions stay 1 to 5 without gaps; only the lines move.
    EXPECT_EQ(stored.second, QList<int>({1, 2, 3, 4, 5}));
}

// 3 onto 1 pushes 1 and 2 down (31245); 1 onto 4 pulls 2, 3 and 4 up (23415); 5 onto 2 pushes 2, 3
// and 4 down (15234).
const DragCase kDrags[] = {
    {"third onto first", 3, 1, "31245"},
    {"first onto fourth", 1, 4, "23415"},
    {"last onto second", 5, 2, "15234"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineDrags, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             // Only spaces need replacing, as these names hold nothing but letters
                             // and spaces.
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(LinePositions, LinesWithoutPositionAreNumberedWhenOpened)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    // Position 0 stands for a line stored without a position.
    storeInvoice(company, QStringLiteral("24FA00001"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                 {0, 0, 0});
    storeInvoice(company, QStringLiteral("24FA00002"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, {5, 0, 7, 0});
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->openDocument(QStringLiteral("24FA00001")));
    // Opening and saving without any change is enough to store the new positions.
    ASSERT_OK(session->save());
    ASSERT_OK(session->openDocument(QStringLiteral("24FA00002")));
    ASSERT_OK(session->save());
    EXPECT_EQ(storedLines(company, QStringLiteral("24FA00001")),
              qMakePair(QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), QList<int>({1, 2, 3})));
    // Lines that have a position keep it; the others count 1, 2 in stored order.
    EXPECT_EQ(storedLines(company, QStringLiteral("24FA00002")),
              qMakePair(QStringList({QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")}),
                        QList<int>({1, 2, 5, 7})));
}

// ---------------------------------------------------------------- documents from documents

TEST(DocumentsFromDocuments, ACorrectiveInvoiceNegatesTheLinesOfTheInvoiceItCorrects)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    storeCustomer(company);
    auto invoice = company.session(DocumentKind::Sale);
    ASSERT_OK(invoice->newDocument());
    ASSERT_OK(invoice->setHeaderValue(QStringLiteral("ID_CLIENTES"), QStringLiteral("000001")));
    // A 3 % header discount, so TotalDescuento is nonzero and must be negated too.
    ASSERT_OK(invoice->setHeaderValue(QStringLiteral("Descuento"), 3.0));
    // Three lines at 21 %, 4 % and 10 %, so all three VAT bands compared below hold an amount.
    ASSERT_OK(addLine(*invoice, QStringLiteral("uno"), 2, 649, 21));
    ASSERT_OK(addLine(*invoice, QStringLiteral("dos"), 3, 24.04, 4));
    ASSERT_OK(addLine(*invoice, QStringLiteral("tres"), 1.5, 4.5, 10));
    auto original = invoice->save();
    ASSERT_OK(original);

    auto correction = company.session(DocumentKind::Sale);
    ASSERT_OK(correction->newDocument());
    // A line typed before the fill; after a successful fill only the original's three lines are
    // stored, so it is replaced.
    ASSERT_OK(addLine(*correction, QStringLiteral("escrita antes")));
    // An invoice that is not there: the document being written is left alone.
    Status missing = correction->fillCorrectiveFrom(QStringLiteral("24FA09999"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(correction->ClientDataSetDetalles().recordCount(), 1);

    ASSERT_OK(correction->fillCorrectiveFrom(original->number));
    auto saved = correction->save();
    ASSERT_OK(saved);
    // An R number although Rectificativa was never ticked by hand: the fill marks the document
    // corrective.
    EXPECT_EQ(saved->number, QStringLiteral("24RA00001"));
    const QVariantMap k{{QStringLiteral("K"), saved->number}}, o{{QStringLiteral("K"), original->number}};
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT ID_INGRESOSRectificacion FROM INGRESOS WHERE ID_INGRESOS = :K"), k),
              QVariant(original->number));
    EXPECT_TRUE(company.scalar(QStringLiteral("SELECT Rectificativa FROM INGRESOS WHERE ID_INGRESOS = :K"), k).toBool());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT Nombre FROM INGRESOS WHERE ID_INGRESOS = :K"), k).toString(),
              QStringLiteral("Ferretería l'Àngel"));
    // Formats each stored line as position, description, quantity, price, VAT and amount, in
    // position order.
    auto lines = [&](const QVariantMap& key) {
        QStringList out;
        auto q = company.db().select(QStringLiteral("SELECT Posicion, Descripcion, Cantidad, Precio, IVA, Importe FROM "
                                                    "INGRESOS_DATOS WHERE ID_INGRESOS = :K ORDER BY Posicion"),
                                     key);
        EXPECT_TRUE(q.ok());
        while (q.ok() && q->next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(q->value(0).toInt())
                       .arg(q->value(1).toString())
                       .arg(q->value(2).toDouble())
                       .arg(q->value(3).toDouble())
                       .arg(q->value(4).toDouble())
                       .arg(q->value(5).toDouble());
        return out;
    };
    // Quantities are negated and prices kept, so each amount changes sign: 2 × 649 = 1298 becomes
    // -1298, 3 × 24.04 = 72.12 becomes -72.12.
    EXPECT_EQ(lines(k), QStringList({QStringLiteral("1 uno -2 649 21 -1298"), QStringLiteral("2 dos -3 24.04 4 -72.12"),
                                     QStringLiteral("3 tres -1.5 4.5 10 -6.75")}));
    // The original invoice keeps its three lines.
    EXPECT_EQ(lines(o).size(), 3);
    for (const char* column : {"BaseImponible1", "TotalIVA1", "BaseImponible2", "TotalIVA2", "BaseImponible3", "TotalIVA3",
                               "TotalDescuento", "TOTAL"}) {
        const QString sql = QStringLiteral("SELECT %1 FROM INGRESOS WHERE ID_INGRESOS = :K").arg(QString::fromLatin1(column));
        // Compared in cents for every VAT band, the discount and the total, so the corrective
        // cancels the original exactly.
        EXPECT_EQ(company.cents(sql, k), -company.cents(sql, o)) << column;
    }
}

TEST(DocumentsFromDocuments, AQuoteIsInvoicedOnce)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    storeCustomer(company);
    auto quote = company.session(DocumentKind::Quote);
    ASSERT_OK(quote->newDocument());
    ASSERT_OK(quote->setHeaderValue(QStringLiteral("ID_CLIENTES"), QStringLiteral("000001")));
    ASSERT_OK(addLine(*quote, QStringLiteral("uno"), 2, 100, 21));
    ASSERT_OK(addLine(*quote, QStringLiteral("dos"), 1, 50, 10));
    // Puts dos before uno on the quote, so the invoice shows whether lines are copied in position
    // order.
    ASSERT_OK(quote->moveLine(2, 1));
    auto quoted = quote->save();
    ASSERT_OK(quoted);
    EXPECT_EQ(quoted->number, QStringLiteral("24PA00001"));

    // Works from the stored quote alone, given the data module, script environment and date, and
    // returns the new invoice's number.
    auto invoice = DocumentSession::invoiceQuote(company.dm, quoted->number, company.env, kDocumentsToday);
    ASSERT_OK(invoice);
    EXPECT_EQ(*invoice, QStringLiteral("24FA00001"));
    const QVariantMap k{{QStringLiteral("K"), *invoice}}, q{{QStringLiteral("K"), quoted->number}};
    EXPECT_TRUE(company.scalar(QStringLiteral("SELECT Traspasado FROM PRESUPUESTOS WHERE ID_PRESUPUESTOS = :K"), q).toBool());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT ID_PRESUPUESTOS FROM INGRESOS WHERE ID_INGRESOS = :K"), k),
              QVariant(quoted->number));
    EXPECT_EQ(company.cents(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"), k),
              company.cents(QStringLiteral("SELECT TOTAL FROM PRESUPUESTOS WHERE ID_PRESUPUESTOS = :K"), q));
    EXPECT_EQ(storedLines(company, *invoice).first, QStringList({QStringLiteral("dos"), QStringLiteral("uno")}));
    // Three instalments, from the customer's payment method 08, the same as for an invoice made by
    // hand.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_PLAZOS WHERE ID_INGRESOS = :K"), k).toInt(), 3);

    // Twice: refused, also when Traspasado was cleared by hand.
    company.exec(QStringLiteral("UPDATE PRESUPUESTOS SET Traspasado = false"));
    // Refused although Traspasado is false again, so the check does not rest on that flag alone;
    // no second invoice is stored.
    auto again = DocumentSession::invoiceQuote(company.dm, quoted->number, company.env, kDocumentsToday);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().text, VTEXT("Este presupuesto ya ha sido traspasado."));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), 1);
}

TEST(DocumentsFromDocuments, AFailedInvoiceLeavesTheQuoteNotInvoiced)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    auto quote = company.session(DocumentKind::Quote);
    ASSERT_OK(quote->newDocument());
    ASSERT_OK(addLine(*quote, QStringLiteral("uno")));
    auto quoted = quote->save();
    ASSERT_OK(quoted);
    // The quote is saved before inserts are refused, so only the invoice's lines fail.
    refuseInserts(company, QStringLiteral("INGRESOS_DATOS"));
    EXPECT_FALSE(DocumentSession::invoiceQuote(company.dm, quoted->number, company.env, kDocumentsToday).ok());
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), 0);
    // Traspasado stays false, so the same quote can still be invoiced once inserts are allowed
    // again.
    EXPECT_FALSE(company.scalar(QStringLiteral("SELECT Traspasado FROM PRESUPUESTOS")).toBool());
    allowInserts(company, QStringLiteral("INGRESOS_DATOS"));
    EXPECT_OK(DocumentSession::invoiceQuote(company.dm, quoted->number, company.env, kDocumentsToday));
}

TEST(DocumentsFromDocuments, ACopyIsANewDocumentOfTheSameSeriesWithItsLinesInPlace)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    storeCustomer(company);
    company.configure(QStringLiteral("Series"), QStringLiteral("A\nB"));
    // An invoice of an earlier year in series B, with positions 1 and 3; the copy takes the
    // current year and series B, starting at 24FB00001, and keeps the gap between its positions.
    storeInvoice(company, QStringLiteral("23FB00007"), {QStringLiteral("x"), QStringLiteral("y")}, {1, 3});
    // The source is paid, with payment method 08 and a total; the copy must come out unpaid, dated
    // kDocumentsToday, with three instalments of its own.
    company.exec(QStringLiteral("UPDATE INGRESOS SET Pagado = true, ID_FORMAS_PAGO = '08', TOTAL = 20"));
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->copyDocument(QStringLiteral("23FB00007")));
    EXPECT_TRUE(session->isNew());
    auto saved = session->save();
    ASSERT_OK(saved);
    EXPECT_EQ(saved->number, QStringLiteral("24FB00001"));
    const QVariantMap k{{QStringLiteral("K"), saved->number}};
    EXPECT_EQ(storedLines(company, saved->number),
              qMakePair(QStringList({QStringLiteral("x"), QStringLiteral("y")}), QList<int>({1, 3})));
    EXPECT_FALSE(company.scalar(QStringLiteral("SELECT Pagado FROM INGRESOS WHERE ID_INGRESOS = :K"), k).toBool());
    EXPECT_EQ(Database::fromStorage(company.scalar(QStringLiteral("SELECT Fecha FROM INGRESOS WHERE ID_INGRESOS = :K"), k),
                                    sql::ColumnKind::DateTime)
                  .toDate(),
              kDocumentsToday);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_PLAZOS WHERE ID_INGRESOS = :K"), k).toInt(), 3);
    // Copying leaves the source's two lines in place.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_DATOS WHERE ID_INGRESOS = '23FB00007'")).toInt(), 2);
}

// ---------------------------------------------------------------- the script file

TEST(DocumentScriptFile, IsInstalledWhereMissingAndNeverOverAUsersOwn)
{
    QTemporaryDir dir;
    auto first = ensureDocumentScript(dir.path());
    ASSERT_OK(first);
    // true means the shipped script was written because no f.fs was there.
    EXPECT_TRUE(*first);
    QFile shipped(dir.filePath(QStringLiteral("f.fs")));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), shippedDocumentScript());
    shipped.close();

    // A user's own script, unlike the shipped one; the next call must report false and leave these
    // bytes as they are.
    const QByteArray own = "function DataChange(s: string): string; begin Result := ''; end;\n";
    ASSERT_TRUE(shipped.open(QIODevice::WriteOnly | QIODevice::Truncate));
    shipped.write(own);
    shipped.close();
    auto second = ensureDocumentScript(dir.path());
    ASSERT_OK(second);
    EXPECT_FALSE(*second);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(shipped.readAll(), own);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("f.fs")})) << "no temporary file left";
}

} // namespace
