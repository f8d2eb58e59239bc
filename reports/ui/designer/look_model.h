#pragma once
// How an object looks in the designer: the same primitives the engine prints, made
// from the object's own settings instead of data. Texts show their expressions as
// written, barcodes encode their text (a sample when it holds expressions), charts
// show sample bars and pictures their file, or a marked box for a blob field.

#include "reports/page_model.h"
#include "reports/report_template.h"

#include <QString>

#include <vector>

namespace velmora::reports::ui {

// Positions relative to the object's band, in millimetres.
std::vector<Primitive> designPrimitives(const ReportObject& object, const QString& dataFolder = {});

} // namespace velmora::reports::ui
