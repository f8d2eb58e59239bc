#include "forms/ui/db_date_edit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmora::forms {

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent), m_link(new FieldDataLink(this))
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(nullDate());
    setSpecialValueText(QStringLiteral(" "));
    connect(m_link, &FieldDataLink::refresh, this, &DBDateEdit::showValue);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showing)
            (void)setDateValue(d == nullDate() ? QDate() : d);
    });
    // A date typed into an empty field may end equal to the today it started from,
    // which changes nothing the editor signals: what is shown is written on leaving.
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (!m_showing)
            (void)setDateValue(shownDate());
    });
    calendarWidget()->installEventFilter(this);
}

bool DBDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The blank of an empty field is the editor's minimum date: open on today instead.
    if (watched == calendarWidget() && event->type() == QEvent::Show && date() == nullDate())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return QDateEdit::eventFilter(watched, event);
}

void DBDateEdit::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

QDate DBDateEdit::shownDate() const
{
    return date() == nullDate() ? QDate() : date();
}

Status DBDateEdit::setDateValue(const QDate& date)
{
    const QVariant old = m_link->value();
    const QDate oldDate = old.isNull() ? QDate() : old.toDateTime().date();
    if (oldDate == date && old.isNull() == !date.isValid())
        return {};
    // A date field keeps the time the record had (none for a new value).
    QVariant value;
    if (date.isValid()) {
        const QTime time = old.isNull() ? QTime(0, 0) : old.toDateTime().time();
        value = QDateTime(date, time);
    }
    Status s = m_link->write(value);
    showValue();
    return s;
}

void DBDateEdit::showValue()
{
    const QVariant v = m_link->value();
    QDate d = v.isNull() ? QDate() : v.toDateTime().date();
    if (!d.isValid() && !v.isNull())
        d = v.toDate();
    m_showing = true;
    setDate(d.isValid() ? d : nullDate());
    m_showing = false;
}

void DBDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool clearKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (clearKey && lineEdit()->selectedText() == lineEdit()->text()) {
        (void)setDateValue(QDate());
        return;
    }
    // A full day or month moves on to the next part by itself: the separator the user
    // types after it is already behind the cursor.
    if (event->text() == QLatin1String("/") && currentSectionIndex() > 0) {
        const int at = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
        if (at > 0 && lineEdit()->text().at(at - 1) == QLatin1Char('/'))
            return;
    }
    // The blank has no day, month or year to type into.
    if (date() == nullDate() && !event->text().isEmpty() && event->text().front().isDigit()) {
        m_showing = true;
        setDate(QDate::currentDate());
        m_showing = false;
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace velmora::forms
