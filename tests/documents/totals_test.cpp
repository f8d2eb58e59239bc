// The amounts the shipped document script stores, checked against a computation in
// whole numbers written here (quantities, prices and percents read as exact decimals):
// line amounts, VAT groups highest rate first, the document discount, the equivalence
// surcharge, withholding and TOTAL, to the cent, half cents and negative quantities
// included. And the fourth VAT rate, refused before it is stored.

#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "documents/document_session.h"
#include "tests/documents/document_company.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <map>

using namespace velmora;
using namespace velmora::documents;
using namespace velmora::test;

namespace {

using Int = __int128;

// An exact decimal ("-1.5", "0.155") as an integer of 10^scale.
Int scaled(const char* text, int scale)
{
    // The sign is taken off first and put back at the end, so "-1.5" at scale 3 becomes whole "1"
    // and fraction "500", read as 1500 and returned as -1500.
    QString s = QString::fromLatin1(text);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    // A fraction with more digits than the scale is flagged here, because the padding below only
    // ever lengthens the fraction.
    EXPECT_LE(fraction.size(), scale) << text;
    fraction = fraction.leftJustified(scale, QLatin1Char('0'));
    // Whole and padded fraction are joined and parsed as one integer, e.g. "0.155" at scale 4
    // gives "0" + "1550", which is 1550.
    const Int v = Int((whole + fraction).toLongLong());
    return negative ? -v : v;
}

// Half away from zero, as qRound.
Int divRound(Int numerator, Int denominator)
{
    const Int magnitude = numerator < 0 ? -numerator : numerator;
    // Adding the denominator to twice the magnitude rounds halves up before the sign is restored,
    // e.g. 5/2 gives (10 + 2) / 4 = 3 and -5/2 gives -3; every call here passes a positive
    // denominator.
    const Int rounded = (2 * magnitude + denominator) / (2 * denominator);
    return numerator < 0 ? -rounded : rounded;
}

// A null field is left empty (a line of text has neither quantity, price nor rate).
struct Line {
    // Each field is exact decimal text: the quantity has up to three decimals, the price up to
    // four, and the discount and VAT percents up to two, the scales expect reads them at.
    const char* quantity;
    const char* price;
    const char* discount;
    const char* vat;
};

// Describes one document to build; expect derives from it the amounts the script must store.
struct Case {
    const char* name;
    std::vector<Line> lines;
    // Header values: a document discount percent, whether the surcharge applies, and whether the
    // document is without VAT, which puts every line in a single group at rate zero.
    const char* discount = "0";
    bool re = false;
    const char* irpf = nullptr;  // withholding percent, or none
    bool noVat = false;
};

// The surcharge paired with each VAT rate of the shipped configuration, in
// hundredths of a percent.
Int surchargeOf(Int vatBp)
{
    // Keys are VAT rates in hundredths of a percent; any other rate, such as 7 % or zero, gets no
    // surcharge.
    static const std::map<Int, Int> pairs{{2100, 520}, {1000, 140}, {400, 50}};
    auto it = pairs.find(vatBp);
    return it == pairs.end() ? 0 : it->second;
}

// All amounts are in cents, except vatRate in hundredths of a percent; group slots follow the
// rates highest first, and slots past the number of distinct rates stay zero.
struct Expected {
    std::vector<qint64> lines;
    qint64 base[3] = {0, 0, 0}, vatRate[3] = {0, 0, 0}, vat[3] = {0, 0, 0}, re[3] = {0, 0, 0};
    qint64 discount = 0, irpf = 0, total = 0;
};

Expected expect(const Case& c)
{
    Expected e;
    // The greater comparator makes the loop below visit rates highest first, filling slots 1 to 3
    // in that order.
    std::map<Int, Int, std::greater<Int>> byRate;  // rate in hundredths of a percent -> cents
    Int sum = 0;
    // A null field counts as zero, so a line of text gets an amount of zero.
    auto field = [](const char* text, int scale) { return text ? scaled(text, scale) : Int(0); };
    for (const Line& l : c.lines) {
        // quantity x10^3, price x10^4, discount x10^2: amount in cents.
        const Int amount = divRound(field(l.quantity, 3) * field(l.price, 4) * (10000 - field(l.discount, 2)) * 100,
                                    Int(1000) * 10000 * 10000);
        // E.g. 2 x 649 less 10 %: 2000 x 6490000 x 9000 x 100 over 10^11 is 116820 cents. The
        // whole product is formed in __int128 and rounded only once.
        e.lines.push_back(qint64(amount));
        // Every line's amount is kept for the per-position check. Only a line with no rate and a
        // zero amount is left out of the groups; a line with a rate stays in, even at zero.
        if (!l.vat && amount == 0)
            continue;  // a line of text
        byRate[c.noVat ? 0 : field(l.vat, 2)] += amount;
        sum += amount;
    }
    Int bases = 0, vats = 0, surcharges = 0;
    // Slot index; kCases keeps at most three distinct rates in every case with VAT, one for each
    // slot.
    int g = 0;
    for (const auto& [rate, lines] : byRate) {
        // The document discount is applied and rounded per group, on that group's sum of line
        // amounts, not on the document total.
        const Int base = divRound(lines * (10000 - scaled(c.discount, 2)), 10000);
        e.base[g] = qint64(base);
        e.vatRate[g] = qint64(rate);
        // VAT is taken from the rounded base, e.g. base 45833 at 2100 gives 45833 x 2100 / 10000 =
        // 9624.93, rounded to 9625.
        e.vat[g] = qint64(divRound(base * rate, 10000));
        e.re[g] = c.re && !c.noVat ? qint64(divRound(base * surchargeOf(rate), 10000)) : 0;
        bases += base;
        vats += e.vat[g];
        surcharges += e.re[g];
        ++g;
    }
    // The discount is whatever the per-group rounding leaves, sum of lines minus sum of bases, so
    // it absorbs the half cents.
    e.discount = qint64(sum - bases);
    // Withholding is computed once, on the sum of all bases, not per group.
    e.irpf = c.irpf ? qint64(divRound(bases * scaled(c.irpf, 2), 10000)) : 0;
    e.total = qint64(bases + vats + surcharges - e.irpf);
    return e;
}

// An absent field becomes a null QVariant rather than 0, so a line of text sends nulls; present
// values are sent as doubles.
QVariant number(const char* text) { return text ? QVariant(QString::fromLatin1(text).toDouble()) : QVariant(); }

const Case kCases[] = {
    {"three rates, line and document discounts",
     {{"2", "649", "10", "21"}, {"3", "24.04", "0", "4"}, {"1.5", "4.5", "0", "10"}, {"1", "0.155", "0", "21"}},
     "3"},
    // 472.50 less 3 % is 458.325: the base is 458.33, not the 458.32 of 472.50 - 14.18.
    {"half cent of the document discount", {{"1", "472.5", "0", "21"}}, "3"},
    {"half cents of lines", {{"3", "0.155", "0", "21"}, {"1", "9.99", "12.5", "10"}, {"7", "0.005", "0", "4"}}},
    {"surcharge of each rate, half cents", {{"1", "1.25", "0", "21"}, {"1", "3.75", "0", "10"}, {"2", "5.05", "0", "4"}},
     "0", true},
    {"withholding", {{"1", "100.10", "0", "21"}, {"2.5", "60", "0", "21"}}, "0", false, "15"},
    {"withholding and surcharge with a document discount",
     {{"4", "33.33", "5", "21"}, {"1", "19.99", "0", "10"}}, "2.5", true, "7"},
    {"negative quantities", {{"-2", "10.005", "0", "21"}, {"1", "50", "0", "21"}, {"-1", "0.155", "0", "10"}}},
    {"a correction in full", {{"-3", "24.04", "0", "4"}, {"-1.5", "4.5", "0", "10"}}, "3"},
    {"without VAT all lines are one group",
     {{"1", "100", "0", "21"}, {"1", "50", "0", "10"}, {"1", "25", "0", "4"}, {"1", "12.5", "0", "7"}}, "0", true, nullptr,
     true},
    {"no lines", {}},
    {"a line of text is in no group",
     {{"1", "100", "0", "21"}, {nullptr, nullptr, nullptr, nullptr}, {"1", "50", "0", "10"}, {"1", "25", "0", "4"}}},
};

// Runs the totals test once for each entry of kCases.
class DocumentTotals : public ::testing::TestWithParam<Case> {};

TEST_P(DocumentTotals, StoredAmountsAreExactToTheCent)
{
    const Case& c = GetParam();
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->newDocument());
    ASSERT_OK(session->setHeaderValue(QStringLiteral("ID_CLIENTES"), QStringLiteral("000001")));
    // SinIVA, Descuento and ConRE are set for every case, so the outcome does not rest on the new
    // document's defaults.
    ASSERT_OK(session->setHeaderValue(QStringLiteral("SinIVA"), c.noVat));
    ASSERT_OK(session->setHeaderValue(QStringLiteral("Descuento"), number(c.discount)));
    ASSERT_OK(session->setHeaderValue(QStringLiteral("ConRE"), c.re));
    // ConIRPF is switched on only when a withholding percent is given, and the percent is set
    // after it.
    if (c.irpf) {
        ASSERT_OK(session->setHeaderValue(QStringLiteral("ConIRPF"), true));
        ASSERT_OK(session->setHeaderValue(QStringLiteral("IRPF"), number(c.irpf)));
    }
    for (const Line& l : c.lines) {
        ASSERT_OK(session->appendLine());
        // Every line gets a description, including a line of text, whose numeric fields are then
        // all null.
        ASSERT_OK(session->setLineValue(QStringLiteral("Descripcion"), QStringLiteral("línea")));
        ASSERT_OK(session->setLineValue(QStringLiteral("Cantidad"), number(l.quantity)));
        ASSERT_OK(session->setLineValue(QStringLiteral("Precio"), number(l.price)));
        ASSERT_OK(session->setLineValue(QStringLiteral("Descuento"), number(l.discount)));
        ASSERT_OK(session->setLineValue(QStringLiteral("IVA"), number(l.vat)));
        ASSERT_OK(session->postLine());
    }
    // The saved result carries the document number used as the key of every query below.
    auto saved = session->save();
    ASSERT_OK(saved);

    const Expected e = expect(c);
    const QVariantMap key{{QStringLiteral("K"), saved->number}};
    // Ordering by Posicion pairs the stored rows, index by index, with e.lines in the order the
    // lines were appended.
    auto lines = company.db().select(
        QStringLiteral("SELECT Importe FROM INGRESOS_DATOS WHERE ID_INGRESOS = :K ORDER BY Posicion"), key);
    ASSERT_OK(lines);
    for (qint64 amount : e.lines) {
        ASSERT_TRUE(lines->next());
        // The stored double is scaled and rounded to the nearest cent, so it is compared in whole
        // cents.
        EXPECT_EQ(std::llround(lines->value(0).toDouble() * 100), amount);
    }
    auto header = [&](const QString& column) {
        return company.cents(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM INGRESOS WHERE ID_INGRESOS = :K"),
                             key);
    };
    // All three slots are checked, so unused groups must be stored as zero.
    for (int g = 0; g < 3; ++g) {
        const QString n = QString::number(g + 1);
        SCOPED_TRACE("group " + n.toStdString());
        EXPECT_EQ(header(QStringLiteral("BaseImponible") + n), e.base[g]);
        EXPECT_EQ(header(QStringLiteral("IVA") + n), e.vatRate[g]);
        EXPECT_EQ(header(QStringLiteral("TotalIVA") + n), e.vat[g]);
        EXPECT_EQ(header(QStringLiteral("TotalRE") + n), e.re[g]);
    }
    EXPECT_EQ(header(QStringLiteral("TotalDescuento")), e.discount);
    EXPECT_EQ(header(QStringLiteral("TotalIRPF")), e.irpf);
    EXPECT_EQ(header(QStringLiteral("TOTAL")), e.total);
    // Stored as the double nearest to the cent: reports and bank files read it as is.
    const double total = company.scalar(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"), key).toDouble();
    // Exact equality: the stored value must be the very double that cents / 100 gives, not merely
    // one that rounds to it.
    EXPECT_EQ(total, double(e.total) / 100);
}

// Runs of characters other than letters and digits become one underscore, so "three rates, line
// and document discounts" becomes "three_rates_line_and_document_discounts".
INSTANTIATE_TEST_SUITE_P(Cases, DocumentTotals, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });

// Appends a line of quantity 1 at the given price and rate, returning the first failing status;
// the steps after a failure are skipped and the line stays as it was left.
Status addLine(DocumentSession& s, double price, double vat)
{
    if (Status e = s.appendLine(); !e)
        return e;
    for (const auto& [column, value] : {std::pair{"Cantidad", 1.0}, {"Precio", price}, {"IVA", vat}})
        if (Status e = s.setLineValue(QString::fromLatin1(column), value); !e)
            return e;
    return s.postLine();
}

TEST(DocumentVatRates, AFourthRateIsRefusedAndTheLineIsNotPosted)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->newDocument());
    ASSERT_OK(addLine(*session, 100, 21));
    ASSERT_OK(addLine(*session, 100, 10));
    ASSERT_OK(addLine(*session, 100, 4));
    // TOTAL in cents before the refused line, with zero if the field is null.
    const qint64 total = std::llround(session->ClientDataSetMaster().findField(QStringLiteral("TOTAL"))->asFloat().valueOr(0) * 100);

    // 7 % would be a fourth distinct rate after 21, 10 and 4.
    Status refused = addLine(*session, 100, 7);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, VTEXT("Un documento admite como máximo tres tipos de IVA."));
    {
        recordset::RecordSet& lines = session->ClientDataSetDetalles();
        EXPECT_EQ(lines.state(), recordset::DataSetState::Insert) << "the line stays open for a correction";
        // Three posted lines: the refused one is not counted and the TOTAL did not move.
        EXPECT_EQ(lines.recordCount(), 3);
        EXPECT_EQ(std::llround(session->ClientDataSetMaster().findField(QStringLiteral("TOTAL"))->asFloat().valueOr(0) * 100),
                  total);
    }
    // Another rate of the document: accepted.
    ASSERT_OK(session->setLineValue(QStringLiteral("IVA"), 10.0));
    ASSERT_OK(session->postLine());
    auto saved = session->save();
    ASSERT_OK(saved);
    EXPECT_EQ(company.cents(QStringLiteral("SELECT TOTAL FROM INGRESOS WHERE ID_INGRESOS = :K"),
                            {{QStringLiteral("K"), saved->number}}),
              12100 + 2 * 11000 + 10400);

    // The only line of its rate may take a new one: the document still has three.
    ASSERT_OK(session->openDocument(saved->number));
    recordset::RecordSet& lines = session->ClientDataSetDetalles();
    auto found = lines.locate(QStringLiteral("IVA"), 4.0);
    ASSERT_OK(found);
    ASSERT_TRUE(*found);
    // Replacing 4 by 7 leaves 21, 10 and 7; highest first, 7 is the third group, so IVA3 holds
    // 700.
    ASSERT_OK(session->setLineValue(QStringLiteral("IVA"), 7.0));
    ASSERT_OK(session->postLine());
    ASSERT_OK(session->save());
    EXPECT_EQ(company.cents(QStringLiteral("SELECT IVA3 FROM INGRESOS WHERE ID_INGRESOS = :K"),
                            {{QStringLiteral("K"), saved->number}}),
              700);
}

TEST(DocumentVatRates, ADocumentWithFourRatesCannotBeSavedWithVat)
{
    DocumentCompany company;
    VELMORA_REQUIRE_COMPANY(company);
    auto session = company.session(DocumentKind::Sale);
    ASSERT_OK(session->newDocument());
    // Without VAT the rates make one group, so a fourth one is taken.
    ASSERT_OK(session->setHeaderValue(QStringLiteral("SinIVA"), true));
    for (double rate : {21.0, 10.0, 4.0, 7.0})
        ASSERT_OK(addLine(*session, 10, rate));
    // With VAT again the totals would be wrong: the header is not saved so.
    Status s = session->setHeaderValue(QStringLiteral("SinIVA"), false);
    ASSERT_TRUE(s.ok());
    auto saved = session->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().text, VTEXT("Un documento admite como máximo tres tipos de IVA."));
    // The refused save left no row in INGRESOS.
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS")).toInt(), 0);
}

TEST(DemoDocuments, StoreTheScriptsAmounts)
{
    // Two demo companies, one filled directly and one filled through document sessions, compared
    // column by column below.
    DocumentCompany direct(DocumentCompany::Demo::Direct);
    VELMORA_REQUIRE_COMPANY(direct);
    DocumentCompany sessions(DocumentCompany::Demo::ThroughSessions);
    VELMORA_REQUIRE_COMPANY(sessions);

    // 472.50 less 3 %: 458.325, stored 458.33.
    EXPECT_EQ(sessions.cents(QStringLiteral("SELECT BaseImponible1 FROM INGRESOS WHERE ID_INGRESOS = '23FA00005'")),
              45833);
    // The demo made without the script (the other folders' fixtures) stores the same.
    const char* const columns =
        "BaseImponible1, IVA1, RE1, TotalIVA1, TotalRE1, BaseImponible2, IVA2, RE2, TotalIVA2, TotalRE2, "
        "BaseImponible3, IVA3, RE3, TotalIVA3, TotalRE3, TotalIRPF, TotalDescuento, TOTAL, Nombre, NIF, "
        "ID_FORMAS_PAGO, NumeroCuenta, BIC, Pagado, ConRE, ConIRPF";
    // Each of the four tables has header rows and lines in its _DATOS table.
    for (const char* table : {"INGRESOS", "GASTOS", "PRESUPUESTOS", "INGRESOS_PROGRAMADOS"}) {
        const QString t = QString::fromLatin1(table);
        // %1 is the table name, used both for the ID_ column and for the table itself.
        const QString sql = QStringLiteral("SELECT ID_%1, %2 FROM %1 ORDER BY ID_%1").arg(t, QString::fromLatin1(columns));
        auto a = direct.db().select(sql);
        auto b = sessions.db().select(sql);
        ASSERT_OK(a);
        ASSERT_OK(b);
        int rows = 0;
        while (a->next()) {
            ASSERT_TRUE(b->next()) << table;
            ++rows;
            // Values are compared as text, so numbers must match exactly, not within a tolerance.
            for (int i = 0; i < a->record().count(); ++i)
                EXPECT_EQ(a->value(i).toString(), b->value(i).toString())
                    << table << " " << a->value(0).toString().toStdString() << " "
                    << a->record().fieldName(i).toStdString();
        }
        // The sessions company must have no extra rows.
        EXPECT_FALSE(b->next()) << table;
        // An empty table would make the comparison pass with nothing checked.
        EXPECT_GT(rows, 0) << table;
        // The lines are ordered by document and position, so rows pair up one to one.
        const QString lines = QStringLiteral("SELECT ID_%1, Posicion, ID_PRODUCTOS, Descripcion, Cantidad, Precio, Descuento, "
                                             "IVA, Importe FROM %1_DATOS ORDER BY ID_%1, Posicion")
                                  .arg(t);
        auto la = direct.db().select(lines);
        auto lb = sessions.db().select(lines);
        ASSERT_OK(la);
        ASSERT_OK(lb);
        while (la->next()) {
            ASSERT_TRUE(lb->next()) << table;
            for (int i = 0; i < la->record().count(); ++i)
                EXPECT_EQ(la->value(i).toString(), lb->value(i).toString()) << table << " line " << i;
        }
        // The sessions company must have no extra lines either.
        EXPECT_FALSE(lb->next()) << table;
    }
}

} // namespace
