// Report files in the data folder: either spelling of the reports folder, kinds from
// file names, language markers, the defaults copy, and the shipped models.

#include "reports/report_files.h"
#include "reports/report_service.h"
#include "reports/template_xml.h"
#include "tests/support/result_assert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

// Checks the helpers that find report files under a company data folder: folder lookup that
// ignores case and separator style, kinds taken from file names, language markers for model
// folders, copying defaults over the top-level reports, installing the shipped models, and
// translating template texts. Each test builds its own tree in a QTemporaryDir with write(), which
// creates the missing parent folders before writing the bytes. ASSERT_TRUE can stand inside
// write() because it returns void, and on failure it returns early without writing anything.
void write(const QString& path, const QByteArray& bytes)
{
    // mkpath creates every missing level, so a nested model path can be written in one call.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ReportFiles, BothSpellingsReachTheOneFolder)
{
    QTemporaryDir dir;
    // Only the mixed-case "Informes" tree exists, and each lookup below must land in it whatever
    // spelling it is given.
    write(dir.filePath(QStringLiteral("Informes/Modelos/English/2.Clasico.fr3")), "x");
    // "INFORMES" does not exist as such: the existing "Informes" is used.
    EXPECT_EQ(templateFile(dir.path(), QStringLiteral("2")), dir.filePath(QStringLiteral("Informes/2.fr3")));
    // Backslashes and a different case in every segment, extension included, still resolve to the
    // file as it is spelled on disk.
    EXPECT_EQ(resolvePath(dir.path(), QStringLiteral("INFORMES\\MODELOS\\english\\2.clasico.FR3")),
              dir.filePath(QStringLiteral("Informes/Modelos/English/2.Clasico.fr3")));
    // The models folder follows the same found spelling, "Informes/Modelos", not the one typed.
    EXPECT_EQ(modelsFolder(dir.path()), dir.filePath(QStringLiteral("Informes/Modelos")));
    // A folder that does not exist keeps the spelling asked for.
    QTemporaryDir empty;
    EXPECT_EQ(reportsFolder(empty.path()), empty.filePath(QStringLiteral("INFORMES")));
}

TEST(ReportFiles, KindsAndLanguageMarkers)
{
    // The kind is the leading number of the file name: a folder before it and a middle part such
    // as "Moderno" are ignored, and a name without a leading number gives an empty kind.
    EXPECT_EQ(reportKind(QStringLiteral("2.fr3")), QStringLiteral("2"));
    EXPECT_EQ(reportKind(QStringLiteral("/x/INFORMES/16.fr3")), QStringLiteral("16"));
    EXPECT_EQ(reportKind(QStringLiteral("2.Moderno.fr3")), QStringLiteral("2"));
    EXPECT_EQ(reportKind(QStringLiteral("Ventas.fr3")), QString());
    // The two folders here map to English marker names, "Español" gives no marker, and "Català"
    // comes back unchanged.
    EXPECT_EQ(languageMarkerForFolder(QStringLiteral("中文")), QStringLiteral("Chinese"));
    EXPECT_EQ(languageMarkerForFolder(QStringLiteral("日本語")), QStringLiteral("Japanese"));
    EXPECT_EQ(languageMarkerForFolder(QStringLiteral("Español")), QString());
    EXPECT_EQ(languageMarkerForFolder(QStringLiteral("Català")), QStringLiteral("Català"));
}

TEST(ReportFiles, SetDefaultsReportsCopiesTheTopLevelOverwriting)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Informes/Modelos/English/default"));
    // The top-level 2.fr3 of the defaults folder should replace the old one, while the one under
    // sub/ must not be copied.
    write(QDir(source).filePath(QStringLiteral("2.fr3")), "nuevo");
    write(QDir(source).filePath(QStringLiteral("sub/9.fr3")), "no");
    write(dir.filePath(QStringLiteral("Informes/2.fr3")), "viejo");
    write(dir.filePath(QStringLiteral("Informes/7.fr3")), "otro");
    // Only the names copied from the top level are returned: 7.fr3 is left alone and sub/9.fr3 is
    // not flattened into Informes.
    const QStringList copied = SetDefaultsReports(dir.path(), source);
    EXPECT_EQ(copied, QStringList{QStringLiteral("2.fr3")});
    QFile f(dir.filePath(QStringLiteral("Informes/2.fr3")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("nuevo"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Informes/7.fr3"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Informes/9.fr3"))));
}

TEST(ReportFiles, ShippedModelsInstallWithTheLanguageMarker)
{
    QTemporaryDir dir;
    // The call returns the list of paths it wrote, and that list is used both for the failure
    // message and to load every template.
    Result<QStringList> written = installShippedModels(dir.path(), QStringLiteral("日本語"), false);
    ASSERT_OK(written);
    const QString model = dir.filePath(QStringLiteral("Informes/Modelos/日本語/2.Factura.fr3"));
    // On failure the written paths are printed, to show where the model went instead.
    ASSERT_TRUE(QFileInfo::exists(model)) << written->join(QLatin1Char('\n')).toStdString();
    Result<ReportTemplate> t = loadTemplate(model);
    ASSERT_OK(t);
    // The installed model carries the language marker in its author field, here the one mapped
    // from the folder name.
    EXPECT_EQ(t->author, QStringLiteral("Japanese"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Informes/Modelos/日本語/default/2.fr3"))));
    // blank.fr3 goes to the top of the data folder, not under Informes.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("blank.fr3"))));
    // Every shipped template loads.
    for (const QString& f : *written)
        if (f.endsWith(QStringLiteral(".fr3")))
            EXPECT_OK(loadTemplate(f));
}

TEST(ReportFiles, TranslationUsesTheMarkerAndDropsLineBreaks)
{
    ReportTemplate t;
    Band b;
    ReportObject text;
    // The CR-LF is dropped while the space after it stays, which gives the "Forma de pago" the
    // localizer is expected to receive.
    text.text = QStringLiteral("Forma de\r\n pago");
    ReportObject line;
    // A Line object's text must never reach the localizer, and it keeps its text untouched.
    line.kind = ObjectKind::Line;
    line.text = QStringLiteral("no se toca");
    b.objects = {text, line};
    t.bands.push_back(b);
    QStringList asked;
    // Each request is recorded as "language:text" and answered with the same translation, so the
    // test sees both what was asked and where the answer went.
    const auto localize = [&](const QString& s, const QString& lang) {
        asked << lang + QLatin1Char(':') + s;
        return QStringLiteral("Payment method");
    };
    translateTemplate(t, localize); // no marker: untouched
    EXPECT_TRUE(asked.isEmpty());
    // Once the author is set, it becomes the language passed to the localizer.
    t.author = QStringLiteral("English");
    translateTemplate(t, localize);
    EXPECT_EQ(asked, QStringList{QStringLiteral("English:Forma de pago")});
    EXPECT_EQ(t.bands[0].objects[0].text, QStringLiteral("Payment method"));
    EXPECT_EQ(t.bands[0].objects[1].text, QStringLiteral("no se toca"));
}

} // namespace
