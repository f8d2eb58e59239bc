#pragma once
// The rich-text editors of the field catalogue: `DBRichEdit` (item qRTF), a text edit
// with a vertical scroll bar bound to one field of a data source, whose value is
// RTF; and `DBRichEditPopup` (item qRTFPopup), the same edit in a drop-down 500
// pixels wide that covers the closed box, which shows no text.
//
// The value is read when the record moves or the field changes and written back
// ("posted" to the field, the record set put in edit state) when the edit loses the
// focus. A value that is not RTF (plain text written before rich text was switched
// on) is shown as plain text and saved as RTF when edited. In plain mode (rich
// descriptions kept without formatting) the field receives plain text.
//
// Every selection change points the shared format toolbar (TFormQHelpers) at the
// edit that changed; leaving the edit hides it.

#include "data/result.h"
#include "forms/ui/pending_edit.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>

class QLineEdit;
class QToolButton;

namespace velmora::recordset {
class Field;
}

namespace velmora::forms {

class DataSource;

class DBRichEdit : public QTextEdit, public PendingEdit {
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source.data(); }
    void setDataField(const QString& name);
    QString dataField() const { return m_fieldName; }

    // Plain mode: no formatting, the field holds plain text, no toolbar.
    void setPlainMode(bool on);
    bool plainMode() const { return m_plainMode; }

    // The format text typed into an empty value takes (a configured default font),
    // so that it is stored with the text instead of depending on the reader's default.
    void setDefaultCharFormat(const QTextCharFormat& format);

    // The shared toolbar follows this edit's selection (on by default).
    void setUsesToolbar(bool on) { m_usesToolbar = on; }
    bool usesToolbar() const { return m_usesToolbar; }

    // The content as the field stores it: RTF (plain text in plain mode); empty for
    // an empty document.
    QString value() const;
    // Shows a stored value (RTF or plain text). A damaged RTF value shows what could
    // be read; the error is returned so that the caller can tell the user.
    Status setValue(const QString& value);

    // Re-reads the field (the record moved or the field changed elsewhere).
    void loadFromField();
    // Writes the content to the field when it was edited since it was loaded.
    Status postToField();
    Status commitPending() override { return postToField(); }

    // Where the mouse last was, in the coordinates of this edit's window: the
    // toolbar is placed from it.
    QPoint lastMousePosition() const;

Q_SIGNALS:
    // A stored value could not be read whole, or the field refused the new value.
    void valueError(const velmora::Error& error);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    recordset::Field* field() const;
    void onSelectionChanged();
    void rememberMouse(const QPoint& pos);

    QPointer<DataSource> m_source;
    QString m_fieldName;
    QMetaObject::Connection m_dataLink;
    QMetaObject::Connection m_setLink;
    bool m_plainMode = false;
    bool m_usesToolbar = true;
    bool m_loading = false;
    bool m_writing = false;
    QTextCharFormat m_defaultFormat;
    QPoint m_mouse;  // in window coordinates
    bool m_mouseKnown = false;
};

// The drop-down of qRTFPopup: a closed box without text and a button; the drop-down
// holds a DBRichEdit bound to the same field.
class DBRichEditPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDropDownWidth = 500;
    static constexpr int kDropDownHeight = 200;

    explicit DBRichEditPopup(QWidget* parent = nullptr);

    DBRichEdit* richEdit() const { return m_edit; }
    void setDataSource(DataSource* source);
    void setDataField(const QString& name);

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    QWidget* popupWindow() const { return m_popup; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_box;
    QToolButton* m_button;
    QFrame* m_popup;
    DBRichEdit* m_edit;
};

} // namespace velmora::forms
