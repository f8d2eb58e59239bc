// The command table and the ribbon layout file: what every command opens, where the
// built-in ribbon places it, and how ribbon.ini keeps the user's arrangement.

#include "app/core/command_table.h"
#include "app/core/ribbon_layout_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// Builds a QStringList from UTF-8 literals so that expected lists can be written inline; an empty
// brace list gives an empty list.
QStringList sl(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Returns the command names of one group's buttons in order and drops each item's flag. The result
// of group() is used directly, so the group must exist in the layout.
QStringList groupItems(const RibbonLayout& l, const char* group)
{
    QStringList out;
    for (const RibbonItem& i : l.group(QString::fromLatin1(group))->items)
        out << i.command;
    return out;
}

// Scans the tabs and their groups in order and returns the caption of the first tab that holds the
// named group. It returns an empty string when no tab holds it.
QString tabOfGroup(const RibbonLayout& l, const QString& group)
{
    for (const RibbonTab& t : l.tabs)
        for (const RibbonGroup& g : t.groups)
            if (g.name == group)
                return t.caption;
    return {};
}

} // namespace

// Built-in command names must be unique, and every name used by the default ribbon, the quick
// access bar or the application menu must resolve through find().
TEST(CommandTable, EveryPlacedCommandExistsOnceAndNamesAreUnique)
{
    const CommandTable& t = CommandTable::builtin();
    // Holds the names seen so far. A repeated name fails at its second occurrence, and the name is
    // printed.
    QSet<QString> names;
    for (const CommandDef& c : t.commands()) {
        EXPECT_FALSE(names.contains(c.name)) << c.name.toStdString();
        names.insert(c.name);
    }
    // A command placed in several groups appears here once for each group, so it is looked up each
    // time.
    QStringList referenced = t.defaultLayout().placedCommands() + t.defaultLayout().quickAccess;
    // Menu entries equal to "-" are not looked up. Every other entry must name a command.
    for (const QString& m : t.applicationMenu())
        if (m != u"-")
            referenced << m;
    for (const QString& name : referenced)
        EXPECT_NE(t.find(name), nullptr) << name.toStdString();
    // Copiar and the customisation have keys but no button.
    EXPECT_FALSE(t.defaultLayout().placedCommands().contains(QStringLiteral("ActionCopiar")));
    EXPECT_FALSE(t.defaultLayout().placedCommands().contains(QStringLiteral("ActionCustomBars")));
}

TEST(CommandTable, CaptionsKeysPlacesAndWindowClasses)
{
    // A null caption skips the caption check, and a null group skips the placement check. An empty
    // key or class means the command must have none, because QString compares a null string and an
    // empty string as equal.
    struct Row { const char* action; const char* caption; const char* key; const char* cls; const char* group; };
    // The comparisons are exact, so the trailing space in "Impresión de documentos " must also be
    // in the table.
    const Row rows[] = {
        {"ActionListProductos", "Productos", "F2", "TQDBFormListProductos", "BarArchivosVenta"},
        {"ActionListClientes", "Clientes", "F5", "TQDBFormListClientes", "BarArchivosVenta"},
        {"ActionListPresupuestos", "Presupuestos", "", "TQDBFormListPresupuestos", "BarDocumentosVenta"},
        {"ActionListIngresos", "Facturas de venta", "F6", "TQDBFormListIngresos", "BarDocumentosVenta"},
        {"ActionListProveedores", "Proveedores", "F3", "TQDBFormListProveedores", "BarArchivosCompra"},
        {"ActionListGastos", "Facturas de compra", "F4", "TQDBFormListGastos", "BarDocumentosCompra"},
        {"ActionListIngresosProgramados", "Facturas automáticas", "", "TQDBFormListIngresosProgramados", "BarArchivosSistema"},
        {"ActionListPaises", "Países", "", "TQDBFormListPaises", "BarArchivosSistema"},
        {"ActionListProvincias", "Provincias", "", "TQDBFormListProvincias", "BarArchivosSistema"},
        {"ActionListFormasPago", "Formas de pago", "", "TQDBFormListFormasPago", "BarArchivosSistema"},
        {"ActionInformeImprimirN", "Impresión de documentos ", "", "TFormImprimirN", "BarImprimir"},
        {"ActionCalculadora", "Calculadora", "", "TFormCalculadora", "BarUtilidades"},
        {"ActionQEplorer", "Explorador de internet", "", "TFormQExplorer", "BarUtilidades"},
        {"ActionAyuda", "Ayuda (F1)", "F1", "", "BarAyuda"},
        {"ActionSoporteRemoto", "Soporte remoto...", "", "", "BarSoporte"},
        {"ActionCopiar", "Copiar", "Ctrl+C", "", nullptr},
        {"ActionCustomBars", nullptr, "Ctrl+F2", "", nullptr},
    };
    const CommandTable& t = CommandTable::builtin();
    for (const Row& r : rows) {
        // Labels each failure with its action name so that a failing row can be identified.
        SCOPED_TRACE(r.action);
        const CommandDef* c = t.find(QString::fromLatin1(r.action));
        // ASSERT returns from the whole test, so when one command is missing the rows after it are
        // not checked.
        ASSERT_NE(c, nullptr);
        if (r.caption)
            EXPECT_EQ(c->caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(c->shortcut, QString::fromLatin1(r.key));
        EXPECT_EQ(c->windowClass, QString::fromLatin1(r.cls));
        // This checks only the group named in the row. A command may sit in other groups as well,
        // as the products button does below.
        if (r.group)
            EXPECT_TRUE(groupItems(t.defaultLayout(), r.group).contains(c->name));
    }
    // Products sit in the sales and the purchases tab.
    EXPECT_EQ(tabOfGroup(t.defaultLayout(), QStringLiteral("BarArchivosVenta")), QStringLiteral("Ventas"));
    // The products button is also expected in the purchases files group, which belongs to the
    // "Compras" tab.
    EXPECT_EQ(tabOfGroup(t.defaultLayout(), QStringLiteral("BarArchivosCompra")), QStringLiteral("Compras"));
    EXPECT_TRUE(groupItems(t.defaultLayout(), "BarArchivosCompra").contains(QStringLiteral("ActionListProductos")));
    // The "Documentos " group of sales keeps its trailing space.
    EXPECT_EQ(t.defaultLayout().group(QStringLiteral("BarDocumentosVenta"))->caption, QStringLiteral("Documentos "));
}

TEST(CommandTable, ReportsHiddenTabQuickAccessAndMenu)
{
    const CommandTable& t = CommandTable::builtin();
    // Each report command is paired with its expected reportName, which is compared as an exact
    // string.
    const std::pair<const char*, const char*> reports[] = {
        {"ActionInformeProductos", "8"}, {"ActionInformeClientes", "7"},       {"ActionInformeProveedores", "9"},
        {"ActionInformeLibroIngresos", "6"}, {"ActionInformeLibroGastos", "11"}, {"ActionInformeBeneficio", "5"}};
    for (const auto& [action, number] : reports) {
        const CommandDef* c = t.find(QString::fromLatin1(action));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, CommandKind::Report);
        EXPECT_EQ(c->reportName, QString::fromLatin1(number));
    }
    // The default layout must have at least one tab. The last tab must be "Ventana", hidden and
    // empty.
    const RibbonTab& last = t.defaultLayout().tabs.last();
    EXPECT_EQ(last.name, QStringLiteral("Ventana"));
    EXPECT_FALSE(last.visible);
    EXPECT_TRUE(last.groups.isEmpty());
    EXPECT_EQ(t.defaultLayout().quickAccess, QStringList{QStringLiteral("ActionAyuda")});
    // QStringList equality compares element by element, so each separator must be at exactly this
    // position.
    EXPECT_EQ(t.applicationMenu(),
              (QStringList{QStringLiteral("ActionEmpresas"), QStringLiteral("-"), QStringLiteral("ActionAyuda"),
                           QStringLiteral("ActionSoporteRemoto"), QStringLiteral("-"), QStringLiteral("ActionSalir")}));
}

// This is a copy of the built-in table, so the commands added here do not reach
// CommandTable::builtin().
TEST(CommandTable, UserCommandsJoinByNameWithoutTakingBuiltInNames)
{
    CommandTable t = CommandTable::builtin();
    // The kind passed in is Builtin, but the stored command is expected to be of kind UserCommand.
    EXPECT_TRUE(t.addUserCommand({QStringLiteral("Almacen"), QStringLiteral("Almacén"), {}, CommandKind::Builtin}));
    ASSERT_NE(t.find(QStringLiteral("Almacen")), nullptr);
    EXPECT_EQ(t.find(QStringLiteral("Almacen"))->kind, CommandKind::UserCommand);
    // A name already taken by a built-in command is refused, and the built-in entry keeps its kind
    // ListWindow.
    EXPECT_FALSE(t.addUserCommand({QStringLiteral("ActionListClientes"), QStringLiteral("Otro")}));
    EXPECT_EQ(t.find(QStringLiteral("ActionListClientes"))->kind, CommandKind::ListWindow);
    // A second user command with a name that was already added is also refused.
    EXPECT_FALSE(t.addUserCommand({QStringLiteral("Almacen"), QStringLiteral("Repetido")}));
}

TEST(CommandTable, KeyTipsAreUniqueAndPreferFirstLetters)
{
    // "F" is passed as a tip already in use. No caption starts with F, so each caption gets its
    // first letter.
    const QStringList tips = assignKeyTips({QStringLiteral("Ventas"), QStringLiteral("Compras"),
                                            QStringLiteral("Utilidades"), QStringLiteral("Informes"),
                                            QStringLiteral("Sistema"), QStringLiteral("Extras"), QStringLiteral("Ayuda")},
                                           {QStringLiteral("F")});
    EXPECT_EQ(tips, sl({"V", "C", "U", "I", "S", "E", "A"}));
    // All three captions start with A or a. The first one takes "A", and the later ones get "A"
    // plus a counter in input order, so "a a" becomes "A2".
    const QStringList clash = assignKeyTips({QStringLiteral("Aa"), QStringLiteral("A"), QStringLiteral("a a")});
    EXPECT_EQ(clash, sl({"A", "A1", "A2"}));
}

// ---- ribbon.ini ------------------------------------------------------------

class RibbonFile : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory, so ribbon.ini never exists at the start of a
    // test.
    QTemporaryDir dir;
    // Each test gets its own copy, so user commands added in one test stay out of the others.
    CommandTable table = CommandTable::builtin();
    // Only the path is built here. The file is created only when a save succeeds.
    QString path() const { return dir.filePath(QStringLiteral("ribbon.ini")); }
    const RibbonLayout& defaults() const { return table.defaultLayout(); }
};

TEST_F(RibbonFile, MissingFileGivesTheBuiltInLayout)
{
    const RibbonLayoutFile f = RibbonLayoutFile::load(path(), defaults(), table);
    EXPECT_FALSE(f.loadedFromFile());
    EXPECT_TRUE(f.writable());
    EXPECT_EQ(f.layout(), defaults());
}

TEST_F(RibbonFile, EditedLayoutSurvivesSaveAndLoad)
{
    ASSERT_TRUE(table.addUserCommand({QStringLiteral("Almacen"), QStringLiteral("Almacén")}));
    RibbonLayout l = defaults();
    // Swaps the two buttons of BarArchivosVenta by moving the one at index 1 to index 0.
    ASSERT_TRUE(ribbon_edit::moveItem(l, QStringLiteral("BarArchivosVenta"), 1, QStringLiteral("BarArchivosVenta"), 0));
    // Moves a button across groups: the first button of BarCalendario becomes the third button of
    // BarUtilidades.
    ASSERT_TRUE(ribbon_edit::moveItem(l, QStringLiteral("BarCalendario"), 0, QStringLiteral("BarUtilidades"), 2));
    // The check further down expects the user command at index 1, right after the first report.
    ASSERT_TRUE(ribbon_edit::addItem(l, QStringLiteral("BarListados"), QStringLiteral("Almacen"), 1, false));
    ASSERT_TRUE(ribbon_edit::removeItem(l, QStringLiteral("BarSoporte"), 0));
    ASSERT_TRUE(ribbon_edit::setLarge(l, QStringLiteral("BarOperaciones"), 0, false));
    // QList::move(0, 2) places the first tab at index 2, so the old second and third tabs each
    // shift forward by one.
    l.tabs.move(0, 2);
    // The last tab is hidden by default, so making it visible checks that the file keeps tab
    // visibility.
    l.tabs.last().visible = true;
    l.quickAccess << QStringLiteral("ActionListClientes");

    // load() on a missing file still returns an object bound to the path, and save() writes
    // through that object.
    RibbonLayoutFile f = RibbonLayoutFile::load(path(), defaults(), table);
    ASSERT_TRUE(f.save(l).ok());
    const RibbonLayoutFile again = RibbonLayoutFile::load(path(), defaults(), table);
    EXPECT_TRUE(again.loadedFromFile());
    // The whole layout is compared, so tab order, visibility, item flags and quick access must all
    // survive the round trip.
    EXPECT_EQ(again.layout(), l);
    EXPECT_EQ(groupItems(again.layout(), "BarArchivosVenta"),
              sl({"ActionListClientes", "ActionListProductos"}));
    EXPECT_EQ(groupItems(again.layout(), "BarListados"),
              sl({"ActionInformeProductos", "Almacen", "ActionInformeClientes", "ActionInformeProveedores"}));

    // At a start where the user command is gone, its button is dropped, the rest stays.
    const CommandTable builtinOnly = CommandTable::builtin();
    // The saved file names "Almacen", but this table does not know it.
    const RibbonLayoutFile without = RibbonLayoutFile::load(path(), defaults(), builtinOnly);
    // An unknown command in a saved group is dropped, and the load still succeeds.
    EXPECT_FALSE(groupItems(without.layout(), "BarListados").contains(QStringLiteral("Almacen")));
    EXPECT_EQ(groupItems(without.layout(), "BarArchivosVenta"), groupItems(l, "BarArchivosVenta"));
}

TEST_F(RibbonFile, GroupsOfAFileWithoutTheTabOrderAreStillRestored)
{
    ASSERT_TRUE(table.addUserCommand({QStringLiteral("MiComando"), QStringLiteral("Mi comando")}));
    // fromText parses the text without touching the disk. Here only one group section is present.
    const RibbonLayout l = RibbonLayoutFile::fromText(
        QStringLiteral("[Group BarArchivosVenta]\nItems=ActionListClientes:L,MiComando:S\n"), defaults(), table);
    EXPECT_EQ(groupItems(l, "BarArchivosVenta"), sl({"ActionListClientes", "MiComando"}));
    // With no [Ribbon] section, the tabs and quick access keep their built-in values.
    EXPECT_EQ(l.tabs.size(), defaults().tabs.size());
    EXPECT_EQ(l.quickAccess, defaults().quickAccess);
}

TEST_F(RibbonFile, ReadOnlyFileIsNeverWritten)
{
    RibbonLayout custom = defaults();
    ASSERT_TRUE(ribbon_edit::removeItem(custom, QStringLiteral("BarArchivosVenta"), 0));
    // Saving first creates the file with known contents.
    ASSERT_TRUE(RibbonLayoutFile::load(path(), defaults(), table).save(custom).ok());
    // Write permission is removed here, and the last line of the test gives it back to the owner.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Keeps the bytes so they can be compared after the attempted save.
    const QByteArray text = before.readAll();

    RibbonLayoutFile f = RibbonLayoutFile::load(path(), defaults(), table);
    EXPECT_FALSE(f.writable());
    EXPECT_EQ(f.layout(), custom);
    RibbonLayout rearranged = f.layout();
    ASSERT_TRUE(ribbon_edit::moveItem(rearranged, QStringLiteral("BarListados"), 0, QStringLiteral("BarListados"), 2));
    // save() reports success but leaves a read-only file untouched.
    EXPECT_TRUE(f.save(rearranged).ok()); // quietly nothing
    QFile after(path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), text);
    // A fresh load still returns the earlier layout and not the rearranged one.
    EXPECT_EQ(RibbonLayoutFile::load(path(), defaults(), table).layout(), custom);
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(RibbonFile, UnknownNamesAndMissingSectionsFallBackToTheBuiltInPlaces)
{
    // "NoExiste" is an unknown tab and "Fantasma" an unknown command, and quick access lists
    // ActionAyuda twice.
    const RibbonLayout l = RibbonLayoutFile::fromText(
        QStringLiteral("[Ribbon]\nTabs=Ayuda,NoExiste,Ventas\nQuickAccess=ActionAyuda,Fantasma,ActionAyuda\n"
                       "[Group BarArchivosVenta]\nItems=ActionListClientes:S,Fantasma:L,ActionListProductos\n"
                       "[Tab Ayuda]\nGroups=BarSoporte\n"),
        defaults(), table);
    // The unknown tab is skipped and the tabs not listed are kept, so the count equals the
    // defaults.
    ASSERT_EQ(l.tabs.size(), defaults().tabs.size());
    // Tabs listed in the file come first and in file order: Ayuda at 0, then Ventas.
    EXPECT_EQ(l.tabs[0].name, QStringLiteral("Ayuda"));
    EXPECT_EQ(l.tabs[0].groups[0].name, QStringLiteral("BarSoporte")); // named first, the other added after
    // Ayuda's other built-in group is appended after BarSoporte, for two groups in all.
    EXPECT_EQ(l.tabs[0].groups.size(), 2);
    EXPECT_EQ(l.tabs[1].name, QStringLiteral("Ventas"));
    // Both the unknown name and the duplicate are dropped, which leaves one entry.
    EXPECT_EQ(l.quickAccess, QStringList{QStringLiteral("ActionAyuda")});
    // ":S" gives false and a missing suffix gives true. The item "Fantasma:L" is dropped.
    const QList<RibbonItem> expected{{QStringLiteral("ActionListClientes"), false},
                                     {QStringLiteral("ActionListProductos"), true}};
    EXPECT_EQ(l.group(QStringLiteral("BarArchivosVenta"))->items, expected);
    // Groups the file does not mention keep their built-in buttons.
    EXPECT_EQ(l.group(QStringLiteral("BarImprimir"))->items, defaults().group(QStringLiteral("BarImprimir"))->items);
}

TEST(RibbonEdit, RefusesPositionsOutsideTheGroups)
{
    RibbonLayout l = CommandTable::builtin().defaultLayout();
    const RibbonLayout before = l;
    // BarArchivosVenta holds two buttons, so source index 2 is out of range.
    EXPECT_FALSE(ribbon_edit::moveItem(l, QStringLiteral("BarArchivosVenta"), 2, QStringLiteral("BarAyuda"), 0));
    // Within one group of two buttons, destination 2 is refused, while destination 1, tried at the
    // end, is accepted.
    EXPECT_FALSE(ribbon_edit::moveItem(l, QStringLiteral("BarArchivosVenta"), 0, QStringLiteral("BarArchivosVenta"), 2));
    EXPECT_FALSE(ribbon_edit::moveItem(l, QStringLiteral("BarArchivosVenta"), 0, QStringLiteral("NoExiste"), 0));
    EXPECT_FALSE(ribbon_edit::removeItem(l, QStringLiteral("BarAyuda"), 1));
    EXPECT_FALSE(ribbon_edit::addItem(l, QStringLiteral("BarAyuda"), QStringLiteral("ActionSalir"), 5));
    // The refused calls must leave the layout exactly as it was.
    EXPECT_EQ(l, before);
    // A valid move still succeeds, which shows that the refusals came from the positions and not
    // from the layout.
    EXPECT_TRUE(ribbon_edit::moveItem(l, QStringLiteral("BarArchivosVenta"), 0, QStringLiteral("BarArchivosVenta"), 1));
}
