#pragma once
// A table printed as a list: the texts of its rows under the captions of its columns,
// laid out with the columns' widths and alignments. "Imprimir listado..." of the record
// lists prints its grid this way, as the grid shows it. The report is an ordinary
// template built in memory: the company's name and the title head every page, the
// captions are printed again at the top of every page the rows continue on, and every
// page ends with "Página x de y".

#include "data/result.h"
#include "reports/report_template.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora::recordset {
class RecordSet;
}

namespace velmora::reports {

struct TableReportColumn {
    QString caption;
    int width = 100; // as shown on screen (pixels); only the proportions and the sum matter
    HAlign align = HAlign::Left;
};

struct TableReport {
    QString title;
    QStringList notes; // lines under the title (the filters in force), printed as written
    QList<TableReportColumn> columns;
    QList<QStringList> rows; // one text per column
};

// The layout: portrait A4 when the columns fit at their shown widths, landscape when
// they fit that way, otherwise landscape with every width reduced in proportion. Every
// text of `table` is printed literally (a "[" in a caption or a value stays a "[").
// `localize` translates the program's own words ("Página", "de").
ReportTemplate tableReportTemplate(const TableReport& table, const std::function<QString(const QString&)>& localize);

// The rows as the record set the template reads as frxDBDataset2 (text columns C1..Cn).
Result<std::unique_ptr<recordset::RecordSet>> tableReportRows(const TableReport& table);

} // namespace velmora::reports
