#pragma once
// Exports of prepared pages. PDF, images and SVG paint the pages; HTML, CSV, TXT, XML,
// XLSX and DOCX read the texts of the page model, a table row per printed band.
// Every file is written atomically.

#include "data/result.h"
#include "reports/page_model.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::reports {

enum class ExportFormat { Pdf, Jpg, Bmp, Html, Csv, Xlsx, Txt, Xml, Html5, Svg, Docx, Png };

// The preview's export entries by number: 1 PDF, 2 JPG, 3 BMP, 4 HTML, 5 CSV, 6 Excel,
// 7 TXT, 8 XML, 9 HTML 5, 10 SVG, 11 Word.
std::optional<ExportFormat> exportFormatFromNumber(int number);
// "pdf", "jpg", "jpeg", "bmp", "png", "html", "htm", "html5", "csv", "xlsx", "xls",
// "txt", "xml", "svg", "docx", "doc", any case.
std::optional<ExportFormat> exportFormatFromName(const QString& name);
QString exportExtension(ExportFormat format);

struct ExportOptions {
    int imageDpi = 150;
    int jpegQuality = 90;
};

// The files written: one, or one per page for images and SVG (the first page under
// `path`, page n under "<base>_<n>.<ext>").
Result<QStringList> exportReport(const PreparedReport& report, ExportFormat format, const QString& path,
                                 const ExportOptions& options = {});

Status exportPdf(const PreparedReport& report, const QString& path);

// Rows of the page model for the table-like exports: the texts of each printed band,
// left to right.
struct TextCell {
    double left = 0;
    double width = 0;
    QString text;
    bool bold = false;
    HAlign align = HAlign::Left;
};
struct TextRow {
    int page = 0;
    double top = 0;
    QString band;
    std::vector<TextCell> cells;
};
std::vector<TextRow> textRows(const PreparedReport& report);

} // namespace velmora::reports
