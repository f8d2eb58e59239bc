/*
 * Provides link helpers and two data-aware link editors. linkUrl turns text into a local-file or
 * user-input URL. activateLink opens that URL, or, for text with '@', sends it to the mail service
 * hook or a mailto URL built from the stored subject and body; these process-wide values are set
 * by setMailService and setMailTexts and read at each activation. DBLinkEdit joins a line edit, a
 * preview pop-up and a file button, and mirrors its value into a web view found by name.
 * DBHyperlinkEdit is a link-styled line edit. Both write through FieldDataLink on each edit, with
 * null for empty text.
 */
#include "forms/ui/db_link_controls.h"

#include "data/localization/shown_text.h"
#include "forms/ui/main_config.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace velmora::forms {

namespace {

MailService& mailService()
{
    // This is a function-local static shared by every control; while it is empty, mail falls back
    // to a mailto URL.
    static MailService s;
    return s;
}

QString& mailSubject()
{
    static QString s;
    return s;
}

QString& mailBody()
{
    static QString s;
    return s;
}

} // namespace

QUrl linkUrl(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // An existing file or an absolute path becomes a file URL even if the file is missing;
    // anything else goes through QUrl::fromUserInput.
    if (QFileInfo::exists(t) || QDir::isAbsolutePath(t))
        return QUrl::fromLocalFile(t);
    return QUrl::fromUserInput(t);
}

void setMailService(MailService service)
{
    mailService() = std::move(service);
}

void setMailTexts(const QString& subject, const QString& body)
{
    mailSubject() = subject;
    mailBody() = body;
}

QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The trimmed address is the path of the mailto URL.
    url.setPath(to.trimmed());
    QUrlQuery query;
    // Encoded in full, so that "&" or "?" in a subject cannot add fields to the address.
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    if (!body.isEmpty())
        query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    url.setQuery(query);
    return url;
}

Status activateLink(const QString& text, bool mailWhenAt)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Only callers passing mailWhenAt treat '@' as mail; DBLinkEdit passes false, so a path with
    // '@' still opens as a link.
    if (mailWhenAt && t.contains(QLatin1Char('@'))) {
        // A set service takes precedence, and its Status is returned as it is.
        if (mailService())
            return mailService()(t, mailSubject(), mailBody());
        if (!QDesktopServices::openUrl(mailtoUrl(t, mailSubject(), mailBody())))
            return Error(VTEXT("No se puede abrir %1."), {t});
        return {};
    }
    if (!QDesktopServices::openUrl(linkUrl(t)))
        return Error(VTEXT("No se puede abrir %1."), {t});
    return {};
}

void applyLinkLook(QWidget* widget)
{
    QPalette p = widget->palette();
    // The same blue goes into Text and WindowText, so line edits and labels look alike.
    p.setColor(QPalette::Text, QColor(0, 103, 189));
    p.setColor(QPalette::WindowText, QColor(0, 103, 189));
    widget->setPalette(p);
    widget->setCursor(Qt::PointingHandCursor);
}

// ---- DBLinkEdit

DBLinkEdit::DBLinkEdit(QWidget* parent) : QWidget(parent), m_link(new FieldDataLink(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_dropDown = new QToolButton(this);
    m_dropDown->setArrowType(Qt::DownArrow);
    m_dropDown->setFocusPolicy(Qt::NoFocus);
    m_fileButton = new QToolButton(this);
    m_fileButton->setText(QStringLiteral("..."));
    m_fileButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_edit, 1);
    row->addWidget(m_dropDown);
    row->addWidget(m_fileButton);
    setFocusProxy(m_edit);
    // The filter on the inner line edit catches its double-clicks.
    m_edit->installEventFilter(this);

    connect(m_link, &FieldDataLink::refresh, this, &DBLinkEdit::showValue);
    // textEdited fires only on user edits, not on setText from showValue, so a refresh never
    // writes back.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        (void)m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
        valueChanged();
    });
    connect(m_dropDown, &QToolButton::clicked, this, &DBLinkEdit::showPreview);
    connect(m_fileButton, &QToolButton::clicked, this, &DBLinkEdit::pickFile);
}

void DBLinkEdit::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

QString DBLinkEdit::text() const
{
    return m_edit->text();
}

void DBLinkEdit::showValue()
{
    const QVariant v = m_link->value();
    const QString text = v.isNull() ? QString() : v.toString();
    // The text is set only when it differs, so a refresh with the same value keeps the cursor.
    if (text != m_edit->text())
        m_edit->setText(text);
    valueChanged();
}

void DBLinkEdit::valueChanged()
{
    const QString value = m_edit->text();
    // m_lastValue holds the last address sent to the browser, so it is reloaded only on a real
    // change.
    if (value == m_lastValue)
        return;
    m_lastValue = value;
    if (QWebEngineView* browser = panelBrowser())
        browser->setUrl(value.isEmpty() ? QUrl(QStringLiteral("about:blank")) : linkUrl(value));
}

QWebEngineView* DBLinkEdit::panelBrowser() const
{
    // A control named "X" uses the QWebEngineView named "XWB" anywhere in its window; an unnamed
    // control has none.
    if (objectName().isEmpty())
        return nullptr;
    return window()->findChild<QWebEngineView*>(objectName() + QStringLiteral("WB"));
}

Status DBLinkEdit::setLinkValue(const QString& value)
{
    // setText emits no textEdited, so the write is made here explicitly.
    m_edit->setText(value);
    Status s = m_link->write(value.isEmpty() ? QVariant() : QVariant(value));
    valueChanged();
    return s;
}

void DBLinkEdit::pickFile()
{
    const QString file = QFileDialog::getOpenFileName(this, uiText(VTEXT("Abrir")), m_edit->text());
    // A cancelled dialog gives an empty name and nothing is written; a chosen path is stored with
    // native separators.
    if (!file.isEmpty())
        (void)setLinkValue(QDir::toNativeSeparators(file));
}

void DBLinkEdit::showPreview()
{
    // While a preview is open, the arrow closes it instead of opening another.
    if (m_preview) {
        m_preview->close();
        return;
    }
    auto* frame = new QFrame(this, Qt::Popup);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    auto* view = new QWebEngineView(frame);
    view->setObjectName(QStringLiteral("LinkPreview"));
    box->addWidget(view);
    // A blank page first, so an unreachable address never shows the previous one.
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    const QUrl target = linkUrl(m_edit->text());
    if (!target.isEmpty())
        view->setUrl(target);
    frame->resize(qMax(width(), 200), qMax(300, 200));
    // The pop-up is placed just under the control, in global coordinates.
    frame->move(mapToGlobal(QPoint(0, height())));
    m_preview = frame;
    frame->show();
}

bool DBLinkEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The double-click is consumed after opening the text as a plain link, so the line edit does
    // not handle it.
    if (watched == m_edit && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT linkActivated(m_edit->text());
        (void)activateLink(m_edit->text(), false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- DBHyperlinkEdit

DBHyperlinkEdit::DBHyperlinkEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    applyLinkLook(this);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    connect(m_link, &FieldDataLink::refresh, this, &DBHyperlinkEdit::showValue);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        (void)m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
    });
}

void DBHyperlinkEdit::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBHyperlinkEdit::showValue()
{
    const QVariant v = m_link->value();
    const QString text = v.isNull() ? QString() : v.toString();
    if (text != QLineEdit::text())
        setText(text);
}

Status DBHyperlinkEdit::activate()
{
    Status s = activateLink(text(), true);
    if (!s)
        Q_EMIT activationFailed(s.error());
    return s;
}

// A click on an unfocused link follows it; once the control has the focus, clicks
// place the cursor so the address can be edited.
void DBHyperlinkEdit::mousePressEvent(QMouseEvent* event)
{
    // Whether a click follows the link is decided at press time: only a left click on an
    // unfocused, non-empty control.
    m_clickActivates = !hasFocus() && event->button() == Qt::LeftButton && !text().isEmpty();
    QLineEdit::mousePressEvent(event);
}

void DBHyperlinkEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // This runs after the base release, so a drag that selected text does not follow the link.
    if (m_clickActivates && !hasSelectedText())
        (void)activate();
    m_clickActivates = false;
}

void DBHyperlinkEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click always activates the link, whether or not the control had the focus.
    QLineEdit::mouseDoubleClickEvent(event);
    (void)activate();
}

} // namespace velmora::forms
