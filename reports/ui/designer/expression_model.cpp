/*
 * Gathers what the expression editor lists. templateDatasets fills a Collector with the caller's
 * known datasets, the fixed names and the template's queries. It then scans every expression in
 * the template with a dataset-dot-field pattern to learn which fields each dataset is read for.
 * Names match without regard to case and keep their first spelling. reportFunctions merges the
 * script host's global functions with the report's own into one sorted entry per name, and the two
 * field helpers build the quoted text that gets inserted.
 */
#include "reports/ui/designer/expression_model.h"

#include "reports/report_expressions.h"
#include "script/environment.h"
#include "script/qscript.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace velmora::reports::ui {
namespace {

// dataset."Field", <dataset."Field">, dataset.Field
const QRegularExpression& fieldPattern()
{
    // Capture 1 is the dataset, capture 2 a quoted field and capture 3 a bare identifier field.
    // Any identifier followed by a dot matches here, so scan decides which matches count.
    static const QRegularExpression re(
        QStringLiteral(R"re(\b((?:frxDBDataset\d+|frxQR\d+|[A-Za-z_][A-Za-z0-9_]*))\s*\.\s*(?:"([^"]+)"|([A-Za-z_][A-Za-z0-9_]*)))re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Accumulates datasets and their fields without duplicates.
struct Collector {
    // Lower-case dataset name -> spelling and its fields in first-seen order.
    std::map<QString, DatasetFields> sets;
    // std::map iterates sorted by key, so this list keeps the lower-case keys in the order they
    // were first seen.
    QStringList order;

    DatasetFields& set(const QString& name)
    {
        // With a lower-case key, FRXDBDATASET1 and frxDBDataset1 share one entry, which keeps the
        // spelling seen first.
        const QString key = name.toLower();
        auto it = sets.find(key);
        if (it == sets.end()) {
            it = sets.emplace(key, DatasetFields{name, {}}).first;
            order << key;
        }
        return it->second;
    }
    void field(const QString& dataset, const QString& field)
    {
        DatasetFields& d = set(dataset);
        // Fields are also compared without case, so a field met again under another spelling is
        // not listed twice.
        for (const QString& f : d.fields)
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                return;
        d.fields << field;
    }
    bool known(const QString& dataset) const { return sets.count(dataset.toLower()) > 0; }

    void scan(const QString& code)
    {
        auto it = fieldPattern().globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString ds = m.captured(1);
            // Text before a dot counts only if that dataset is already registered or
            // isReportDatasetName accepts it; every other match is skipped.
            if (!known(ds) && !isReportDatasetName(ds))
                continue;
            // The quoted capture wins. frxDBDataset1."Nombre" and frxDBDataset1.Nombre both record
            // Nombre.
            field(ds, m.captured(2).isEmpty() ? m.captured(3) : m.captured(2));
        }
    }
};

} // namespace

std::vector<DatasetFields> templateDatasets(const ReportTemplate& report, const std::vector<DatasetFields>& known)
{
    Collector c;
    // Starting at 3 keeps frxDBDataset1..3 listed even when the template uses none of them.
    int highest = 3;
    // Known datasets go in first, so their spelling and field order win. set() registers a known
    // dataset even when it has no fields.
    for (const DatasetFields& k : known) {
        for (const QString& f : k.fields)
            c.field(k.name, f);
        c.set(k.name);
    }
    for (int i = 1; i <= 3; ++i)
        c.set(QStringLiteral("frxDBDataset%1").arg(i));
    // Queries are registered before scanning, so fields read from a query whose name
    // isReportDatasetName does not accept still count.
    for (const ReportQuery& q : report.queries)
        c.set(q.name);

    for (const ReportQuery& q : report.queries)
        for (const auto& p : q.params)
            c.scan(p.second);
    for (const Band& b : report.bands) {
        c.scan(b.condition);
        if (!b.dataset.isEmpty() && isReportDatasetName(b.dataset))
            c.set(b.dataset);
        for (const ReportObject& o : b.objects) {
            for (const TextPart& part : splitText(o.text))
                if (part.isExpression)
                    c.scan(part.text);
            c.scan(o.visibleWhen);
            c.scan(o.category);
            c.scan(o.value);
            // A field without quotes is rewritten as dataset."rest" before scanning, splitting at
            // the first dot, so the pattern reads it like any other. For example, frxQR2.Total
            // becomes frxQR2."Total".
            if (!o.field.isEmpty())
                c.scan(o.field.contains(QLatin1Char('"')) ? o.field
                                                          : o.field.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".\"")
                                                                + o.field.section(QLatin1Char('.'), 1) + QLatin1Char('"'));
        }
    }
    // Keys are lower case, hence the lower-case pattern. A key of frxdbdataset7 raises highest to
    // 7, so datasets 1 to 7 are listed.
    static const QRegularExpression numbered(QStringLiteral("^frxdbdataset(\\d+)$"));
    for (const QString& key : c.order) {
        const QRegularExpressionMatch m = numbered.match(key);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    // The fixed names first, in their numbering order, then the template's queries.
    std::vector<DatasetFields> out;
    // set() creates an empty entry for a name never seen, so every fixed name appears even without
    // fields; the entry is copied into the output.
    const auto take = [&](const QString& name) {
        DatasetFields d = c.set(name);
        out.push_back(d);
    };
    for (int i = 1; i <= highest; ++i)
        take(QStringLiteral("frxDBDataset%1").arg(i));
    for (int i = 1; i <= 8; ++i)
        take(QStringLiteral("frxQR%1").arg(i));
    // The remaining datasets follow in first-seen order, skipping names isReportDatasetName
    // accepts.
    for (const QString& key : c.order)
        if (!isReportDatasetName(c.sets[key].name))
            out.push_back(c.sets[key]);
    return out;
}

QString fieldExpression(const QString& dataset, const QString& field)
{
    return dataset + QStringLiteral(".\"") + field + QLatin1Char('"');
}

QString fieldInText(const QString& dataset, const QString& field)
{
    return QLatin1Char('[') + fieldExpression(dataset, field) + QLatin1Char(']');
}

std::vector<FunctionInfo> reportFunctions()
{
    // Keying by lower-case name makes iteration alphabetical without regard to case.
    std::map<QString, FunctionInfo> byName; // lower-case name: sorted, one entry per name
    const auto env = script::TQScript::globalEnvironment();
    for (const auto& fn : env->functions())
        byName.emplace(fn->name.toLower(), FunctionInfo{fn->name, fn->declaration});
    const std::vector<FunctionInfo> own{
        {QStringLiteral("IIF"), QStringLiteral("function IIF(Condition: Boolean; A, B: Variant): Variant")},
        {QStringLiteral("Nz"), QStringLiteral("function Nz(Value: Variant): Variant")},
        {QStringLiteral("MoneyText"), QStringLiteral("function MoneyText(Value: Double): String")},
        {QStringLiteral("MoneyTotalText"), QStringLiteral("function MoneyTotalText(Value: Double): String")},
        {QStringLiteral("FormatIBAN"), QStringLiteral("function FormatIBAN(Text: String): String")},
        {QStringLiteral("SUM"), QStringLiteral("SUM(<Expression>, Band)")},
        {QStringLiteral("COUNT"), QStringLiteral("COUNT(Band)")},
        {QStringLiteral("AVG"), QStringLiteral("AVG(<Expression>, Band)")},
    };
    for (const FunctionInfo& f : own)
        byName.emplace(f.name.toLower(), f);
    std::vector<FunctionInfo> out;
    for (auto& [key, info] : byName)
        out.push_back(info);
    return out;
}

QStringList reportVariables()
{
    return {QStringLiteral("Page#"), QStringLiteral("TotalPages#"), QStringLiteral("Line#"), QStringLiteral("Date"),
            QStringLiteral("Time")};
}

} // namespace velmora::reports::ui
