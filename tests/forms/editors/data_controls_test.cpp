// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "data/recordset/record_set.h"
#include "forms/ui/blob_canvas.h"
#include "forms/ui/db_check_controls.h"
#include "forms/ui/db_grid_export.h"
#include "forms/ui/db_link_controls.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/main_config.h"
#include "forms/ui/repository_delegates.h"
#include "tests/support/result_assert.h"

#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::forms;
using recordset::FieldDef;
using recordset::FieldKind;

namespace {

// One record with a money amount and a Yes/No flag, both null.
struct Record {
    // Declared before source, so it is destroyed after the data source that points at it.
    recordset::RecordSet set;
    DataSource source;
    Record()
    {
        // Definitions must exist before createDataSet; append then post leaves one stored row, so
        // the first write from a bound control puts the set into edit state, as the money test
        // checks.
        EXPECT_OK(set.setFieldDefs({FieldDef::make("Importe", FieldKind::Float),
                                    FieldDef::make("Activo", FieldKind::Boolean)}));
        EXPECT_OK(set.createDataSet());
        EXPECT_OK(set.append());
        EXPECT_OK(set.post());
        // The set gets its row before it is attached; the bound controls read and write the fields
        // through this source.
        source.setDataSet(&set);
    }
};

} // namespace

TEST(DataControls, MoneyEditStoresWhatItShowsAndRefusesNonNumbers)
{
    Record r;
    // qMoney selects the repository item behind the expected texts: point for thousands, comma for
    // decimals, two decimals and a euro suffix.
    DBNumberEdit edit(QStringLiteral("qMoney"));
    edit.bind(&r.source, QStringLiteral("Importe"));
    // Importe is still null, so the edit shows nothing rather than 0,00 €.
    EXPECT_TRUE(edit.text().isEmpty());

    // 1.234,565 reads as 1234.565, which qMoney's two decimals round half up to 1234.57.
    edit.setText(QStringLiteral("1.234,565"));
    // setText does not emit textEdited, so the signal is raised by hand to reproduce what typing
    // sends before commit.
    Q_EMIT edit.textEdited(edit.text());
    ASSERT_OK(edit.commit());
    EXPECT_EQ(r.set.findField("Importe")->value().toDouble(), 1234.57);
    // The control changed the posted row without posting it, which leaves the set in edit state.
    EXPECT_EQ(r.set.state(), recordset::DataSetState::Edit);
    // After commit the edit shows the stored value in the item's format, with the euro sign added.
    EXPECT_EQ(edit.text(), QStringLiteral("1.234,57 €"));

    // A word is not a number: commit fails, the field keeps 1234.57 and the text goes back to the
    // stored value's format.
    edit.setText(QStringLiteral("doce"));
    Q_EMIT edit.textEdited(edit.text());
    EXPECT_FALSE(edit.commit().ok());
    EXPECT_EQ(r.set.findField("Importe")->value().toDouble(), 1234.57);
    EXPECT_EQ(edit.text(), QStringLiteral("1.234,57 €"));

    // A value written elsewhere is shown in the item's format.
    ASSERT_OK(r.set.findField("Importe")->setValue(-0.5));
    // The field was set directly, with no commit on the edit, and the edit still follows it.
    EXPECT_EQ(edit.text(), QStringLiteral("-0,50 €"));
}

TEST(DataControls, CheckBoxShowsNullUncheckedAndWritesOnClick)
{
    Record r;
    DBCheckBox box(QStringLiteral("Activo"));
    box.bind(&r.source, QStringLiteral("Activo"));
    // The flag field is still null, and a null flag shows as unchecked.
    EXPECT_TRUE(r.set.findField("Activo")->isNull());
    EXPECT_FALSE(box.isChecked());
    box.resize(100, 20);
    // One click inside the box writes true straight to the field, with no commit call.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(r.set.findField("Activo")->value(), QVariant(true));
    // Cancel drops the edit, so the field is null again and the box follows back to unchecked.
    r.set.cancel();
    EXPECT_FALSE(box.isChecked());
}

TEST(DataControls, ConfigurationLabelsReplaceWordsAfterTranslation)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Clientes"));
    // IVA is one word inside a longer caption; only that word is replaced, as the IGIC % check
    // shows.
    auto* iva = new QLabel(QStringLiteral("IVA %"), &window);
    auto* lote = new QCheckBox(QStringLiteral("Lote"), &window);
    auto* group = new QGroupBox(QStringLiteral("Datos"), &window);
    CaptionLabels labels;
    labels.iva = QStringLiteral("IGIC");
    // An empty replacement blanks the caption instead of keeping Lote.
    labels.lote = QString();
    // The translator knows only Datos and passes every other caption through unchanged.
    auto translate = [](const QString& s) { return s == QLatin1String("Datos") ? QStringLiteral("Data") : s; };
    applyMainConfig(&window, translate, labels);
    EXPECT_EQ(iva->text(), QStringLiteral("IGIC %"));
    EXPECT_EQ(lote->text(), QString());
    EXPECT_EQ(group->title(), QStringLiteral("Data"));
    // Applied again (a language change), captions are translated from Spanish again.
    applyMainConfig(&window, {}, CaptionLabels{});
    // The first pass overwrote these texts, so getting IVA % and Datos back proves the
    // untranslated captions were kept.
    EXPECT_EQ(iva->text(), QStringLiteral("IVA %"));
    EXPECT_EQ(group->title(), QStringLiteral("Datos"));
}

TEST(DataControls, MailAddressKeepsSubjectAndBodyWhole)
{
    // The subject holds & and ?, and the body a newline, an = and an accented letter; each must be
    // encoded so that decoding gives them back whole.
    const QUrl url = mailtoUrl(QStringLiteral("ana@example.com"), QStringLiteral("Factura 1 & 2?"),
                               QStringLiteral("Hola,\nadjunto=sí"));
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("ana@example.com"));
    const QUrlQuery q(url);
    // A single value for subject shows the & did not split it into a second query item.
    EXPECT_EQ(q.allQueryItemValues(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringList{QStringLiteral("Factura 1 & 2?")});
    EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Hola,\nadjunto=sí"));

    QString sentTo;
    // The mail service is replaced by a lambda that only records the recipient, so activating the
    // link sends nothing.
    setMailService([&](const QString& to, const QString&, const QString&) -> Status {
        sentTo = to;
        return {};
    });
    // The address is passed with spaces around it and true selects the mail path; the service
    // receives it trimmed.
    ASSERT_OK(activateLink(QStringLiteral(" ana@example.com "), true));
    EXPECT_EQ(sentTo, QStringLiteral("ana@example.com"));
    // Resetting to an empty function leaves no lambda holding a reference to this test's sentTo.
    setMailService({});
    // A local path containing a space becomes a file URL.
    EXPECT_EQ(linkUrl(QStringLiteral("/tmp/a b.pdf")), QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf")));
}

TEST(DataControls, PictureBlobAndGridExportAsShown)
{
    // The label starts hidden to check that loading a picture shows it.
    QLabel picture;
    picture.hide();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A real JPEG built in memory gives the decoder a valid image of known size, 4 by 3.
    image.save(&buffer, "JPEG");
    ASSERT_OK(qBlob2Canvas(jpeg, &picture));
    EXPECT_FALSE(picture.isHidden());
    EXPECT_EQ(picture.pixmap().size(), QSize(4, 3));
    // Bytes that no image reader accepts give a failed status.
    EXPECT_FALSE(qBlob2Canvas(QByteArray("not a picture"), &picture).ok());

    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"Nombre", "Oculta", "Importe"});
    model.setData(model.index(0, 0), "Ana");
    model.setData(model.index(0, 2), 1234.5);
    model.setData(model.index(1, 0), "Luis");
    model.setData(model.index(1, 2), 0.0);
    QTableView view;
    view.setModel(&model);
    // Hidden columns are left out: captions and texts list only Nombre and Importe.
    view.setColumnHidden(1, true);
    // The delegate gives column 2 the qMoney format, so 1234.5 exports as 1.234,50 €.
    view.setItemDelegateForColumn(2, new RepositoryDelegate(QStringLiteral("qMoney"), &view));
    const ExportTable t = exportTableOf(&view);
    EXPECT_EQ(t.captions, (QStringList{"Nombre", "Importe"}));
    ASSERT_EQ(t.texts.size(), 2);
    // texts hold what the view shows, while values keep the raw model data, e.g. 0.0 for Luis
    // under Importe, the second visible column.
    EXPECT_EQ(t.texts[0], (QStringList{"Ana", "1.234,50 €"}));
    EXPECT_EQ(t.values[1][1].toDouble(), 0.0);
}
