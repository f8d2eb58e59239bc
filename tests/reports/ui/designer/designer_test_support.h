#pragma once
// Shared by the designer tests: the application (widgets, fonts) and small templates.

#include "reports/report_template.h"

#include <QApplication>
#include <QString>

namespace velmora::test {

QApplication& designerApp();

// A template from XML text; fails the test on a parse error.
reports::ReportTemplate designerTemplate(const QString& xml);

// One MasterData band "MasterData1" (20 mm) with two texts: A at (0,0) 40x5 and B at
// (61,10) 40x5; page margins 10 mm.
reports::ReportTemplate twoObjects();

} // namespace velmora::test
