/*
 * Compiles the bracketed expressions of a template into one script program and evaluates them
 * against the report's datasets. Each add translates an expression and keeps it. compile declares
 * the page, line and money-format variables and one variable per field and aggregate reference,
 * then compiles the helper prelude followed by one function __eN for each expression. evaluate
 * compiles when something was added since the last compile, copies the current field values into
 * the expression's variables and calls __eN. Page, line and aggregate values are pushed in through
 * the setters, which do nothing before the first compile. The text overloads turn results into
 * shown strings.
 */
#include "reports/report_script.h"

#include "data/banking/decimal_round.h"
#include "data/localization/shown_text.h"
#include "data/recordset/record_set.h"
#include "script/convert.h"
#include "script/datetime.h"

#include <QDateTime>

#include <cmath>

namespace velmora::reports {

using script::Value;
using script::VT;

namespace {

QString moneyPattern(int decimals)
{
    // Decimals are clamped to 0..8: 2 gives "#,##0.00", 0 gives "#,##0", and 12 is treated as 8.
    decimals = std::clamp(decimals, 0, 8);
    return decimals == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
}

// Helpers every template may call, written in the script language itself.
const char* kPrelude = R"(
function IIF(Condition, WhenTrue, WhenFalse: Variant): Variant;
begin
  if VarIsNull(Condition) or VarIsEmpty(Condition) then Result := WhenFalse
  else if Condition then Result := WhenTrue else Result := WhenFalse;
end;
function Nz(Value: Variant; WhenNull: Variant = Unassigned): Variant;
begin
  if VarIsNull(Value) or VarIsEmpty(Value) then Result := WhenNull else Result := Value;
end;
function FormatIBAN(Value: Variant): string;
var s: string; i, n: Integer;
begin
  s := VarToStr(Value); Result := ''; n := 0;
  for i := 1 to Length(s) do
    if s[i] <> ' ' then begin
      if (n > 0) and (n mod 4 = 0) then Result := Result + ' ';
      Result := Result + s[i];
      n := n + 1;
    end;
end;
function MoneyText(Value: Variant): string;
begin
  if VarIsNull(Value) then Result := '' else Result := FormatFloat(__MoneyPattern, qRound(Value, __MoneyDecimals));
end;
function MoneyTotalText(Value: Variant): string;
begin
  if VarIsNull(Value) then Result := '' else Result := FormatFloat(__TotalPattern, qRound(Value, __TotalDecimals));
end;
)";

} // namespace

// Used for null fields and empty datasets, so that text shows '' and arithmetic sees 0 or false
// instead of null. Dates and other kinds stay null.
Value emptyValueOf(recordset::FieldKind kind)
{
    using recordset::FieldKind;
    switch (kind) {
    case FieldKind::String:
    case FieldKind::Memo:
        return Value::string(QString());
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
        return Value::integer(0);
    case FieldKind::Float:
    case FieldKind::Currency:
        return Value::real(0);
    case FieldKind::Boolean:
        return Value::boolean(false);
    default:
        return Value::null();
    }
}

Value valueFromVariant(const QVariant& v)
{
    // Byte arrays become null. A date is taken at midnight, and a bare time is placed on
    // 1899-12-30. Any type not listed is converted through its string form.
    if (!v.isValid() || v.isNull())
        return Value::null();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value::boolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return Value::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value::real(v.toDouble());
    case QMetaType::QDate:
        return Value::date(script::fromQDateTime(QDateTime(v.toDate(), QTime(0, 0))));
    case QMetaType::QDateTime:
        return Value::date(script::fromQDateTime(v.toDateTime()));
    case QMetaType::QTime:
        return Value::date(script::fromQDateTime(QDateTime(QDate(1899, 12, 30), v.toTime())));
    case QMetaType::QByteArray:
        return Value::null();
    default:
        return Value::string(v.toString());
    }
}

ReportScript::ReportScript(QHash<QString, recordset::RecordSet*> datasets, QStringList bandNames, MoneyDecimals decimals)
    : m_datasets(std::move(datasets)), m_decimals(decimals)
{
    // Band names are lower-cased to match the lower-case bands that ExpressionContext expects.
    for (const QString& b : bandNames)
        m_bands << b.toLower();
}

ReportScript::~ReportScript() = default;

// The returned index is both the id evaluate takes and the N of __eN. The shared m_nextId keeps
// variable names distinct across expressions. Clearing m_compiled makes the next evaluate rebuild
// the whole program.
int ReportScript::add(const QString& expression)
{
    ExpressionContext ctx{m_datasets.keys(), m_bands, &m_nextId};
    m_exprs.push_back(translateExpression(expression, ctx));
    m_compiled = false;
    return int(m_exprs.size()) - 1;
}

QString ReportScript::programText(int only) const
{
    // With only = -1 every expression is emitted; a single index is used to find the expression
    // that fails to compile.
    QString src = QString::fromLatin1(kPrelude);
    for (int i = 0; i < int(m_exprs.size()); ++i) {
        if (only >= 0 && i != only)
            continue;
        const QString body = m_exprs[size_t(i)].pascal.trimmed();
        // Expression 0 "a+b" becomes "function __e0: Variant; begin Result := (a+b\n); end;".
        // Putting the closing parenthesis on its own line keeps a trailing // comment in the
        // expression from hiding it. An empty expression returns ''.
        src += QStringLiteral("function __e%1: Variant;\nbegin\n  Result := %2;\nend;\n")
                   .arg(i)
                   .arg(body.isEmpty() ? QStringLiteral("''") : QStringLiteral("(") + body + QStringLiteral("\n)"));
    }
    return src;
}

Status ReportScript::compile()
{
    // Each compile starts a new host, so values set into the previous one are gone.
    m_host = std::make_unique<script::TQScript>();
    script::Interpreter& in = m_host->interpreter();
    in.setStepLimit(-1);
    in.setNullsCompareAsEmpty(true);
    const auto var = [&](const QString& name, const char* type, const Value& v) { in.addVariable(name, QLatin1String(type), v); };
    var(QStringLiteral("__Page"), "Integer", Value::integer(1));
    var(QStringLiteral("__TotalPages"), "Integer", Value::integer(1));
    var(QStringLiteral("__Line"), "Integer", Value::integer(0));
    var(QStringLiteral("__MoneyDecimals"), "Integer", Value::integer(m_decimals.money));
    var(QStringLiteral("__TotalDecimals"), "Integer", Value::integer(m_decimals.total));
    var(QStringLiteral("__MoneyPattern"), "String", Value::string(moneyPattern(m_decimals.money)));
    var(QStringLiteral("__TotalPattern"), "String", Value::string(moneyPattern(m_decimals.total)));
    for (const TranslatedExpression& e : m_exprs) {
        for (const FieldRef& f : e.fields)
            var(f.variable, "Variant", Value::null());
        for (const AggregateRef& a : e.aggregates)
            var(a.variable, "Variant", Value::null());
    }
    // When the whole program fails, each expression is compiled alone in a fresh interpreter with
    // the same variables, and the first one that fails is named. If every expression compiles
    // alone, the error of the whole program is reported instead.
    if (in.compile(programText(-1)) != script::ScriptResult::Ok) {
        // Find the expression at fault, so that the message can name it.
        const script::ScriptError whole = in.lastError();
        for (int i = 0; i < int(m_exprs.size()); ++i) {
            script::TQScript probe;
            script::Interpreter& p = probe.interpreter();
            p.addVariable(QStringLiteral("__Page"), QStringLiteral("Integer"), Value::integer(1));
            p.addVariable(QStringLiteral("__TotalPages"), QStringLiteral("Integer"), Value::integer(1));
            p.addVariable(QStringLiteral("__Line"), QStringLiteral("Integer"), Value::integer(0));
            p.addVariable(QStringLiteral("__MoneyDecimals"), QStringLiteral("Integer"), Value::integer(2));
            p.addVariable(QStringLiteral("__TotalDecimals"), QStringLiteral("Integer"), Value::integer(2));
            p.addVariable(QStringLiteral("__MoneyPattern"), QStringLiteral("String"), Value::string(QStringLiteral("0")));
            p.addVariable(QStringLiteral("__TotalPattern"), QStringLiteral("String"), Value::string(QStringLiteral("0")));
            for (const FieldRef& f : m_exprs[size_t(i)].fields)
                p.addVariable(f.variable, QStringLiteral("Variant"), Value::null());
            for (const AggregateRef& a : m_exprs[size_t(i)].aggregates)
                p.addVariable(a.variable, QStringLiteral("Variant"), Value::null());
            if (p.compile(programText(i)) != script::ScriptResult::Ok)
                return Error(VTEXT("Error en la expresión «%1»."), {m_exprs[size_t(i)].pascal}, p.lastError().message);
        }
        return Error(VTEXT("Error en las expresiones del informe."), {}, whole.text());
    }
    m_compiled = true;
    return Status::success();
}

Result<Value> ReportScript::fieldValue(const FieldRef& ref)
{
    // Fields are cached by variable name. A cached field is looked up again when it belongs to a
    // different record set than the one now registered under that dataset name.
    recordset::Field* field = m_fieldCache.value(ref.variable);
    recordset::RecordSet* set = dataset(ref.dataset);
    if (!set)
        return Error(VTEXT("El conjunto de datos «%1» no existe."), {ref.dataset});
    if (!field || field->dataSet() != set) {
        // An inactive dataset yields null without an error. Because null is what gets cached, the
        // lookup is tried again on the next call.
        field = set->active() ? set->findField(ref.field) : nullptr;
        if (!field && set->active())
            return Error(VTEXT("El campo «%1» no existe en «%2»."), {ref.field, ref.dataset});
        m_fieldCache.insert(ref.variable, field);
    }
    if (!field)
        return Value::null();
    // An empty dataset or a null field gives the typed empty value of the field's kind, and a blob
    // gives null.
    if (set->isEmpty() || field->isNull())
        return emptyValueOf(field->kind());
    if (field->kind() == recordset::FieldKind::Blob)
        return Value::null();
    return valueFromVariant(field->value());
}

Result<Value> ReportScript::evaluate(int id)
{
    if (!m_compiled)
        if (Status s = compile(); !s)
            return s.error();
    script::Interpreter& in = m_host->interpreter();
    // Only the field variables are refreshed here; aggregates, page and line keep whatever the
    // setters last stored.
    for (const FieldRef& f : m_exprs[size_t(id)].fields) {
        Result<Value> v = fieldValue(f);
        if (!v)
            return v.error();
        in.setVariable(f.variable, *v);
    }
    Value result;
    if (in.call(QStringLiteral("__e%1").arg(id), {}, &result) != script::ScriptResult::Ok)
        return Error(VTEXT("Error en la expresión «%1»."), {m_exprs[size_t(id)].pascal}, in.lastError().text());
    // The result is dereferenced, so a reference comes back as the value it points to.
    return result.deref();
}

void ReportScript::setPage(int page, int totalPages)
{
    // Before the first compile there is no host and the call is ignored. The engine must set these
    // after compiling, because compile resets them.
    if (!m_host)
        return;
    m_host->interpreter().setVariable(QStringLiteral("__Page"), Value::integer(page));
    m_host->interpreter().setVariable(QStringLiteral("__TotalPages"), Value::integer(totalPages));
}

void ReportScript::setLine(int line)
{
    if (m_host)
        m_host->interpreter().setVariable(QStringLiteral("__Line"), Value::integer(line));
}

void ReportScript::setAggregate(const QString& variable, const Value& value)
{
    if (m_host)
        m_host->interpreter().setVariable(variable, value);
}

double ReportScript::toNumber(const Value& v) const
{
    const Value& d = v.deref();
    // Null gives 0. Strings are parsed after trimming, and text that does not parse gives 0.
    if (d.isEmptyOrNull())
        return 0;
    script::FormatSettings fs;
    if (d.isStringLike()) {
        double out = 0;
        return script::strToFloat(script::toStr(d, fs).trimmed(), fs, &out) ? out : 0;
    }
    return script::toDouble(d, fs);
}

bool ReportScript::toBool(const Value& v) const
{
    const Value& d = v.deref();
    if (d.isEmptyOrNull())
        return false;
    if (d.t == VT::Bool)
        return d.b;
    if (d.isNumeric())
        return toNumber(d) != 0;
    // Text is false only when it is empty, "0" or "false" in any case, so "no" and "off" count as
    // true.
    const QString s = text(d).trimmed().toLower();
    return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false"));
}

QString ReportScript::text(const Value& value) const
{
    const Value& v = value.deref();
    const script::FormatSettings fs;
    switch (v.t) {
    case VT::Unassigned:
    case VT::Null:
        return {};
    case VT::Date: {
        // A date with no fraction, such as 45000.0, is shown as a date only; 45000.5 is shown with
        // its time as well.
        const double frac = v.d - std::floor(v.d);
        return frac == 0 ? script::dateToStr(v.d, fs) : script::dateTimeToStr(v.d, fs);
    }
    case VT::Bool:
        return v.b ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return script::varToStr(v, fs);
    }
}

QString ReportScript::text(const Value& value, const ReportObject& o) const
{
    const Value& v = value.deref();
    const script::FormatSettings fs;
    if (v.isEmptyOrNull())
        return {};
    const bool numeric = v.t == VT::Int || v.t == VT::Double || v.t == VT::Currency;
    // Zero is hidden before any formatting, so a zero money value with hideZero shows nothing.
    if (numeric && o.hideZero && toNumber(v) == 0)
        return {};
    if (numeric && (o.formatKind == FormatKind::Money || o.formatKind == FormatKind::MoneyTotal)) {
        const int decimals = o.formatKind == FormatKind::Money ? m_decimals.money : m_decimals.total;
        // For example, 1234.567 with 2 money decimals is rounded to 1234.57 and then formatted
        // with "#,##0.00".
        return script::formatFloat(moneyPattern(decimals), qRound(toNumber(v), decimals), fs);
    }
    if (!o.format.isEmpty()) {
        // An explicit format is applied to date values. A non-date value in a date-kind object
        // falls back to plain text, so a number there ignores the format.
        if (v.t == VT::Date || o.formatKind == FormatKind::Date)
            return v.t == VT::Date ? script::formatDateTime(o.format, v.d, fs) : text(v);
        if (numeric)
            return script::formatFloat(o.format, toNumber(v), fs);
    }
    return text(v);
}

} // namespace velmora::reports
