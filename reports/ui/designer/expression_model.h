#pragma once
// What the expression editor offers: the datasets a template can read (frxDBDataset1..k,
// frxQR1..frxQR8 and the template's own queries) with the fields known for each, the
// built-in functions of the script host and the report's variables; and the text that
// choosing one of them inserts.

#include "reports/report_template.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::reports::ui {

struct DatasetFields {
    QString name;
    QStringList fields;
};

// The fields the template already reads from each dataset (texts, conditions, pictures,
// charts, query parameters), merged with `known` (fields of the datasets a caller
// passes, such as the settings record). frxDBDataset1..3 and frxQR1..8 are always
// listed; a higher frxDBDataset<n> when the template or `known` uses it.
std::vector<DatasetFields> templateDatasets(const ReportTemplate& report, const std::vector<DatasetFields>& known = {});

// frxDBDataset1."Campo": the form the engine reads in every expression.
QString fieldExpression(const QString& dataset, const QString& field);
// The same between brackets, for the content of a text: [frxDBDataset1."Campo"].
QString fieldInText(const QString& dataset, const QString& field);

struct FunctionInfo {
    QString name;
    QString declaration; // the Pascal heading, for the tooltip
};

// The built-in functions of the script host and the report's own (IIF, Nz, MoneyText,
// MoneyTotalText, FormatIBAN and the aggregates), sorted by name.
std::vector<FunctionInfo> reportFunctions();

// Page#, TotalPages#, Line#, Date, Time.
QStringList reportVariables();

} // namespace velmora::reports::ui
