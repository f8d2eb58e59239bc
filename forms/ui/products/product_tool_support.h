#pragma once
// What the two product tools share: the box a percentage is typed in, their buttons,
// and running them: confirmation, the change, and the windows that show products
// brought up to date.

#include "data/result.h"

#include <QLineEdit>

#include <functional>
#include <optional>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace velmora {
class DataModuleMain;
class Database;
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
    // The number, or nullopt after telling the user what is wrong and putting the
    // cursor in the box.
    std::optional<std::optional<double>> checkedValue(DataModuleMain& dm);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_withSign;
};

// The buttons of a tool, right-aligned below its fields: `caption` (the default
// button, "ButtonActualizar") runs it, "Cancelar" closes the window.
QPushButton* addToolButtons(QDialog* tool, QBoxLayout* layout, const QString& caption);

// Runs a product tool once its fields are read: asks `confirmation` (anything but Yes
// stops), runs `change` with the company's money decimals, brings the windows that
// show products up to date and closes the tool with OK. An error is shown and the
// tool stays open; nothing has changed then (the tools run in one transaction).
void runProductTool(DataModuleMain& dm, QDialog* tool, const QString& confirmation,
                    const std::function<Status(Database& db, int decimals)>& change);

} // namespace velmora::forms
