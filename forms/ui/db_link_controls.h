#pragma once
// Link editors. DBLinkEdit (qLink): text with two buttons, a drop-down that previews the
// path or address in an embedded browser (at least 200 x 200 pixels, a blank page first)
// and a button that picks a file and writes its path. When the value changes and the
// window holds a browser named after the editor followed by "WB" (the image panel of a
// catalogue field), that browser shows the new value. A double click opens the text with
// the system's handler (OnLinkDblClick).
//
// DBHyperlinkEdit (qMail): a link-coloured text; a click on it, when it holds an "@",
// starts a new mail to it with the configured subject and body, otherwise opens it
// with the system's handler.

#include "data/result.h"
#include "forms/ui/db_field_link.h"

#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QToolButton;
class QWebEngineView;

namespace velmora::forms {

// What an opened link becomes: a local path as a file URL, an address as it is typed
// ("www.x.es" -> http://www.x.es). Empty text gives an empty URL.
QUrl linkUrl(const QString& text);

// The mail hook: the program's mail service when one is installed (setMailService);
// otherwise the user's mail client through a mailto: address with the configured
// subject and body (setMailTexts, from configuracion.EmailAsunto / EmailCuerpo).
using MailService = std::function<Status(const QString& to, const QString& subject, const QString& body)>;
void setMailService(MailService service);
void setMailTexts(const QString& subject, const QString& body);
// The mailto: address the fallback opens, every part percent-encoded.
QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);
// qMail's click and OnLinkDblClick: mail when the text has an "@", else open it.
Status activateLink(const QString& text, bool mailWhenAt);

class DBLinkEdit : public QWidget {
    Q_OBJECT
public:
    explicit DBLinkEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* dropDownButton() const { return m_dropDown; }
    QToolButton* fileButton() const { return m_fileButton; }

    // Writes the value as the file button does after the dialog.
    Status setLinkValue(const QString& value);
    void showPreview();
    // The browser of the window named objectName() + "WB", if any.
    QWebEngineView* panelBrowser() const;

Q_SIGNALS:
    void linkActivated(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValue();
    void valueChanged();
    void pickFile();

    FieldDataLink* m_link;
    QLineEdit* m_edit;
    QToolButton* m_dropDown;
    QToolButton* m_fileButton;
    QPointer<QWidget> m_preview;
    QString m_lastValue;
};

class DBHyperlinkEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBHyperlinkEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    // The click of the link (also what a double click does).
    Status activate();

Q_SIGNALS:
    void activationFailed(const velmora::Error& error);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showValue();
    FieldDataLink* m_link;
    bool m_clickActivates = false;
};

// The link colour of link editors, RGB(0,103,189).
void applyLinkLook(QWidget* widget);

} // namespace velmora::forms
