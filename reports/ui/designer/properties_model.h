#pragma once
// The property sheet of the designer without widgets: the properties of an object, a
// band or the report (page and options) as rows of name, kind and text value, and the
// checked change of one of them. Property names are those of the template file
// (docs/report-templates.md), so what the sheet shows is what the file holds.

#include "data/result.h"
#include "reports/report_template.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::reports::ui {

enum class PropertyKind {
    Text,       // one line
    Number,     // millimetres, points or a count; "," or "." as the decimal separator
    Flag,       // "true" / "false"
    Color,      // "#rrggbb"; empty for none (fills)
    Choice,     // one of `choices`
    Expression, // script code without brackets (conditions, chart values)
    Content,    // text with [expressions] (text and barcode objects)
};

struct Property {
    QString name;
    PropertyKind kind = PropertyKind::Text;
    QString value;
    QStringList choices;
};

std::vector<Property> objectProperties(const ReportObject& object);
std::vector<Property> bandProperties(const Band& band);
std::vector<Property> reportProperties(const ReportTemplate& report);

// A value the property cannot take is an Error and changes nothing.
Status setObjectProperty(ReportObject& object, const QString& name, const QString& value);
// Band names are what aggregates and the data/master links refer to: a name must stay
// unique, and renaming a band renames the links of the other bands to it.
Status setBandProperty(ReportTemplate& report, int band, const QString& name, const QString& value);
Status setReportProperty(ReportTemplate& report, const QString& name, const QString& value);

// Paper sizes offered by the "paper" property (portrait width x height in mm).
struct PaperSize {
    const char* name;
    double width, height;
};
const std::vector<PaperSize>& paperSizes();

} // namespace velmora::reports::ui
