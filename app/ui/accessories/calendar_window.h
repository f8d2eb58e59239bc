#pragma once
// "Calendario": a month navigator filling the window. Ctrl+C copies the selected date
// in the short date format of the user's locale; Esc closes.

#include <QDialog>

class QCalendarWidget;

namespace velmora {

class CalendarWindow : public QDialog {
    Q_OBJECT
public:
    explicit CalendarWindow(QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }
    // The text Ctrl+C puts on the clipboard.
    QString selectedDateText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace velmora
