// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "forms/field_catalogue.h"

#include "data/database.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::forms;

namespace {

// Builds a CLIENTES catalogue row in which only the type, Valores and label vary.
CatalogueRow row(const QString& tipo, const QString& valores, const QString& etiqueta = QStringLiteral("Etiqueta"))
{
    CatalogueRow r;
    r.Tabla = QStringLiteral("CLIENTES");
    r.Campo = QStringLiteral("Campo");
    r.Tipo = tipo;
    r.Valores = valores;
    r.Etiqueta = etiqueta;
    return r;
}

} // namespace

TEST(FieldCatalogue, EachRowGetsTheEditorOfItsTypeAndValores)
{
    // Each case pairs a Tipo and Valores with the editor kind and the repository item that
    // editorFor must choose.
    struct Case {
        QString tipo;
        QString valores;
        GeneratedEditor editor;
        QString item;
    } cases[] = {
        {tipo::Texto, {}, GeneratedEditor::Text, QStringLiteral("qText")},
        {tipo::Texto, QStringLiteral("Rojo\r\nVerde"), GeneratedEditor::ComboBox, QStringLiteral("qComboBox")},
        // Compared case-sensitively: a query in lower case is a list.
        {tipo::Texto, QStringLiteral("select id from paises"), GeneratedEditor::ComboBox, QStringLiteral("qComboBox")},
        {tipo::Texto, QStringLiteral("SELECT Nombre"), GeneratedEditor::ComboBox, QStringLiteral("qComboBox")},
        {tipo::Texto, QStringLiteral("SELECT ID, Nombre FROM PAISES"), GeneratedEditor::LookupComboBox,
         QStringLiteral("qLookupComboBox")},
        {tipo::Texto, QStringLiteral("SELECT Datos AS XML FROM T"), GeneratedEditor::XmlLookupComboBox,
         QStringLiteral("qLookupComboBox")},
        {tipo::SiNo, QStringLiteral("qToggle"), GeneratedEditor::Toggle, QStringLiteral("qToggle")},
        {tipo::SiNo, QStringLiteral("qtoggle"), GeneratedEditor::CheckBox, QStringLiteral("qCheckBox")},
        {tipo::Fecha, {}, GeneratedEditor::Date, QStringLiteral("qDate")},
        {tipo::Numero, {}, GeneratedEditor::Number, QStringLiteral("qFloat")},
        {tipo::Numero, QStringLiteral("qPercent2d"), GeneratedEditor::Number, QStringLiteral("qPercent2d")},
        {tipo::Numero, QStringLiteral("qText"), GeneratedEditor::Number, QStringLiteral("qFloat")},
        {tipo::Memo, QStringLiteral("qRTF"), GeneratedEditor::RichText, QStringLiteral("qRTF")},
        {tipo::Memo, {}, GeneratedEditor::Memo, QStringLiteral("qMemo")},
        {tipo::Memo, QStringLiteral("<?xml version=\"1.0\"?><DATAPACKET/>"), GeneratedEditor::XmlMemoGrid, {}},
        {tipo::Imagen, {}, GeneratedEditor::Image, QStringLiteral("qLink")},
        {tipo::Enlace, QStringLiteral("qMail"), GeneratedEditor::Mail, QStringLiteral("qMail")},
        {tipo::Enlace, {}, GeneratedEditor::Link, QStringLiteral("qLink")},
        {QStringLiteral("Numero"), {}, GeneratedEditor::None, {}},  // accents count
    };
    // Valores steers the choice: line lists, queries with FROM, XML queries, item names and XML
    // packets are told apart, and an empty item means the editor uses none.
    for (const Case& c : cases) {
        // e.g. SELECT Nombre with no FROM stays a plain list, and qText on a number falls back to
        // qFloat.
        const EditorDecision d = editorFor(row(c.tipo, c.valores));
        EXPECT_EQ(d.editor, c.editor) << c.tipo.toStdString() << " / " << c.valores.toStdString();
        EXPECT_EQ(d.repositoryItem, c.item) << c.tipo.toStdString() << " / " << c.valores.toStdString();
    }
}

TEST(FieldCatalogue, ListLinesLookupFieldsAndCaptions)
{
    // Lines split on CRLF, and the trailing break adds no empty entry.
    EXPECT_EQ(valoresLines(QStringLiteral("Rojo\r\nVerde\r\n")), (QStringList{"Rojo", "Verde"}));
    // Query text is not treated specially here; it is just one line.
    EXPECT_EQ(valoresLines(QStringLiteral("select id from paises")).size(), 1);

    // With one column it serves as both key and list, with none the field name is used, and beyond
    // two the rest are ignored.
    EXPECT_EQ(lookupFieldsFor({"Nombre"}, "Campo"), (LookupFields{"Nombre", "Nombre"}));
    EXPECT_EQ(lookupFieldsFor({}, "Campo"), (LookupFields{"Campo", "Campo"}));
    EXPECT_EQ(lookupFieldsFor({"ID", "Nombre", "X"}, "Campo"), (LookupFields{"ID", "Nombre"}));
    // For XML lookups the leading XML column is skipped before the same rule applies.
    EXPECT_EQ(xmlLookupFieldsFor({"XML"}, "Campo"), (LookupFields{"Campo", "Campo"}));
    EXPECT_EQ(xmlLookupFieldsFor({"XML", "ID"}, "Campo"), (LookupFields{"ID", "ID"}));
    EXPECT_EQ(xmlLookupFieldsFor({"XML", "ID", "Nombre"}, "Campo"), (LookupFields{"ID", "Nombre"}));

    // The check box carries its label itself; the toggle's label is the item caption.
    const CatalogueRow toggle = row(tipo::SiNo, QStringLiteral("qToggle"), QStringLiteral("Activo"));
    const CatalogueRow check = row(tipo::SiNo, {}, QStringLiteral("Activo"));
    // The layout caption is the label with a colon added.
    EXPECT_EQ(layoutCaptionFor(toggle, editorFor(toggle)), QStringLiteral("Activo:"));
    EXPECT_EQ(layoutCaptionFor(check, editorFor(check)), QString());
}

TEST(FieldCatalogue, PropiedadesAndPacketColumnParameters)
{
    CatalogueRow r = row(tipo::Texto, {});
    // Pairs are split on line breaks or commas, spaces around = are trimmed, and a part with no =
    // gives no property.
    r.Propiedades = QStringLiteral("Width=120\r\nIndex = 2, SQLBase=SELECT a, b FROM T\nbroken");
    // Keys match without regard to case: width finds Width.
    EXPECT_EQ(r.property(QStringLiteral("width")), QStringLiteral("120"));
    EXPECT_EQ(r.property(QStringLiteral("Index")), QStringLiteral("2"));
    // A comma list: a value holding commas is cut at the first one, as the pairs are read.
    EXPECT_EQ(r.property(QStringLiteral("SQLBase")), QStringLiteral("SELECT a"));
    EXPECT_TRUE(r.property(QStringLiteral("broken")).isEmpty());

    // Keys are olvessa, then the column name, then the attribute; an empty Visible leaves visible
    // unset rather than false.
    const QVariantMap params{{"olvessaCantidadVisible", "True"},     {"olvessaOcultoVisible", "False"},
                             {"olvessaNotaVisible", ""},             {"olvessaCantidadLabel", "Unidades"},
                             {"olvessaTipoEditor", "ComboBox"},      {"olvessaTipoEditorValues", "A;B"}};
    EXPECT_EQ(packetColumnFor(params, "Cantidad").visible, true);
    EXPECT_EQ(packetColumnFor(params, "Oculto").visible, false);
    // has_value tells no setting apart from an explicit False.
    EXPECT_FALSE(packetColumnFor(params, "Nota").visible.has_value());
    EXPECT_EQ(packetColumnFor(params, "Cantidad").label, QStringLiteral("Unidades"));
    // For column Tipo, TipoEditor and TipoEditorValues stay separate attributes.
    EXPECT_EQ(packetColumnFor(params, "Tipo").editor, QStringLiteral("ComboBox"));
    EXPECT_EQ(packetColumnFor(params, "Tipo").editorValues, QStringLiteral("A;B"));

    const QString packet = QStringLiteral(
        "<DATAPACKET><METADATA><FIELDS/><PARAMS><PARAM Name=\"olvessaAVisible\" Value=\"False\"/>"
        "<param name=\"OLVESSAALabel\" Value=\"x\"/><PARAM Name=\"Otro\" Value=\"1\"/></PARAMS></METADATA></DATAPACKET>");
    // Column parameters go whatever the case of element, attribute and prefix; the other PARAM and
    // the rest of the packet stay as they were.
    EXPECT_EQ(stripColumnParams(packet),
              QStringLiteral("<DATAPACKET><METADATA><FIELDS/><PARAMS><PARAM Name=\"Otro\" Value=\"1\"/></PARAMS>"
                             "</METADATA></DATAPACKET>"));
}

TEST(FieldCatalogue, RowsAreReadByTableAndPrefixWithTheNameBound)
{
    // The fixture provides a temporary SQLite database; CAMPOS is created here with the
    // catalogue's columns.
    test::SqliteFixture fx;
    Database& db = *fx.db;
    ASSERT_OK(db.execute(QStringLiteral(
        "CREATE TABLE [CAMPOS] ([ID_CAMPOS] COUNTER PRIMARY KEY, [Tabla] VARCHAR(64), [Campo] VARCHAR(64), "
        "[Tipo] VARCHAR(20), [Etiqueta] VARCHAR(100), [Clase] VARCHAR(100), [Componente] VARCHAR(100), "
        "[Deshabilitado] BIT, [Valores] MEMO, [Propiedades] MEMO)")));
    // Each row is inserted with bound values, with Tipo always Texto and Etiqueta repeating the
    // field name.
    auto add = [&](const QString& tabla, const QString& campo, bool disabled) {
        return db.execute(QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta, Deshabilitado) "
                                         "VALUES (:T, :C, 'Texto', :C, :D)"),
                          {{"T", tabla}, {"C", campo}, {"D", disabled}});
    };
    // A row of a table whose name only starts with INGRESOS, used by the prefix check below.
    ASSERT_OK(add("INGRESOS_DATOS", "Lote2", true));
    ASSERT_OK(add("CLIENTES", "Zona", false));
    ASSERT_OK(add("CLIENTES", "Ruta", true));

    // Only rows whose Tabla is exactly CLIENTES come back, in the order added, disabled ones
    // included.
    auto rows = readCatalogue(db, QStringLiteral("CLIENTES"));
    ASSERT_OK(rows);
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).Campo, QStringLiteral("Zona"));
    EXPECT_FALSE(rows->at(0).Deshabilitado);
    EXPECT_TRUE(rows->at(1).Deshabilitado);
    // The name must match whole: INGRESOS does not find INGRESOS_DATOS.
    EXPECT_TRUE(readCatalogue(db, QStringLiteral("INGRESOS")).value().isEmpty());

    // The document table has no rows of its own, but its lines table does.
    EXPECT_TRUE(catalogueHasTablePrefix(db, QStringLiteral("INGRESOS")).value());
    // No Tabla starts with PROVEEDORES, so the check is false.
    EXPECT_FALSE(catalogueHasTablePrefix(db, QStringLiteral("PROVEEDORES")).value());
    // A quote in a table name is a value, not SQL.
    EXPECT_OK(readCatalogue(db, QStringLiteral("X' OR '1'='1")));
    // The quoted text matches no Tabla, so the call succeeds with no rows instead of returning
    // every row.
    EXPECT_TRUE(readCatalogue(db, QStringLiteral("X' OR '1'='1")).value().isEmpty());
}
