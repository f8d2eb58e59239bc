// The list grid and the search window over a real (SQLite) list.

#include "forms/ui/generic_query_form.h"
#include "forms/ui/grid_cell_painter.h"
#include "forms/ui/grid_presentation_model.h"
#include "forms/ui/server_mode_grid_view.h"
#include "tests/data/numbering/test_backend.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::forms;

namespace {

// Drives ServerModeGridView and the TFormGenericQuery search window over a 500-row table. It
// covers designed and hidden columns, sorting in the database with the focused record kept, the
// mouse wheel, refresh, layout store and restore, cell colours, and the search window reopening
// the list. app() makes one QApplication on first use and never deletes it, so every fixture
// shares it. Row i has key i padded to three digits, name "Cliente" with 499 − i, a Yes/No set on
// even rows and price i × 1.25, so sorting by name reverses the key order.
QApplication& app()
{
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "forms_grid_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        VELMORA_OPEN_SCRATCH(m_scratch);
        m_table = m_scratch.table(QStringLiteral("GRIDVIEW"));
        ASSERT_TRUE(m_scratch.createKeyTable(m_table, QStringLiteral("Nombre VARCHAR(50), ConRE YESNO, Precio FLOAT"))
                        .ok());
        // The 500 inserts share one transaction and are committed together.
        Transaction tx = m_scratch.db().transaction();
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(m_scratch.db()
                            .execute(QStringLiteral("INSERT INTO [%1] VALUES (:K, :N, :R, :P)").arg(m_table),
                                     {{QStringLiteral("K"), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))},
                                      {QStringLiteral("N"), QStringLiteral("Cliente %1").arg(499 - i, 3, 10, QLatin1Char('0'))},
                                      {QStringLiteral("R"), i % 2 == 0},
                                      {QStringLiteral("P"), i * 1.25}})
                            .ok());
        ASSERT_TRUE(tx.commit().ok());
        m_source.setDatabase(&m_scratch.db());
        m_source.setSQL(QStringLiteral("SELECT * FROM [%1]").arg(m_table));
        m_source.setKeyFieldNames(QStringLiteral("ID_") + m_table);
        ASSERT_TRUE(m_source.open().ok());
        GridColumn code;
        code.name = QStringLiteral("ViewCode");
        code.fieldName = QStringLiteral("ID_") + m_table;
        code.caption = QStringLiteral("Código");
        GridColumn name;
        name.name = QStringLiteral("ViewName");
        name.fieldName = QStringLiteral("Nombre");
        GridColumn price;
        price.name = QStringLiteral("ViewPrice");
        price.fieldName = QStringLiteral("Precio");
        price.repositoryItem = QStringLiteral("qMoney");
        m_view.setSource(&m_source);
        // The designed order is name, code, price. ConRE is not designed and starts hidden, and
        // price is shown through the qMoney repository item.
        m_view.setColumns({name, code, price});
        m_view.resize(600, 400);
        m_view.show();
    }

    QString key(int row) const { return m_source.keyOfRow(row).value(0).toString(); }

    // Widgets need the application before the fixture's members are made.
    struct AppFirst {
        AppFirst() { app(); }
    } m_appFirst;
    velmora::testing::ScratchDatabase m_scratch;
    QString m_table;
    ServerModeSource m_source;
    ServerModeGridView m_view;
};

TEST_F(GridViewTest, ShowsDesignedColumnsAndSortsInTheDatabaseKeepingTheFocusedRecord)
{
    QHeaderView* header = m_view.horizontalHeader();
    const int codeSection = m_source.fieldIndex(QStringLiteral("ID_") + m_table);
    const int nameSection = m_source.fieldIndex(QStringLiteral("Nombre"));
    EXPECT_EQ(header->visualIndex(nameSection), 0);
    EXPECT_EQ(m_view.model()->headerData(codeSection, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_TRUE(m_view.isColumnHidden(m_source.fieldIndex(QStringLiteral("ConRE"))));
    // Row 2's price is 2 × 1.25 = 2.5, which the qMoney column shows as "2,50 €".
    EXPECT_EQ(m_view.model()->index(2, m_source.fieldIndex(QStringLiteral("Precio"))).data().toString(),
              QStringLiteral("2,50 €"));

    ASSERT_TRUE(m_view.focusRow(10));
    // Row 10 holds key 010 and name Cliente 489 (499 − 10).
    EXPECT_EQ(m_view.currentValue(QStringLiteral("Nombre")).toString(), QStringLiteral("Cliente 489"));
    // Clicking the Nombre header sorts in the database. "Cliente 000" (key 499) moves to row 0 and
    // key 010 to row 489, and the view keeps that record focused.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(nameSection) + 5, 5));
    EXPECT_EQ(m_source.sortOrder().value(0).field, QStringLiteral("Nombre"));
    EXPECT_EQ(key(0), QStringLiteral("499"));
    EXPECT_EQ(m_view.focusedKey().value(0).toString(), QStringLiteral("010"));
    EXPECT_EQ(m_view.focusedRow(), 489);
    // The arrangement survives the re-read.
    EXPECT_EQ(header->visualIndex(nameSection), 0);
    EXPECT_TRUE(m_view.isColumnHidden(m_source.fieldIndex(QStringLiteral("ConRE"))));

    // The wheel moves the focused row.
    QWheelEvent down(QPointF(50, 50), m_view.mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of −240 is two downward notches of 120. The focused row moves one per notch,
    // from 489 to 491.
    QApplication::sendEvent(m_view.viewport(), &down);
    EXPECT_EQ(m_view.focusedRow(), 491);
}

TEST_F(GridViewTest, RefreshFindsTheRecordAgainAndLayoutRoundTrips)
{
    ASSERT_TRUE(m_view.sortByField(QStringLiteral("Nombre"), Qt::AscendingOrder).ok());
    // Sorted by name, key 250 (Cliente 249) sits at row 249.
    ASSERT_TRUE(m_view.focusKey({QStringLiteral("250")}));
    // Rows before it appear elsewhere.
    ASSERT_TRUE(m_scratch.db()
                    .execute(QStringLiteral("INSERT INTO [%1] VALUES ('900', 'A primero', 0, 0)").arg(m_table))
                    .ok());
    // "A primero" sorts ahead of every "Cliente" name, so refreshing moves key 250 down to row
    // 250, and the view finds it again by key.
    ASSERT_TRUE(m_view.refreshKeepingFocus().ok());
    EXPECT_EQ(m_view.focusedKey().value(0).toString(), QStringLiteral("250"));
    EXPECT_EQ(m_view.focusedRow(), 250);

    QTemporaryDir dir;
    GridLayoutStore store(dir.filePath(QStringLiteral("layout.ini")));
    m_view.setColumnHidden(m_source.fieldIndex(QStringLiteral("Precio")), true);
    // Adds columns for the fields the design left out, which is how ConRE becomes a column that
    // can be shown.
    m_view.addAllFieldColumns();
    m_view.setColumnHidden(m_source.fieldIndex(QStringLiteral("ConRE")), false);
    ASSERT_TRUE(m_view.setColumnFilter(QStringLiteral("Nombre"), QStringLiteral("cliente 1")).ok());
    ASSERT_TRUE(m_view.storeLayout(store, QStringLiteral("TQDBFormListClientes")).ok());

    ServerModeSource other(&m_scratch.db());
    other.setSQL(QStringLiteral("SELECT * FROM [%1]").arg(m_table));
    other.setKeyFieldNames(QStringLiteral("ID_") + m_table);
    ASSERT_TRUE(other.open().ok());
    // A second view is designed with Nombre only. Restoring in server mode brings back the added
    // ConRE and the hidden Precio, and puts the filter and sort back on its source.
    ServerModeGridView restored;
    restored.setSource(&other);
    GridColumn name;
    name.name = QStringLiteral("ViewName");
    name.fieldName = QStringLiteral("Nombre");
    restored.setColumns({name});
    ASSERT_TRUE(restored.restoreLayout(store, QStringLiteral("TQDBFormListClientes")).ok());
    EXPECT_FALSE(restored.isColumnHidden(other.fieldIndex(QStringLiteral("ConRE")))) << "added column came back";
    EXPECT_TRUE(restored.isColumnHidden(other.fieldIndex(QStringLiteral("Precio"))));
    EXPECT_EQ(other.columnFilter(QStringLiteral("Nombre")), QStringLiteral("cliente 1"));
    EXPECT_EQ(other.sortOrder().value(0).field, QStringLiteral("Nombre"));
    // Ignoring letter case, only Cliente 100 to Cliente 199 match "cliente 1", so 100 rows.
    EXPECT_EQ(other.rowCount(), 100);
    // A Yes/No column shows a check mark, not a number.
    const QModelIndex re = restored.model()->index(0, other.fieldIndex(QStringLiteral("ConRE")));
    EXPECT_TRUE(re.data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(re.data().toString().isEmpty());
}

TEST_F(GridViewTest, FocusedRowColours)
{
    ASSERT_TRUE(m_view.focusRow(3));
    const QModelIndex current = m_view.currentIndex();
    const QModelIndex sameRow = m_view.model()->index(3, m_source.fieldIndex(QStringLiteral("Precio")));
    const QModelIndex otherRow = m_view.model()->index(4, current.column());
    ASSERT_NE(current.column(), sameRow.column());

    // Each cell starts marked selected, so the colours checked are what the painter puts in place
    // of the style's selection.
    auto paint = [&](const QModelIndex& i) {
        QStyleOptionViewItem o;
        o.state = QStyle::State_Selected;
        qGridCustomDrawCell(&m_view, i, o);
        return o;
    };
    // Without focus, the focused row's cells still get the row colour with black text, while other
    // rows get no brush.
    m_view.clearFocus();
    ASSERT_FALSE(m_view.hasFocus());
    EXPECT_EQ(paint(sameRow).backgroundBrush.color(), QColor(kUnfocusedRowColor));
    EXPECT_EQ(paint(sameRow).palette.color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(paint(otherRow).backgroundBrush.style(), Qt::NoBrush);

    QApplication::setActiveWindow(&m_view);
    m_view.setFocus();
    if (!m_view.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(paint(current).backgroundBrush.color(), QColor(kFocusedCellColor));
    // The rest of the focused row keeps the program's row colour, not the style's highlight.
    EXPECT_EQ(paint(sameRow).backgroundBrush.color(), QColor(kUnfocusedRowColor));
}

TEST_F(GridViewTest, SearchWindowReopensTheListWithTheMatches)
{
    const QString base = m_source.SQL();
    TFormGenericQuery form;
    // The third field is passed with false and left out of the list box. The two fields offered
    // are both selected.
    form.PrepareQuery(&m_source, base, QString(), QString(),
                      {{QStringLiteral("Nombre"), QStringLiteral("Nombre"), true},
                       {QStringLiteral("Precio"), QStringLiteral("Precio"), true},
                       {QStringLiteral("ConRE"), QStringLiteral("RE"), false}});
    ASSERT_EQ(form.ListBoxFields->count(), 2);
    EXPECT_EQ(form.StringListFieldNames, (QStringList{QStringLiteral("Nombre"), QStringLiteral("Precio")}));
    EXPECT_EQ(form.ListBoxFields->selectedItems().size(), 2);

    EXPECT_EQ(form.height(), TFormGenericQuery::kNormalHeight);
    EXPECT_EQ(form.LabelMode->text(), QStringLiteral(">> Búsqueda avanzada"));
    // Clicking the mode label switches between the two heights and swaps its text, and a second
    // click returns to normal.
    QTest::mouseClick(form.LabelMode, Qt::LeftButton);
    EXPECT_EQ(form.height(), TFormGenericQuery::kAdvancedHeight);
    EXPECT_EQ(form.LabelMode->text(), QStringLiteral(">> Búsqueda normal"));
    QTest::mouseClick(form.LabelMode, Qt::LeftButton);
    EXPECT_EQ(form.height(), TFormGenericQuery::kNormalHeight);

    // The quick search's way: never shown, text set, Buscar run.
    form.setSearchText(QStringLiteral("cliente 12"));
    // Buscar accepts the dialog and reopens m_source with the search SQL in place of the base
    // query.
    ASSERT_TRUE(form.Buscar().ok());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(m_source.rowCount(), 10); // "Cliente 120".."129"
    EXPECT_NE(m_source.SQL(), base);

    // Only Precio selected: a number searched as text.
    form.ListBoxFields->item(0)->setSelected(false);
    form.setSearchText(QStringLiteral("612.5"));
    ASSERT_TRUE(form.ExecuteQuery().ok());
    ASSERT_EQ(m_source.rowCount(), 1);
    EXPECT_EQ(key(0), QStringLiteral("490"));

    // Refrescar's way back.
    m_source.close();
    m_source.setSQL(base);
    ASSERT_TRUE(m_source.open().ok());
    EXPECT_EQ(m_source.rowCount(), 500);
}

} // namespace
