#pragma once
// TQcxSchedulerReminderForm: the due reminders of the start-up agenda, each with its
// subject, start and due-time text ("15 minutos", "2 dias vencido"). "Abrir elemento"
// opens the appointment, "Descartar" ends its reminder, "Posponer" reminds again after
// the minutes chosen. Shown whenever new reminders fall due.

#include "agenda/reminder_rules.h"
#include "data/result.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace velmora::agenda {
class ReminderEngine;
}

namespace velmora::agenda::ui {

class ReminderWindow : public QDialog {
    Q_OBJECT
public:
    ReminderWindow(ReminderEngine& engine, std::function<QString(const QString&)> tr, bool spanishTexts,
                   QWidget* parent = nullptr);

    // Fills the list from the engine's pending reminders.
    void refresh();

    QTreeWidget* ListAvisos = nullptr;
    QPushButton* ButtonAbrir = nullptr;
    QPushButton* ButtonDescartar = nullptr;
    QPushButton* ButtonPosponer = nullptr;
    QComboBox* ComboPosponer = nullptr;

Q_SIGNALS:
    void openRequested(const velmora::agenda::DueReminder& reminder);
    void failed(const velmora::Error& error);

private:
    QList<DueReminder> selected() const;

    ReminderEngine& m_engine;
    std::function<QString(const QString&)> m_tr;
    bool m_spanish = true;
};

} // namespace velmora::agenda::ui
