#pragma once
// The data-aware number editors (qFloat, qInt, qMoney, qMoneyTotal, qPercent2d,
// qCalcMoney): the value is shown by the item's display format while the control has
// no focus ("1.234,50 €") and as plain Spanish digits while the user edits ("1234,5").
// Leaving the control, or Enter, reads the text and writes the number rounded to the
// item's decimals; a text that is not a number leaves the field unchanged, shows the
// stored value again and reports the error through the link.

#include "forms/edit_repository.h"
#include "forms/ui/db_field_link.h"
#include "forms/ui/pending_edit.h"

#include <QLineEdit>

namespace velmora::forms {

class DBNumberEdit : public QLineEdit, public PendingEdit {
    Q_OBJECT
public:
    // `item` names a numeric repository item; anything else is qFloat.
    explicit DBNumberEdit(const QString& item = QStringLiteral("qFloat"), QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    QString repositoryItem() const { return m_item; }
    void setRepositoryItem(const QString& item);
    NumberFormat numberFormat() const;

    // Reads the text and writes it to the field (what leaving the control does).
    Status commit();
    Status commitPending() override { return commit(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();

    FieldDataLink* m_link;
    QString m_item;
    bool m_editing = false;
    bool m_dirty = false;
};

} // namespace velmora::forms
