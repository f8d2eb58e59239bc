/*
 * Helpers shared by the report tests. A global test environment creates one QGuiApplication on the
 * offscreen platform before the first test and destroys it after the last one, so font code always
 * has an application. makeRecordSet turns "Name:kind" column specs and value rows into a posted
 * record set left on its first record. build reads the template through templateFromXml, then runs
 * buildReport on the named sets. Failures are reported with non-fatal EXPECT checks, and an empty
 * template or report is returned, so a failing test carries on with default values instead of
 * stopping.
 */
#include "tests/reports/report_test_support.h"

#include "data/recordset/field.h"
#include "reports/template_xml.h"
#include "tests/support/result_assert.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Fonts need a QGuiApplication; one for the whole test run, on the offscreen platform.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A platform already chosen in the environment is kept; otherwise the tests run without a
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // argc and argv are static because Qt requires them to outlive the application object.
        static char name[] = "reports_test";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Runs after the last test, so one application lives across the whole run.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

// Registered during static initialisation, so it is in place before any test runs. Google Test
// takes ownership of the environment and calls SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace

std::unique_ptr<recordset::RecordSet> makeRecordSet(const QStringList& columns, const QList<QVariantList>& rows)
{
    using recordset::FieldDef;
    using recordset::FieldKind;
    auto set = std::make_unique<recordset::RecordSet>();
    for (const QString& c : columns) {
        const QString name = c.section(QLatin1Char(':'), 0, 0);
        const QString k = c.section(QLatin1Char(':'), 1, 1);
        // The text after the colon picks the kind. A missing or unknown letter, as in "Name" or
        // "Name:x", gives a string.
        const FieldKind kind = k == QLatin1String("f")   ? FieldKind::Float
                             : k == QLatin1String("i") ? FieldKind::Integer
                             : k == QLatin1String("d") ? FieldKind::DateTime
                             : k == QLatin1String("b") ? FieldKind::Boolean
                                                       : FieldKind::String;
        // Strings get a size of 255; every other kind passes 0.
        EXPECT_TRUE(set->addFieldDef(FieldDef::make(name, kind, kind == FieldKind::String ? 255 : 0)).ok());
    }
    EXPECT_TRUE(set->createDataSet().ok());
    for (const QVariantList& row : rows) {
        EXPECT_TRUE(set->append().ok());
        // Values beyond the field count are dropped, and fields past the end of a short row are
        // left unset.
        for (int i = 0; i < row.size() && i < set->fieldCount(); ++i)
            EXPECT_TRUE(set->field(i)->setValue(row[i]).ok());
        EXPECT_TRUE(set->post().ok());
    }
    // Leaves the cursor on the first record, so callers read from the top.
    EXPECT_TRUE(set->first().ok());
    return set;
}

reports::ReportTemplate templateFromXml(const QString& xml)
{
    Result<reports::ReportTemplate> r = reports::parseTemplate(xml.toUtf8());
    EXPECT_TRUE(r.ok()) << VELMORA_RESULT_TEXT(r);
    return r.ok() ? *r : reports::ReportTemplate{};
}

reports::PreparedReport build(const QString& xml, const std::vector<std::pair<QString, recordset::RecordSet*>>& datasets)
{
    reports::ReportData data;
    for (const auto& [name, set] : datasets)
        data.add(name, set);
    const reports::ReportTemplate tpl = templateFromXml(xml);
    Result<reports::PreparedReport> r = reports::buildReport(tpl, data);
    EXPECT_TRUE(r.ok()) << VELMORA_RESULT_TEXT(r);
    return r.ok() ? *r : reports::PreparedReport{};
}

QStringList pageTexts(const reports::PreparedPage& page)
{
    QStringList out;
    for (const reports::Primitive& p : page.items)
        if (p.kind == reports::PrimitiveKind::Text)
            out << p.text;
    return out;
}

QStringList objectTexts(const reports::PreparedPage& page, const QString& object)
{
    QStringList out;
    for (const reports::Primitive& p : page.items)
        if (p.kind == reports::PrimitiveKind::Text && p.objectName == object)
            out << p.text;
    return out;
}

QString pdfText(const QString& pdf, bool* skipped)
{
    *skipped = QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    if (*skipped)
        return {};
    QProcess p;
    // -layout keeps the column positions, and "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits at most 60 seconds.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velmora::test
