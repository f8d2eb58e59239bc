/*
 * Shows the notes window at start and offers it at close, but only when the notes file exists,
 * loads and holds text. A failed load is reported to the user and then treated as having no notes.
 */
#include "app/ui/notes_reminder.h"

#include "app/ui/accessories/notes_window.h"
#include "app/ui/message_box.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"

#include <QFileInfo>

#include <memory>

namespace velmora {

namespace {

// The notes window on `file` when it holds text; null otherwise (an unreadable file
// is said to the user).
std::unique_ptr<NotesWindow> pendingNotes(DataModuleMain& dm, const QString& file, QWidget* parent)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return nullptr;
    auto notes = std::make_unique<NotesWindow>(dm, parent);
    if (Status s = notes->load(file); !s) {
        showError(dm, parent, s.error());
        return nullptr;
    }
    if (!notes->hasText())
        return nullptr;
    return notes;
}

} // namespace

void showNotesAtStart(DataModuleMain& dm, const QString& file, QWidget* parent)
{
    // The window is shown modally and is deleted when the unique_ptr leaves scope after exec.
    if (auto notes = pendingNotes(dm, file, parent))
        notes->exec();
}

bool reviewNotesAtClose(DataModuleMain& dm, const QString& file, QWidget* parent)
{
    auto notes = pendingNotes(dm, file, parent);
    if (!notes)
        return false;
    const auto answer = askYesNoCancel(
        dm, parent, VTEXT("Tiene anotaciones en el bloc de notas de Velmora. ¿Desea revisar las anotaciones?."),
        QMessageBox::Information);
    // No and Cancel both return false, the same as having no notes; the result is true only after
    // the user has reviewed the notes.
    if (answer != QMessageBox::Yes)
        return false;
    notes->exec();
    return true;
}

} // namespace velmora
