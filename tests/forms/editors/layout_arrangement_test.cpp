// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "forms/layout_arrangement.h"

#include "tests/support/result_assert.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::forms;
using Kind = LayoutArrangementEntry::Kind;

TEST(LayoutArrangement, WrittenAndReadBackInSectionAnyForm)
{
    LayoutArrangement a;
    // The root has no parent and index -1; the item's caption holds = and ; to check that they
    // survive the ini text.
    a.entries = {
        {"dxLayoutControlGroup_Root", Kind::Group, {}, {}, true, false, false, {}, -1},
        {"Pestanas", Kind::TabbedGroup, "dxLayoutControlGroup_Root", "Datos", true, true, false, {}, 1},
        {"LayoutCLIENTESZona", Kind::Item, "Pestanas", "Zona = norte; sur", false, true, false, QSize(120, 30), -1},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("LayoutQDBFormClientes.ini");
    ASSERT_OK(writeLayoutArrangement(path, a));
    auto back = readLayoutArrangement(path);
    ASSERT_OK(back);
    // The arrangement read back must equal the written one in every entry.
    EXPECT_EQ(*back, a);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("[AnyForm]"));
    // find ignores case.
    EXPECT_EQ(back->find("layoutclienteszona")->parent, QStringLiteral("Pestanas"));
}

TEST(LayoutArrangement, DamagedFilesGiveWhatCanBeRead)
{
    // A count beyond the entries, an entry without name, junk values.
    const LayoutArrangement a = parseLayoutArrangement(QStringLiteral(
        "[AnyForm]\nCount=99999999\nElement0=A\nElement0Kind=Nonsense\nElement0Width=x\nElement0Visible=maybe\n"
        "Element1=\nElement2=B\n"));
    // A count far beyond the elements still yields only the two named ones; the empty Element1 is
    // dropped.
    ASSERT_EQ(a.entries.size(), 2);
    EXPECT_EQ(a.entries[0].name, QStringLiteral("A"));
    EXPECT_EQ(a.entries[1].name, QStringLiteral("B"));
    // An unknown kind becomes Item, a non-boolean Visible reads as false and a non-numeric Width
    // leaves the size invalid.
    EXPECT_EQ(a.entries[0].kind, Kind::Item);
    EXPECT_FALSE(a.entries[0].visible);
    EXPECT_FALSE(a.entries[0].size.isValid());
    // A missing file is not an error: it reads as an empty arrangement.
    EXPECT_TRUE(readLayoutArrangement(QStringLiteral("/nonexistent/Layout.ini")).value().entries.isEmpty());
}
