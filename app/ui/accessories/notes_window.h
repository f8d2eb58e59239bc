#pragma once
// TFormQNotesMain ("Notas"): the notes pad. qnotas.rtf or any RTF file in a rich-text
// edit, with its command bar (file, font, paragraph, clipboard, editing), the recent
// files, and the status bar (caret line and column, file path, "Modificado"). Files
// are read and written as RTF through our reader and writer, atomically. Closing with
// unsaved changes asks whether to save them; a read-only file is shown read-only.

#include "data/result.h"

#include <QDialog>
#include <QMessageBox>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace velmora {

class DataModuleMain;

class NotesWindow : public QDialog {
    Q_OBJECT
public:
    explicit NotesWindow(DataModuleMain& dm, QWidget* parent = nullptr);

    // Loads `file`; the notes are unmodified afterwards. On an Error nothing changes.
    Status load(const QString& file);
    bool hasText() const;
    bool isModified() const;
    QString fileName() const { return m_file; }
    QTextEdit* editor() const { return m_edit; }

    // Writes the notes to their file; false (after telling the user) when it failed.
    bool save();

    // OpenFile: with the open dialog when `fileName` is empty.
    void OpenFile(const QString& fileName = {});
    // SaveFile: true when the file was written (a cancelled dialog writes nothing).
    bool SaveFile(bool saveAs);
    // "&Nuevo": an empty, unnamed note (after asking about unsaved changes).
    void newNote();
    int GetEditorRow() const;
    int GetEditorCol() const;
    QStringList recentFiles() const { return m_recent; }

    // Tests answer the file dialogs: the chosen path, empty for Cancel.
    using FileDialogHook = std::function<QString(bool save, const QString& start)>;
    static void setFileDialogHook(FileDialogHook hook);

    void done(int result) override;

    // ---- components by name
    QAction* ActionNuevo = nullptr;
    QAction* ActionAbrir = nullptr;
    QAction* ActionGuardar = nullptr;
    QAction* ActionImprimir = nullptr;
    QAction* ActionSalir = nullptr;
    QAction* ActionCortar = nullptr;
    QAction* ActionCopiar = nullptr;
    QAction* ActionPegar = nullptr;
    QAction* ActionEliminar = nullptr;
    QAction* ActionSeleccionarTodo = nullptr;
    QAction* ActionDeshacer = nullptr;
    QAction* ActionNegrita = nullptr;
    QAction* ActionCursiva = nullptr;
    QAction* ActionSubrayado = nullptr;
    QAction* ActionIzquierda = nullptr;
    QAction* ActionCentro = nullptr;
    QAction* ActionDerecha = nullptr;
    QAction* ActionVinetas = nullptr;
    QFontComboBox* ComboFuente = nullptr;
    QComboBox* ComboTamano = nullptr;
    QToolButton* ButtonColor = nullptr;
    QMenu* MenuRecientes = nullptr;
    QList<QLabel*> StatusPanels;

protected:
    bool event(QEvent* e) override;

private:
    QWidget* buildBar();
    void setFileName(const QString& file);
    void setModified(bool modified);
    QMessageBox::StandardButton askSave(const QString& question);
    // Yes saves first; false when the caller must stop (Cancel, or the save did not happen).
    bool settleChanges(const QString& question);
    void selectionChanged();
    void mergeFormat(const QTextCharFormat& format);
    void setAlignment(Qt::Alignment alignment, bool on);
    void print();
    QString filter() const;
    QString tr(const QString& spanish) const;

    DataModuleMain& m_dm;
    QTextEdit* m_edit = nullptr;
    QString m_file;
    QStringList m_recent;
    bool m_syncing = false;
};

} // namespace velmora
