#pragma once
// "Calculadora": a fixed-size window with a read-only display over a keypad. Keys and
// the numeric keypad of the keyboard work as the buttons do; Ctrl+C copies the result.

#include "app/core/calculator_engine.h"

#include <QDialog>

class QLineEdit;

namespace velmora {

class CalculatorWindow : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorWindow(QWidget* parent = nullptr);
    QString display() const;
    void press(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CalculatorEngine m_engine;
    QLineEdit* m_display = nullptr;
};

} // namespace velmora
