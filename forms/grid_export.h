#pragma once
// ExportGrid's files: the rows of a grid as the grid shows them, under the captions of
// its visible columns, written as an Excel workbook (.xlsx), an HTML page, UTF-8 text
// with "," between values, or XML. Every file appears complete or not at all.

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmora::forms {

struct ExportTable {
    QStringList captions;
    // Per row, one shown text per caption; `values` may hold the underlying values
    // (numbers are written to the workbook as numbers), in the same shape, or be empty.
    QList<QStringList> texts;
    QList<QVariantList> values;
    // The columns as the grid shows them: widths in pixels and text alignments, one per
    // caption; empty when the table does not come from a grid.
    QList<int> widths;
    QList<Qt::Alignment> alignments;
};

enum class ExportFormat { Xlsx, Html, Text, Xml };

// By the file's suffix (.xlsx/.xls, .html/.htm, .txt/.csv, .xml); Text otherwise.
ExportFormat exportFormatForFile(const QString& path);

Status writeExport(const QString& path, ExportFormat format, const ExportTable& table);

// The contents of the text formats (tests and callers that do not write a file).
QString exportHtml(const ExportTable& table);
// A value holding "," or a quote or a line break is quoted, quotes doubled, so a
// reader splitting at "," gets every column back.
QString exportText(const ExportTable& table);
QString exportXml(const ExportTable& table);

} // namespace velmora::forms
