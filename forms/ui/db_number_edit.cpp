/*
 * Ties a line edit to a numeric field through a FieldDataLink. Link refreshes redraw the text,
 * typing only sets m_dirty, and commit parses the text with the item's NumberFormat and writes the
 * result. m_editing picks the plain edit text while the control has focus and the display format
 * otherwise.
 */
#include "forms/ui/db_number_edit.h"

#include <QFocusEvent>

namespace velmora::forms {

DBNumberEdit::DBNumberEdit(const QString& item, QWidget* parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    setRepositoryItem(item);
    connect(m_link, &FieldDataLink::refresh, this, &DBNumberEdit::showValue);
    connect(this, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
    connect(this, &QLineEdit::returnPressed, this, [this] { (void)commit(); });
}

void DBNumberEdit::setRepositoryItem(const QString& item)
{
    const RepositoryItem* it = EditRepository::shared().item(item);
    // An unknown or non-numeric item falls back to qFloat, and the control then uses qFloat's
    // format.
    if (!it || !it->numeric())
        it = EditRepository::shared().item(QStringLiteral("qFloat"));
    m_item = it->name;
    setAlignment(it->alignment);
    showValue();
}

NumberFormat DBNumberEdit::numberFormat() const
{
    // Read each time: the configured money decimals may change after creation.
    return EditRepository::shared().item(m_item)->number;
}

void DBNumberEdit::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBNumberEdit::showValue()
{
    if (m_dirty)
        return;  // the user's text stays until it is committed
    const QVariant v = m_link->value();
    bool ok = false;
    // A null value leaves ok false, so the control shows an empty text rather than 0.
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    QString text;
    if (ok)
        text = m_editing ? editNumberText(numberFormat(), d) : formatNumber(numberFormat(), d);
    if (text != QLineEdit::text())
        setText(text);
}

Status DBNumberEdit::commit()
{
    if (!m_dirty)
        return {};
    Result<QVariant> v = parseNumber(numberFormat(), text());
    // The flag is cleared before showValue, so after a refusal or a write the stored value
    // replaces the typed text.
    m_dirty = false;
    if (!v) {
        showValue();
        Q_EMIT m_link->writeFailed(v.error());
        return v.error();
    }
    const QVariant old = m_link->value();
    Status s;
    // Equal values skip the write. For example, typing "1234,50" over a stored 1234.5 writes
    // nothing.
    const bool same = old.isNull() == v->isNull() && (old.isNull() || old.toDouble() == v->toDouble());
    if (!same)
        s = m_link->write(*v);
    showValue();
    return s;
}

void DBNumberEdit::focusInEvent(QFocusEvent* event)
{
    m_editing = true;
    showValue();
    QLineEdit::focusInEvent(event);
}

void DBNumberEdit::focusOutEvent(QFocusEvent* event)
{
    (void)commit();
    m_editing = false;
    showValue();
    QLineEdit::focusOutEvent(event);
}

} // namespace velmora::forms
