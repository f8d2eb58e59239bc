// Report parameter definitions: the item syntax, the encodings, the record and rows
// the form shows, and what the label fields carry.

#include "data/recordset/field.h"
#include "reports/parameter_definition.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

// Splitting on commas: a quoted item keeps its commas and turns a doubled quote into one. An item
// with nothing after '=' is still kept, and quotes later in an item stay as typed.
TEST(ParameterDefinition, ItemsQuotesAndKeys)
{
    // Quotes are special only at the start of an item, as in the list classes the
    // definitions were first written for.
    EXPECT_EQ(splitDefinitionItems(QStringLiteral("a=1,\"b=x,y\",\"c=\"\"q\"\"\",d=,e=say \"hi\"")),
              (QStringList{QStringLiteral("a=1"), QStringLiteral("b=x,y"), QStringLiteral("c=\"q\""), QStringLiteral("d="),
                           QStringLiteral("e=say \"hi\"")}));
    // Key names match in any case (TIPO, nombre), and the empty line between the two \r\n pairs
    // gives no entry, so two lines come back. The quotes keep the comma of the SQL inside one
    // Valores item.
    const QList<ParameterLine> lines = parseParameterDefinition(
        QStringLiteral("TIPO=Texto,nombre=Cliente,\"Valores=SELECT ID, Nombre FROM CLIENTES\"\r\n\r\ntipo=texto,Nombre=X\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].type(), ParameterType::Text);
    EXPECT_EQ(lines[0].name(), QStringLiteral("Cliente"));
    // A Valores item holding a SELECT makes the line a query.
    EXPECT_TRUE(lines[0].isQuery());
    EXPECT_EQ(lines[1].type(), ParameterType::Other); // values are exact: "texto" is no type
}

TEST(ParameterDefinition, EncodingsByByteOrderMark)
{
    // Non-ASCII text, including the euro sign, which lies outside Latin-1, so each encoding below
    // has to carry it.
    const QString text = QStringLiteral("Tipo=Sí/No,Nombre=Pagado,Etiqueta=¿Pagado? €");
    // UTF-16 little-endian built by hand: the byte order mark, then each code unit with its low
    // byte first. Every character here fits in one QChar, so this is the whole encoding.
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : text) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    // The same text with the high byte first, behind the big-endian mark.
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : text) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    // Bytes with no mark at all, in the single-byte code page the variable is named for.
    const QByteArray cp1252("Tipo=S\xED/No,Nombre=Pagado,Etiqueta=\xBFPagado? \x80");
    // UTF-8 behind its three-byte mark, both UTF-16 byte orders and the unmarked bytes must each
    // decode to the same single line. decodeDefinition therefore reads the leading mark and also
    // has a fallback for text without one.
    for (const QByteArray& bytes : {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16le, utf16be, cp1252}) {
        const QList<ParameterLine> lines = parseParameterDefinition(decodeDefinition(bytes));
        ASSERT_EQ(lines.size(), 1);
        // "Sí/No" only matches YesNo if the accented letter was decoded correctly.
        EXPECT_EQ(lines[0].type(), ParameterType::YesNo);
        EXPECT_EQ(lines[0].label(), QStringLiteral("¿Pagado? €"));
    }
}

TEST(ParameterForm, RowsRecordAndLabels)
{
    const QList<ParameterLine> lines = parseParameterDefinition(QStringLiteral(
        "Tipo=Fecha,Nombre=Desde,Etiqueta=Desde,Header=Fechas,Valor=01/01/2024\n"
        "Tipo=Fecha,Nombre=Hasta,Etiqueta=Hasta\n"
        "Tipo=Texto,Nombre=Estado,Etiqueta=Estado,Header=Filtro,Valores=Todos;Pagados;Pendientes,Localize=1\n"
        "Tipo=Sí/No,Nombre=Detalle,Etiqueta=Con detalle,Valor=1\n"
        "Tipo=Texto,Nombre=Cliente,Etiqueta=Cliente,\"Valores=SELECT ID_CLIENTES, Nombre FROM CLIENTES WHERE Idioma='{sID_IDIOMAS}'\"\n"
        "Tipo=Otro,Nombre=Nota,Etiqueta=Nota\n"));
    // The translator renames only "Pagados", and "EN" is the language put into the lookup SQL.
    Result<std::unique_ptr<ParameterForm>> built =
        ParameterForm::build(lines, [](const QString& s) { return s == QLatin1String("Pagados") ? QStringLiteral("Paid") : s; },
                             QStringLiteral("EN"));
    ASSERT_OK(built);
    ParameterForm& form = **built;
    QStringList rows;
    // Flattens the rows to text: "-" for a separator, "#" plus the caption for a group header,
    // otherwise the row name, which is "Field" plus the parameter name.
    for (const ParameterRow& r : form.rows())
        rows << (r.kind == ParameterRow::Kind::Separator ? QStringLiteral("-")
                 : r.kind == ParameterRow::Kind::Group   ? QStringLiteral("#") + r.caption
                                                         : r.rowName);
    // No separator above the first header; one above the later one.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("#Fechas"), QStringLiteral("FieldDesde"), QStringLiteral("FieldHasta"),
                                 QStringLiteral("-"), QStringLiteral("#Filtro"), QStringLiteral("FieldEstado"),
                                 QStringLiteral("FieldDetalle"), QStringLiteral("FieldCliente"), QStringLiteral("FieldNota")}));
    // Counting the two headers and the separator, row 5 is Estado. Only Estado has Localize=1, so
    // only its choices pass through the translator.
    EXPECT_EQ(form.rows()[5].shownChoices, (QStringList{QStringLiteral("Todos"), QStringLiteral("Paid"), QStringLiteral("Pendientes")}));
    // The {sID_IDIOMAS} placeholder is replaced by the language given to build.
    EXPECT_TRUE(form.rows()[7].lookupSql.endsWith(QStringLiteral("Idioma='EN'")));
    // Nine rows of height 20 plus 100 gives 9 * 20 + 100 = 280. Separators and group headers count
    // as rows.
    EXPECT_EQ(form.clientHeight(20), 9 * 20 + 100);

    recordset::RecordSet& rec = form.record();
    // Fields: Desde, DesdeLABEL, Hasta, HastaLABEL, Estado, EstadoLABEL, Detalle, DetalleLABEL,
    // Cliente, ClienteLABEL, NotaLABEL (an unknown type defines only the label).
    EXPECT_EQ(rec.fieldCount(), 11);
    EXPECT_EQ(rec.findField(QStringLiteral("Nota")), nullptr);
    EXPECT_EQ(rec.findField(QStringLiteral("Estado"))->asString(), QStringLiteral("Todos")); // first choice
    // Valor=01/01/2024 becomes a date value in the record.
    EXPECT_EQ(rec.findField(QStringLiteral("Desde"))->asDateTime()->date(), QDate(2024, 1, 1));
    // With no Valor, a date field starts null.
    EXPECT_TRUE(rec.findField(QStringLiteral("Hasta"))->isNull());
    // Valor=1 on a Sí/No line gives true.
    EXPECT_TRUE(*rec.findField(QStringLiteral("Detalle"))->asBoolean());

    ASSERT_OK(form.fillLabels());
    EXPECT_EQ(rec.findField(QStringLiteral("EstadoLABEL"))->asString(), QStringLiteral("0"));
    EXPECT_EQ(rec.findField(QStringLiteral("HastaLABEL"))->asString(), QString()); // empty date, empty label

    // The value changes only through edit, set and post; fillLabels then reads the posted record.
    ASSERT_OK(rec.edit());
    ASSERT_OK(rec.findField(QStringLiteral("Estado"))->setAsString(QStringLiteral("Pendientes")));
    ASSERT_OK(rec.post());
    // The resolver supplies the label for a query row; this one answers "Ana" only for the Cliente
    // row.
    ASSERT_OK(form.fillLabels([](const ParameterRow& r) { return r.rowName == QLatin1String("FieldCliente") ? QStringLiteral("Ana") : QString(); }));
    // "Pendientes" is the third choice, so its index is 2.
    EXPECT_EQ(rec.findField(QStringLiteral("EstadoLABEL"))->asString(), QStringLiteral("2"));
    EXPECT_EQ(rec.findField(QStringLiteral("ClienteLABEL"))->asString(), QStringLiteral("Ana"));
    ASSERT_OK(rec.edit());
    // A value that is none of the choices makes the label -1.
    ASSERT_OK(rec.findField(QStringLiteral("Estado"))->setAsString(QStringLiteral("Otro")));
    ASSERT_OK(rec.post());
    ASSERT_OK(form.fillLabels());
    EXPECT_EQ(rec.findField(QStringLiteral("EstadoLABEL"))->asString(), QStringLiteral("-1"));
}

} // namespace
