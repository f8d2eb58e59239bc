#pragma once
// The compose window's HTML editor: a web view whose document is in design mode
// (every part of the body editable, the browser's editing commands at hand). Loading
// and reading the markup, running a command and asking its state or value, each as a
// call that returns when the page has answered.

#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWebEngineView;

namespace velmora::mail::ui {

// What the ribbon shows of the selection.
struct SelectionFormat {
    QString fontName;
    QString fontSize;  // "1" to "7", the editor's font sizes
    QString foreColor; // as the page gives it: "rgb(r, g, b)"
    QString backColor;
    QHash<QString, bool> states; // command name -> checked
};

class HtmlEditor : public QObject {
    Q_OBJECT
public:
    explicit HtmlEditor(QWebEngineView* view, const QUrl& baseUrl = {});

    QWebEngineView* view() const { return m_view; }

    // Loads `html` (its META tags replaced by the UTF-8 one) and puts the document in
    // design mode once it has loaded.
    void setHtml(const QString& html);
    // The outer markup of the document's root element. Waits for a load in progress.
    QString html();
    // True once the last load has finished and the document is editable.
    bool ready() const { return m_ready; }
    // Waits (processing events) until the document is editable; false on timeout.
    bool waitReady(int timeoutMs = 15000);

    // The document's command `command` ("Bold", "FontName", "CreateLink"...) with
    // `value`. Copy, Cut, Paste, Undo, Redo and SelectAll go through the browser's own
    // editing actions (a page may not reach the clipboard itself).
    void execute(const QString& command, const QString& value = {});
    bool commandState(const QString& command);
    QString commandValue(const QString& command);

    // Reads the selection's format for the ribbon, without waiting; `done` runs later.
    void readSelectionFormat(const QStringList& stateCommands, std::function<void(const SelectionFormat&)> done);

    // Runs `script` in the page and waits for its value (invalid on timeout).
    QVariant evaluate(const QString& script, int timeoutMs = 5000);

Q_SIGNALS:
    void loaded();

private:
    void onLoadFinished(bool ok);

    QWebEngineView* m_view = nullptr;
    QUrl m_baseUrl;
    bool m_ready = false;
    // Bodies too large for an in-memory page load from a file here.
    std::unique_ptr<QTemporaryDir> m_largeBodies;
};

} // namespace velmora::mail::ui
