#pragma once
// The documents of the text-based exports, made from the page model.

#include "data/result.h"
#include "reports/page_model.h"

#include <QByteArray>

namespace velmora::reports {

// Every page as a box with its texts, lines and frames at their places (HTML 4 when
// html5 is false). Images are embedded as data URIs.
QByteArray htmlDocument(const PreparedReport& report, bool html5);
// One line per printed band, cells separated by ";" (what a Spanish spreadsheet reads).
QByteArray csvDocument(const PreparedReport& report);
// Plain text: each band row laid out in columns, pages separated by a form feed.
QByteArray textDocument(const PreparedReport& report);
// The page model itself.
QByteArray xmlDocument(const PreparedReport& report);
// A WordprocessingML document: a table row per band row, a page break between pages.
QByteArray docxDocument(const PreparedReport& report);
// A workbook with one sheet, a row per band row; amounts become numbers.
Status writeXlsx(const PreparedReport& report, const QString& path);

// "1.234,50" -> 1234.5 (Spanish figures as printed); false for other texts.
bool parsePrintedNumber(const QString& text, double* value, int* decimals);

} // namespace velmora::reports
