/*
 * Connects the main window's three database commands to handlers that run DatabaseMaintenance
 * behind file dialogs and message boxes. Each handler makes its own DatabaseMaintenance, runs the
 * copy, restore or compaction under a wait cursor, and then shows either the error or the done
 * message. Backup and restore first check that the company is a file database. Compaction does
 * that check only when no child window is open. Restore also refuses while child windows are open,
 * checks the chosen file and asks for confirmation.
 */
#include "app/ui/database_maintenance_commands.h"

#include "app/core/database_maintenance.h"
#include "app/ui/main_window.h"
#include "app/ui/message_box.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QStandardPaths>

namespace velmora {

namespace {

// "Archivos MDB (.mdb)|*.mdb", translated, as Qt writes a name filter.
QString nameFilter(DataModuleMain& dm)
{
    const QStringList parts = dm.qLocalize(DatabaseMaintenance::kBackupFilter).split(QLatin1Char('|'));
    // For example, "Archivos MDB (.mdb)|*.mdb" gives "Archivos MDB (.mdb) (*.mdb)". A text without
    // '|' is used whole as the name, with *.mdb as the pattern.
    return parts.value(0) + QStringLiteral(" (") + parts.value(1, QStringLiteral("*.mdb")) + QLatin1Char(')');
}

// The chosen file; empty when the dialog was cancelled.
QString chooseFile(DataModuleMain& dm, QWidget* parent, const QString& title, QFileDialog::AcceptMode mode,
                   const QString& proposed)
{
    QFileDialog dialog(parent, dm.qLocalize(title));
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(mode);
    // Saving accepts a new file name; opening accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(dm));
    // Only a proposed name moves the dialog to the desktop, or to the home folder when there is no
    // desktop folder. Without one, the dialog keeps its default directory.
    if (!proposed.isEmpty()) {
        QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!QDir(desktop).exists())
            desktop = QDir::homePath();
        dialog.setDirectory(desktop);
        dialog.selectFile(proposed);
    }
    // Cancelling, or accepting with nothing selected, gives an empty string, which every caller
    // takes as a reason to stop.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// The interface is blocked while a database file is copied.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Each set cursor gets exactly one restore, however the scope is left.
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A company on a server: the commands say which tools do their work there.
bool onFileDatabase(DataModuleMain& dm, MainWindow& window, const DatabaseMaintenance& maintenance)
{
    // The refusal is shown as information rather than as an error, and the command stops.
    const Status s = maintenance.checkFileDatabase();
    if (!s)
        showInformation(dm, &window, s.error().message([&dm](const QString& t) { return dm.qLocalize(t); }));
    return s.ok();
}

void createBackup(MainWindow& window, DataModuleMain& dm)
{
    DatabaseMaintenance maintenance(dm);
    if (!onFileDatabase(dm, window, maintenance))
        return;
    const QString chosen = chooseFile(dm, &window, VTEXT("Crear copia de seguridad"), QFileDialog::AcceptSave,
                                      DatabaseMaintenance::proposedBackupName(QDate::currentDate()));
    if (chosen.isEmpty())
        return;
    // The lambda keeps the wait cursor to the copy itself, so the cursor is back to normal before
    // the message box appears.
    Result<QString> made = [&] {
        BusyCursor busy;
        return maintenance.createBackup(chosen);
    }();
    if (!made)
        showError(dm, &window, made.error());
    else
        showInformation(dm, &window, DatabaseMaintenance::kDone);
}

void restoreBackup(MainWindow& window, DataModuleMain& dm)
{
    DatabaseMaintenance maintenance(dm);
    if (!onFileDatabase(dm, window, maintenance))
        return;
    // The windows hold the connection that a restore replaces.
    if (!window.mdiArea()->subWindowList().isEmpty()) {
        showError(dm, &window, DatabaseMaintenance::kCloseWindows);
        return;
    }
    const QString chosen =
        chooseFile(dm, &window, VTEXT("Restaurar copia de seguridad"), QFileDialog::AcceptOpen, QString());
    if (chosen.isEmpty())
        return;
    // The file is checked before the confirmation, so the user is never asked about a file that
    // cannot be restored.
    if (Status s = maintenance.checkRestore(chosen); !s) {
        showError(dm, &window, s.error());
        return;
    }
    if (askYesNoCancel(dm, &window, DatabaseMaintenance::kConfirmRestore, QMessageBox::Information) != QMessageBox::Yes)
        return;
    Status restored = [&] {
        BusyCursor busy;
        return maintenance.restoreBackup(chosen);
    }();
    // This runs whether or not the restore succeeded, so the title and settings match whatever
    // database is open afterwards.
    window.applyConfiguration();
    if (!restored)
        showError(dm, &window, restored.error());
    else
        showInformation(dm, &window, DatabaseMaintenance::kDone);
}

void compact(MainWindow& window, DataModuleMain& dm)
{
    DatabaseMaintenance maintenance(dm);
    const int open = int(window.mdiArea()->subWindowList().size());
    // With child windows open, the file-database check is skipped and their count is passed to
    // compact instead.
    if (open == 0 && !onFileDatabase(dm, window, maintenance))
        return;
    Status compacted = [&] {
        BusyCursor busy;
        return maintenance.compact(open);
    }();
    if (!compacted)
        showError(dm, &window, compacted.error());
    else
        showInformation(dm, &window, DatabaseMaintenance::kDone);
}

} // namespace

// The handlers keep `window` and `dm` by reference, so `dm` must stay alive as long as the window
// can run commands.
void installDatabaseMaintenanceCommands(MainWindow& window, DataModuleMain& dm)
{
    window.setCommandHandler(QStringLiteral("ActionCrearCopia"), [&window, &dm] { createBackup(window, dm); });
    window.setCommandHandler(QStringLiteral("ActionRestaurarCopia"), [&window, &dm] { restoreBackup(window, dm); });
    window.setCommandHandler(QStringLiteral("ActionOptimizarBD"), [&window, &dm] { compact(window, dm); });
}

} // namespace velmora
