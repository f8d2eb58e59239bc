#include "forms/ui/db_date_edit.h"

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
    QDateEdit::keyPressEvent(event);
}

} // namespace velmora::forms
