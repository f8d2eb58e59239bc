/*
 * A window holding a single calendar whose key presses are watched, so Ctrl+C copies the selected
 * date and Esc closes the window, which is set to delete itself on close.
 */
#include "app/ui/accessories/calendar_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace velmora {

CalendarWindow::CalendarWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCalendario"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendario"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
    m_calendar->installEventFilter(this);
    // The calendar's inner widgets receive the keys while they have focus, so each child that
    // exists now gets the same filter as the calendar itself.
    for (QWidget* w : m_calendar->findChildren<QWidget*>())
        w->installEventFilter(this);
    layout->addWidget(m_calendar);
    resize(420, 300);
}

QString CalendarWindow::selectedDateText() const
{
    return QLocale().toString(m_calendar->selectedDate(), QLocale::ShortFormat);
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(selectedDateText());
            // Returning true stops the calendar from also handling the key.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora
