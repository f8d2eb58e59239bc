/*
 * Two data-aware Yes/No widgets built the same way. Each owns a FieldDataLink whose refresh signal
 * drives showValue, and each click writes the new checked state back through the link. When that
 * write fails, showValue puts back the stored value, so the control does not keep a state that was
 * not saved. The toggle switch paints its own track and knob instead of using a style.
 */
#include "forms/ui/db_check_controls.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora::forms {

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), m_link(new FieldDataLink(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    connect(m_link, &FieldDataLink::refresh, this, &DBCheckBox::showValue);
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        // A refused write restores the stored value instead of leaving the user's click showing.
        if (!m_link->write(on))
            showValue();
    });
}

void DBCheckBox::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    // Shows the current value at once instead of waiting for the link's next refresh.
    showValue();
}

void DBCheckBox::showValue()
{
    const QVariant v = m_link->value();
    // Blocks toggled and stateChanged while the stored value is shown, so listeners only hear
    // about changes made by the user.
    const QSignalBlocker block(this);
    setChecked(!v.isNull() && v.toBool());
}

DBToggleSwitch::DBToggleSwitch(QWidget* parent) : QAbstractButton(parent), m_link(new FieldDataLink(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_link, &FieldDataLink::refresh, this, &DBToggleSwitch::showValue);
    connect(this, &QAbstractButton::clicked, this, [this](bool on) {
        if (!m_link->write(on))
            showValue();
    });
}

void DBToggleSwitch::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBToggleSwitch::showValue()
{
    const QVariant v = m_link->value();
    const QSignalBlocker block(this);
    setChecked(!v.isNull() && v.toBool());
    // Repaints explicitly because paintEvent draws the checked state itself.
    update();
}

QSize DBToggleSwitch::sizeHint() const
{
    return {40, 20};
}

void DBToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(1, 2, 38, 16);
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = palette().color(QPalette::Mid);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? (isChecked() ? on : off) : palette().color(QPalette::Disabled, QPalette::Mid));
    p.drawRoundedRect(track, 8, 8);
    // The 14-pixel knob starts at x = 39 - 15 = 24 when checked, ending just inside the right
    // edge; when unchecked it starts at x = 2.
    const qreal x = isChecked() ? track.right() - 15 : track.left() + 1;
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(QRectF(x, track.top() + 1, 14, 14));
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 9, 9);
    }
}

} // namespace velmora::forms
