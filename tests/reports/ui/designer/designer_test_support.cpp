/*
 * Supplies the designer tests with one process-wide QApplication, made on the first call and never
 * deleted, and with templates parsed from XML. A parse error fails the calling test, yet an empty
 * template is still returned so the caller can go on.
 */
#include "designer_test_support.h"

#include "reports/template_xml.h"

#include <gtest/gtest.h>

namespace velmora::test {

QApplication& designerApp()
{
    // These are static because QApplication keeps referring to argc and argv after it is
    // constructed.
    static int argc = 1;
    static char name[] = "reports_designer_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

reports::ReportTemplate designerTemplate(const QString& xml)
{
    Result<reports::ReportTemplate> r = reports::parseTemplate(xml.toUtf8());
    EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().message().toStdString());
    return r.ok() ? *r : reports::ReportTemplate{};
}

reports::ReportTemplate twoObjects()
{
    return designerTemplate(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="Prueba">
 <page width="210" height="297" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
 <band type="MasterData" name="MasterData1" height="20" dataset="frxDBDataset2">
  <text name="A" left="0" top="0" width="40" height="5">A</text>
  <text name="B" left="61" top="10" width="40" height="5">B</text>
 </band>
</report>)"));
}

} // namespace velmora::test
