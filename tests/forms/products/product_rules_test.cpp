// The product rules without a database: the two prices of a record following each
// other both ways, the percentages typed into the tools, and the description editor's
// font kept in cfg.ini.

#include "data/recordset/field.h"
#include "data/recordset/record_set.h"
#include "forms/data_source.h"
#include "forms/product_description_settings.h"
#include "forms/product_prices.h"
#include "forms/product_tools.h"
#include "tests/support/result_assert.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;
using namespace velmora::forms;
using recordset::FieldDef;
using recordset::FieldKind;
using recordset::RecordSet;

namespace {

// A product record being edited, followed by the link as the product editor does.
struct ProductRecord {
    RecordSet set;
    DataSource source{nullptr, QStringLiteral("DataSourceMaster")};
    ProductPriceLink link{[] { return 2; }};

    ProductRecord(std::optional<double> price, std::optional<double> vat, std::optional<double> discount,
                  std::optional<double> retail)
    {
        for (const QString& name : {QStringLiteral("Precio"), QStringLiteral("IVA"), QStringLiteral("Descuento"),
                                    QStringLiteral("TOTAL")})
            EXPECT_OK(set.addFieldDef(FieldDef::make(name, FieldKind::Float)));
        EXPECT_OK(set.createDataSet());
        EXPECT_OK(set.append());
        const std::optional<double> values[] = {price, vat, discount, retail};
        for (int i = 0; i < 4; ++i)
            if (values[i])
                EXPECT_OK(set.field(i)->setValue(*values[i]));
        EXPECT_OK(set.post());
        source.setDataSet(&set);
        link.setDataSource(&source);
    }
    std::optional<double> get(const QString& field) const
    {
        const recordset::Field* f = set.findField(field);
        return f->isNull() ? std::nullopt : std::optional<double>(f->value().toDouble());
    }
};

} // namespace

TEST(ProductPrices, EachPriceFollowsTheOtherAsTheEditorWritesThem)
{
    using V = std::optional<double>;
    const V none;
    struct Case {
        const char* what;
        V price, vat, discount, retail;  // the record as loaded
        const char* field;               // the field written
        V written;
        V wantPrice, wantRetail;
    };
    const Case cases[] = {
        {"price with VAT", 10, 21, none, 12.10, "Precio", 19.99, 19.99, 24.19},
        {"price with VAT and discount", 10, 21, 10, 10.89, "Precio", 100, 100, 108.90},
        {"VAT typed", 100, 21, 10, 108.90, "IVA", 10, 100, 99},
        {"discount typed", 100, 21, none, 121, "Descuento", 15, 100, 102.85},
        {"empty VAT is no VAT", 5, none, none, none, "Precio", 7.5, 7.5, 7.5},
        {"VAT emptied", 10, 21, none, 12.10, "IVA", none, 10, 10},
        {"price emptied", 10, 21, none, 12.10, "Precio", none, none, none},
        {"half cent rounds away from zero", 1, 10, none, 1.1, "Precio", 2.05, 2.05, 2.26},
        {"retail typed gives the price", 10, 21, none, 12.10, "TOTAL", 121, 100, 121},
        {"retail typed, with discount", 10, 21, 10, 10.89, "TOTAL", 100, 91.83, 100},
        {"retail typed, empty VAT", 10, none, none, 10, "TOTAL", 12.345, 12.35, 12.345},
        {"retail emptied", 10, 21, none, 12.10, "TOTAL", none, none, none},
        // With the whole price discounted every retail price is 0: the price stays and
        // the retail price goes back to what it gives.
        {"retail typed at 100 % discount", 10, 21, 100, 0, "TOTAL", 50, 10, 0},
        {"price at 100 % discount", 10, 21, 100, 0, "Precio", 30, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductRecord r(c.price, c.vat, c.discount, c.retail);
        ASSERT_OK(r.set.edit());
        recordset::Field* f = r.set.findField(QString::fromLatin1(c.field));
        ASSERT_OK(c.written ? f->setValue(*c.written) : f->clear());
        EXPECT_EQ(r.get(QStringLiteral("Precio")), c.wantPrice);
        EXPECT_EQ(r.get(QStringLiteral("TOTAL")), c.wantRetail);
    }
}

TEST(ProductPrices, TypingFollowsAtOnceAndLoadingChangesNothing)
{
    // A stale retail price stays until the user changes a price: opening the record
    // does not modify it.
    ProductRecord r(10, 21, std::nullopt, 99);
    r.source.setDataSet(nullptr);
    r.source.setDataSet(&r.set);
    EXPECT_EQ(r.set.state(), recordset::DataSetState::Browse);
    EXPECT_EQ(r.get(QStringLiteral("TOTAL")), 99);

    // Typing a price puts the record in edit and moves the retail price before the
    // price itself is written.
    ASSERT_OK(r.link.valueTyped(QStringLiteral("Precio"), 20.0));
    EXPECT_EQ(r.get(QStringLiteral("Precio")), 10);
    EXPECT_EQ(r.get(QStringLiteral("TOTAL")), 24.2);

    // A retail price typed at a 100 % discount waits until it is written.
    ASSERT_OK(r.set.findField(QStringLiteral("Descuento"))->setValue(100.0));
    ASSERT_OK(r.link.valueTyped(QStringLiteral("TOTAL"), 50.0));
    EXPECT_EQ(r.get(QStringLiteral("Precio")), 10);
    EXPECT_EQ(r.get(QStringLiteral("TOTAL")), 0);
}

TEST(PercentText, IsReadAsTyped)
{
    struct Case {
        const char* text;
        std::optional<double> want;
        bool error;
    };
    const Case cases[] = {
        {"2,5", 2.5, false},  {"2.5", 2.5, false},      {"-10", -10, false}, {"2,5 %", 2.5, false},
        {"  ", std::nullopt, false}, {"", std::nullopt, false}, {"diez", std::nullopt, true},
        {"1,2,3", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = parsePercentText(QString::fromUtf8(c.text));
        ASSERT_EQ(v.ok(), !c.error);
        if (v.ok())
            EXPECT_EQ(*v, c.want);
        else
            EXPECT_EQ(v.error().text, QStringLiteral("%1 no es un número válido."));
    }
}

TEST(DescriptionSettings, FontComesFromCfgIniOnlyForFormattedRichText)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("cfg.ini"));
    struct Case {
        const char* what;
        const char* file;  // null: no cfg.ini
        bool rich, plain;
        DescriptionFont want;
    };
    const DescriptionFont defaults;
    const Case cases[] = {
        {"no file", nullptr, true, false, defaults},
        {"no section", "[Server]\nIdiom=English\n", true, false, defaults},
        {"all three", "[RTF]\nFontName=Arial\nFontSize=12\nFontColor=255\n", true, false, {QStringLiteral("Arial"), 12, 255}},
        {"unreadable numbers", "[rtf]\nfontname=Arial\nFontSize=doce\nFontColor=-16777208\n", true, false,
         {QStringLiteral("Arial"), 8, 0}},
        {"plain descriptions", "[RTF]\nFontName=Arial\nFontSize=12\n", true, true, defaults},
        {"no rich descriptions", "[RTF]\nFontName=Arial\nFontSize=12\n", false, false, defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ini);
        if (c.file) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        const DescriptionSettings s = descriptionSettings(c.rich, c.plain, ini);
        EXPECT_EQ(s.font, c.want);
        EXPECT_EQ(s.keepsFont(), c.rich && !c.plain);
    }
    EXPECT_EQ(defaults, (DescriptionFont{QStringLiteral("Tahoma"), 8, 0}));
    // Colours are numbered red first, as the Windows edition wrote them.
    EXPECT_EQ((DescriptionFont{QStringLiteral("Arial"), 12, 255}).rgb(), 0xFF0000u);
    EXPECT_EQ(DescriptionFont::colorFromRgb(0x0000FFu), 0xFF0000);
}

TEST(DescriptionSettings, FontIsWrittenBesideTheOtherKeysAndNeverOverAReadOnlyFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("cfg.ini"));
    auto contents = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const DescriptionFont red{QStringLiteral("Arial"), 12, 255};

    // cfg.ini is the start-up's to make: no file, no write.
    ASSERT_OK(writeDescriptionFont(ini, red));
    EXPECT_FALSE(QFile::exists(ini));

    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Server]\r\nConnectionString=Data Source=DB.mdb\r\n");
    }
    ASSERT_OK(writeDescriptionFont(ini, red));
    const QString written = contents();
    EXPECT_TRUE(written.contains(QStringLiteral("ConnectionString=Data Source=DB.mdb"))) << written.toStdString();
    EXPECT_EQ(descriptionSettings(true, false, ini).font, red) << written.toStdString();

    // A read-only file stays as it is, without a complaint: the user froze it.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_OK(writeDescriptionFont(ini, {QStringLiteral("Courier"), 20, 0}));
    EXPECT_EQ(contents(), written);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
}
