#pragma once
// The notes pad as the start-up and close reminders show it: qnotas.rtf in a rich-text
// edit, shown modally. Changes are kept with "&Guardar" (Ctrl+S); closing with unsaved
// changes asks whether to save them, and a read-only file is shown read-only.

#include "data/result.h"

#include <QDialog>

class QTextEdit;
class QPushButton;

namespace velmora {

class DataModuleMain;

class NotesWindow : public QDialog {
    Q_OBJECT
public:
    explicit NotesWindow(DataModuleMain& dm, QWidget* parent = nullptr);

    // Loads `file`; the notes are unmodified afterwards. On an Error nothing is shown.
    Status load(const QString& file);
    bool hasText() const;
    bool isModified() const;
    QString fileName() const { return m_file; }
    QTextEdit* editor() const { return m_edit; }

    // Writes the notes to their file; false (after telling the user) when it failed.
    bool save();

    void done(int result) override;

private:
    DataModuleMain& m_dm;
    QTextEdit* m_edit = nullptr;
    QPushButton* m_save = nullptr;
    QString m_file;
};

} // namespace velmora
