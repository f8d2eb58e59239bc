#pragma once
// The data-aware date editor (qDate): dd/MM/yyyy with a calendar drop-down. An empty
// field shows blank; clearing the text (Delete or Backspace over the whole text)
// writes null. Typing a digit into an empty field starts from today's date with the
// day being typed, and its calendar opens on the current month.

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

    // The blank: the editor's minimum, the first day QDateEdit takes (an earlier one is
    // ignored as a minimum and clamped to 14/09/1752 as a date, which then read as a
    // real date).
    static QDate nullDate() { return QDate(100, 1, 1); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValue();
    FieldDataLink* m_link;
    bool m_showing = false;
};

} // namespace velmora::forms
