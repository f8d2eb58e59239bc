#include "app/ui/input_conventions.h"

#include "forms/ui/qdbform.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {

namespace {

const char* const kKeepsEnter = "velmoraKeepsEnter";

QAbstractItemView* itemViewOf(QObject* watched)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return nullptr;
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        return view;
    if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget()); view && view->viewport() == w)
        return view;
    return nullptr;
}

// Enter as Tab belongs to data editors. A dialog that offers a default button (the
// search, a question, a password) presses it on Enter, and a file dialog takes the typed
// name; a record editor is a data editor except while it shows a record for deletion.
bool enterActsIn(const QWidget* window)
{
    if (auto* editor = qobject_cast<const forms::TQDBForm*>(window))
        return !editor->entersAsTab();
    if (qobject_cast<const QFileDialog*>(window))
        return true;
    if (!qobject_cast<const QDialog*>(window))
        return false;
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const QPushButton* b) { return b->isDefault() && b->isVisible() && b->isEnabled(); });
}

} // namespace

InputConventions::InputConventions(std::function<void()> help, std::function<void(QWidget*)> spellCheck, QObject* parent)
    : QObject(parent), m_help(std::move(help)), m_spellCheck(std::move(spellCheck))
{
}

void InputConventions::keepsEnter(QWidget* widget) { widget->setProperty(kKeepsEnter, true); }

bool InputConventions::entersItself(const QWidget* focus)
{
    if (!focus)
        return true;
    if (qobject_cast<const QAbstractButton*>(focus) || qobject_cast<const QAbstractItemView*>(focus))
        return true;
    if (focus->window() && focus->window()->windowType() == Qt::Popup)
        return true;
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
            return true;
        if (w->inherits("QWebEngineView") || w->property(kKeepsEnter).toBool())
            return true;
    }
    return enterActsIn(focus->window());
}

bool InputConventions::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QAbstractItemView* view = itemViewOf(watched);
        if (!view || wheel->modifiers() != Qt::NoModifier || !view->isEnabled())
            break;
        // One row per notch (120 eighths of a degree); touchpads send small steps.
        m_wheelRemainder += wheel->angleDelta().y();
        while (std::abs(m_wheelRemainder) >= 120) {
            const bool up = m_wheelRemainder > 0;
            m_wheelRemainder += up ? -120 : 120;
            QKeyEvent key(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &key);
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handle each key once, where it is delivered first: the focused widget (or the
        // window when nothing has the focus).
        QWidget* focus = QApplication::focusWidget();
        if (watched != (focus ? static_cast<QObject*>(focus) : QApplication::activeWindow()))
            break;
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            if (m_help)
                m_help();
            return true;
        }
        if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier) {
            if (m_spellCheck && focus)
                m_spellCheck(focus);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focus && !entersItself(focus)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &tab);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
