/*
 * Shows the message boxes of the list and editor windows: each entry point builds the final text
 * (localized, then filled with arguments) and hands it to one shared helper. That helper passes
 * the text to an installed hook if there is one, and otherwise shows a modal QMessageBox.
 */
#include "forms/ui/list_messages.h"

#include "data/data_module.h"

#include <QAbstractButton>

namespace velmora::forms {

namespace {
// Created on first use and shared by every call.
MessageHook& hook()
{
    static MessageHook h;
    return h;
}
} // namespace

void setMessageHook(MessageHook h) { hook() = std::move(h); }

static QMessageBox::StandardButton show(DataModuleMain& dm, QWidget* parent, MessageKind kind, const QString& text,
                                        QMessageBox::StandardButtons buttons)
{
    // The hook's answer stands for the pressed button, and no box opens.
    if (hook())
        return hook()(kind, text, buttons);
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Information: icon = QMessageBox::Information; break;
    case MessageKind::Warning: icon = QMessageBox::Warning; break;
    case MessageKind::Error: icon = QMessageBox::Critical; break;
    case MessageKind::Confirmation: icon = QMessageBox::Question; break;
    }
    QMessageBox box(icon, dm.sSoftware, text, buttons, parent);
    // button() gives null for a button not in `buttons`, so only the buttons shown are relabelled.
    if (QAbstractButton* b = box.button(QMessageBox::Yes))
        b->setText(dm.qLocalize(QStringLiteral("Sí")));
    if (QAbstractButton* b = box.button(QMessageBox::No))
        b->setText(dm.qLocalize(QStringLiteral("No")));
    if (QAbstractButton* b = box.button(QMessageBox::Cancel))
        b->setText(dm.qLocalize(QStringLiteral("Cancelar")));
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton showMessage(DataModuleMain& dm, QWidget* parent, MessageKind kind,
                                        const QString& spanishText, const QStringList& args,
                                        QMessageBox::StandardButtons buttons)
{
    QString text = dm.qLocalize(spanishText);
    // Each arg fills the lowest-numbered placeholder left, so with args {a, b}, a goes to %1 and b
    // to %2 wherever they sit in the text.
    for (const QString& a : args)
        text = text.arg(a);
    return show(dm, parent, kind, text, buttons);
}

void showErrorMessage(DataModuleMain& dm, QWidget* parent, const Error& error)
{
    show(dm, parent, MessageKind::Error, error.message([&dm](const QString& t) { return dm.qLocalize(t); }),
         QMessageBox::Ok);
}

void showInformationMessage(DataModuleMain& dm, QWidget* parent, const Error& error)
{
    show(dm, parent, MessageKind::Information,
         error.message([&dm](const QString& t) { return dm.qLocalize(t); }), QMessageBox::Ok);
}

} // namespace velmora::forms
