#include "script/ui/script_dialogs.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <vector>

namespace velmora::script::ui {

namespace {

// The buttons of MessageDlg by their bit in the button set (mbYes = 0 ... mbClose =
// 11), with the result each gives (mrYes = 6 ...).
struct ButtonDef {
    int bit;
    int result;
    QString caption;
    QMessageBox::ButtonRole role;
};

const std::vector<ButtonDef>& buttonDefs()
{
    static const std::vector<ButtonDef> defs = {
        {0, 6, VTEXT("Sí"), QMessageBox::YesRole},
        {1, 7, VTEXT("No"), QMessageBox::NoRole},
        {2, 1, VTEXT("Aceptar"), QMessageBox::AcceptRole},
        {3, 2, VTEXT("Cancelar"), QMessageBox::RejectRole},
        {4, 3, VTEXT("Abortar"), QMessageBox::RejectRole},
        {5, 4, VTEXT("Reintentar"), QMessageBox::AcceptRole},
        {6, 5, VTEXT("Ignorar"), QMessageBox::AcceptRole},
        {7, 8, VTEXT("Todos"), QMessageBox::YesRole},
        {8, 9, VTEXT("No a todos"), QMessageBox::NoRole},
        {9, 10, VTEXT("Sí a todos"), QMessageBox::YesRole},
        {10, 0, VTEXT("Ayuda"), QMessageBox::HelpRole},
        {11, 2, VTEXT("Cerrar"), QMessageBox::RejectRole},
    };
    return defs;
}

QMessageBox::Icon iconOf(int type)
{
    switch (type) {
    case 0: return QMessageBox::Warning;
    case 1: return QMessageBox::Critical;
    case 2: return QMessageBox::Information;
    case 3: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// The window the box belongs to. A window still being shown (a script asking from an
// editor's FormShow) is passed over: a box over a window not on the screen yet would
// make it be created before its size is known.
QWidget* parentWindow()
{
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w->testAttribute(Qt::WA_Mapped))
            return w;
    return nullptr;
}

} // namespace

void ScriptDialogs::showMessage(const QString& text)
{
    messageDlg(text, 4, 1 << 2);
}

int ScriptDialogs::messageDlg(const QString& text, int type, int buttons)
{
    if (buttons == 0)
        buttons = 1 << 2; // a box needs a button: OK
    QMessageBox box(iconOf(type), m_dm.sSoftware, text, QMessageBox::NoButton, parentWindow());
    const int declining = unansweredResult(buttons);
    QHash<QAbstractButton*, int> results;
    for (const ButtonDef& def : buttonDefs()) {
        if (!(buttons & (1 << def.bit)))
            continue;
        QPushButton* b = box.addButton(m_dm.qLocalize(def.caption), def.role);
        results.insert(b, def.result);
        if (results.size() == 1)
            box.setDefaultButton(b);
        if (def.result == declining && !box.escapeButton())
            box.setEscapeButton(b);
    }
    box.exec();
    return results.value(box.clickedButton(), declining);
}

bool ScriptDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(m_dm.qLocalize(VTEXT("Aceptar")));
    dialog.setCancelButtonText(m_dm.qLocalize(VTEXT("Cancelar")));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void installScriptDialogs(DataModuleMain& dm)
{
    // Owned by the data module's lifetime: the default goes before the dialogs do.
    auto* holder = new QObject(&dm);
    auto dialogs = std::make_shared<ScriptDialogs>(dm);
    setDefaultScriptUi(dialogs.get());
    QObject::connect(holder, &QObject::destroyed, [dialogs] {
        if (defaultScriptUi() == dialogs.get())
            setDefaultScriptUi(nullptr);
    });
}

} // namespace velmora::script::ui
