// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "forms/grid_export.h"

#include "tests/support/result_assert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::forms;

namespace {

// Texts hold a comma, double quotes, HTML tags and formatted money, the cases each format must
// escape.
ExportTable sample()
{
    ExportTable t;
    t.captions = {"Nombre", "Importe"};
    t.texts = {{"Pérez, \"Juan\"", "1.234,50 €"}, {"<b>x</b>", "0,00 €"}};
    t.values = {{"Pérez, \"Juan\"", 1234.5}, {"<b>x</b>", 0.0}};
    return t;
}

} // namespace

TEST(GridExport, TextKeepsColumnsWhenValuesHoldCommasAndQuotes)
{
    // Fields with a comma or a quote are wrapped in quotes with inner quotes doubled, lines end in
    // CRLF, and <b>x</b> needs no quoting.
    EXPECT_EQ(exportText(sample()),
              QStringLiteral("Nombre,Importe\r\n\"Pérez, \"\"Juan\"\"\",\"1.234,50 €\"\r\n<b>x</b>,\"0,00 €\"\r\n"));
    // HTML escapes the tags; XML writes the shown text with the column caption as an attribute.
    EXPECT_TRUE(exportHtml(sample()).contains(QStringLiteral("<td>&lt;b&gt;x&lt;/b&gt;</td>")));
    EXPECT_TRUE(exportXml(sample()).contains(QStringLiteral("<cell column=\"Importe\">1.234,50 €</cell>")));
}

TEST(GridExport, WorkbookIsWrittenWholeUnderItsName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lista.xlsx");
    EXPECT_EQ(exportFormatForFile(path), ExportFormat::Xlsx);
    ASSERT_OK(writeExport(path, ExportFormat::Xlsx, sample()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, so it starts with PK.
    EXPECT_TRUE(f.read(2) == "PK");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.xlsx"});  // no temporary left
    // A missing folder is not created; the write fails.
    EXPECT_FALSE(writeExport(dir.filePath("no/such/folder/x.xlsx"), ExportFormat::Xlsx, sample()).ok());
}
