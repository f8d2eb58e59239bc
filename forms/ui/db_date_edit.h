#pragma once
// The data-aware date editor (qDate): dd/MM/yyyy with a calendar drop-down. An empty
// field shows blank; clearing the text (Delete or Backspace over the whole text)
// writes null.

#include "forms/ui/db_field_link.h"

#include <QDateEdit>

namespace velmora::forms {

class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    // The date shown; null when the field is empty.
    QDate shownDate() const;
    // What the user does: a date, or an invalid one to clear.
    Status setDateValue(const QDate& date);

    static QDate nullDate() { return QDate(1, 1, 1); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue();
    FieldDataLink* m_link;
    bool m_showing = false;
};

} // namespace velmora::forms
