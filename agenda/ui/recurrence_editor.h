#pragma once
// TQcxSchedulerRecurrenceEventEditorForm: the series of an appointment. Daily (every n
// days or every weekday), weekly on chosen days, monthly on a day number or on the
// n-th kind of day, yearly; ending never, after a number of times or on a date.
// "Quitar periodicidad" turns the series back into a single appointment.

#include "agenda/recurrence.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace velmora::agenda::ui {

class RecurrenceEditor : public QDialog {
    Q_OBJECT
public:
    RecurrenceEditor(std::function<QString(const QString&)> tr, QWidget* parent = nullptr);

    void setRule(const RecurrenceRule& rule);
    // The rule as edited; nullopt when the user removed the series.
    std::optional<RecurrenceRule> rule() const;

private:
    QWidget* dailyPage();
    QWidget* weeklyPage();
    QWidget* monthlyPage(bool yearly);

    std::function<QString(const QString&)> m_tr;
    bool m_removed = false;
    QButtonGroup* m_frequency = nullptr;
    QStackedWidget* m_pages = nullptr;
    QSpinBox* m_dailyEvery = nullptr;
    QRadioButton* m_dailyWeekdays = nullptr;
    QSpinBox* m_weeklyEvery = nullptr;
    QList<QCheckBox*> m_days;  // Sunday first
    // Monthly [0] and yearly [1].
    QRadioButton* m_byDay[2] = {};
    QRadioButton* m_byWeekday[2] = {};
    QSpinBox* m_dayNumber[2] = {};
    QComboBox* m_ordinal[2] = {};
    QComboBox* m_dayKind[2] = {};
    QSpinBox* m_monthEvery = nullptr;
    QComboBox* m_month = nullptr;
    QRadioButton* m_endNever = nullptr;
    QRadioButton* m_endCount = nullptr;
    QRadioButton* m_endUntil = nullptr;
    QSpinBox* m_count = nullptr;
    QDateEdit* m_until = nullptr;
};

} // namespace velmora::agenda::ui
