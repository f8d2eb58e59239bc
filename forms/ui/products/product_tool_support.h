#pragma once
// What the two product tools share: the box a percentage is typed in, and bringing
// the windows that show products up to date after a tool changed them.

#include "data/result.h"

#include <QLineEdit>

#include <optional>

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

// A percentage typed the Spanish way ("2,5"; "2.5" and a "%" are taken too), shown as
// "#0.## %" when `withSign`, as a bare number otherwise.
class PercentEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PercentEdit(bool withSign, QWidget* parent = nullptr);

    // The number typed; nullopt for an empty box; an Error for anything else.
    Result<std::optional<double>> value() const;
    void setValue(std::optional<double> value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_withSign;
};

// The products changed behind the windows' back: the shared products list and every
// open products list window read them again. Errors reach the user.
void refreshProductViews(DataModuleMain& dm, QWidget* parent);

} // namespace velmora::forms
