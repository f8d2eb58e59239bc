/*
 * Binds three text widgets to a field, each through its own FieldDataLink. A link refresh redraws
 * the widget from the field's value, and user edits write back, with an empty text written as a
 * null value. The line edit and the memo write on every change. The popup variant keeps the text
 * in m_text, edits it in a Qt::Popup frame, and writes only when that frame hides.
 */
#include "forms/ui/db_text_controls.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::forms {

namespace {

// The space QLineEdit keeps at each side of its text.
constexpr int kLineEditHorizontalMargin = 2;

} // namespace

// ---- DBTextEdit

DBTextEdit::DBTextEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::refresh, this, &DBTextEdit::showValue);
    // textEdited fires for user typing but not for setText, so showValue displaying a value never
    // writes it back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        (void)m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
    });
}

void DBTextEdit::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBTextEdit::showValue()
{
    const QVariant v = m_link->value();
    const QString text = v.isNull() ? QString() : v.toString();
    // Comparing first avoids a setText that would move the cursor and drop the selection when the
    // field echoes back the text just typed.
    if (text != QLineEdit::text())
        setText(text);
    // No maximum length here: the line edit would cut a pasted text without a word.
    // The field refuses a text longer than its column and the window says so.
}

void DBTextEdit::setMinimumCharacters(int count)
{
    m_minimumCharacters = count;
    updateMinimumWidth();
}

void DBTextEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateMinimumWidth();
}

void DBTextEdit::updateMinimumWidth()
{
    // A count of zero or below leaves the minimum width as it is.
    if (m_minimumCharacters <= 0)
        return;
    const QFontMetrics fm(font());
    int widest = 0;
    // The widest digit or capital letter sets the width per character. For example, 10 characters
    // with a 9-pixel widest glyph give 90 pixels before margins.
    for (QChar c : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        widest = std::max(widest, fm.horizontalAdvance(c));
    // The text, the edit's own margins and the frame the style draws around it.
    const QMargins text = textMargins() + contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int inner = widest * m_minimumCharacters + text.left() + text.right() + 2 * kLineEditHorizontalMargin;
    // The style adds its frame around the inner size, so the minimum matches the width a line edit
    // with that content needs under the current style.
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, fm.height()), this).width());
}

// ---- DBMemo

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::refresh, this, &DBMemo::showValue);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText. m_showing marks that case, so a value coming
        // from the field is not written straight back.
        if (m_showing)
            return;
        const QString text = toPlainText();
        (void)m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
    });
}

void DBMemo::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBMemo::showValue()
{
    const QVariant v = m_link->value();
    const QString text = v.isNull() ? QString() : v.toString();
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

// ---- DBMemoPopup

namespace {

class PopupFrame : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onHide;

protected:
    void hideEvent(QHideEvent* e) override
    {
        QFrame::hideEvent(e);
        if (onHide)
            onHide();
    }
};

} // namespace

DBMemoPopup::DBMemoPopup(QWidget* parent) : QWidget(parent), m_link(new FieldDataLink(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_line = new QLineEdit(this);
    m_line->setReadOnly(true);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    row->addWidget(m_line, 1);
    row->addWidget(m_button);

    // The frame is a child of the control but a top-level Qt::Popup window. It is deleted with the
    // control and hides when the user clicks outside it.
    auto* frame = new PopupFrame(this, Qt::Popup);
    frame->setFrameShape(QFrame::StyledPanel);
    m_popup = frame;
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    m_editor = new QPlainTextEdit(frame);
    box->addWidget(m_editor);
    frame->onHide = [this] { (void)writeText(); };

    connect(m_button, &QToolButton::clicked, this, &DBMemoPopup::showPopup);
    connect(m_link, &FieldDataLink::refresh, this, &DBMemoPopup::showValue);
}

void DBMemoPopup::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBMemoPopup::showValue()
{
    const QVariant v = m_link->value();
    m_text = v.isNull() ? QString() : v.toString();
    // The line shows only the text before the first newline; a null value shows an empty line.
    m_line->setText(m_text.section(QLatin1Char('\n'), 0, 0));
}

void DBMemoPopup::showPopup()
{
    // The editor starts from the stored text on each opening.
    m_editor->setPlainText(m_text);
    // The frame is at least 200 pixels wide, or as wide as the control when that is wider, and 200
    // high. It is placed just below the control.
    m_popup->resize(qMax(width(), 200), 200);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_editor->setFocus();
}

void DBMemoPopup::closePopup()
{
    m_popup->hide();
}

Status DBMemoPopup::writeText()
{
    const QString text = m_editor->toPlainText();
    // Unchanged text writes nothing, so opening and closing the drop-down without editing leaves
    // the field untouched.
    if (text == m_text)
        return {};
    m_text = text;
    Status s = m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
    m_line->setText(m_text.section(QLatin1Char('\n'), 0, 0));
    return s;
}

Status DBMemoPopup::commitPending()
{
    // A closed drop-down has nothing pending, because its text was handled by writeText when it
    // hid.
    if (!popupVisible())
        return {};
    Status s = writeText();
    // The hide triggered here calls writeText again. It finds the text equal to m_text and writes
    // nothing, so the returned status is the one from the write above.
    closePopup();
    return s;
}

bool DBMemoPopup::popupVisible() const
{
    return m_popup->isVisible();
}

} // namespace velmora::forms
