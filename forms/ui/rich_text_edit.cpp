/*
 * Binds a QTextEdit to one field of a DataSource: the edit reloads when the source reports a
 * change to that field or a new data set, and writes back on focus loss only if the document was
 * modified. Values are stored as RTF written from the document, or as plain text in plain mode;
 * setValue accepts either form. m_loading keeps selection reports quiet while text is replaced,
 * and m_writing stops the edit's own write from reloading it through dataChanged. The edit also
 * remembers the last mouse point in window coordinates. DBRichEditPopup hosts a DBRichEdit in a
 * drop-down frame opened from a read-only box and posts the value whenever that frame hides.
 */
#include "forms/ui/rich_text_edit.h"

#include "forms/data_source.h"
#include "forms/ui/rich_text_toolbar.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::forms {

DBRichEdit::DBRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // Cursor moves without a selection also reach onSelectionChanged.
    connect(this, &QTextEdit::selectionChanged, this, &DBRichEdit::onSelectionChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &DBRichEdit::onSelectionChanged);
}

void DBRichEdit::setDataSource(DataSource* source)
{
    // Same source: no reconnection and no reload.
    if (m_source == source)
        return;
    // Old connections are dropped so a previous source can no longer reload this edit.
    disconnect(m_dataLink);
    disconnect(m_setLink);
    m_source = source;
    if (source) {
        m_dataLink = connect(source, &DataSource::dataChanged, this, [this](recordset::Field* changed) {
            // Set by postToField while it writes the field; without it the edit's own write would
            // reload the document and reset its cursor and modified flag.
            if (m_writing)
                return;
            // A null field means the whole record changed.
            if (!changed || changed == field())
                loadFromField();
        });
        m_setLink = connect(source, &DataSource::dataSetChanged, this, [this] { loadFromField(); });
    }
    // Runs even for a null source, which empties the edit and leaves it editable.
    loadFromField();
}

void DBRichEdit::setDataField(const QString& name)
{
    m_fieldName = name;
    loadFromField();
}

void DBRichEdit::setPlainMode(bool on)
{
    m_plainMode = on;
    setAcceptRichText(!on);
    // Turning plain mode on flattens the current content and loses its formatting; turning it off
    // does not bring formatting back.
    if (on) {
        const QString text = toPlainText();
        m_loading = true;
        setPlainText(text);
        m_loading = false;
    }
}

void DBRichEdit::setDefaultCharFormat(const QTextCharFormat& format)
{
    m_defaultFormat = format;
    // Applied only to an empty document, so existing text keeps its formatting.
    if (document()->isEmpty() && !m_plainMode) {
        m_loading = true;
        setCurrentCharFormat(format);
        m_loading = false;
    }
}

recordset::Field* DBRichEdit::field() const
{
    // Null for no source, a disabled source, no field name, an inactive set or an unknown field;
    // every caller treats null as nothing bound.
    if (!m_source || !m_source->enabled() || m_fieldName.isEmpty())
        return nullptr;
    recordset::RecordSet* set = m_source->dataSet();
    if (!set || !set->active())
        return nullptr;
    return set->findField(m_fieldName);
}

QString DBRichEdit::value() const
{
    const QTextDocument* doc = document();
    // An empty document gives an empty string, which postToField turns into clearing the field.
    if (doc->isEmpty() && doc->blockCount() <= 1)
        return {};
    if (m_plainMode)
        return doc->toPlainText();
    // The RTF bytes become a QString one byte per character.
    return QString::fromLatin1(richtext::writeRtf(*doc));
}

Status DBRichEdit::setValue(const QString& value)
{
    m_loading = true;
    Status status;
    // Text that is not RTF is loaded as plain text, even outside plain mode.
    if (richtext::looksLikeRtf(value)) {
        QTextDocument* doc = document();
        // Disabling undo clears the undo stack, so the loaded content is not an undoable step.
        doc->setUndoRedoEnabled(false);
        status = richtext::readRtf(value, *doc);
        if (m_plainMode) {
            const QString text = doc->toPlainText();
            doc->setPlainText(text);
        }
        doc->setUndoRedoEnabled(true);
    } else {
        setPlainText(value);
    }
    moveCursor(QTextCursor::Start);  // a new value is read from its start
    if (document()->isEmpty() && !m_plainMode && m_defaultFormat.isValid())
        setCurrentCharFormat(m_defaultFormat);
    // A freshly loaded value counts as unmodified, so focus loss does not write it straight back.
    document()->setModified(false);
    m_loading = false;
    return status;
}

void DBRichEdit::loadFromField()
{
    recordset::Field* f = field();
    const Status status = setValue(f ? f->asString() : QString());
    // Read-only follows the field; with no field the edit stays editable.
    setReadOnly(f && f->readOnly());
    if (!status.ok())
        Q_EMIT valueError(status.error());
}

Status DBRichEdit::postToField()
{
    if (!document()->isModified())
        return Status::success();
    recordset::Field* f = field();
    if (!f)
        return Status::success();
    recordset::RecordSet* set = f->dataSet();
    m_writing = true;
    Status status;
    // A browsing set is put into edit first; a set already editing or inserting is written
    // directly.
    if (set->state() == recordset::DataSetState::Browse)
        status = set->edit();
    if (status.ok()) {
        const QString v = value();
        // Empty content clears the field rather than storing an empty string.
        status = v.isEmpty() ? f->clear() : f->setAsString(v);
    }
    m_writing = false;
    // On failure the document stays modified, so the next focus loss tries again.
    if (!status.ok()) {
        Q_EMIT valueError(status.error());
        return status;
    }
    document()->setModified(false);
    return status;
}

QPoint DBRichEdit::lastMousePosition() const
{
    if (m_mouseKnown)
        return m_mouse;
    // No mouse yet (selection made with the keyboard): the cursor's place.
    return viewport()->mapTo(window(), cursorRect().bottomLeft());
}

void DBRichEdit::rememberMouse(const QPoint& pos)
{
    m_mouse = viewport()->mapTo(window(), pos);
    m_mouseKnown = true;
}

void DBRichEdit::mousePressEvent(QMouseEvent* event)
{
    rememberMouse(event->position().toPoint());
    QTextEdit::mousePressEvent(event);
}

void DBRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    rememberMouse(event->position().toPoint());
    QTextEdit::mouseMoveEvent(event);
}

void DBRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    rememberMouse(event->position().toPoint());
    QTextEdit::mouseReleaseEvent(event);
}

void DBRichEdit::keyPressEvent(QKeyEvent* event)
{
    // Any key makes the keyboard the last input, so lastMousePosition falls back to the cursor.
    m_mouseKnown = false;
    QTextEdit::keyPressEvent(event);
}

void DBRichEdit::insertFromMimeData(const QMimeData* source)
{
    // In plain mode only the text part of a paste or drop is inserted.
    if (m_plainMode && source) {
        insertPlainText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void DBRichEdit::onSelectionChanged()
{
    if (m_loading || m_plainMode || !m_usesToolbar)
        return;
    TFormQHelpers::instance()->selectionChanged(this);
}

void DBRichEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // Focus taken by the toolbar (its font and size boxes) is still this edit's.
    QWidget* now = QApplication::focusWidget();
    TFormQHelpers* helpers = TFormQHelpers::existingInstance();
    // Focus moving into the helper widget (the toolbar) keeps the edit active and unposted.
    if (helpers && now && helpers->isAncestorOf(now))
        return;
    if (helpers && helpers->richEdit() == this)
        helpers->leave(this);
    (void)postToField();
}

// ---- drop-down variant

DBRichEditPopup::DBRichEditPopup(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_box = new QLineEdit(this);
    m_box->setReadOnly(true);  // the closed box shows no text
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_box, 1);
    layout->addWidget(m_button);
    // Focusing the widget focuses the box.
    setFocusProxy(m_box);

    // A Qt::Popup frame closes on a click outside it, and every close reaches the Hide branch of
    // eventFilter.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    m_edit = new DBRichEdit(m_popup);
    popupLayout->addWidget(m_edit);
    m_popup->installEventFilter(this);
    m_box->installEventFilter(this);

    // The button toggles the drop-down.
    connect(m_button, &QToolButton::clicked, this, [this] { isPopupVisible() ? hidePopup() : showPopup(); });
}

void DBRichEditPopup::setDataSource(DataSource* source) { m_edit->setDataSource(source); }
void DBRichEditPopup::setDataField(const QString& name) { m_edit->setDataField(name); }

void DBRichEditPopup::showPopup()
{
    // Below the box as any drop-down, then moved up by the box's height so that it
    // covers it; kept on the screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    // The result equals the box's own top-left: a box at global y 300 with height 22 gives 322,
    // then 300.
    at.ry() -= height();
    m_popup->resize(kDropDownWidth, kDropDownHeight);
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Clamped so the whole frame fits; a point too far right or down is pulled back until the
        // frame's far edge meets the screen area.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - kDropDownWidth)));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - kDropDownHeight)));
    }
    m_popup->move(at);
    m_popup->show();
    m_edit->setFocus(Qt::PopupFocusReason);
}

void DBRichEditPopup::hidePopup() { m_popup->hide(); }

bool DBRichEditPopup::isPopupVisible() const { return m_popup->isVisible(); }

bool DBRichEditPopup::eventFilter(QObject* watched, QEvent* event)
{
    // Any hide (button, outside click, Escape) posts the value, after the helper leaves this edit.
    if (watched == m_popup && event->type() == QEvent::Hide) {
        if (TFormQHelpers* helpers = TFormQHelpers::existingInstance(); helpers && helpers->richEdit() == m_edit)
            helpers->leave(m_edit);
        (void)m_edit->postToField();
    } else if (watched == m_box && event->type() == QEvent::MouseButtonDblClick) {
        showPopup();
        return true;
    } else if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Down or F4 opens the drop-down, and the key is consumed.
        if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4) {
            showPopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::forms
