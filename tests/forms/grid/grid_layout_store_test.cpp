// layout.ini: what a list stores comes back, restore rules per kind of view, and a
// read-only file is left alone.

#include "forms/grid_layout_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::forms;

namespace {

// Checks GridLayoutStore, which keeps a grid's column list under a section for the form and a key
// for the view, and its static restoreInto, which merges a stored list into the columns a view was
// designed with. The first test stores two views of one form and reads them back. The second
// traces the merge for both kinds of view. The third gives the file a damaged entry and then makes
// it read-only. The helpers build a column named "View" plus its field, and reduce a list to its
// field names so order can be compared.
GridColumn col(const QString& field, bool visible = true, int width = -1)
{
    GridColumn c;
    c.name = QStringLiteral("View") + field;
    c.fieldName = field;
    c.caption = field;
    c.visible = visible;
    c.width = width;
    return c;
}

QStringList fields(const GridColumns& cols)
{
    QStringList out;
    for (const GridColumn& c : cols)
        out.append(c.fieldName);
    return out;
}

TEST(GridLayoutStore, StoredViewsComeBackUnderTheClassNameWithoutItsFirstLetter)
{
    QTemporaryDir dir;
    GridLayoutStore store(dir.filePath(QStringLiteral("layout.ini")));
    GridColumns list = {col(QStringLiteral("ID_CLIENTES"), true, 80), col(QStringLiteral("Nombre"), true, 200),
                        col(QStringLiteral("Fax"), false)};
    list[0].sortIndex = 0;
    list[0].sortOrder = Qt::DescendingOrder;
    // Mixes a double quote, a pipe, a semicolon and an equals sign with a non-ASCII letter, so the
    // round trip must keep characters that a key=value line could split on.
    list[1].filterText = QStringLiteral("pe\"ña|;=x");
    ASSERT_TRUE(store.store(QStringLiteral("TQDBFormListClientes"), QStringLiteral("cxGrid1ServerModeTableView1"), list).ok());
    ASSERT_TRUE(store.store(QStringLiteral("TQDBFormListClientes"), QStringLiteral("Other"), {col(QStringLiteral("X"))}).ok());

    const std::optional<GridColumns> back =
        store.load(QStringLiteral("TQDBFormListClientes"), QStringLiteral("cxGrid1ServerModeTableView1"));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 3);
    EXPECT_EQ(fields(*back), fields(list));
    EXPECT_EQ((*back)[0].sortIndex, 0);
    EXPECT_EQ((*back)[0].sortOrder, Qt::DescendingOrder);
    EXPECT_EQ((*back)[0].width, 80);
    EXPECT_EQ((*back)[1].filterText, list[1].filterText);
    EXPECT_FALSE((*back)[2].visible);
    EXPECT_TRUE(store.load(QStringLiteral("TQDBFormListClientes"), QStringLiteral("Other")).has_value());
    // Views are kept per form: the same view name under another form finds nothing.
    EXPECT_FALSE(store.load(QStringLiteral("TQDBFormListProveedores"), QStringLiteral("Other")).has_value());

    QFile f(store.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The section is the form's class name less its first letter: "TQDBFormListClientes" is
    // written as "[QDBFormListClientes]".
    EXPECT_TRUE(f.readAll().contains("[QDBFormListClientes]"));
}

TEST(GridLayoutStore, ServerModeViewsGetBackAddedColumnsTableViewsDoNot)
{
    GridColumns stored = {col(QStringLiteral("Nombre"), true, 150), col(QStringLiteral("Email"), true, 90),
                          col(QStringLiteral("ID_CLIENTES"), false, 60)};
    const GridColumns designed = {col(QStringLiteral("ID_CLIENTES"), true, 70), col(QStringLiteral("Nombre")),
                                  col(QStringLiteral("NIF"))};

    GridColumns serverMode = designed;
    // Server mode: the stored order comes first, so Nombre, Email (not designed) and the hidden
    // ID_CLIENTES lead, and NIF, which only the design has, goes last. Visibility and width come
    // from the stored entry.
    GridLayoutStore::restoreInto(serverMode, stored, true);
    EXPECT_EQ(fields(serverMode), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Email"),
                                               QStringLiteral("ID_CLIENTES"), QStringLiteral("NIF")}));
    EXPECT_FALSE(serverMode[2].visible);
    EXPECT_EQ(serverMode[0].width, 150);

    GridColumns tableView = designed;
    // A plain table view keeps only designed fields, so Email is dropped while the stored order
    // still holds.
    GridLayoutStore::restoreInto(tableView, stored, false);
    EXPECT_EQ(fields(tableView),
              (QStringList{QStringLiteral("Nombre"), QStringLiteral("ID_CLIENTES"), QStringLiteral("NIF")}));
}

TEST(GridLayoutStore, ReadOnlyFileIsNeverWrittenAndDamagedEntriesAreIgnored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[QDBFormListClientes]\nView=not json\n");
    }
    GridLayoutStore store(path);
    // An entry that cannot be parsed reads as nothing stored, not as an error.
    EXPECT_FALSE(store.load(QStringLiteral("TQDBFormListClientes"), QStringLiteral("View")).has_value());

    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QDateTime before = QFileInfo(path).lastModified();
    // The store was made before the permission change, so read-only is judged from the file as it
    // is now.
    EXPECT_TRUE(store.isReadOnly());
    // Storing into a read-only file still reports success. The checks below show the bytes, the
    // modification time and the permissions are unchanged.
    EXPECT_TRUE(store.store(QStringLiteral("TQDBFormListClientes"), QStringLiteral("View"), {col(QStringLiteral("A"))}).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[QDBFormListClientes]\nView=not json\n"));
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    EXPECT_EQ(QFileInfo(path).permissions() & QFile::WriteOwner, 0);
}

} // namespace
