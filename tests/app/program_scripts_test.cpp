// Scripts in the running program: the customers list opened from its ribbon command,
// with the services main() installs at start, runs its QDBFormListClientes.fs. Its
// questions are asked in the program's message boxes, and it reaches the window, the
// focused row, the pictures, the rich-text reader and the pop-up notice.

#include "app/ui/alert_window.h"
#include "app/ui/main_window.h"
#include "app/ui/script_services.h"
#include "data/recordset/field.h"
#include "forms/ui/qdbform_list.h"
#include "forms/ui/server_mode_grid_view.h"
#include "script/convert.h"
#include "script/qscript.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/result_assert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::ListCompany;

namespace {

// Creates the one QApplication on the first call and returns the same object after that. argc and
// argv are static because QApplication keeps them for its whole life, and the object is never
// deleted.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "program_scripts_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// What a message box showed: its text and the captions of all its buttons, in the order the box
// lists them.
struct SeenBox {
    QString text;
    QStringList buttons;
};

// Clicks the button captioned `button` of the next message box, and keeps what the box
// showed.
std::shared_ptr<SeenBox> clickInNextBox(const QString& button)
{
    // Shared with the timer's lambda, so the caller keeps a handle that is filled in later, once
    // the box appears after this function has returned.
    auto seen = std::make_shared<SeenBox>();
    auto* timer = new QTimer(&app());
    timer->setInterval(20);
    // Polls every 20 ms because the modal box runs its own event loop inside the call that opened
    // it, so only a timer can reach it. A tick with no message box active does nothing. The first
    // box seen is recorded and the timer then deletes itself, so only one box is answered. The
    // loop goes on after the click to record every caption, and a box with no matching caption is
    // left open.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->text = box->text();
        for (QAbstractButton* b : box->buttons()) {
            seen->buttons << b->text();
            if (b->text() == button)
                b->click();
        }
        timer->deleteLater();
    });
    timer->start();
    return seen;
}

// DataChange asks only when its argument contains Field=Nombre. FormShow asks every time the
// editor opens. Probe joins with '|' the focused Nombre, a component name, the class name, two
// type checks, the plain text of an RTF string and a pixel read back after painting, then shows a
// notice.
const char kScript[] = R"(
function DataChange(s: string): string;
begin
  Result := '';
  if Pos('Field=Nombre', s) > 0 then
    Result := IntToStr(qMsg('¿Seguro?', 0, 0));
end;

function FormShow(s: string): string;
begin
  Result := IntToStr(qMsg('¿Abrir la ficha?', 0, 0));
end;

function Probe(s: string): string;
var
  img: TImage;
  c: TCanvas;
begin
  Result := qGetCurrentValue(QDBFormListClientes, 'Nombre') + '|' +
    qFindComponent(QDBFormListClientes, 'ActionEnviar').Name + '|' + QDBFormListClientes.ClassName + '|';
  if QDBFormListClientes is TForm then
    Result := Result + 'TForm|';
  if qFindComponent(QDBFormListClientes, 'Nada') = nil then
    Result := Result + 'nil|';
  Result := Result + qGetPlainText('{\rtf1\ansi Hola {\b mundo}}') + '|';
  img := TImage(qFindComponent(QDBFormListClientes, 'ImageLogo'));
  c := qGetImageCanvas(img);
  c.Brush.Color := clRed;
  c.FillRect(0, 0, 8, 8);
  Result := Result + IntToStr(c.Pixels[2, 2]);
  qAlert('Recordatorio', 'Llamar a ' + qGetCurrentValue(QDBFormListClientes, 'Nombre'));
end;
)";

class ProgramScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(company.ok);
        company.exec(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"));
        company.exec(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('002', 'Dos')"));
        // Written under the list form's name before the ribbon command opens the list, so the list
        // has a script to load when it is made.
        QFile script(company.dir.filePath(QStringLiteral("QDBFormListClientes.fs")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kScript);
        script.close();
        window = std::make_unique<MainWindow>(company.dm);
        installScriptServices(company.dm, window.get()); // as main() does
        window->resize(1200, 800);
        window->show();
        // The list is opened through the same ribbon command a user would run, and it becomes the
        // MDI area's current sub-window.
        window->runCommand(QStringLiteral("ActionListClientes"));
        QMdiSubWindow* sub = window->mdiArea()->currentSubWindow();
        // A missing sub-window or a widget of another type leaves list null, and the assertion
        // below stops the test.
        list = sub ? qobject_cast<forms::TQDBFormList*>(sub->widget()) : nullptr;
        ASSERT_NE(list, nullptr);
        // The list must have loaded the script written above, or every script call in the tests
        // would fail.
        ASSERT_NE(list->controller().qScript(), nullptr);
    }
    // Puts back the default editor runner, so a replacement set by one test does not reach the
    // next.
    void TearDown() override { forms::TQDBFormList::setEditorRunner({}); }

    ListCompany company;
    std::unique_ptr<MainWindow> window;
    forms::TQDBFormList* list = nullptr;
};

TEST_F(ProgramScripts, AConfirmationAsksTheUserAndReturnsTheAnswer)
{
    // The editor opened by the edit action is replaced by this lambda. It changes Nombre and
    // returns Rejected, so no real editor window appears.
    forms::TQDBFormList::setEditorRunner([](forms::TQDBForm& editor) {
        // The change reaches the script's DataChange, which asks.
        auto* set = editor.DataSourceMaster->dataSet();
        EXPECT_TRUE(set->findField(QStringLiteral("Nombre"))->setValue(QStringLiteral("Otro nombre")).ok());
        return int(QDialog::Rejected);
    });
    // Two passes: clicking No must leave 7 and clicking Sí must leave 6. Each failure is labelled
    // with its button.
    for (const auto& [button, answer] : {std::pair{"No", "7"}, std::pair{"Sí", "6"}}) {
        // Cleared so that a value left by the previous pass cannot satisfy the check.
        company.dm.vScriptResult.clear();
        // Armed before trigger(), because trigger() only returns once the box has been answered.
        auto seen = clickInNextBox(QString::fromUtf8(button));
        list->DataSetEdit1->trigger();
        EXPECT_EQ(seen->text, QStringLiteral("¿Seguro?"));
        EXPECT_EQ(seen->buttons, (QStringList{QStringLiteral("Sí"), QStringLiteral("No")}));
        EXPECT_EQ(company.dm.vScriptResult.toString().toStdString(), answer) << button;
    }
}

TEST_F(ProgramScripts, AQuestionAskedAsTheEditorOpensComesOnceTheEditorIsOnTheScreen)
{
    // The real editor, shown modally by Modificar; its FormShow asks. A box run inside
    // the editor's show step would leave the editor's window at 100 x 30 under X11.
    QString asked;
    // The timer's lambda captures these locals by reference. trigger() below returns only after
    // the editor is rejected, and by then the timer has scheduled its own deletion.
    bool editorShownWhenAsked = false;
    QSize editorSize;
    auto* timer = new QTimer(&app());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = box->text();
            // The editor counts as shown only if its native window exists and is visible at the
            // moment the question appears.
            QWindow* editorWindow = list->pFormEdit ? list->pFormEdit->windowHandle() : nullptr;
            editorShownWhenAsked = editorWindow && editorWindow->isVisible();
            // The last button is No, the same order the first test checks.
            box->buttons().last()->click(); // "No"
        } else if (auto* editor = qobject_cast<forms::TQDBForm*>(modal); editor && !asked.isEmpty()) {
            editorSize = editor->size();
            editor->reject();
            timer->deleteLater();
        }
    });
    timer->start();
    list->DataSetEdit1->trigger();
    EXPECT_EQ(asked, QStringLiteral("¿Abrir la ficha?"));
    EXPECT_TRUE(editorShownWhenAsked);
    EXPECT_EQ(company.dm.vScriptResult.toString().toStdString(), "7");
    // Both sides above 200 show the editor kept its laid-out size instead of a tiny window.
    EXPECT_GT(editorSize.width(), 200);
    EXPECT_GT(editorSize.height(), 200);
}

TEST_F(ProgramScripts, ScriptsReachTheListWindowAndTheProgramsServices)
{
    // Focusing row 002 makes qGetCurrentValue read Dos rather than the first row.
    ASSERT_TRUE(list->cxGrid1ServerModeTableView1->focusKey({QStringLiteral("002")}));
    ASSERT_EQ(list->focusedValue(QStringLiteral("Nombre")).toString(), QStringLiteral("Dos"));
    script::TQScript& host = *list->controller().qScript();
    auto result = host.ExecScript(QStringLiteral("Probe"), QString());
    ASSERT_TRUE(result.ok()) << host.interpreter().lastError().text().toStdString();
    // Parts in order: Dos, ActionEnviar, TQDBFormListClientes, TForm, nil for the absent Nada, the
    // RTF text without its markup, and 255 read from pixel (2,2) after the red fill.
    EXPECT_EQ(script::varToStr(*result, host.interpreter().formatSettings()).toStdString(),
              "Dos|ActionEnviar|TQDBFormListClientes|TForm|nil|Hola mundo|255");
    // The script painted the header's logo...
    EXPECT_EQ(list->ImageLogo->pixmap().toImage().pixelColor(2, 2), QColor(Qt::red));
    // ...and its notice is on the screen.
    QStringList notices;
    // Collects the label texts of every visible top-level AlertWindow. If the notice is missing,
    // the texts found are printed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<AlertWindow*>(w) && w->isVisible())
            for (QLabel* l : w->findChildren<QLabel*>())
                notices << l->text();
    EXPECT_TRUE(notices.contains(QStringLiteral("Llamar a Dos"))) << notices.join(QLatin1Char('|')).toStdString();
}

} // namespace
