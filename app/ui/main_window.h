#pragma once
// FormMain: the program's one main window. Tabbed MDI children over a background
// picture, the status bar with the program's panels and the busy indicator. Its
// ribbon and commands are built by the command table (they come with the ribbon).

#include <QMainWindow>

#include <functional>

class QLabel;
class QMdiArea;

namespace velmora {

class DataModuleMain;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(DataModuleMain& dm, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdi; }
    // Panel 3 holds "Velmora 2016 vol 2"; the others are free for the windows.
    QLabel* statusPanel(int index) const;

    // The notes reminder: called with qnotas.rtf at close. Returns true when the user
    // chose to review the notes, which keeps the program running.
    void setNotesReminder(std::function<bool(const QString& file)> reminder) { m_notesReminder = std::move(reminder); }

    void applyBackground(const QByteArray& jpeg);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DataModuleMain& m_dm;
    QMdiArea* m_mdi = nullptr;
    QList<QLabel*> m_panels;
    QLabel* m_busy = nullptr;
    std::function<bool(const QString&)> m_notesReminder;
};

} // namespace velmora
