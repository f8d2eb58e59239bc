/*
 * Drives a QWebEngineView as an HTML editor. setHtml loads the markup from memory, or from a
 * temporary file when it is too large; onLoadFinished then switches the document to design mode
 * and only afterwards sets m_ready and emits loaded. Reads and commands go through evaluate, which
 * runs JavaScript and spins a local event loop until the page answers or a timeout passes, so
 * callers get synchronous results; readSelectionFormat is the one asynchronous read. m_ready is
 * cleared by each setHtml, set by the design-mode callback and waited on by waitReady and html().
 */
#include "mail/ui/html_editor.h"

#include "mail/compose_rules.h"

#include <QDir>
#include <optional>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace velmora::mail::ui {

namespace {

// A page loaded from memory travels as a data URL, which the engine limits to 2 MB.
constexpr qsizetype kInMemoryLimit = 1536 * 1024;

// `text` as a JavaScript string literal.
QString jsString(const QString& text)
{
    // Serialising a one-element JSON array escapes quotes, backslashes and control characters. For
    // example, the text a"b becomes ["a\"b"].
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Dropping the first and last byte removes the brackets, leaving the quoted literal "a\"b"
    // ready to splice into a script.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

std::optional<QWebEnginePage::WebAction> browserAction(const QString& command)
{
    // Built once, on the first call. Keys are lower case and the lookup lowers `command`, so
    // SelectAll and selectall both match.
    static const QHash<QString, QWebEnginePage::WebAction> actions = {
        {QStringLiteral("copy"), QWebEnginePage::Copy},   {QStringLiteral("cut"), QWebEnginePage::Cut},
        {QStringLiteral("paste"), QWebEnginePage::Paste}, {QStringLiteral("undo"), QWebEnginePage::Undo},
        {QStringLiteral("redo"), QWebEnginePage::Redo},   {QStringLiteral("selectall"), QWebEnginePage::SelectAll},
    };
    const auto it = actions.constFind(command.toLower());
    // Any other command returns nullopt and goes to document.execCommand in execute.
    if (it == actions.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

// The view is the QObject parent, so the editor is deleted together with the view.
HtmlEditor::HtmlEditor(QWebEngineView* view, const QUrl& baseUrl) : QObject(view), m_view(view), m_baseUrl(baseUrl)
{
    connect(m_view, &QWebEngineView::loadFinished, this, &HtmlEditor::onLoadFinished);
}

void HtmlEditor::setHtml(const QString& html)
{
    // Cleared first, so html() and waitReady wait for this new load instead of reporting the old
    // document as ready.
    m_ready = false;
    const QString text = withUtf8Meta(html);
    const QByteArray bytes = text.toUtf8();
    // The size is measured in UTF-8 bytes. Up to 1536 × 1024 = 1,572,864 bytes, the page loads
    // from memory against m_baseUrl.
    if (bytes.size() <= kInMemoryLimit) {
        m_view->setHtml(text, m_baseUrl);
        return;
    }
    // The temporary directory is created on the first large body and then reused, and each large
    // load overwrites the same cuerpo.html.
    if (!m_largeBodies)
        m_largeBodies = std::make_unique<QTemporaryDir>();
    QFile file(m_largeBodies->filePath(QStringLiteral("cuerpo.html")));
    // If the directory is invalid, the open fails or the write is short, control falls through to
    // the in-memory load below.
    if (m_largeBodies->isValid() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()) {
        // Closed before the load, so the file is complete on disk when the engine reads it.
        file.close();
        m_view->load(QUrl::fromLocalFile(file.fileName()));
        return;
    }
    // Without a scratch file the engine still shows what fits.
    m_view->setHtml(text, m_baseUrl);
}

void HtmlEditor::onLoadFinished(bool)
{
    // Design mode: the whole document is editable with the browser's commands.
    QPointer<HtmlEditor> self(this);
    // Runs after every finished load, failed ones included, since `ok` is ignored. The QPointer
    // lets the callback detect that the editor was deleted before the page answered. m_ready is
    // set and loaded is emitted only once design mode is on.
    m_view->page()->runJavaScript(QStringLiteral("document.designMode = 'on'; true;"), [self](const QVariant&) {
        if (!self)
            return;
        self->m_ready = true;
        Q_EMIT self->loaded();
    });
}

bool HtmlEditor::waitReady(int timeoutMs)
{
    if (m_ready)
        return true;
    QEventLoop loop;
    // The loop ends on whichever comes first, loaded or the timer. Events, user input included,
    // are processed meanwhile.
    const QMetaObject::Connection c = connect(this, &HtmlEditor::loaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(c);
    // The result comes from m_ready, not from how the loop ended, so a timeout gives false.
    return m_ready;
}

QVariant HtmlEditor::evaluate(const QString& script, int timeoutMs)
{
    // Shared with the callback because a timed-out script can still answer after evaluate has
    // returned. By then the QPointer to the destroyed loop is null, so the late value goes into an
    // Answer nobody reads.
    struct Answer {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    m_view->page()->runJavaScript(script, [answer](const QVariant& v) {
        answer->done = true;
        answer->value = v;
        if (answer->loop)
            answer->loop->quit();
    });
    // If the answer has already arrived, no loop runs. Otherwise the loop waits for the callback
    // or for timeoutMs, and on timeout the value stays an invalid QVariant.
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer->value;
}

QString HtmlEditor::html()
{
    // The wait's result is ignored; if the load never finishes, the script runs against whatever
    // document the page holds.
    waitReady();
    // A missing root element gives an empty string, and so does a timeout, since an invalid
    // QVariant converts to empty.
    return evaluate(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''")).toString();
}

void HtmlEditor::execute(const QString& command, const QString& value)
{
    // Clipboard, undo and select-all commands go through the page's actions, and `value` is unused
    // for them.
    if (const auto action = browserAction(command)) {
        m_view->page()->triggerAction(*action);
        return;
    }
    // Both arguments are quoted by jsString, so a value holding quotes cannot break the script.
    // execCommand's return value is discarded, but the call still waits for the page.
    evaluate(QStringLiteral("document.execCommand(%1, false, %2)").arg(jsString(command), jsString(value)));
}

bool HtmlEditor::commandState(const QString& command)
{
    // An invalid answer, as on a timeout, converts to false.
    return evaluate(QStringLiteral("document.queryCommandState(%1)").arg(jsString(command))).toBool();
}

QString HtmlEditor::commandValue(const QString& command)
{
    return evaluate(QStringLiteral("document.queryCommandValue(%1)").arg(jsString(command))).toString();
}

void HtmlEditor::readSelectionFormat(const QStringList& stateCommands, std::function<void(const SelectionFormat&)> done)
{
    // Each name is quoted, so Bold and Italic become "Bold","Italic" inside the script's array
    // literal.
    QStringList names;
    for (const QString& c : stateCommands)
        names << jsString(c);
    const QString script = QStringLiteral(
                               "(function(){var d=document,r={fontName:d.queryCommandValue('fontName'),"
                               "fontSize:d.queryCommandValue('fontSize'),foreColor:d.queryCommandValue('foreColor'),"
                               "backColor:d.queryCommandValue('backColor'),states:{}};"
                               "[%1].forEach(function(c){r.states[c]=d.queryCommandState(c);});return r;})()")
                               .arg(names.join(QLatin1Char(',')));
    QPointer<HtmlEditor> self(this);
    // The callback runs later. `done` is moved into it and is not called if the editor has been
    // deleted by then.
    m_view->page()->runJavaScript(script, [self, done = std::move(done)](const QVariant& v) {
        if (!self)
            return;
        // Keys missing from the answer read as empty strings. states gets one entry per name the
        // script returned.
        const QVariantMap m = v.toMap();
        SelectionFormat f;
        f.fontName = m.value(QStringLiteral("fontName")).toString();
        f.fontSize = m.value(QStringLiteral("fontSize")).toString();
        f.foreColor = m.value(QStringLiteral("foreColor")).toString();
        f.backColor = m.value(QStringLiteral("backColor")).toString();
        const QVariantMap states = m.value(QStringLiteral("states")).toMap();
        for (auto it = states.cbegin(); it != states.cend(); ++it)
            f.states.insert(it.key(), it.value().toBool());
        done(f);
    });
}

} // namespace velmora::mail::ui
