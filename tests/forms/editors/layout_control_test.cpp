// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "forms/ui/layout_control.h"
#include "forms/ui/layout_customizer.h"

#include "tests/support/result_assert.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmora::forms;

namespace {

// The designed layout of an editor: a tabbed group with two pages and two items.
void design(LayoutControl& l)
{
    // A null parent puts the tabbed group under the root group.
    LayoutGroup* tabs = l.addTabbedGroup(nullptr, "Pestanas");
    LayoutGroup* datos = l.addGroup(tabs, "GrupoDatos", "Datos");
    l.addGroup(tabs, "GrupoNotas", "Notas");
    l.addItem(datos, "LayoutNombre", new QLineEdit, "Nombre:");
    // No caption is given, as the check box shows its own text.
    l.addItem(datos, "LayoutActivo", new QCheckBox("Activo"));
}

// Lists the object names of a group's direct elements in their current order.
QStringList namesIn(LayoutGroup* g)
{
    QStringList out;
    for (QWidget* e : g->elements())
        out << e->objectName();
    return out;
}

} // namespace

TEST(LayoutControl, ItemsAreFoundByNameInOrder)
{
    LayoutControl l;
    design(l);
    // The control and its root group carry fixed object names, which the stored files refer to.
    EXPECT_EQ(l.objectName(), QStringLiteral("dxLayoutControl"));
    EXPECT_EQ(l.root()->objectName(), QStringLiteral("dxLayoutControlGroup_Root"));
    // Lookups ignore case.
    ASSERT_NE(l.findItem("layoutnombre"), nullptr);
    EXPECT_EQ(l.findItem("LAYOUTNOMBRE")->caption(), QStringLiteral("Nombre:"));
    EXPECT_EQ(l.findItem("LayoutNombre")->group(), l.findGroup("GrupoDatos"));
    EXPECT_EQ(l.findItem("nothing"), nullptr);
    QStringList order;
    for (LayoutItem* i : l.items())
        order << i->objectName();
    // items() follows the order in which the items were added.
    EXPECT_EQ(order, (QStringList{"LayoutNombre", "LayoutActivo"}));

    // Disabling the item disables its control widget too.
    l.findItem("LayoutNombre")->setEnabled(false);
    EXPECT_FALSE(l.findItem("LayoutNombre")->control()->isEnabled());
    // firstItem passes over the now disabled LayoutNombre and gives LayoutActivo.
    EXPECT_EQ(l.firstItem(), l.findItem("LayoutActivo"));
    // A group cannot move inside itself.
    EXPECT_FALSE(l.moveElement(l.findGroup("Pestanas"), l.findGroup("GrupoDatos")));
}

TEST(LayoutControl, StoredArrangementKeepsItemsWhereTheUserPutThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LayoutQDBFormClientes.ini");
    {
        LayoutControl l;
        design(l);
        // Activo moves to the Notas page, and Nombre to the root at position 0, ahead of Pestanas.
        ASSERT_TRUE(l.moveElement(l.findItem("LayoutActivo"), l.findGroup("GrupoNotas")));
        ASSERT_TRUE(l.moveElement(l.findItem("LayoutNombre"), l.root(), 0));
        // Caption and visibility changes are stored along with positions.
        l.findItem("LayoutNombre")->setCaption("Razón social:");
        l.findGroup("GrupoDatos")->setShown(false);
        // The block ends before a new control reads the file, so nothing carries over but the
        // file.
        ASSERT_OK(l.store(path));
    }
    // A later version of the window adds an item the file does not know.
    LayoutControl l;
    design(l);
    // LayoutNuevo exists before restore, so restore must leave elements the file lacks where the
    // design put them.
    l.addItem(l.findGroup("GrupoDatos"), "LayoutNuevo", new QLineEdit, "Nuevo:");
    ASSERT_OK(l.restore(path));
    // Root order follows the file, and GrupoDatos keeps only the new item because Nombre left it.
    EXPECT_EQ(namesIn(l.root()), (QStringList{"LayoutNombre", "Pestanas"}));
    EXPECT_EQ(namesIn(l.findGroup("GrupoNotas")), QStringList{"LayoutActivo"});
    EXPECT_EQ(namesIn(l.findGroup("GrupoDatos")), QStringList{"LayoutNuevo"});
    EXPECT_EQ(l.findItem("LayoutNombre")->caption(), QStringLiteral("Razón social:"));
    EXPECT_FALSE(l.findGroup("GrupoDatos")->shown());
    // An item unknown to the file stays visible.
    EXPECT_TRUE(l.findItem("LayoutNuevo")->shown());
}

TEST(LayoutControl, UnknownNamesAreIgnoredAndReadOnlyFilesKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Layout.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file names an item the design lacks and a parent group that does not exist.
        f.write("[AnyForm]\nCount=3\nElement0=dxLayoutControlGroup_Root\nElement0Kind=Group\n"
                "Element1=LayoutBorrado\nElement1Kind=Item\nElement1Parent=dxLayoutControlGroup_Root\n"
                "Element2=LayoutNombre\nElement2Kind=Item\nElement2Parent=NoSuchGroup\nElement2Caption=X:\n");
    }
    LayoutControl l;
    design(l);
    ASSERT_OK(l.restore(path));
    EXPECT_EQ(l.findItem("LayoutNombre")->group(), l.findGroup("GrupoDatos"));  // parent unknown: stays
    // The caption is still applied although the move was skipped.
    EXPECT_EQ(l.findItem("LayoutNombre")->caption(), QStringLiteral("X:"));
    // Restore does not create elements from names in the file.
    EXPECT_EQ(l.findElement("LayoutBorrado"), nullptr);

    // The file is made read-only, and store must leave its bytes as they were.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();
    before.close();
    // store fails on the read-only file instead of replacing it.
    EXPECT_FALSE(l.store(path).ok());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), content);
}

TEST(LayoutControl, CustomizationMovesRenamesAndStoresOnAccept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Layout.ini");
    LayoutControl l;
    design(l);
    // Accepting the customization writes the layout to this file.
    l.setStoreFileName(path);
    int finished = 0;
    // Counts customizationFinished signals; exactly one is expected after accept.
    QObject::connect(&l, &LayoutControl::customizationFinished, [&] { ++finished; });
    l.startCustomization();
    ASSERT_TRUE(l.customizing());
    // The dialog is created as a child of the layout control, so findChild reaches it.
    auto* dialog = l.findChild<LayoutCustomizer*>();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget* tree = dialog->tree();
    // Nodes carry the element name in Qt::UserRole while column 0 shows the caption; the wildcard
    // with MatchRecursive visits every node.
    auto find = [&](const QString& name) {
        for (QTreeWidgetItem* n : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (n->data(0, Qt::UserRole).toString() == name)
                return n;
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    tree->setCurrentItem(find("LayoutActivo"));
    // Moving the selection up one place puts LayoutActivo ahead of LayoutNombre in GrupoDatos.
    dialog->moveSelected(-1);
    find("LayoutNombre")->setText(0, "Cliente:");
    // Unchecking a node hides its element once the dialog is accepted.
    find("LayoutActivo")->setCheckState(0, Qt::Unchecked);
    dialog->accept();
    // Lets events posted during accept run before the checks.
    QCoreApplication::processEvents();

    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(l.customizing());
    EXPECT_EQ(namesIn(l.findGroup("GrupoDatos")), (QStringList{"LayoutActivo", "LayoutNombre"}));
    EXPECT_EQ(l.findItem("LayoutNombre")->caption(), QStringLiteral("Cliente:"));
    EXPECT_FALSE(l.findItem("LayoutActivo")->shown());
    // A captionless item keeps no caption though the tree showed its name.
    EXPECT_TRUE(l.findItem("LayoutActivo")->caption().isEmpty());
    // The layout was stored to the set file on accept.
    EXPECT_TRUE(QFile::exists(path));
}
