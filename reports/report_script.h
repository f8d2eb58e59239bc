#pragma once
// Evaluation of a template's expressions by our script host. Every expression of the
// template becomes one function of a single script program ("__e<n>"), compiled once
// per build; dataset fields, aggregates and page numbers are host variables the
// engine fills before it calls the function. Templates therefore reach every built-in
// function of the script host, and IIF, Nz, FormatIBAN, MoneyText and MoneyTotalText besides.

#include "data/result.h"
#include "reports/report_expressions.h"
#include "reports/report_template.h"
#include "script/qscript.h"
#include "script/value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace velmora::recordset {
class RecordSet;
class Field;
enum class FieldKind;
} // namespace velmora::recordset

namespace velmora::reports {

// The company's money decimals (configuracion.DecimalesMoneda / DecimalesTotalMoneda).
struct MoneyDecimals {
    int money = 2;
    int total = 2;
};

class ReportScript {
public:
    ReportScript(QHash<QString, recordset::RecordSet*> datasets, QStringList bandNames, MoneyDecimals decimals);
    ~ReportScript();

    // Registers an expression (without brackets); the id is what evaluate() takes.
    int add(const QString& expression);
    const TranslatedExpression& translated(int id) const { return m_exprs[size_t(id)]; }
    int count() const { return int(m_exprs.size()); }

    // Compiles every registered expression. An error names the failing expression.
    Status compile();

    Result<script::Value> evaluate(int id);

    void setPage(int page, int totalPages);
    void setLine(int line);
    void setAggregate(const QString& variable, const script::Value& value);

    recordset::RecordSet* dataset(const QString& name) const { return m_datasets.value(name.toLower()); }
    // Binds a dataset name given at construction (a template query opened later).
    void bindDataset(const QString& name, recordset::RecordSet* set) { m_datasets.insert(name.toLower(), set); }
    const QHash<QString, recordset::RecordSet*>& datasets() const { return m_datasets; }

    // A value as the object shows it: its display format, money decimals, hide-zero.
    QString text(const script::Value& value, const ReportObject& object) const;
    QString text(const script::Value& value) const;
    double toNumber(const script::Value& value) const;
    bool toBool(const script::Value& value) const;
    const MoneyDecimals& decimals() const { return m_decimals; }

private:
    QString programText(int only) const;
    Result<script::Value> fieldValue(const FieldRef& ref);

    QHash<QString, recordset::RecordSet*> m_datasets;
    QStringList m_bands;
    MoneyDecimals m_decimals;
    std::vector<TranslatedExpression> m_exprs;
    int m_nextId = 0;
    std::unique_ptr<script::TQScript> m_host;
    bool m_compiled = false;
    QHash<QString, recordset::Field*> m_fieldCache; // variable -> field
};

// A field's value as a script value (dates as TDateTime, blobs as null).
script::Value valueFromVariant(const QVariant& v);

// What an empty (null) field reads as in an expression: the empty value of its column's
// type, '' for texts, 0 for numbers and False for Yes/No, so that a template tests an
// empty text against '' and adds an empty amount as 0, as templates written for the
// Windows edition expect. Dates, pictures and detail lines stay Null (VarIsNull tells
// an empty date).
script::Value emptyValueOf(recordset::FieldKind kind);

} // namespace velmora::reports
