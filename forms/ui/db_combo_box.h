#pragma once
// The data-aware fixed-list combo (qComboBox, and the combos of "Texto" catalogue fields
// whose Valores is a list): the user may type, completion offers the list's entries, and
// only an entry of the list (or nothing) is accepted. Choosing an entry writes it at
// once; leaving the control (Tab) writes the entry that was typed.

#include "forms/ui/db_field_link.h"
#include "forms/ui/pending_edit.h"

#include <QComboBox>

namespace velmora::forms {

class DBComboBox : public QComboBox, public PendingEdit {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    void setEntries(const QStringList& entries);
    QStringList entries() const;

    // Accepts the typed text: the list entry it names (ignoring case) or empty; any
    // other text is refused (reported through the link) and the stored value shown
    // again. The stored value itself is kept even when the list lacks it.
    Status commitText();
    Status commitPending() override { return commitText(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    FieldDataLink* m_link;
    bool m_showing = false;
};

} // namespace velmora::forms
