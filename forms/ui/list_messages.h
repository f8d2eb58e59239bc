#pragma once
// Message boxes of the list and editor windows: the Spanish text through qLocalize,
// then its arguments. Tests install a hook that answers instead of a modal box, so
// nothing blocks (the hook receives the translated text).

#include "data/result.h"

#include <QMessageBox>
#include <QString>

#include <functional>

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

enum class MessageKind { Information, Warning, Error, Confirmation };

using MessageHook = std::function<QMessageBox::StandardButton(MessageKind kind, const QString& text,
                                                              QMessageBox::StandardButtons buttons)>;
// Installs (or with an empty function removes) the hook.
void setMessageHook(MessageHook hook);

QMessageBox::StandardButton showMessage(DataModuleMain& dm, QWidget* parent, MessageKind kind,
                                        const QString& spanishText, const QStringList& args = {},
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
void showErrorMessage(DataModuleMain& dm, QWidget* parent, const Error& error);
void showInformationMessage(DataModuleMain& dm, QWidget* parent, const Error& error);

} // namespace velmora::forms
