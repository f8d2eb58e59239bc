#pragma once
// Keyboard and mouse conventions of the whole program, applied to every event before
// it reaches a window:
//  - the wheel over a list or grid moves its focused row, one row per notch;
//  - F1 opens the help, F7 checks the spelling of the focused editor;
//  - Enter moves to the next field like Tab in data editors and other windows, except in
//    buttons, multi-line editors, web views, lists, pop-ups and any widget (or window)
//    marked keepsEnter(); in a file dialog and in a dialog with a default button (other
//    than a record editor) Enter acts.

#include <QObject>

#include <functional>

class QWidget;

namespace velmora {

class InputConventions : public QObject {
    Q_OBJECT
public:
    InputConventions(std::function<void()> help, std::function<void(QWidget*)> spellCheck, QObject* parent = nullptr);

    // Marks a widget and everything inside it as receiving Enter itself.
    static void keepsEnter(QWidget* widget);
    // Whether Enter in `focus` stays Enter (the exceptions and dialogs above).
    static bool entersItself(const QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_help;
    std::function<void(QWidget*)> m_spellCheck;
    int m_wheelRemainder = 0;
};

} // namespace velmora
