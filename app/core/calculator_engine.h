#pragma once
// The calculator window's arithmetic: a desk calculator with immediate execution
// (2 + 3 × 4 = 20, as on the keypad calculators people know), percent, square root,
// reciprocal, sign change and correction keys.

#include <QChar>
#include <QString>

namespace velmora {

class CalculatorEngine {
public:
    explicit CalculatorEngine(QChar decimalPoint = u'.') : m_point(decimalPoint) {}

    // One key: "0".."9", the decimal point, "+", "-", "*", "/", "=", "%", "sqrt", "1/x",
    // "+/-", "C" (all clear), "CE" (clear entry), "Back". Unknown keys are ignored.
    void press(const QString& key);
    // Several one-character keys in a row ("12+7=").
    void type(const QString& keys);

    QString display() const { return m_error ? QStringLiteral("Error") : m_entry; }
    bool hasError() const { return m_error; }
    double value() const;

private:
    void applyPending();
    void setValue(double v);
    QString format(double v) const;

    QChar m_point;
    QString m_entry = QStringLiteral("0");
    double m_accumulator = 0;
    QChar m_pending;          // operator waiting for its second operand
    bool m_newEntry = true;   // the next digit starts a new number
    bool m_error = false;
    double m_lastOperand = 0; // "=" pressed again repeats the last operation
    QChar m_lastOperator;
};

} // namespace velmora
