#pragma once
// Data-aware Yes/No controls: the check box (qCheckBox, its text is the field's label)
// and the toggle switch (qToggle, no text of its own). Both write the field as soon as
// they are clicked; a null value shows unchecked. Both paint on a transparent
// background.

#include "forms/ui/db_field_link.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace velmora::forms {

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

private:
    void showValue();
    FieldDataLink* m_link;
};

class DBToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit DBToggleSwitch(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showValue();
    FieldDataLink* m_link;
};

} // namespace velmora::forms
