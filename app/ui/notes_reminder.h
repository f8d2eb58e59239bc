#pragma once
// The notes reminders of start-up and of the main window's close: a qnotas.rtf that
// holds any text is brought to the user's attention in the notes window.

#include <QString>

class QWidget;

namespace velmora {

class DataModuleMain;

// Start-up: non-empty notes are shown modally.
void showNotesAtStart(DataModuleMain& dm, const QString& file, QWidget* parent);

// Close of the main window: for non-empty notes, asks whether to review them. True
// when the user chose to, after the notes were shown: the program keeps running.
bool reviewNotesAtClose(DataModuleMain& dm, const QString& file, QWidget* parent);

} // namespace velmora
