#pragma once
// Data-aware text controls: the text edit (qText), the memo (qMemo) and the memo shown
// in a drop-down (qMemoPopup). Typing writes into the field at once, so the record is
// in edit state as soon as the user changes something.

#include "forms/ui/db_field_link.h"
#include "forms/ui/pending_edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace velmora::forms {

class DBTextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBTextEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    // Never narrower than `count` characters of a code or an account (digits and
    // capital letters, the widest of them) at the control's font, whatever it becomes.
    void setMinimumCharacters(int count);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showValue();
    void updateMinimumWidth();
    FieldDataLink* m_link;
    int m_minimumCharacters = 0;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

private:
    void showValue();
    FieldDataLink* m_link;
    bool m_showing = false;
};

// One line showing the memo's first line, and a drop-down memo as wide as the control
// (MemoGetPropertiesForEdit: no buttons in the drop-down). Closing the drop-down writes
// the text.
class DBMemoPopup : public QWidget, public PendingEdit {
    Q_OBJECT
public:
    explicit DBMemoPopup(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    QString text() const { return m_text; }
    void showPopup();
    void closePopup();
    bool popupVisible() const;
    // An open drop-down writes its text as it closes.
    Status commitPending() override;
    QPlainTextEdit* popupEditor() const { return m_editor; }

private:
    void showValue();
    Status writeText();

    FieldDataLink* m_link;
    QLineEdit* m_line;
    QToolButton* m_button;
    QWidget* m_popup;
    QPlainTextEdit* m_editor;
    QString m_text;
};

} // namespace velmora::forms
