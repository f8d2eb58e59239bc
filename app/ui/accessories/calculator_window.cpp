/*
 * A keypad calculator window. Buttons and keyboard keys both become key names passed to press(),
 * which hands each one to the CalculatorEngine and then copies the engine's display text into the
 * read-only field. The engine is built with the locale's decimal point. The point button shows
 * that character but still sends ".".
 */
#include "app/ui/accessories/calculator_window.h"

#include "app/ui/input_conventions.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

CalculatorWindow::CalculatorWindow(QWidget* parent)
    : QDialog(parent), m_engine(QLocale().decimalPoint().at(0))
{
    setObjectName(QStringLiteral("FormCalculadora"));
    setAttribute(Qt::WA_DeleteOnClose);
    InputConventions::keepsEnter(this); // Enter is "=" here
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 16);
    layout->setSpacing(8);
    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("EditResultado"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    // Neither the display nor any button takes focus, so key presses reach this window's
    // keyPressEvent and Enter never clicks a focused button.
    m_display->setFocusPolicy(Qt::NoFocus);
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_display->setFont(big);
    m_display->setMinimumHeight(44);
    layout->addWidget(m_display);

    const QString point = QString(QLocale().decimalPoint().at(0));
    // Each key has a grid cell and a span. For example, "=" covers rows 3 and 4 of column 4, and
    // "0" covers columns 0 and 1 of row 4. The label is what shows; the key is the name sent to
    // press().
    struct Key { const char* label; const char* key; int row, col, rows = 1, cols = 1; };
    const Key keys[] = {
        {"C", "C", 0, 0},      {"CE", "CE", 0, 1},   {"⌫", "Back", 0, 2}, {"÷", "/", 0, 3},   {"√", "sqrt", 0, 4},
        {"7", "7", 1, 0},      {"8", "8", 1, 1},     {"9", "9", 1, 2},    {"×", "*", 1, 3},   {"%", "%", 1, 4},
        {"4", "4", 2, 0},      {"5", "5", 2, 1},     {"6", "6", 2, 2},    {"−", "-", 2, 3},   {"1/x", "1/x", 2, 4},
        {"1", "1", 3, 0},      {"2", "2", 3, 1},     {"3", "3", 3, 2},    {"+", "+", 3, 3},   {"=", "=", 3, 4, 2, 1},
        {"0", "0", 4, 0, 1, 2}, {".", ".", 4, 2},    {"±", "+/-", 4, 3},
    };
    auto* pad = new QGridLayout;
    pad->setSpacing(4);
    for (const Key& k : keys) {
        const QString label = QString::fromUtf8(k.label) == u"." ? point : QString::fromUtf8(k.label);
        auto* b = new QPushButton(label, this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(48, 38);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        const QString key = QString::fromLatin1(k.key);
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
        pad->addWidget(b, k.row, k.col, k.rows, k.cols);
    }
    layout->addLayout(pad);
    m_display->setText(m_engine.display());
    // The window is fixed to the size the finished layout asks for, so this must come after every
    // widget is added.
    setFixedSize(sizeHint());
}

QString CalculatorWindow::display() const { return m_display->text(); }

void CalculatorWindow::press(const QString& key)
{
    m_engine.press(key);
    m_display->setText(m_engine.display());
}

void CalculatorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_display->text());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press(QStringLiteral("=")); return;
    case Qt::Key_Backspace: press(QStringLiteral("Back")); return;
    case Qt::Key_Delete: press(QStringLiteral("CE")); return;
    // Escape keeps QDialog's own handling, which closes the window.
    case Qt::Key_Escape: QDialog::keyPressEvent(event); return;
    default: break;
    }
    const QString text = event->text();
    // Typed digits, operators, "=", "%" and both "." and "," go to the engine as typed; any other
    // key falls through to QDialog.
    if (text.size() == 1 && QStringLiteral("0123456789+-*/=%.,").contains(text[0])) {
        press(text);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora
