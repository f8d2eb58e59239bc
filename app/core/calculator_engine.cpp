/*
 * Implements a keypad calculator as a state machine driven by press(), one key at a time. Digit,
 * point, sign and correction keys edit the text entry m_entry. Operator and "=" keys fold the
 * entry into m_accumulator through applyPending(), and the result is written back as text by
 * setValue() and format(). The entry always holds the user's decimal point, and value() converts
 * it back for arithmetic. The error flag freezes every key except "C"; it is set by division by
 * zero, a non-finite result, the root of a negative number or 1/x of zero.
 */
#include "app/core/calculator_engine.h"

#include <cmath>

namespace velmora {

// The entry may hold the locale's point, for example ',', so it is swapped for '.' before parsing:
// "3,5" reads as 3.5.
double CalculatorEngine::value() const
{
    QString t = m_entry;
    t.replace(m_point, QLatin1Char('.'));
    return t.toDouble();
}

QString CalculatorEngine::format(double v) const
{
    // The comparison is also true for -0.0; assigning 0 stores positive zero so the text never
    // shows a minus sign before 0.
    if (v == 0)
        v = 0; // no "-0"
    // Uses 15 significant digits; when that text comes out in exponent form it is redone with 12
    // digits. The '.' is then replaced by the user's point.
    QString t = QString::number(v, 'g', 15);
    if (t.contains(QLatin1Char('e')))
        t = QString::number(v, 'g', 12);
    t.replace(QLatin1Char('.'), m_point);
    return t;
}

void CalculatorEngine::setValue(double v)
{
    // An infinite or NaN result, such as an overflowing product, sets the error flag and leaves
    // the entry as it was.
    if (!std::isfinite(v)) {
        m_error = true;
        return;
    }
    m_entry = format(v);
}

// Computes accumulator, pending operator, entry. With no pending operator the default branch
// passes the entry through. Trace of 2 + 3 * 4 =: "+" stores 2; "*" computes 2+3 = 5; "=" computes
// 5*4 = 20. The operand and operator are kept so "=" can repeat them.
void CalculatorEngine::applyPending()
{
    const double rhs = value();
    double r = rhs;
    switch (m_pending.unicode()) {
    case u'+': r = m_accumulator + rhs; break;
    case u'-': r = m_accumulator - rhs; break;
    case u'*': r = m_accumulator * rhs; break;
    case u'/':
        // A zero divisor sets the error flag and returns before anything else changes.
        if (rhs == 0) {
            m_error = true;
            return;
        }
        r = m_accumulator / rhs;
        break;
    default: break;
    }
    m_lastOperand = rhs;
    m_lastOperator = m_pending;
    setValue(r);
    m_accumulator = r;
}

void CalculatorEngine::press(const QString& key)
{
    // Rebuilds the engine with the same decimal point, which resets every other field.
    if (key == u"C") {
        *this = CalculatorEngine(m_point);
        return;
    }
    if (m_error)
        return; // only C leaves the error state
    if (key.size() == 1 && key[0].isDigit()) {
        // A digit replaces the entry after an operator or a lone "0". Otherwise it is appended
        // while the entry has fewer than 16 characters; a sign or point counts toward that limit.
        if (m_newEntry || m_entry == u"0")
            m_entry = key;
        else if (m_entry.size() < 16)
            m_entry += key;
        m_newEntry = false;
    } else if (key == QString(m_point) || key == u"." || key == u",") {
        if (m_newEntry) {
            m_entry = QStringLiteral("0") + m_point;
            m_newEntry = false;
        } else if (!m_entry.contains(m_point)) {
            m_entry += m_point;
        }
    } else if (key == u"+" || key == u"-" || key == u"*" || key == u"/") {
        // The pending operation is computed only if a number was typed since it was set, so
        // pressing "+" then "-" just replaces the operator. With no operator pending, the entry
        // becomes the first operand.
        if (!m_pending.isNull() && !m_newEntry)
            applyPending();
        else if (m_pending.isNull())
            m_accumulator = value();
        m_pending = key[0];
        m_newEntry = true;
    } else if (key == u"=") {
        if (!m_pending.isNull()) {
            applyPending();
            m_pending = QChar();
        } else if (!m_lastOperator.isNull()) {
            m_accumulator = value();
            m_pending = m_lastOperator;
            const double operand = m_lastOperand;
            setValue(operand);
            applyPending();
            m_pending = QChar();
        }
        m_newEntry = true;
    } else if (key == u"%") {
        // 200 + 10 % gives 200 + 20: the percentage of the first operand.
        setValue(m_pending.isNull() ? value() / 100.0 : m_accumulator * value() / 100.0);
        m_newEntry = true;
    } else if (key == u"sqrt") {
        if (value() < 0)
            m_error = true;
        else
            setValue(std::sqrt(value()));
        m_newEntry = true;
    } else if (key == u"1/x") {
        if (value() == 0)
            m_error = true;
        else
            setValue(1.0 / value());
        m_newEntry = true;
    } else if (key == u"+/-") {
        // The sign is toggled on the text itself; "0" is left unsigned.
        if (m_entry != u"0")
            m_entry = m_entry.startsWith(u'-') ? m_entry.mid(1) : QStringLiteral("-") + m_entry;
    } else if (key == u"CE") {
        m_entry = QStringLiteral("0");
        m_newEntry = true;
    } else if (key == u"Back") {
        // Only a number being typed is shortened; after a result or operator the key does nothing.
        // Chopping "-5" leaves "-", which becomes "0".
        if (!m_newEntry) {
            m_entry.chop(1);
            if (m_entry.isEmpty() || m_entry == u"-")
                m_entry = QStringLiteral("0");
        }
    }
}

void CalculatorEngine::type(const QString& keys)
{
    // Each character is pressed as its own key, so "12+7=" shows 19. Multi-character keys such as
    // "sqrt" or "CE" cannot be sent this way.
    for (QChar c : keys)
        press(QString(c));
}

} // namespace velmora
