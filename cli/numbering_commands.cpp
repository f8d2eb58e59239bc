// velmora-cli commands that need no company: next key of a text, IBAN and SEPA
// routines, text cleaning for bank files, decimal rounding.

#include "cli/command.h"

#include "data/banking/bank_text.h"
#include "data/banking/decimal_round.h"
#include "data/banking/iban.h"
#include "data/banking/tax_id.h"
#include "data/numbering/next_index.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace velmora::cli {
namespace {

// Prints a successful result on its own line and returns 0; otherwise the error message goes
// through io.fail.
int printOr(const Io& io, const Result<QString>& r)
{
    if (!r)
        return io.fail(r.error().message());
    io.out << r.value() << "\n";
    return 0;
}

// The value is overwritten even when parsing fails, so callers must trust only the returned flag.
bool readInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Shortest text that reads back as the same double ("2.68", "-3", "1e+20").
QString numberText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The comparison is also true for -0.0, and assigning 0 turns it into +0, which prints as "0".
    if (v == 0)
        v = 0; // no "-0"
    // FloatingPointShortest picks the fewest digits that read back as the same double, so 2.68
    // prints as "2.68" rather than "2.6800000000000002".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

const CommandRegistration nextIndex{{
    QStringLiteral("next-index"), QStringLiteral("CURRENT [DIGITS]"),
    [](const QStringList& args, const Io& io) {
        if (args.size() < 1 || args.size() > 2)
            return io.fail(QStringLiteral("usage: next-index CURRENT [DIGITS]"));
        // Without DIGITS the string form is used; with it, DIGITS must parse and be at least 0, so
        // "-1" and "x" are both refused.
        if (args.size() == 1)
            return printOr(io, qGetNextStringIndex(args[0]));
        int digits = 0;
        if (!readInt(args[1], digits) || digits < 0)
            return io.fail(QStringLiteral("DIGITS must be a whole number >= 0: %1").arg(args[1]));
        return printOr(io, qGetNextIndex(args[0], digits));
    }}};

const CommandRegistration bankValidate{{
    QStringLiteral("bank validate"), QStringLiteral("IBAN"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1)
            return io.fail(QStringLiteral("usage: bank validate IBAN"));
        // An error result, for example input that cannot be read as an IBAN, is reported as a
        // failure. It is kept apart from a well-formed IBAN that is simply invalid, which prints
        // as a normal boolean answer.
        Result<bool> valid = qValidateIBAN(args[0]);
        if (!valid)
            return io.fail(valid.error().message());
        io.out << boolText(valid.value()) << "\n";
        return 0;
    }}};

const CommandRegistration bankValidateNif{{
    QStringLiteral("bank validate-nif"), QStringLiteral("NIF"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1)
            return io.fail(QStringLiteral("usage: bank validate-nif NIF"));
        // The NIF check returns a plain bool, so this command has no error path beyond the
        // argument count.
        io.out << boolText(qValidateNIF(args[0])) << "\n";
        return 0;
    }}};

const CommandRegistration bankSepaIban{{
    QStringLiteral("bank sepa-iban"), QStringLiteral("ACCOUNT COUNTRY"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: bank sepa-iban ACCOUNT COUNTRY"));
        return printOr(io, qSEPAIBAN(args[0], args[1]));
    }}};

const CommandRegistration bankCreditorId{{
    QStringLiteral("bank creditor-id"), QStringLiteral("NIF COUNTRY SUFFIX"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 3)
            return io.fail(QStringLiteral("usage: bank creditor-id NIF COUNTRY SUFFIX"));
        return printOr(io, qSEPABIC(args[0], args[1], args[2]));
    }}};

const CommandRegistration bankCleanText{{
    QStringLiteral("bank clean-sepa-text"), QStringLiteral("TEXT"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1)
            return io.fail(QStringLiteral("usage: bank clean-sepa-text TEXT"));
        QString clean = RemoveSpanishChars(args[0]);
        // One result, one line: a line break inside the text would split it.
        clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The carriage return is replaced before the line feed, so "a\r\nb" prints as "a  b", with
        // two spaces.
        io.out << clean << "\n";
        return 0;
    }}};

const CommandRegistration roundCommand{{
    QStringLiteral("round"),
    QStringLiteral("VALUE DIGITS [half-even|half-positive|half-negative|half-down|half-up|floor|ceiling|down|up|none]"),
    [](const QStringList& args, const Io& io) {
        // MODE is optional; with two arguments the rounding below uses the half-up default.
        if (args.size() < 2 || args.size() > 3)
            return io.fail(QStringLiteral("usage: round VALUE DIGITS [MODE]"));
        bool ok = false;
        const double value = args[0].toDouble(&ok); // "." as decimal separator, as in SQL
        if (!ok)
            return io.fail(QStringLiteral("VALUE is not a number: %1").arg(args[0]));
        int digits = 0;
        if (!readInt(args[1], digits))
            return io.fail(QStringLiteral("DIGITS is not a whole number: %1").arg(args[1]));
        RoundMode mode = RoundMode::HalfUp;
        if (args.size() == 3) {
            // An unknown mode name gives no value, and the command fails instead of falling back
            // to the default.
            const std::optional<RoundMode> m = roundModeFromName(args[2]);
            if (!m)
                return io.fail(QStringLiteral("unknown rounding mode: %1").arg(args[2]));
            mode = *m;
        }
        // The rounded value is printed through numberText, so 2.675 rounded to 2 digits prints in
        // its shortest form rather than with trailing noise.
        io.out << numberText(DecimalRoundDbl(value, digits, mode)) << "\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
