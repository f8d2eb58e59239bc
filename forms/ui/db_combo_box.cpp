/*
 * An editable combo bound to one field. showValue mirrors the stored value into the selection and
 * the edit text. Choosing an entry writes it at once. commitText checks typed text on Return or
 * focus loss. m_showing marks index changes made by code so that the activated handler does not
 * write them back.
 */
#include "forms/ui/db_combo_box.h"

#include "data/localization/shown_text.h"

#include <QCompleter>
#include <QLineEdit>

namespace velmora::forms {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link(new FieldDataLink(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    connect(m_link, &FieldDataLink::refresh, this, &DBComboBox::showValue);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_showing)
            (void)m_link->write(itemText(index));
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { (void)commitText(); });
}

void DBComboBox::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBComboBox::setEntries(const QStringList& entries)
{
    m_showing = true;
    clear();
    addItems(entries);
    m_showing = false;
    showValue();
}

QStringList DBComboBox::entries() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void DBComboBox::showValue()
{
    const QVariant v = m_link->value();
    const QString text = v.isNull() ? QString() : v.toString();
    m_showing = true;
    // A stored value missing from the list gives index -1, so nothing is selected, but setEditText
    // still shows it.
    const int at = findText(text, Qt::MatchFixedString);
    setCurrentIndex(at);
    setEditText(text);
    m_showing = false;
}

Status DBComboBox::commitText()
{
    const QString typed = currentText();
    const QVariant old = m_link->value();
    // Unchanged text writes nothing, so a stored value that the list lacks is not refused.
    if (!old.isNull() && typed == old.toString())
        return {};
    QVariant value;
    if (!typed.isEmpty()) {
        const int at = findText(typed, Qt::MatchFixedString);
        if (at < 0) {
            showValue();
            const Error refused(VTEXT("El valor %1 no está en la lista."), {typed});
            Q_EMIT m_link->writeFailed(refused);
            return refused;
        }
        // Takes the list's spelling: typing "madrid" for the entry "Madrid" writes "Madrid".
        value = itemText(at);
    }
    // Empty text over a null value, or text that differs from the stored value only in case,
    // writes nothing.
    if (old.isNull() == value.isNull() && old.toString() == value.toString()) {
        showValue();
        return {};
    }
    Status s = m_link->write(value);
    showValue();
    return s;
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    (void)commitText();
    QComboBox::focusOutEvent(event);
}

} // namespace velmora::forms
