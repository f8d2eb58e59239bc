// The models catalogue and the preview's models panel: which files each report kind
// lists, the 500 ms selection that reloads the preview, Diseñar's availability,
// Predeterminar, a model that does not load, Copiar informe and Eliminar.

#include "tests/reports/ui/preview/preview_company.h"

#include "reports/models_catalogue.h"
#include "reports/report_files.h"
#include "reports/template_xml.h"
#include "tests/support/result_assert.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::reports::ui;
using namespace velmora::test;

namespace {

// Creates a file with the given bytes, making any missing parent folders first. A failed open
// fails the test, but as a fatal assertion in a void helper it returns only from this helper.
void touch(const QString& file, const QByteArray& contents = "x")
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

TEST(ModelsCatalogue, EachKindListsOnlyItsOwnModels)
{
    QTemporaryDir dir;
    // Files of several kinds, a model with an empty kind (".Libre"), a default subfolder and a
    // non-template file, spread over two language folders.
    for (const char* f : {"English/2.Factura.fr3", "English/2.Moderna.fr3", "English/20.Otro.fr3", "English/16.Recibo.fr3",
                          "English/.Libre.fr3", "English/default/2.fr3", "Español/2.Clásica.fr3", "Español/notas.txt"})
        touch(dir.filePath(QString::fromUtf8(f)));
    // Flattens the scan into "language/model" strings, in the order scanModels returns languages
    // and models.
    const auto listed = [&](const QString& filter) {
        QStringList out;
        for (const ModelLanguage& l : scanModels(dir.path(), filter))
            for (const QString& m : l.models)
                out << l.name + QLatin1Char('/') + m;
        return out;
    };
    // Kind "2" takes only names whose part before the first dot is exactly 2, so 20.Otro, the
    // default subfolder's 2.fr3 and notas.txt are all left out.
    EXPECT_EQ(listed(QStringLiteral("2")), (QStringList{QStringLiteral("English/Factura"), QStringLiteral("English/Moderna"),
                                                        QStringLiteral("Español/Clásica")}));
    EXPECT_EQ(listed(QStringLiteral("16")), QStringList{QStringLiteral("English/Recibo")});
    // "1" matches no model, even though 16.Recibo begins with 1.
    EXPECT_EQ(listed(QStringLiteral("1")), QStringList{});
    // A user report has no kind: only names beginning with "." are its models.
    EXPECT_EQ(listed(QString()), QStringList{QStringLiteral("English/Libre")});
    // Language folders are listed even without models.
    EXPECT_EQ(scanModels(dir.path(), QStringLiteral("7")).size(), 2);

    QString path;
    // An empty language names no node and yields false.
    EXPECT_FALSE(nodePath(QString(), QString(), false, &path));
    // A model node's path joins the language and the model with a backslash.
    ASSERT_TRUE(nodePath(QStringLiteral("English"), QStringLiteral("Moderna"), true, &path));
    EXPECT_EQ(path, QStringLiteral("English\\Moderna"));
    // Both spellings of the folder reach the same model.
    touch(dir.filePath(QStringLiteral("Informes/Modelos/English/2.Moderna.fr3")));
    EXPECT_TRUE(QFileInfo(modelFileForNode(dir.path(), path, QStringLiteral("2"))).isFile());
    ASSERT_TRUE(nodePath(QStringLiteral("English"), QString(), false, &path));
    // A language-only path names no model, so no model file exists for it.
    EXPECT_FALSE(QFileInfo(modelFileForNode(dir.path(), path, QStringLiteral("2"))).exists());
}

// Each test opens invoice 0 in a fresh company and previews it with the active template
// INFORMES/2.fr3. messages collects every message the window raises, so the tests can check them
// in place of a dialog.
class ModelsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        company.openInvoice(0);
        window = company.openPreview(company.path(QStringLiteral("INFORMES/2.fr3")), &messages);
        window->show();
    }
    // Finds a language node among the tree's top-level items, or one of its model children by
    // displayed name; returns nullptr when either is absent.
    QTreeWidgetItem* node(const QString& language, const QString& model = {})
    {
        QTreeWidget* tree = window->modelsTree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            if (top->text(0) != language)
                continue;
            if (model.isEmpty())
                return top;
            for (int c = 0; c < top->childCount(); ++c)
                if (top->child(c)->text(0) == model)
                    return top->child(c);
        }
        return nullptr;
    }
    void select(QTreeWidgetItem* item)
    {
        // Setting the current item is the same selection change a click makes, so the panel's
        // selection handling runs.
        ASSERT_NE(item, nullptr);
        window->modelsTree()->setCurrentItem(item);
    }
    // A model of kind 2 whose company name reads `marker`.
    QString writeModel(const QString& language, const QString& name, const QString& marker)
    {
        // Starts from the active template so the model loads like it, then replaces the text of
        // each object named EmpresaNombre with the marker, which makes this model's preview
        // recognisable in plain text.
        Result<ReportTemplate> t = loadTemplate(company.path(QStringLiteral("INFORMES/2.fr3")));
        EXPECT_TRUE(t.ok());
        for (Band& b : t->bands)
            for (ReportObject& o : b.objects)
                if (o.name == QLatin1String("EmpresaNombre"))
                    o.text = marker;
        // Saved as Informes/Modelos/<language>/2.<name>.fr3, the naming the panel lists under kind
        // 2.
        const QString file = company.path(QStringLiteral("Informes/Modelos/%1/2.%2.fr3").arg(language, name));
        EXPECT_TRUE(saveTemplate(*t, file).ok());
        return file;
    }
    bool showsText(const QString& text) const { return window->pages().plainText().contains(text); }

    PreviewCompany company;
    std::unique_ptr<TFormPreview> window;
    QStringList messages;
};

TEST_F(ModelsPanel, SelectionReloadsThePreviewAfterTheDelay)
{
    writeModel(QStringLiteral("English"), QStringLiteral("Azul"), QStringLiteral("MODELO AZUL"));
    QAction* design = window->action(QStringLiteral("ActionEditar"));
    QAction* makeDefault = window->action(QStringLiteral("ActionPredeterminar"));
    // While the panel is hidden, it offers no model commands.
    EXPECT_FALSE(window->modelsShown());
    EXPECT_FALSE(design->isEnabled());

    // With English as the configured language, showing the panel expands only that language's
    // node.
    company.dm.QueryConfiguracion().post({{QStringLiteral("Idioma"), QStringLiteral("English")}}).ok();
    window->action(QStringLiteral("ButtonInformes"))->setChecked(true);
    ASSERT_TRUE(window->modelsShown());
    EXPECT_TRUE(node(QStringLiteral("English"))->isExpanded());
    EXPECT_FALSE(node(QStringLiteral("Español"))->isExpanded());

    // A language node names no model: nothing is loaded, nothing is offered.
    select(node(QStringLiteral("English")));
    EXPECT_FALSE(design->isEnabled());
    select(node(QStringLiteral("English"), QStringLiteral("Azul")));
    EXPECT_TRUE(design->isEnabled());
    EXPECT_TRUE(makeDefault->isEnabled());
    // Selecting a model only starts a 500 ms timer; the preview is reloaded when the timer fires.
    EXPECT_TRUE(window->modelTimer()->isActive());
    EXPECT_EQ(window->modelTimer()->interval(), 500);
    EXPECT_FALSE(showsText(QStringLiteral("MODELO AZUL"))); // not before the timer fires
    // A no-op single shot at 700 ms gives the event wait below a later event, so each
    // WaitForMoreEvents call returns.
    QTimer::singleShot(700, &company.dm, [] {});
    while (window->modelTimer()->isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(showsText(QStringLiteral("MODELO AZUL")));
    EXPECT_EQ(window->sFile, company.path(QStringLiteral("INFORMES/2.fr3"))); // the active template is unchanged

    // Hiding the panel takes the model commands away.
    window->action(QStringLiteral("ButtonInformes"))->setChecked(false);
    EXPECT_FALSE(design->isEnabled());
    EXPECT_FALSE(makeDefault->isEnabled());
}

TEST_F(ModelsPanel, PredeterminarCopiesTheModelOverTheActiveTemplateAndTheDefault)
{
    const QString model = writeModel(QStringLiteral("English"), QStringLiteral("Azul"), QStringLiteral("MODELO AZUL"));
    // showModels(true) opens the panel directly instead of going through the toolbar action.
    window->showModels(true);
    select(node(QStringLiteral("English"), QStringLiteral("Azul")));
    ASSERT_OK(window->predeterminar());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(showsText(QStringLiteral("MODELO AZUL")));
    // After predeterminar, the active template and the English default are byte-for-byte copies of
    // the model file, and no message was raised.
    const QByteArray bytes = readAll(model);
    EXPECT_EQ(readAll(company.path(QStringLiteral("INFORMES/2.fr3"))), bytes);
    EXPECT_EQ(readAll(company.path(QStringLiteral("Informes/Modelos/English/default/2.fr3"))), bytes);
    // The Spanish default is another language's: untouched.
    EXPECT_NE(readAll(company.path(QStringLiteral("Informes/Modelos/Español/default/2.fr3"))), bytes);
}

TEST_F(ModelsPanel, AModelThatDoesNotLoadIsNotCompatibleAndChangesNothing)
{
    // A cut-off XML body that cannot parse as a template.
    touch(company.path(QStringLiteral("Informes/Modelos/English/2.Roto.fr3")), "<report><band");
    const QByteArray active = readAll(company.path(QStringLiteral("INFORMES/2.fr3")));
    const QByteArray englishDefault = readAll(company.path(QStringLiteral("Informes/Modelos/English/default/2.fr3")));
    const QString before = window->pages().plainText();
    window->showModels(true);
    select(node(QStringLiteral("English"), QStringLiteral("Roto")));
    // Loading is called directly instead of waiting for the 500 ms timer.
    window->loadSelectedModel();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Informe no compatible.")});
    // Predeterminar still returns success but only reports the incompatibility again. The active
    // template, the English default, the preview pages and sFile all keep what they had.
    ASSERT_OK(window->predeterminar());
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.value(1), QStringLiteral("Informe no compatible."));
    EXPECT_EQ(readAll(company.path(QStringLiteral("INFORMES/2.fr3"))), active);
    EXPECT_EQ(readAll(company.path(QStringLiteral("Informes/Modelos/English/default/2.fr3"))), englishDefault);
    EXPECT_EQ(window->pages().plainText(), before);
    EXPECT_EQ(window->sFile, company.path(QStringLiteral("INFORMES/2.fr3")));
}

TEST_F(ModelsPanel, CopyIntoAnotherLanguageAndDelete)
{
    window->showModels(true);
    select(node(QStringLiteral("Español"), QStringLiteral("Factura")));
    // A new language folder is made on disk and the tree is rescanned so it appears as a node; the
    // model is then looked up again in the rescanned tree.
    QDir().mkpath(company.path(QStringLiteral("Informes/Modelos")) + QStringLiteral("/日本語"));
    window->ScanAndFillDirectory(company.path(QStringLiteral("Informes/Modelos")));
    select(node(QStringLiteral("Español"), QStringLiteral("Factura")));

    // The chosen name gets the kind's prefix; the copy speaks its folder's language.
    Result<QString> copied = window->copiarInforme(company.path(QStringLiteral("Informes/Modelos")) + QStringLiteral("/日本語/Mía.fr3"));
    ASSERT_OK(copied);
    // Traced: the target Mía.fr3 becomes 2.Mía.fr3 after the selected model's kind. Its author
    // reads Japanese for the 日本語 folder, and its new node becomes the current item.
    EXPECT_EQ(QFileInfo(*copied).fileName(), QStringLiteral("2.Mía.fr3"));
    Result<ReportTemplate> t = loadTemplate(*copied);
    ASSERT_OK(t);
    EXPECT_EQ(t->author, QStringLiteral("Japanese"));
    QTreeWidgetItem* added = node(QStringLiteral("日本語"), QStringLiteral("Mía"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(window->modelsTree()->currentItem(), added);
    EXPECT_TRUE(QFileInfo(window->selectedModelFile()).isFile());

    // Eliminar asks first; "No" keeps the file.
    QString asked;
    PreviewDialogs d;
    // The confirm hook replaces the question dialog: it records the caption and text and answers
    // No.
    d.confirm = [&](QWidget*, const QString& caption, const QString& text) {
        asked = caption + QLatin1Char('|') + text;
        return false;
    };
    window->setDialogs(d);
    ASSERT_OK(window->eliminarInforme(true));
    // The question is the fixed text followed by a line that ends with the file's name.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Eliminar informe|¿Está seguro que desea eliminar el informe seleccionado?\n")));
    EXPECT_TRUE(asked.endsWith(QStringLiteral("2.Mía.fr3")));
    EXPECT_TRUE(QFileInfo::exists(*copied));
    // Answering Yes deletes the file and drops its node from the tree.
    d.confirm = [](QWidget*, const QString&, const QString&) { return true; };
    window->setDialogs(d);
    ASSERT_OK(window->eliminarInforme(true));
    EXPECT_FALSE(QFileInfo::exists(*copied));
    EXPECT_EQ(node(QStringLiteral("日本語"), QStringLiteral("Mía")), nullptr);
    // A language node is never deleted.
    select(node(QStringLiteral("Español")));
    // On a language node eliminarInforme still returns success, and the folder stays.
    ASSERT_OK(window->eliminarInforme(false));
    EXPECT_TRUE(QDir(company.path(QStringLiteral("Informes/Modelos/Español"))).exists());
}

TEST_F(ModelsPanel, DesignerOpensOnTheSelectedModelFile)
{
    QString opened;
    // The hook receives the file the designer would open; it is cleared before the checks, so no
    // later test sees it.
    setDesignerHook([&](const QString& file, QWidget*) { opened = file; });
    window->showModels(true);
    select(node(QStringLiteral("Español"), QStringLiteral("Factura")));
    window->action(QStringLiteral("ActionEditar"))->trigger();
    setDesignerHook({});
    // The file is the model under the Spanish folder, not the active INFORMES/2.fr3.
    EXPECT_EQ(opened, company.path(QStringLiteral("Informes/Modelos/Español/2.Factura.fr3")));
}

} // namespace
