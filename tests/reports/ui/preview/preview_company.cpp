/*
 * Builds the demo company fixture for the preview window tests. The constructor creates the
 * database, runs the schema steps, adds the demo data, opens the translations and installs the
 * shipped report models inside the temporary folder, each step relying on the one before.
 * openInvoice then picks the first sales invoice that isn't corrective, can lengthen it with extra
 * lines, and opens its header and line datasets. datasets() hands settings, header and lines to
 * openPreview, which prepares the pages with a builder and passes that same builder to the window
 * along with the pages.
 */
#include "tests/reports/ui/preview/preview_company.h"

#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "reports/report_files.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace velmora::test {

// Created on the first call and never deleted, so every fixture in the test program shares one
// QApplication; argc and argv are static because QApplication keeps references to them for its
// whole lifetime.
QApplication& widgetApp()
{
    static int argc = 1;
    static char name[] = "reports_preview_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Returns an empty array when the file can't be opened, so a caller's emptiness check also catches
// a missing file.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each step is checked with EXPECT, so a failed step is recorded and the remaining steps still
// run.
PreviewCompany::PreviewCompany()
{
    // Makes sure the shared application exists before the data module or any widget is touched.
    widgetApp();
    // The data folder is the temporary directory, which is removed together with the fixture.
    dm.sPath = dir.path();
    EXPECT_TRUE(ensureDatabaseFile(path(QStringLiteral("DB.mdb"))).ok());
    EXPECT_TRUE(dm.openConnection(QStringLiteral("Data Source=DB.mdb")).ok());
    // The schema steps run before the demo data so that its tables exist; the fixed date makes the
    // demo records the same on every run.
    EXPECT_TRUE(applyUpgradeRows(*dm.connection(), builtinVersionSteps()).ok());
    EXPECT_TRUE(insertDemoData(*dm.connection(), QDate(2026, 6, 15)).ok());
    EXPECT_TRUE(dm.QueryConfiguracion().open(*dm.connection()).ok());
    EXPECT_TRUE(ensureIdiomaFile(dir.path()).ok());
    EXPECT_TRUE(dm.openTranslations(path(QStringLiteral("idioma.mdb"))).ok());
    EXPECT_TRUE(reports::installShippedModels(dir.path(), QStringLiteral("Español"), true).ok());
    EXPECT_TRUE(reports::installShippedModels(dir.path(), QStringLiteral("English"), true).ok());
    reports::SetDefaultsReports(dir.path(), path(QStringLiteral("Informes/Modelos/Español/default")));
    Result<std::unique_ptr<recordset::Query>> s = reports::ReportService(dm).openSettingsRecord();
    EXPECT_TRUE(s.ok());
    // If the settings record can't be opened, settings stays null and datasets() passes a null
    // pointer in its first slot.
    if (s)
        settings = std::move(*s);
}

QString PreviewCompany::path(const QString& relative) const { return reports::resolvePath(dir.path(), relative); }

// Takes the lowest-keyed invoice that isn't corrective and keeps its key and customer name for the
// tests. For example, extraLines 120 adds positions 1000 to 1119, described "Línea adicional
// número 1" through "Línea adicional número 120".
void PreviewCompany::openInvoice(int extraLines)
{
    Result<QSqlQuery> q = dm.connection()->select(
        QStringLiteral("SELECT ID_INGRESOS, Nombre FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS"));
    // If the query fails or finds no invoice, this leaves openInvoice early with invoiceKey still
    // empty.
    ASSERT_TRUE(q.ok() && q->next());
    invoiceKey = q->value(0).toString();
    customerName = q->value(1).toString();
    for (int i = 0; i < extraLines; ++i)
        ASSERT_TRUE(dm.connection()
                        ->execute(QStringLiteral("INSERT INTO INGRESOS_DATOS (ID_INGRESOS, Posicion, ID_PRODUCTOS, Descripcion, "
                                                 "Cantidad, Precio, Descuento, IVA, Importe) VALUES (:k, :p, 'P', :d, 1, 1, 0, 21, 1)"),
                                  {{QStringLiteral("k"), invoiceKey},
                                   {QStringLiteral("p"), 1000 + i},
                                   {QStringLiteral("d"), QStringLiteral("Línea adicional número %1").arg(i + 1)}})
                        .ok());
    // The datasets are opened after the inserts so that the lines dataset includes the added
    // lines.
    Result<reports::DocumentDatasets> docs = reports::openDocumentDatasets(*dm.connection(), QStringLiteral("INGRESOS"), invoiceKey);
    ASSERT_TRUE(docs.ok());
    invoice = std::move(*docs);
}

QList<recordset::RecordSet*> PreviewCompany::datasets() const
{
    // Settings come first, then the invoice header, then its lines. The fixture keeps ownership,
    // so the pointers are valid only while it lives.
    return {settings.get(), invoice.header.get(), invoice.lines.get()};
}

std::unique_ptr<reports::ui::TFormPreview> PreviewCompany::openPreview(const QString& templateFile, QStringList* messages)
{
    auto w = std::make_unique<reports::ui::TFormPreview>(dm);
    w->Initialize(dm.sSQLEmail, dm.sPath);
    reports::ui::PreviewDialogs d;
    // Messages go into the caller's list when one is given and are dropped otherwise; every
    // confirmation is accepted, so no modal question stops the test.
    d.message = [messages](QWidget*, const QString& text) {
        if (messages)
            *messages << text;
    };
    d.confirm = [](QWidget*, const QString&, const QString&) { return true; };
    w->setDialogs(d);
    const QList<recordset::RecordSet*> sets = datasets();
    DataModuleMain* module = &dm;
    // The builder captures the data module by pointer and the dataset list by value, so the
    // fixture must outlive the window that receives it.
    reports::ui::ReportBuilder builder = [module, sets](const QString& file, reports::ReportTemplate* loaded) {
        return reports::ReportService(*module).prepare(file, sets, loaded);
    };
    // prepare fills tpl with the template it loads, and setReport receives that template together
    // with the pages.
    reports::ReportTemplate tpl;
    Result<reports::PreparedReport> pages = builder(templateFile, &tpl);
    EXPECT_TRUE(pages.ok()) << (pages ? std::string() : pages.error().message().toStdString());
    // On failure the window is returned without a report, so the caller still gets a window to
    // inspect.
    if (!pages)
        return w;
    w->setReport(*pages, tpl, templateFile, reports::reportKind(templateFile), builder);
    w->resize(1000, 800);
    return w;
}

} // namespace velmora::test
