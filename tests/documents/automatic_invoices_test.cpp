// Automatic invoices: the next issue date, what an issued invoice copies from its
// template, one invoice per template and run, a failure that stores nothing, and two
// programs issuing at once. On SQLite and (label postgres) on PostgreSQL.

#include "documents/automatic_invoices.h"
#include "tests/documents/cli_company.h"
#include "tests/documents/document_company.h"
#include "tests/support/result_assert.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <set>

using namespace velmora;
using namespace velmora::documents;
using velmora::test::DocumentCompany;
using velmora::test::kDocumentsToday;

namespace {

// Column names of the twelve month flags on INGRESOS_PROGRAMADOS, with index 0 for January.
// addTemplate depends on this index matching the one in IssueMonths.
const char* const kMonths[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                 "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Turns 1-based month numbers into an IssueMonths with those entries set. The m{} initializer
// leaves every unmarked month false, so an empty list marks no month.
IssueMonths monthsOf(std::initializer_list<int> marked)
{
    IssueMonths m{};
    for (int month : marked)
        m[month - 1] = true;
    return m;
}

IssueMonths everyMonth() { return monthsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); }

// One template row. date and day are QVariant so that a test can store SQL NULL in Fecha or
// DiaEmision.
struct Template {
    QString key;
    QVariant date;  // null: no date
    QVariant day;   // DiaEmision; null: empty
    IssueMonths months;
    QString name;
};

// A template with one VAT group of 21 % and its lines, each (position, description,
// quantity, price), stored in the order given.
void addTemplate(Database& db, const Template& t, const QList<std::tuple<int, QString, double, double>>& lines)
{
    // The column list and the values map grow together, months included, so each column gets a
    // :name placeholder whose key is also in values.
    QStringList columns{QStringLiteral("ID_INGRESOS_PROGRAMADOS"), QStringLiteral("Fecha"), QStringLiteral("DiaEmision"),
                        QStringLiteral("ID_CLIENTES"), QStringLiteral("Nombre"), QStringLiteral("ConRE"),
                        QStringLiteral("ConIRPF"), QStringLiteral("SinIVA"), QStringLiteral("Pagado"),
                        QStringLiteral("BaseImponible1"), QStringLiteral("IVA1"), QStringLiteral("TotalIVA1"),
                        QStringLiteral("TOTAL")};
    double base = 0;
    for (const auto& [position, text, quantity, price] : lines)
        base += quantity * price;
    // Fecha is stored as the start of that day, and a null date stays NULL.
    QVariantMap values{{QStringLiteral("ID_INGRESOS_PROGRAMADOS"), t.key},
                       {QStringLiteral("Fecha"), t.date.isNull() ? QVariant() : QVariant(t.date.toDate().startOfDay())},
                       {QStringLiteral("DiaEmision"), t.day},
                       {QStringLiteral("ID_CLIENTES"), QStringLiteral("001")},
                       {QStringLiteral("Nombre"), t.name},
                       {QStringLiteral("ConRE"), false},
                       {QStringLiteral("ConIRPF"), false},
                       {QStringLiteral("SinIVA"), false},
                       {QStringLiteral("Pagado"), false},
                       {QStringLiteral("BaseImponible1"), base},
                       {QStringLiteral("IVA1"), 21},
                       {QStringLiteral("TotalIVA1"), base * 0.21},
                       {QStringLiteral("TOTAL"), base * 1.21}};
    // Adds the twelve month flags, January first, from t.months.
    for (int m = 0; m < 12; ++m) {
        columns << QString::fromLatin1(kMonths[m]);
        values.insert(QString::fromLatin1(kMonths[m]), t.months[m]);
    }
    QStringList marks;
    for (const QString& c : columns)
        marks << QLatin1Char(':') + c;
    // Column names are spliced into the text, and the values are bound by name through
    // Database::execute.
    auto inserted = db.execute(QStringLiteral("INSERT INTO INGRESOS_PROGRAMADOS (%1) VALUES (%2)")
                                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                               values);
    // ASSERT_OK in a void helper returns only from this helper, so the calling test keeps running
    // after a failed insert.
    ASSERT_OK(inserted);
    // Lines are inserted in the order given, not by Posicion, so a test can check that issuing
    // orders them by position.
    for (const auto& [position, text, quantity, price] : lines)
        ASSERT_OK(db.execute(QStringLiteral("INSERT INTO INGRESOS_PROGRAMADOS_DATOS (ID_INGRESOS_PROGRAMADOS, Posicion, "
                                            "Descripcion, Cantidad, Precio, Descuento, IVA, Importe) "
                                            "VALUES (:K, :P, :D, :Q, :R, 0, 21, :I)"),
                             {{QStringLiteral("K"), t.key},
                              {QStringLiteral("P"), position},
                              {QStringLiteral("D"), text},
                              {QStringLiteral("Q"), quantity},
                              {QStringLiteral("R"), price},
                              {QStringLiteral("I"), quantity * price}}));
}

// Reads the template's stored Fecha and converts it with the DateTime kind, so both backends yield
// a QDate for comparison.
QDate templateDate(DocumentCompany& c, const QString& key)
{
    const QVariant stored = c.scalar(QStringLiteral("SELECT Fecha FROM INGRESOS_PROGRAMADOS WHERE ID_INGRESOS_PROGRAMADOS = :K"),
                    {{QStringLiteral("K"), key}});
    return Database::fromStorage(stored, sql::ColumnKind::DateTime).toDate();
}

// The invoices and their lines, one text per row, in number and line order.
QStringList storedInvoices(DocumentCompany& c)
{
    QStringList rows;
    // Invoices are sorted by number and lines by invoice, then by insertion id. Each invoice row
    // reads number, ISO date, name and total with two decimals, then R or - for Rectificativa and
    // P or - for Pagado.
    auto q = c.db().select(QStringLiteral("SELECT ID_INGRESOS, Fecha, Nombre, TOTAL, Rectificativa, Pagado FROM INGRESOS "
                                          "ORDER BY ID_INGRESOS"));
    EXPECT_OK(q);
    // q is tested before next(), so a failed query records an EXPECT failure and still returns the
    // rows gathered so far.
    while (q && q->next())
        rows << QStringLiteral("%1 %2 %3 %4 %5%6")
                    .arg(q->value(0).toString(),
                         Database::fromStorage(q->value(1), sql::ColumnKind::DateTime).toDate().toString(Qt::ISODate),
                         q->value(2).toString(), QString::number(q->value(3).toDouble(), 'f', 2),
                         q->value(4).toBool() ? QStringLiteral("R") : QStringLiteral("-"),
                         q->value(5).toBool() ? QStringLiteral("P") : QStringLiteral("-"));
    // Lines are ordered by their counter id, which shows the order in which the issuing code wrote
    // them.
    auto l = c.db().select(QStringLiteral("SELECT ID_INGRESOS, Posicion, Descripcion, Importe FROM INGRESOS_DATOS "
                                          "ORDER BY ID_INGRESOS, ID_INGRESOS_DATOS"));
    EXPECT_OK(l);
    while (l && l->next())
        rows << QStringLiteral("  %1 #%2 %3 %4")
                    .arg(l->value(0).toString(), l->value(1).toString(), l->value(2).toString(),
                         QString::number(l->value(3).toDouble(), 'f', 2));
    return rows;
}

class AutomaticInvoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_REQUIRE_COMPANY(c);
        // The company's series are A and B, written one per line with CRLF. With these series,
        // template 24A00001 keeps series A, and 24000002, with no series in its number, is
        // numbered F.
        c.configure(QStringLiteral("Series"), QStringLiteral("A\r\nB"));
    }
    DocumentCompany c;
};

} // namespace

#ifndef VELMORA_DOCUMENTS_TEST_POSTGRES
// Left out of the PostgreSQL build, since nextIssueDate uses no database.
TEST(NextIssueDate, FollowsTheMarkedMonthsAndTheLengthOfEachMonth)
{
    struct Case {
        QDate from;
        int day;
        IssueMonths months;
        QDate next;
    };
    // The target day comes from the day argument, not from the day of the starting date. Starting
    // on the 28th of February with day 31 gives the 31st of March, so clamping in a short month
    // does not carry over.
    const Case cases[] = {
        // Quarterly on the 15th.
        {{2024, 1, 15}, 15, monthsOf({1, 4, 7, 10}), {2024, 4, 15}},
        {{2024, 10, 15}, 15, monthsOf({1, 4, 7, 10}), {2025, 1, 15}},
        // The 31st every month: the last day of shorter months, the 31st again after them.
        {{2024, 1, 31}, 31, everyMonth(), {2024, 2, 29}},
        {{2025, 1, 31}, 31, everyMonth(), {2025, 2, 28}},
        {{2025, 2, 28}, 31, everyMonth(), {2025, 3, 31}},
        {{2025, 3, 31}, 31, everyMonth(), {2025, 4, 30}},
        // December with only March marked: March of the next year.
        {{2024, 12, 10}, 10, monthsOf({3}), {2025, 3, 10}},
        {{2024, 4, 10}, 10, monthsOf({3}), {2025, 3, 10}},
        // Only December: the next December.
        {{2024, 12, 5}, 5, monthsOf({12}), {2025, 12, 5}},
        // No month marked: December of the next year, or of the year after from December.
        {{2024, 6, 5}, 5, monthsOf({}), {2025, 12, 5}},
        {{2024, 12, 5}, 5, monthsOf({}), {2026, 12, 5}},
        // A day below 1, or none, is the 1st.
        {{2024, 6, 5}, 0, everyMonth(), {2024, 7, 1}},
        {{2024, 6, 5}, -3, everyMonth(), {2024, 7, 1}},
    };
    // SCOPED_TRACE labels each failure with its starting date and day, since all cases share one
    // EXPECT.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.from.toString(Qt::ISODate).toStdString() + " day " + std::to_string(t.day));
        EXPECT_EQ(nextIssueDate(t.from, t.day, t.months), t.next);
    }
}
#endif

// A run issues at most one invoice per due template, even one several periods behind. Later runs
// catch up one period each.
TEST_F(AutomaticInvoices, EachDueTemplateIssuesOneInvoiceAsItsTemplateSaysPerRun)
{
    // Proyecto is added to both tables to show that issuing copies columns beyond the fixed ones.
    // It is set only on the first template.
    Database& db = c.db();
    // A column of the user's own on the invoices and the templates travels with them.
    for (const char* table : {"INGRESOS", "INGRESOS_PROGRAMADOS"})
        ASSERT_OK(db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN Proyecto VARCHAR(20)").arg(QLatin1String(table))));
    // Five months late, quarterly; lines stored out of their order.
    addTemplate(db, {QStringLiteral("24A00001"), QDate(2024, 1, 15), 15, monthsOf({1, 4, 7, 10}), QStringLiteral("Trimestral")},
                {{2, QStringLiteral("Segunda"), 1, 50}, {1, QStringLiteral("Primera"), 2, 25}});
    ASSERT_OK(db.execute(QStringLiteral("UPDATE INGRESOS_PROGRAMADOS SET Proyecto = 'Faro' WHERE ID_INGRESOS_PROGRAMADOS = "
                                        "'24A00001'")));
    // No series of the company in its number, and no day: numbered "F", next on the 1st.
    addTemplate(db, {QStringLiteral("24000002"), QDate(2024, 6, 10), QVariant(), everyMonth(), QStringLiteral("Mensual")},
                {{1, QStringLiteral("Cuota"), 1, 100}});
    // Not due yet, and without a date.
    addTemplate(db, {QStringLiteral("24B00003"), QDate(2024, 6, 16), 16, everyMonth(), QStringLiteral("Futura")},
                {{1, QStringLiteral("Cuota"), 1, 10}});
    addTemplate(db, {QStringLiteral("24A00004"), QVariant(), 1, everyMonth(), QStringLiteral("Sin fecha")},
                {{1, QStringLiteral("Cuota"), 1, 10}});

    // kDocumentsToday is the fixed day that due dates are measured against in these tests.
    AutomaticInvoicesReport first = qAutomaticInvoices(db, kDocumentsToday);
    EXPECT_TRUE(first.failures.isEmpty());
    // In the order of their dates; the series "A" gives 24A, not 24FA.
    EXPECT_EQ(first.issued, (QStringList{QStringLiteral("24A00001"), QStringLiteral("24F00001")}));
    EXPECT_EQ(storedInvoices(c), (QStringList{QStringLiteral("24A00001 2024-01-15 Trimestral 121.00 --"),
                                              QStringLiteral("24F00001 2024-06-10 Mensual 121.00 --"),
                                              QStringLiteral("  24A00001 #1 Primera 50.00"),
                                              QStringLiteral("  24A00001 #2 Segunda 50.00"),
                                              QStringLiteral("  24F00001 #1 Cuota 100.00")}));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Proyecto FROM INGRESOS WHERE ID_INGRESOS = '24A00001'")).toString(),
              QStringLiteral("Faro"));
    // Each issued template moves to its next date: the quarterly one by three months, and the one
    // with no day to the 1st of the next month. The template not yet due keeps its date.
    EXPECT_EQ(templateDate(c, QStringLiteral("24A00001")), QDate(2024, 4, 15));
    EXPECT_EQ(templateDate(c, QStringLiteral("24000002")), QDate(2024, 7, 1));
    EXPECT_EQ(templateDate(c, QStringLiteral("24B00003")), QDate(2024, 6, 16));
    EXPECT_EQ(issuedInvoicesMessage(int(first.issued.size())), QStringLiteral("Se han realizado 2 facturas."));

    // The late template issues its next invoice at each run until its date passes today.
    EXPECT_EQ(qAutomaticInvoices(db, kDocumentsToday).issued, QStringList{QStringLiteral("24A00002")});
    EXPECT_EQ(templateDate(c, QStringLiteral("24A00001")), QDate(2024, 7, 15));
    // The third run has nothing due and nothing failing, which leaves three invoices in all.
    const AutomaticInvoicesReport idle = qAutomaticInvoices(db, kDocumentsToday);
    EXPECT_TRUE(idle.issued.isEmpty());
    EXPECT_TRUE(idle.failures.isEmpty());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), 3);
}

// Issuing one template must be all or nothing. The invoice, its lines and the template's new date
// are stored together or not at all.
TEST_F(AutomaticInvoices, AFailureBeforeTheTemplateMovesOnStoresNeitherInvoiceNorLines)
{
    Database& db = c.db();
    addTemplate(db, {QStringLiteral("24A00001"), QDate(2024, 6, 1), 1, everyMonth(), QStringLiteral("Rota")},
                {{1, QStringLiteral("Cuota"), 1, 100}, {2, QStringLiteral("Extra"), 1, 5}});
    addTemplate(db, {QStringLiteral("24A00002"), QDate(2024, 6, 2), 2, everyMonth(), QStringLiteral("Sana")},
                {{1, QStringLiteral("Cuota"), 1, 100}});
    // The database refuses the first template's new date, after its invoice and lines
    // were written.
    QSqlQuery q(db.connection());
    // SQLite accepts the WHEN clause and RAISE directly in the trigger. PostgreSQL needs a plpgsql
    // function, and IS DISTINCT FROM makes a change to or from NULL count as well.
    if (db.backend() == sql::Backend::SQLite) {
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TRIGGER refuse_date BEFORE UPDATE ON INGRESOS_PROGRAMADOS "
            "WHEN OLD.ID_INGRESOS_PROGRAMADOS = '24A00001' AND NEW.Fecha <> OLD.Fecha "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    } else {
        // Takes the stored spelling of the table from the schema, because PostgreSQL compares
        // quoted names exactly.
        const QString table = db.schema().tableName(QStringLiteral("INGRESOS_PROGRAMADOS"));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION refuse_date() RETURNS trigger AS $$ BEGIN "
                                          "RAISE EXCEPTION 'disk full'; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_date BEFORE UPDATE ON \"%1\" FOR EACH ROW "
                                          "WHEN (OLD.\"ID_INGRESOS_PROGRAMADOS\" = '24A00001' AND "
                                          "NEW.\"Fecha\" IS DISTINCT FROM OLD.\"Fecha\") EXECUTE FUNCTION refuse_date()")
                               .arg(table)))
            << q.lastError().text().toStdString();
    }

    const AutomaticInvoicesReport failed = qAutomaticInvoices(db, kDocumentsToday);
    ASSERT_EQ(failed.failures.size(), 1);
    EXPECT_EQ(failed.failures.first().key, QStringLiteral("24A00001"));
    // The error for the user carries the failed keys as its args and includes the database's own
    // message in its text.
    const Error shown = issueFailuresError(failed.failures);
    EXPECT_EQ(shown.args, QStringList{QStringLiteral("24A00001")});
    EXPECT_TRUE(shown.message().contains(QStringLiteral("disk full"))) << shown.message().toStdString();
    // The other template is issued all the same, under the number the failed one did not keep.
    EXPECT_EQ(failed.issued, QStringList{QStringLiteral("24A00001")});
    EXPECT_EQ(storedInvoices(c), (QStringList{QStringLiteral("24A00001 2024-06-02 Sana 121.00 --"),
                                              QStringLiteral("  24A00001 #1 Cuota 100.00")}));
    // The failed template keeps its old date, so the next run tries it again.
    EXPECT_EQ(templateDate(c, QStringLiteral("24A00001")), QDate(2024, 6, 1));

    // Once the database takes the date again, the invoice is issued once.
    if (db.backend() == sql::Backend::SQLite)
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TRIGGER refuse_date")));
    else
        ASSERT_TRUE(q.exec(QStringLiteral("DROP FUNCTION refuse_date() CASCADE")));
    db.invalidateSchema();
    // Retried once the trigger is gone, the template is issued under the next free number.
    EXPECT_EQ(qAutomaticInvoices(db, kDocumentsToday).issued, QStringList{QStringLiteral("24A00002")});
    // The retried invoice has both of its template's lines, with nothing left from the failed
    // attempt.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS_DATOS WHERE ID_INGRESOS = '24A00002'")).toInt(), 2);
    // Only now does its date move on, to the 1st of the next month.
    EXPECT_EQ(templateDate(c, QStringLiteral("24A00001")), QDate(2024, 7, 1));
}

// Two programs starting at once on one company: each runs the automatic invoices of
// 150 templates due once. Every template is issued once, by one of them.
TEST(AutomaticInvoicesTwoPrograms, IssueEachDueInvoiceOnce)
{
    // Fecha is set to day 1 + i % 14, so every template falls on the 1st to the 14th, before the
    // day passed as --today. With day 1 and every month marked, each next date is the 1st of the
    // following month, after that day, so each template is due exactly once.
    constexpr int kTemplates = 150;
    test::CliCompany company;
    VELMORA_REQUIRE_CLI_COMPANY(company);
    {
        auto db = company.open();
        ASSERT_NE(db, nullptr);
        ASSERT_OK(db->execute(QStringLiteral("UPDATE configuracion SET Series = 'A'")));
        // All templates are written in one transaction, committed before either program starts.
        Transaction tx = db->transaction();
        for (int i = 1; i <= kTemplates; ++i)
            addTemplate(*db,
                        {QStringLiteral("24A%1").arg(i, 5, 10, QLatin1Char('0')), QDate(2024, 6, 1 + i % 14), 1,
                         everyMonth(), QStringLiteral("Cliente %1").arg(i)},
                        {{1, QStringLiteral("Uno"), 1, 10}, {2, QStringLiteral("Dos"), 2, 10}, {3, QStringLiteral("Tres"), 3, 10}});
        ASSERT_OK(tx.commit());
    }
    // Both programs get the same arguments and are started before either is waited on, so their
    // runs overlap.
    const QStringList args{QStringLiteral("recurring"), company.dir, QStringLiteral("--today"), QStringLiteral("2024-06-15")};
    QList<QProcess*> programs;
    for (int p = 0; p < 2; ++p) {
        programs << new QProcess;
        programs.last()->start(QStringLiteral(VELMORA_CLI), args);
    }
    QStringList printed;
    for (QProcess* p : programs) {
        // Waits up to ten minutes per program. The stderr text is read only when the exit code
        // check fails.
        EXPECT_TRUE(p->waitForFinished(10 * 60 * 1000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Each program prints one line per invoice it issued, so the two outputs together should
        // name each template once.
        printed += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        delete p;
    }
    const std::set<QString> distinct(printed.begin(), printed.end());
    // Exactly 150 lines, all distinct: no invoice reported by both programs, and none missed.
    EXPECT_EQ(printed.size(), kTemplates);
    EXPECT_EQ(distinct.size(), size_t(kTemplates));
    const QString count = QStringLiteral("N\n%1").arg(kTemplates);
    EXPECT_EQ(test::runCli({QStringLiteral("sql"), company.dir, QStringLiteral("SELECT COUNT(*) AS N FROM INGRESOS")}), count);
    const QStringList names =
        test::runCli({QStringLiteral("sql"), company.dir, QStringLiteral("SELECT Nombre FROM INGRESOS")}).split(QLatin1Char('\n'));
    // Names run from Cliente 1 to Cliente 150, one per template, so a repeated name means a
    // template was issued twice. begin() + 1 skips the column header line of the CLI output.
    EXPECT_EQ(std::set<QString>(names.begin() + 1, names.end()).size(), size_t(kTemplates)) << "a template issued twice";
    // Each template has three lines, so there should be three rows per invoice.
    EXPECT_EQ(test::runCli({QStringLiteral("sql"), company.dir, QStringLiteral("SELECT COUNT(*) AS N FROM INGRESOS_DATOS")}),
              QStringLiteral("N\n%1").arg(3 * kTemplates));
    // Every template should now hold the same next date, the 1st of the following month, so this
    // count must match the invoice count.
    EXPECT_EQ(test::runCli({QStringLiteral("sql"), company.dir,
                            QStringLiteral("SELECT COUNT(*) AS N FROM INGRESOS_PROGRAMADOS WHERE Fecha = #2024-07-01#")}),
              count);
    // Nothing is due any more: nothing printed.
    EXPECT_EQ(test::runCli(args), QString());
}
