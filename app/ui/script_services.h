#pragma once
// What the program's scripts reach of its windows, installed by main() once the main
// window exists (so every window class is registered): the dialogs of every script
// host, windows and list windows as script objects with qFindComponent,
// qGetCurrentValue, qGetImageCanvas and qGetPlainText, and qAlert as the pop-up
// notice over the main window.

class QWidget;

namespace velmora {

class DataModuleMain;

void installScriptServices(DataModuleMain& dm, QWidget* mainWindow);

} // namespace velmora
