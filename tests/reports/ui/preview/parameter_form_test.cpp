// The report parameter form: rows, editors and size from a definition, what each
// editor writes into its field and its LABEL field on "&Ver", and the report run with
// the settings and parameter records.

#include "tests/reports/ui/preview/preview_company.h"

#include "data/recordset/field.h"
#include "reports/report_files.h"
#include "reports/ui/parameter_form.h"
#include "tests/support/result_assert.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::reports::ui;
using namespace velmora::test;

namespace {

// Each test gets a fresh company and a parameter form bound to its data module. company is
// declared before form, so it is constructed first and form's initializer can use company.dm.
class ParameterWindow : public ::testing::Test {
protected:
    // Writes a parameter definition where the form looks it up for `report`, creating the folder
    // first.
    void define(const QString& report, const QByteArray& text)
    {
        const QString file = parameterFile(company.dir.path(), report);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString field(const char* name)
    {
        recordset::Field* f = form.ClientDataSetParams()->findField(QString::fromLatin1(name));
        return f ? f->asString() : QStringLiteral("<none>");
    }
    // Runs "&Ver" and keeps what the report was given.
    void ver()
    {
        // Replaces the report run with a recorder that keeps the file, the settings record's
        // Nombre (empty if that field is missing), the parameter set's address and the preview
        // flag, and always answers success.
        form.setRunner([this](const QString& file, recordset::RecordSet& settings, recordset::RecordSet& params, bool preview) {
            ran = file;
            settingsName = settings.findField(QStringLiteral("Nombre")) ? settings.findField(QStringLiteral("Nombre"))->asString() : QString();
            paramsSeen = &params;
            previewed = preview;
            return Status::success();
        });
        ASSERT_OK(form.ButtonAceptarClick());
    }

    PreviewCompany company;
    TQFormInforme form{company.dm};
    QString ran, settingsName;
    recordset::RecordSet* paramsSeen = nullptr;
    bool previewed = false;
};

TEST_F(ParameterWindow, RowsEditorsAndLabelsOfEveryKind)
{
    ASSERT_OK(company.dm.SetLocalize(QStringLiteral("English")));
    // The definition starts with a UTF-8 byte-order mark and has one line per parameter of
    // comma-separated key=value pairs; entries whose value contains commas are quoted whole.
    define(QStringLiteral("Prueba"),
           "\xEF\xBB\xBF"
           "Tipo=Fecha,Nombre=Desde,Etiqueta=Desde,Header=Fechas\n"
           "Tipo=Fecha,Nombre=Hasta,Etiqueta=Hasta,Valor=31/12/2026\n"
           "Tipo=Texto,Nombre=Estado,Etiqueta=Estado,Header=Filtro,Valores=Atención;Sí;No,Localize=1\n"
           "Tipo=Sí/No,Nombre=Detalle,Etiqueta=Con detalle,Valor=1\n"
           "Tipo=Texto,Nombre=Cliente,Etiqueta=Cliente,\"Valores=SELECT ID_CLIENTES, Nombre FROM CLIENTES ORDER BY Nombre\"\n"
           "Tipo=Texto,Nombre=Nota,Etiqueta=Nota,\"Valor=a, b\"\n"
           "Tipo=Otro,Nombre=Raro,Etiqueta=Raro\n");
    ASSERT_OK(form.build(QStringLiteral("Prueba")));
    EXPECT_EQ(form.templateFile(), templateFile(company.dir.path(), QStringLiteral("Prueba")));

    // Group rows span the grid; the second header gets an empty row above it.
    QTableWidget* grid = form.grid();
    // Each row is written "#caption" when its first cell spans both columns (a header or the blank
    // spacer) and "caption=EditorClass" otherwise, so the whole layout compares as one list.
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows << (grid->columnSpan(r, 0) == 2 ? QStringLiteral("#") + grid->item(r, 0)->text()
                                             : grid->item(r, 0)->text() + QLatin1Char('=') + QString::fromLatin1(grid->cellWidget(r, 1)->metaObject()->className()));
    // Captions and headers are shown in the language in force.
    const auto L = [&](const char* s) { return company.dm.qLocalize(QString::fromUtf8(s)); };
    // Traced: Fechas heads Desde and Hasta, and Filtro, the second header, gets the blank spacer
    // row above it. Sí/No gives a check box, a Valores list or query gives a combo box, and a
    // plain or unknown type gives a line edit.
    EXPECT_EQ(rows, (QStringList{QLatin1Char('#') + L("Fechas"), L("Desde") + QStringLiteral("=QDateEdit"),
                                 L("Hasta") + QStringLiteral("=QDateEdit"), QStringLiteral("#"), QLatin1Char('#') + L("Filtro"),
                                 L("Estado") + QStringLiteral("=QComboBox"), L("Con detalle") + QStringLiteral("=QCheckBox"),
                                 L("Cliente") + QStringLiteral("=QComboBox"), L("Nota") + QStringLiteral("=QLineEdit"),
                                 L("Raro") + QStringLiteral("=QLineEdit")}));
    // Rows 0, 3 and 4 are the two headers and the spacer, and none of them can be selected.
    for (int r : {0, 3, 4})
        EXPECT_FALSE(grid->item(r, 0)->flags() & Qt::ItemIsSelectable);
    // Ten rows, so the form's height is ten row heights plus 100.
    EXPECT_EQ(form.height(), 10 * form.rowHeight() + 100);

    // Choices are shown translated and start on the first; its position is the label.
    auto* estado = qobject_cast<QComboBox*>(form.editor(QStringLiteral("FieldEstado")));
    ASSERT_NE(estado, nullptr);
    // With English in force, the first listed value Atención is shown as Warning.
    EXPECT_EQ(estado->itemText(0), QStringLiteral("Warning"));
    EXPECT_EQ(estado->currentIndex(), 0);
    auto* cliente = qobject_cast<QComboBox*>(form.editor(QStringLiteral("FieldCliente")));
    ASSERT_NE(cliente, nullptr);
    // The Cliente choices come from the query in its Valores entry, so the company data must yield
    // at least two rows.
    ASSERT_GE(cliente->count(), 2);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(form.editor(QStringLiteral("FieldDetalle")))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.editor(QStringLiteral("FieldNota")))->text(), QStringLiteral("a, b"));

    // On this run the combo's text Warning is stored with its index 0 as the label. An empty date
    // gives an empty label, a preset date gives its text, and the check box's label is the field's
    // display text. Raro gets no value field, though RaroLABEL exists and is empty.
    ver();
    EXPECT_EQ(ran, form.templateFile());
    EXPECT_EQ(settingsName, company.dm.QueryConfiguracion().text(QStringLiteral("Nombre")));
    EXPECT_EQ(paramsSeen, form.ClientDataSetParams());
    EXPECT_TRUE(previewed);
    EXPECT_EQ(field("EstadoLABEL"), QStringLiteral("0"));
    EXPECT_EQ(field("Estado"), QStringLiteral("Warning"));
    EXPECT_EQ(field("DesdeLABEL"), QString()); // an empty date, an empty label
    EXPECT_EQ(field("HastaLABEL"), QStringLiteral("31/12/2026"));
    EXPECT_EQ(field("DetalleLABEL"), form.ClientDataSetParams()->findField(QStringLiteral("Detalle"))->displayText());
    EXPECT_EQ(field("Raro"), QStringLiteral("<none>"));
    EXPECT_EQ(field("RaroLABEL"), QString());

    // The third choice passes "2"; the lookup stores its key and labels with the name.
    estado->setCurrentIndex(2);
    cliente->setCurrentIndex(1);
    qobject_cast<QCheckBox*>(form.editor(QStringLiteral("FieldDetalle")))->setChecked(false);
    qobject_cast<QDateEdit*>(form.editor(QStringLiteral("FieldDesde")))->setDate(QDate(2026, 1, 2));
    qobject_cast<QLineEdit*>(form.editor(QStringLiteral("FieldNota")))->setText(QStringLiteral("escrito"));
    // The second run after changing every editor shows that each run reads the editors afresh.
    ver();
    EXPECT_EQ(field("EstadoLABEL"), QStringLiteral("2"));
    EXPECT_EQ(field("Cliente"), cliente->itemData(1).toString());
    EXPECT_EQ(field("ClienteLABEL"), cliente->itemText(1));
    EXPECT_NE(field("Cliente"), field("ClienteLABEL"));
    EXPECT_FALSE(*form.ClientDataSetParams()->findField(QStringLiteral("Detalle"))->asBoolean());
    EXPECT_EQ(field("Desde"), form.ClientDataSetParams()->findField(QStringLiteral("Desde"))->asString());
    EXPECT_EQ(form.ClientDataSetParams()->findField(QStringLiteral("Desde"))->asDateTime()->date(), QDate(2026, 1, 2));
    // 2 January 2026 is labelled 02/01/2026: day first, then month.
    EXPECT_EQ(field("DesdeLABEL"), QStringLiteral("02/01/2026"));
    EXPECT_EQ(field("Nota"), QStringLiteral("escrito"));
    EXPECT_EQ(field("NotaLABEL"), QStringLiteral("escrito"));
}

TEST_F(ParameterWindow, EmptyDateOpensItsCalendarOnTheCurrentMonth)
{
    // Desde has no Valor and so starts empty; Hasta starts on 31/12/2026.
    define(QStringLiteral("Prueba"), "Tipo=Fecha,Nombre=Desde,Etiqueta=Desde\nTipo=Fecha,Nombre=Hasta,Etiqueta=Hasta,Valor=31/12/2026\n");
    ASSERT_OK(form.build(QStringLiteral("Prueba")));
    // Shown so the editors have real sizes and their calendar pop-ups can open.
    form.show();
    const QDate today = QDate::currentDate();
    for (const auto& [name, year, month] : {std::tuple{"FieldDesde", today.year(), today.month()},
                                            std::tuple{"FieldHasta", 2026, 12}}) {
        auto* edit = qobject_cast<QDateEdit*>(form.editor(QString::fromLatin1(name)));
        ASSERT_NE(edit, nullptr);
        // A click on the arrow drops the calendar down.
        const QPointF arrow(edit->width() - 4, edit->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, arrow, edit->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        QCalendarWidget* calendar = edit->calendarWidget();
        // An empty date opens on today's month, and a set date opens on its own month.
        EXPECT_TRUE(calendar->isVisible()) << name;
        EXPECT_EQ(calendar->yearShown(), year) << name;
        EXPECT_EQ(calendar->monthShown(), month) << name;
        // The pop-up is closed before the next editor is tried.
        calendar->window()->hide();
    }
    // Opening the calendar did not give Desde a date: it still holds QDateEdit's default minimum
    // of 14 September 1752, which is how the empty date is kept.
    EXPECT_EQ(qobject_cast<QDateEdit*>(form.editor(QStringLiteral("FieldDesde")))->date(), QDate(1752, 9, 14));
}

TEST_F(ParameterWindow, ShippedCustomerListRunsThroughQPreview)
{
    // The shipped customer list with its definition, printed to the window layer's
    // absence: the default runner reaches qPreview and reports its answer.
    ASSERT_OK(form.build(QStringLiteral("7")));
    EXPECT_GE(form.grid()->rowCount(), 2);
    // With no pages handler installed, the default runner cannot show a preview and returns this
    // error instead of a report.
    setPagesHandler({});
    const Status none = form.ButtonAceptarClick();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, QStringLiteral("La vista previa no está disponible en este programa."));

    int pages = 0;
    // An installed handler receives the prepared pages and the request; it records the page count
    // and checks that a preview was asked for.
    setPagesHandler([&](const PreparedReport& r, const ReportTemplate&, const PreviewRequest& request,
                        const QList<recordset::RecordSet*>&) {
        pages = r.pageCount();
        EXPECT_TRUE(request.preview);
        return Status::success();
    });
    EXPECT_OK(form.ButtonAceptarClick());
    // Cleared again so that no later test reaches this handler.
    setPagesHandler({});
    EXPECT_GE(pages, 1);
}

TEST_F(ParameterWindow, MissingDefinitionOrTemplate)
{
    // Without a definition file, the form cannot be built.
    EXPECT_FALSE(form.build(QStringLiteral("NoExiste")).ok());
    define(QStringLiteral("SinPlantilla"), "Tipo=Texto,Nombre=A,Etiqueta=A\n");
    // A definition with no matching template still builds; only running it fails.
    ASSERT_OK(form.build(QStringLiteral("SinPlantilla")));
    const Status s = form.ButtonAceptarClick();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text, QStringLiteral("No existe el informe seleccionado."));
    // A choice query that fails stops the building.
    define(QStringLiteral("Mala"), "Tipo=Texto,Nombre=A,\"Valores=SELECT X FROM NOEXISTE\"\n");
    EXPECT_FALSE(form.build(QStringLiteral("Mala")).ok());
}

} // namespace
