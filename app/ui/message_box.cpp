/*
 * Message boxes whose titles and button captions go through qLocalize. Each public function picks
 * an icon, a title and a button set and hands them to run, which shows the box modally and returns
 * the button pressed. Callers pass either Spanish text, which is localized here, or an Error whose
 * message is built with the same localizer.
 */
#include "app/ui/message_box.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"

#include <QAbstractButton>
#include <QApplication>

namespace velmora {

namespace {

QMessageBox::StandardButton run(DataModuleMain& dm, QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, dm.qLocalize(title), text, buttons, parent);
    // Only the buttons the box actually holds are renamed; the others come back null from button
    // and are skipped.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Ok, VTEXT("Aceptar")},     {QMessageBox::Cancel, VTEXT("Cancelar")},
        {QMessageBox::Yes, VTEXT("Sí")},         {QMessageBox::No, VTEXT("No")},
        {QMessageBox::Help, VTEXT("Ayuda")},     {QMessageBox::Retry, VTEXT("Reintentar")},
        {QMessageBox::Abort, VTEXT("Abortar")}};
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(dm.qLocalize(caption));
    // For a box built from standard buttons, exec returns the pressed button's value, so the cast
    // yields Ok, Yes, No or Cancel.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void showError(DataModuleMain& dm, QWidget* parent, const QString& spanishText)
{
    run(dm, parent, QMessageBox::Critical, VTEXT("Error"), dm.qLocalize(spanishText), QMessageBox::Ok);
}

void showError(DataModuleMain& dm, QWidget* parent, const Error& error)
{
    run(dm, parent, QMessageBox::Critical, VTEXT("Error"),
        error.message([&dm](const QString& t) { return dm.qLocalize(t); }), QMessageBox::Ok);
}

void showInformation(DataModuleMain& dm, QWidget* parent, const QString& spanishText)
{
    run(dm, parent, QMessageBox::Information, VTEXT("Información"), dm.qLocalize(spanishText), QMessageBox::Ok);
}

void showWarning(DataModuleMain& dm, QWidget* parent, const Error& error)
{
    run(dm, parent, QMessageBox::Warning, VTEXT("Atención"),
        error.message([&dm](const QString& t) { return dm.qLocalize(t); }), QMessageBox::Ok);
}

QMessageBox::StandardButton askYesNoCancel(DataModuleMain& dm, QWidget* parent, const QString& spanishText,
                                           QMessageBox::Icon icon)
{
    // An Information icon gets the Información title; any other icon gets the Confirmar title.
    return run(dm, parent, icon, icon == QMessageBox::Information ? VTEXT("Información") : VTEXT("Confirmar"),
               dm.qLocalize(spanishText), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

} // namespace velmora
