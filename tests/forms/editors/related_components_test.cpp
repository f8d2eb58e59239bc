// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "forms/ui/related_components.h"

#include "data/database.h"
#include "data/recordset/query.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_combo_box.h"
#include "forms/ui/db_grid_model.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/lookup_combo_box.h"
#include "forms/ui/xml_memo_grid.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::forms;

namespace {

// Three fields and no rows; the PARAMs relabel Cantidad as Unidades and hide Oculto.
const char* const kPiezas =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Pieza\" fieldtype=\"string\" WIDTH=\"40\"/><FIELD attrname=\"Cantidad\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"Oculto\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS>"
    "<PARAM Name=\"olvessaCantidadLabel\" Value=\"Unidades\"/><PARAM Name=\"olvessaOcultoVisible\" Value=\"False\"/>"
    "</PARAMS></METADATA><ROWDATA></ROWDATA></DATAPACKET>";

// A company with customers in two countries and a catalogue for CLIENTES covering the
// kinds of generated editors.
struct Company {
    // db refers into the fixture, so fx must be declared, and thus initialized, first.
    test::SqliteFixture fx;
    Database& db = *fx.db;

    Company()
    {
        // The schema first, then two countries, three provinces and two customers: C1 in Spain and
        // C2 in France.
        const char* statements[] = {
            "CREATE TABLE [CAMPOS] ([ID_CAMPOS] COUNTER PRIMARY KEY, [Tabla] VARCHAR(64), [Campo] VARCHAR(64), "
            "[Tipo] VARCHAR(20), [Etiqueta] VARCHAR(100), [Clase] VARCHAR(100), [Componente] VARCHAR(100), "
            "[Deshabilitado] BIT, [Valores] MEMO, [Propiedades] MEMO)",
            "CREATE TABLE PAISES (ID_PAISES VARCHAR(2) PRIMARY KEY, Nombre VARCHAR(50))",
            "CREATE TABLE PROVINCIAS (ID_PROVINCIAS VARCHAR(5) PRIMARY KEY, ID_PAISES VARCHAR(2), Nombre VARCHAR(50))",
            "CREATE TABLE CLIENTES (ID_CLIENTES VARCHAR(10) PRIMARY KEY, Nombre VARCHAR(50), ID_PAISES VARCHAR(2), "
            "Color VARCHAR(255), Consulta VARCHAR(255), Provincia VARCHAR(255), Pais VARCHAR(255), Activo BIT, "
            "Vip BIT, Piezas MEMO, Extra MEMO, Notas MEMO, Importe FLOAT)",
            "INSERT INTO PAISES VALUES ('ES', 'España')",
            "INSERT INTO PAISES VALUES ('FR', 'Francia')",
            "INSERT INTO PROVINCIAS VALUES ('M', 'ES', 'Madrid')",
            "INSERT INTO PROVINCIAS VALUES ('B', 'ES', 'Barcelona')",
            "INSERT INTO PROVINCIAS VALUES ('P', 'FR', 'Paris')",
            "INSERT INTO CLIENTES (ID_CLIENTES, Nombre, ID_PAISES) VALUES ('C1', 'Uno', 'ES')",
            "INSERT INTO CLIENTES (ID_CLIENTES, Nombre, ID_PAISES) VALUES ('C2', 'Dos', 'FR')",
        };
        // EXPECT_OK records a failure without stopping, so every statement is tried.
        for (const char* s : statements)
            EXPECT_OK(db.execute(QString::fromUtf8(s)));
        // One catalogue row per case under test: a line list, a lower-case query, a parameter
        // lookup, a one-column lookup, a toggle, a check box, XML memos, a memo and money.
        add("Color", "Texto", "Color", "Rojo\r\nVerde");
        add("Consulta", "Texto", "Consulta", "select Nombre from PAISES");
        // :ID_PAISES is filled from the edited record's field of that name, as the lookup test
        // shows.
        add("Provincia", "Texto", "Provincia",
            "SELECT ID_PROVINCIAS, Nombre FROM PROVINCIAS WHERE ID_PAISES = :ID_PAISES ORDER BY Nombre");
        add("Pais", "Texto", "País", "SELECT Nombre FROM PAISES ORDER BY Nombre");
        add("Activo", "Sí/No", "Activo", "qToggle");
        add("Vip", "Sí/No", "Cliente VIP", "");
        add("Piezas", "Memo", "Piezas", kPiezas);
        // Extra is the same packet but disabled, and Notas a disabled plain memo, to cover the
        // rule for disabled fields.
        add("Extra", "Memo", "Extra", kPiezas, true);
        add("Notas", "Memo", "Notas", "", true);
        add("Importe", "Número", "Importe", "qMoney");
    }

    // Inserts a CLIENTES catalogue row with bound values; a test can call it to add rows before
    // building an editor.
    void add(const char* campo, const char* tipo, const char* etiqueta, const char* valores, bool disabled = false)
    {
        EXPECT_OK(db.execute(QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta, Valores, Deshabilitado) "
                                            "VALUES ('CLIENTES', :C, :T, :E, :V, :D)"),
                             {{"C", QString::fromUtf8(campo)},
                              {"T", QString::fromUtf8(tipo)},
                              {"E", QString::fromUtf8(etiqueta)},
                              {"V", QString::fromUtf8(valores)},
                              {"D", disabled}}));
    }
};

// An editor window: the edited record (the customers) and a layout with one designed
// group.
struct Editor {
    // The raw pointers below are created with window as their parent argument.
    QWidget window;
    LayoutControl* layout;
    recordset::Query* record;
    DataSource* source;

    explicit Editor(Database& db)
    {
        layout = new LayoutControl(&window);
        (new QVBoxLayout(&window))->addWidget(layout);
        // A designed group for the tests to move generated items into.
        layout->addGroup(nullptr, "GrupoDatos", "Datos");
        record = new recordset::Query(db, &window);
        // Ordered by key, so the record opens on C1 and next() reaches C2.
        record->setSql(QStringLiteral("SELECT * FROM CLIENTES ORDER BY ID_CLIENTES"));
        EXPECT_OK(record->open());
        source = new DataSource(&window, QStringLiteral("DataSourceMaster"));
        source->setDataSet(record);
    }

    // source is passed for both data-source arguments.
    Status generate(Database& db) { return CreateRelatedComponents(&window, db, "CLIENTES", source, layout, source); }

    template <class T>
    T* control(const char* name) const
    {
        // Searches all of window's descendants by object name; gives null when nothing of type T
        // has that name.
        return window.findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST(RelatedComponents, EditorsFollowTheCatalogueRows)
{
    Company c;
    Editor e(c.db);
    ASSERT_OK(e.generate(c.db));

    // Two lines, two entries; a query in lower case is one entry.
    ASSERT_NE(e.control<DBComboBox>("CLIENTESColor"), nullptr);
    EXPECT_EQ(e.control<DBComboBox>("CLIENTESColor")->entries(), (QStringList{"Rojo", "Verde"}));
    // The lower-case query is kept as one literal entry and not run.
    EXPECT_EQ(e.control<DBComboBox>("CLIENTESConsulta")->entries(), QStringList{"select Nombre from PAISES"});

    // A one-column lookup has key and list on that column.
    auto* pais = e.control<DBLookupComboBox>("CLIENTESPais");
    ASSERT_NE(pais, nullptr);
    // The query has one column, so Nombre is both key and list.
    EXPECT_EQ(pais->keyField(), QStringLiteral("Nombre"));
    EXPECT_EQ(pais->listField(), QStringLiteral("Nombre"));

    // The label of a toggle is the item's caption; a check box carries it itself.
    EXPECT_EQ(e.layout->findItem("LayoutCLIENTESActivo")->caption(), QStringLiteral("Activo:"));
    // Sí/No with qToggle gives a toggle switch; with empty Valores it gives a check box that shows
    // the label as its text.
    EXPECT_NE(e.control<DBToggleSwitch>("CLIENTESActivo"), nullptr);
    EXPECT_TRUE(e.layout->findItem("LayoutCLIENTESVip")->caption().isEmpty());
    EXPECT_EQ(e.control<DBCheckBox>("CLIENTESVip")->text(), QStringLiteral("Cliente VIP"));
    // The item named in Valores is kept on the number edit.
    EXPECT_EQ(e.control<DBNumberEdit>("CLIENTESImporte")->repositoryItem(), QStringLiteral("qMoney"));

    // A disabled XML memo is hidden; any other disabled field is shown greyed.
    LayoutItem* extra = e.layout->findItem("LayoutCLIENTESExtraPL");
    // XML memo items are named with a PL suffix on the field name.
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->shown());
    LayoutItem* notas = e.layout->findItem("LayoutCLIENTESNotas");
    EXPECT_TRUE(notas->shown());
    EXPECT_FALSE(notas->isEnabled());
    // The enabled Piezas is not greyed.
    EXPECT_TRUE(e.layout->findItem("LayoutCLIENTESPiezasPL")->isEnabled());
    // Helper objects are generated as well: one with a CDS suffix for the packet grid and one with
    // a Q suffix for the lookup.
    for (const char* name : {"CLIENTESPiezasCDS", "CLIENTESProvinciaQ"})
        EXPECT_NE(e.window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(RelatedComponents, LookupTakesItsParametersFromTheRecordAndFiltersByTyping)
{
    Company c;
    Editor e(c.db);
    ASSERT_OK(e.generate(c.db));
    auto* provincia = e.control<DBLookupComboBox>("CLIENTESProvincia");
    ASSERT_NE(provincia, nullptr);
    EXPECT_EQ(provincia->keyField(), QStringLiteral("ID_PROVINCIAS"));
    // Opening the drop-down for C1, whose country is ES, lists the Spanish provinces ordered by
    // Nombre.
    provincia->showPopup();
    EXPECT_EQ(provincia->shownEntries(), (QStringList{"Barcelona", "Madrid"}));
    provincia->hidePopup();

    // DRI matches inside Madrid despite the case difference.
    provincia->typeText(QStringLiteral("DRI"));
    EXPECT_EQ(provincia->shownEntries(), QStringList{"Madrid"});
    // Choosing the first shown entry stores its key M in the field while the box shows the name.
    ASSERT_OK(provincia->choose(0));
    EXPECT_EQ(e.record->findField("Provincia")->asString(), QStringLiteral("M"));
    EXPECT_EQ(provincia->text(), QStringLiteral("Madrid"));
    // Closing the drop-down dropped the filter.
    provincia->showPopup();
    EXPECT_EQ(provincia->shownEntries().size(), 2);
    provincia->hidePopup();

    // The choice is posted before moving to C2.
    ASSERT_OK(e.record->post());
    ASSERT_OK(e.record->next());  // the French customer
    provincia->showPopup();
    // The lookup now uses C2's ID_PAISES, FR, so only Paris is listed.
    EXPECT_EQ(provincia->shownEntries(), QStringList{"Paris"});
    provincia->hidePopup();
}

TEST(RelatedComponents, StoredLayoutKeepsGeneratedItemsWhereTheUserPutThem)
{
    Company c;
    QTemporaryDir dir;
    const QString path = dir.filePath("LayoutQDBFormClientes.ini");
    {
        Editor e(c.db);
        ASSERT_OK(e.generate(c.db));
        // The first editor moves Color into GrupoDatos and stores the layout; it is destroyed when
        // the block ends.
        ASSERT_TRUE(e.layout->moveElement(e.layout->findItem("LayoutCLIENTESColor"), e.layout->findGroup("GrupoDatos")));
        ASSERT_OK(e.layout->store(path));
    }
    Editor e(c.db);
    // Generation comes before restore so that the names in the file find the generated items.
    ASSERT_OK(e.generate(c.db));
    ASSERT_OK(e.layout->restore(path));
    EXPECT_EQ(e.layout->findItem("LayoutCLIENTESColor")->group(), e.layout->findGroup("GrupoDatos"));
    // After restore the item still holds the same generated combo box.
    EXPECT_EQ(e.layout->findItem("LayoutCLIENTESColor")->control(), e.control<DBComboBox>("CLIENTESColor"));
}

TEST(RelatedComponents, XmlMemoRoundTripStoresEmptyWhenNoRows)
{
    Company c;
    Editor e(c.db);
    ASSERT_OK(e.generate(c.db));
    auto* grid = e.control<XmlMemoGrid>("CLIENTESPiezasPL");
    ASSERT_NE(grid, nullptr);
    // As this test shows, false loads each memo packet into its grid and true writes the grids
    // back to the record.
    ASSERT_OK(NoDBAwareComponents(&e.window, false));
    recordset::RecordSet* rows = grid->dataSet();
    // The packet's three fields become columns; the PARAMs hide Oculto and relabel Cantidad.
    EXPECT_EQ(rows->fieldCount(), 3);
    EXPECT_EQ(rows->recordCount(), 0);
    EXPECT_TRUE(grid->grid()->isColumnHidden(2));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Unidades"));
    // The template kept for empty grids has the olvessa parameters removed.
    EXPECT_FALSE(grid->emptyTemplate().contains(QStringLiteral("olvessa")));

    // Closing without rows leaves the column empty, not holding the template.
    ASSERT_OK(NoDBAwareComponents(&e.window, true));
    // With no rows, Piezas is left empty rather than holding the template.
    EXPECT_TRUE(e.record->findField("Piezas")->asString().isEmpty());

    // One row is added and filled through the model.
    ASSERT_OK(grid->appendRow());
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("Tornillo")));
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 1), 4.5));
    ASSERT_OK(NoDBAwareComponents(&e.window, true));
    const QString stored = e.record->findField("Piezas")->asString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Tornillo")));
    // Writing back puts the record into edit state without posting it.
    EXPECT_EQ(e.record->state(), recordset::DataSetState::Edit);

    // Shown again: the stored rows come back.
    ASSERT_OK(NoDBAwareComponents(&e.window, false));
    ASSERT_EQ(rows->recordCount(), 1);
    // Loading again reads the stored packet, so the row and 4.5 return.
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toDouble(), 4.5);

    // Every row deleted: empty again.
    ASSERT_OK(grid->deleteRow());
    ASSERT_OK(NoDBAwareComponents(&e.window, true));
    EXPECT_TRUE(e.record->findField("Piezas")->asString().isEmpty());
}

TEST(RelatedComponents, FailingLookupStopsGenerationWithTheDatabaseError)
{
    Company c;
    // A catalogue row whose query names a missing table; the column is added so that only the
    // lookup fails.
    c.add("Roto", "Texto", "Roto", "SELECT X FROM NO_EXISTE");
    ASSERT_OK(c.db.execute(QStringLiteral("ALTER TABLE CLIENTES ADD COLUMN Roto VARCHAR(255)")));
    Editor e(c.db);
    // Generation returns a failed status instead of skipping the row.
    EXPECT_FALSE(e.generate(c.db).ok());
}
