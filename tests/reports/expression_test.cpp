// Expressions of templates: how texts split into literals and expressions, how the
// template syntax becomes script code, and what the script host makes of it.

#include "data/recordset/field.h"
#include "reports/report_expressions.h"
#include "tests/reports/report_test_support.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::test;

namespace {

TEST(TemplateText, SplitsAtTopLevelBrackets)
{
    // A case pairs a template text with the parts splitText should produce.
    struct Case {
        QString text;
        QStringList parts; // expressions marked with a leading "="
    } cases[] = {
        {QStringLiteral("Factura [frxDBDataset2.\"ID\"] de [Page#]"),
         {QStringLiteral("Factura "), QStringLiteral("=frxDBDataset2.\"ID\""), QStringLiteral(" de "), QStringLiteral("=Page#")}},
        {QStringLiteral("[FormatFloat('#,##0.00', <x>)]"), {QStringLiteral("=FormatFloat('#,##0.00', <x>)")}},
        {QStringLiteral("[Copy('a]b', 1, 2)]"), {QStringLiteral("=Copy('a]b', 1, 2)")}},
        {QStringLiteral("[a[1]]x"), {QStringLiteral("=a[1]"), QStringLiteral("x")}},
        {QStringLiteral("sin cerrar [abc"), {QStringLiteral("sin cerrar [abc")}},
        {QStringLiteral("[]"), {QStringLiteral("=")}},
    };
    // Brackets inside quoted strings do not close an expression, nested brackets balance, an
    // unclosed bracket leaves the whole text literal, and "[]" gives one empty expression.
    for (const Case& c : cases) {
        QStringList got;
        // Rebuilds each part as text with "=" in front of expressions, to compare with the
        // expected list.
        for (const TextPart& p : splitText(c.text))
            got << (p.isExpression ? QStringLiteral("=") : QString()) + p.text;
        EXPECT_EQ(got, c.parts) << c.text.toStdString();
    }
}

TEST(TemplateText, TranslatesFieldsPagesAndAggregates)
{
    int id = 0;
    const ExpressionContext ctx{{}, {QStringLiteral("masterdata1")}, &id};
    // Fields are recognised both in angle brackets and bare, with or without quotes around the
    // field name.
    TranslatedExpression t = translateExpression(
        QStringLiteral("<frxDBDataset2.\"Nombre\"> + frxQR1.\"Total\" + frxDBDataset2.Nombre + '<frxDBDataset9.\"X\">'"), ctx);
    ASSERT_EQ(t.fields.size(), 2u); // the same field twice is one variable; text in quotes is not a field
    EXPECT_EQ(t.fields[0].field, QStringLiteral("Nombre"));
    EXPECT_EQ(t.fields[1].dataset, QStringLiteral("frxQR1"));
    // The quoted literal reaches the script code unchanged.
    EXPECT_TRUE(t.pascal.endsWith(QStringLiteral("'<frxDBDataset9.\"X\">'")));

    // Page# and TotalPages# set their flags and lose the "#" in the script code, with or without
    // angle brackets.
    t = translateExpression(QStringLiteral("IntToStr(Page#) + '/' + IntToStr(<TotalPages#>)"), ctx);
    EXPECT_TRUE(t.usesPage && t.usesTotalPages);
    EXPECT_FALSE(t.pascal.contains(QLatin1Char('#')));

    // Aggregate names match in any case; Min with two plain arguments stays a library call.
    t = translateExpression(QStringLiteral("SUM(<frxDBDataset3.\"Importe\">, MasterData1) + count(MasterData1) + Min(1, 2) + "
                                           "MAX(<frxDBDataset3.\"Precio\">)"),
                            ctx);
    ASSERT_EQ(t.aggregates.size(), 3u);
    EXPECT_EQ(t.aggregates[0].kind, AggregateKind::Sum);
    EXPECT_EQ(t.aggregates[0].band, QStringLiteral("MasterData1"));
    EXPECT_EQ(t.aggregates[1].kind, AggregateKind::Count);
    // Count's only argument is the band, so its argument is empty.
    EXPECT_TRUE(t.aggregates[1].argument.isEmpty());
    EXPECT_EQ(t.aggregates[2].kind, AggregateKind::Max);
    // Without a band argument the band name stays empty.
    EXPECT_TRUE(t.aggregates[2].band.isEmpty());
    EXPECT_TRUE(t.pascal.contains(QStringLiteral("Min(1, 2)"))); // the library's Min stays a call
}

// One summary band evaluating expressions over a one-record dataset.
QStringList evaluate(const QStringList& expressions, reports::MoneyDecimals decimals = {})
{
    // One record; the last three columns hold nulls to test how each type reads when empty.
    auto ds = makeRecordSet({QStringLiteral("Nombre:s"), QStringLiteral("Importe:f"), QStringLiteral("Fecha:d"),
                             QStringLiteral("Nulo:f"), QStringLiteral("Vacio:s"), QStringLiteral("SinFecha:d")},
                            {{QStringLiteral("Ana O'Neill"), 1234.565, QDateTime(QDate(2024, 3, 7), QTime(0, 0)), QVariant(),
                              QVariant(), QVariant()}});
    QString objects;
    // One 5 mm text object per expression, stacked at 5 mm steps and escaped for XML; the band
    // height below is the expression count times 5 so all fit.
    for (int i = 0; i < expressions.size(); ++i)
        objects += QStringLiteral("<text name=\"T%1\" left=\"0\" top=\"%2\" width=\"150\" height=\"5\">%3</text>")
                       .arg(i)
                       .arg(i * 5)
                       .arg(expressions[i].toHtmlEscaped());
    const QString xml = QStringLiteral("<report><band type=\"Summary\" name=\"S\" height=\"%1\">%2</band></report>")
                            .arg(expressions.size() * 5)
                            .arg(objects);
    ReportData data;
    data.add(QStringLiteral("frxDBDataset1"), ds.get());
    // The money decimals passed in reach MoneyText and MoneyTotalText.
    data.decimals = decimals;
    Result<PreparedReport> r = buildReport(templateFromXml(xml), data);
    EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().message().toStdString());
    QStringList out;
    if (r.ok())
        for (int i = 0; i < expressions.size(); ++i)
            out << objectTexts(r->pages[0], QStringLiteral("T%1").arg(i)).value(0);
    return out;
}

TEST(TemplateExpressions, EvaluatedByTheScriptHost)
{
    // Decimals {3, 1} make MoneyText print 1234.565 as "1.234,565" and MoneyTotalText print 2.5 as
    // "2,5", while FormatFloat's own mask rounds to "1.234,57".
    const QStringList got = evaluate({
        QStringLiteral("Cliente: [frxDBDataset1.\"Nombre\"]"),
        QStringLiteral("[FormatFloat('#,##0.00', <frxDBDataset1.\"Importe\">)]"),
        QStringLiteral("[FormatDateTime('dd/mm/yyyy', <frxDBDataset1.\"Fecha\">)]"),
        QStringLiteral("[UpperCase(Copy(<frxDBDataset1.\"Nombre\">, 1, 3))]"),
        QStringLiteral("[IIF(<frxDBDataset1.\"Importe\"> > 1000, 'grande', 'pequeño')]"),
        QStringLiteral("[MoneyText(<frxDBDataset1.\"Importe\">)] / [MoneyTotalText(2.5)]"),
        QStringLiteral("[Nz(<frxDBDataset1.\"Nulo\">) + 1]"),
        QStringLiteral("[<frxDBDataset1.\"Nulo\">]|"),
        // Empty columns: a text reads '', a date stays null; null meets a text as ''.
        QStringLiteral("[IIF(Nz(<frxDBDataset1.\"Vacio\">) <> '', 'con', 'sin')]|[<frxDBDataset1.\"Vacio\">]|"),
        QStringLiteral("[IIF(VarIsNull(<frxDBDataset1.\"SinFecha\">), 'sin', 'con')] [<frxDBDataset1.\"SinFecha\"> = ''] "
                       "[<frxDBDataset1.\"SinFecha\"> < 1] [Nz(<frxDBDataset1.\"SinFecha\">) + 2] [IIF(Null, 'a', 'b')] "
                       "[Nz(Null, 'x')]|[Nz(Null)]|"),
        QStringLiteral("[qRound(2.675, 2)]"),
        QStringLiteral("[FormatIBAN('ES9121000418450200051332')]"),
        QStringLiteral("[Page#] de [TotalPages#]"),
    }, {3, 1});
    // qRound(2.675, 2) prints "2,68", and a null float column prints "0".
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("Cliente: Ana O'Neill"),
                       QStringLiteral("1.234,57"),
                       QStringLiteral("07/03/2024"),
                       QStringLiteral("ANA"),
                       QStringLiteral("grande"),
                       QStringLiteral("1.234,565 / 2,5"),
                       QStringLiteral("1"),
                       QStringLiteral("0|"),
                       QStringLiteral("sin||"),
                       QStringLiteral("sin True True 2 b x||"),
                       QStringLiteral("2,68"),
                       QStringLiteral("ES91 2100 0418 4502 0005 1332"),
                       QStringLiteral("1 de 1"),
                   }));
}

TEST(TemplateExpressions, MoneyFormatUsesTheCompanyDecimals)
{
    auto ds = makeRecordSet({QStringLiteral("Importe:f")}, {{2.675}, {-1234.5}});
    const QString xml = QStringLiteral(
        "<report><band type=\"MasterData\" name=\"M\" height=\"5\" dataset=\"frxDBDataset1\">"
        "<text name=\"Dos\" left=\"0\" top=\"0\" width=\"40\" height=\"5\" formatKind=\"money\">[frxDBDataset1.\"Importe\"]</text>"
        "<text name=\"Total\" left=\"40\" top=\"0\" width=\"40\" height=\"5\" formatKind=\"moneyTotal\">[frxDBDataset1.\"Importe\"]</text>"
        "<text name=\"Cero\" left=\"80\" top=\"0\" width=\"40\" height=\"5\" format=\"#,##0.00\" hideZero=\"true\">[frxDBDataset1.\"Importe\" * 0]</text>"
        "</band></report>");
    ReportData data;
    data.add(QStringLiteral("frxDBDataset1"), ds.get());
    // Money gets two decimals and money totals none: 2.675 → "2,68" and "3", and -1234.5 →
    // "-1.234,50" and "-1.235".
    data.decimals = {2, 0};
    Result<PreparedReport> r = buildReport(templateFromXml(xml), data);
    // Google Test evaluates the streamed message only when the assertion fails, so error() is
    // never read from a successful result.
    ASSERT_TRUE(r.ok()) << r.error().message().toStdString();
    EXPECT_EQ(objectTexts(r->pages[0], QStringLiteral("Dos")), (QStringList{QStringLiteral("2,68"), QStringLiteral("-1.234,50")}));
    EXPECT_EQ(objectTexts(r->pages[0], QStringLiteral("Total")), (QStringList{QStringLiteral("3"), QStringLiteral("-1.235")}));
    // Both products are zero, -1234.5 × 0 included, so hideZero leaves both texts empty.
    EXPECT_EQ(objectTexts(r->pages[0], QStringLiteral("Cero")), (QStringList{QString(), QString()}));
}

TEST(TemplateExpressions, ErrorsNameTheExpression)
{
    auto ds = makeRecordSet({QStringLiteral("Nombre:s")}, {{QStringLiteral("x")}});
    ReportData data;
    data.add(QStringLiteral("frxDBDataset1"), ds.get());
    const struct {
        const char* text;
        const char* inMessage;
    } cases[] = {
        {"[1 +* 2]", "1 +* 2"},
        {"[FuncionQueNoExiste(1)]", "FuncionQueNoExiste"},
        {"[frxDBDataset1.\"NoExiste\"]", "NoExiste"},
        {"[frxDBDataset7.\"Nombre\"]", "frxDBDataset7"},
        {"[StrToInt('abc')]", "StrToInt"},
    };
    // Covers a syntax error, an unknown function, an unknown field, an unknown dataset and a
    // conversion failing at run time; each message must name the offending text.
    for (const auto& c : cases) {
        // A fresh template per case with the same data, so one failure cannot affect the next.
        const QString xml = QStringLiteral("<report><band type=\"Summary\" name=\"S\" height=\"5\">"
                                           "<text name=\"T\" left=\"0\" top=\"0\" width=\"40\" height=\"5\">%1</text>"
                                           "</band></report>")
                                .arg(QString::fromUtf8(c.text).toHtmlEscaped());
        Result<PreparedReport> r = buildReport(templateFromXml(xml), data);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_TRUE(r.error().message().contains(QString::fromUtf8(c.inMessage))) << r.error().message().toStdString();
    }
}

} // namespace
