#pragma once
// Shared by the report tests: a QGuiApplication for fonts, record sets made from rows,
// templates from XML text, and the text of a PDF by pdftotext.

#include "data/recordset/record_set.h"
#include "reports/page_model.h"
#include "reports/report_engine.h"
#include "reports/report_template.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <utility>
#include <vector>

namespace velmora::test {

// Columns as "Name:kind" (kind: s string, f float, i integer, d date, b boolean).
std::unique_ptr<recordset::RecordSet> makeRecordSet(const QStringList& columns, const QList<QVariantList>& rows);

reports::ReportTemplate templateFromXml(const QString& xml);

// Builds `xml` with the given datasets ("frxDBDataset1"...); fails the test on error.
reports::PreparedReport build(const QString& xml, const std::vector<std::pair<QString, recordset::RecordSet*>>& datasets);

// Texts of one page, in page order.
QStringList pageTexts(const reports::PreparedPage& page);
// Texts of the primitives of the named object on a page.
QStringList objectTexts(const reports::PreparedPage& page, const QString& object);

// pdftotext's output (layout kept); `skipped` when pdftotext is missing.
QString pdfText(const QString& pdf, bool* skipped);

} // namespace velmora::test
