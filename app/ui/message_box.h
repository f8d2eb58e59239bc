#pragma once
// The program's message boxes: the text passed through qLocalize, the titles and
// buttons in the language in force.

#include "data/result.h"

#include <QMessageBox>
#include <QString>

namespace velmora {

class DataModuleMain;

void showError(DataModuleMain& dm, QWidget* parent, const QString& spanishText);
void showError(DataModuleMain& dm, QWidget* parent, const Error& error);
void showInformation(DataModuleMain& dm, QWidget* parent, const QString& spanishText);
void showWarning(DataModuleMain& dm, QWidget* parent, const Error& error);
QMessageBox::StandardButton askYesNoCancel(DataModuleMain& dm, QWidget* parent, const QString& spanishText,
                                           QMessageBox::Icon icon = QMessageBox::Question);

} // namespace velmora
