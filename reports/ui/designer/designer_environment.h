#pragma once
// What the program tells the designer before opening it: how shown texts are
// translated, the data folder (picture files), and the fields of the datasets a
// report receives (for the expression editor). Without it texts stay Spanish and the
// editor offers the fields the template already reads.

#include "reports/ui/designer/expression_model.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora::reports::ui {

struct DesignerEnvironment {
    std::function<QString(const QString& spanishText)> localize;
    QString dataFolder;
    std::vector<DatasetFields> datasets;

    QString tr(const QString& text) const { return localize ? localize(text) : text; }
};

void setDesignerEnvironment(DesignerEnvironment environment);
const DesignerEnvironment& designerEnvironment();

} // namespace velmora::reports::ui
