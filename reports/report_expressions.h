#pragma once
// The expressions of templates. A text holds literal parts and expressions between
// square brackets: "Factura [frxDBDataset2."ID_INGRESOS"]", "[Page#] / [TotalPages#]",
// "[SUM(<frxDBDataset3."Importe">, MasterData2)]". An expression is script code (the
// Pascal of our script host) extended with:
//  - dataset fields, <frxDBDataset1."Nombre"> or frxDBDataset1."Nombre" (also without
//    the quotes when the name is a plain identifier);
//  - Page#, TotalPages#, Line# (also between < >);
//  - aggregates SUM, COUNT, MIN, MAX, AVG over a data band: SUM(<expr>, BandName),
//    COUNT(BandName); without a band they run over the data band the text belongs to.
// translateExpression rewrites these into variables of the script program that the
// engine fills before evaluating.

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::reports {

struct TextPart {
    bool isExpression = false;
    QString text; // the literal, or the expression without its brackets
};

// Splits at top-level [ ] pairs; quotes inside an expression may hold brackets. An
// opening bracket without its closing one is kept as literal text.
std::vector<TextPart> splitText(const QString& text);
bool hasExpressions(const QString& text);

enum class AggregateKind { Sum, Count, Min, Max, Avg };

struct FieldRef {
    QString dataset; // as written
    QString field;
    QString variable;
};

struct AggregateRef {
    AggregateKind kind = AggregateKind::Sum;
    QString argument;  // the expression aggregated (empty for COUNT of records)
    QString band;      // empty: the band of the text
    QString variable;
};

struct TranslatedExpression {
    QString pascal;
    std::vector<FieldRef> fields;
    std::vector<AggregateRef> aggregates;
    bool usesPage = false;
    bool usesTotalPages = false;
    bool usesLine = false;
};

// Names the translation must know: which identifiers are datasets and which bands
// (MIN and MAX are aggregates only when they name a band or read a field, since the
// script library has Min(a, b) and Max(a, b) too). `nextId` numbers the variables.
struct ExpressionContext {
    QStringList datasets; // lower case
    QStringList bands;    // lower case
    int* nextId = nullptr;
};

TranslatedExpression translateExpression(const QString& expression, const ExpressionContext& context);

// The dataset names every template sees: frxDBDataset1..k, then frxQR1..frxQR8.
bool isReportDatasetName(const QString& name);

} // namespace velmora::reports
