/*
 * Writes an ExportTable as a workbook, HTML, comma text or XML, replacing the target only with a
 * finished file. The three text formats are built as whole strings and passed to
 * writeFileAtomically. The workbook is written by libxlsxwriter under a temporary name and then
 * moved over the target. Every format walks the rows of texts against the captions, so the caption
 * count sets the column count and short rows get empty cells. Only the workbook reads values, so
 * that numbers stay numbers.
 */
#include "forms/grid_export.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace velmora::forms {

namespace {

// A row shorter than the captions gives empty text for its missing columns; the row itself must
// exist.
QString cellText(const ExportTable& t, int row, int col)
{
    const QStringList& r = t.texts.at(row);
    return col < r.size() ? r.at(col) : QString();
}

// Only a value containing a comma, quote, CR or LF is quoted. For example, say "hi" becomes "say
// ""hi""", while abc stays bare.
QString csvField(const QString& s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Only numeric variant types count; a number held in a string is written as text.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

Status writeXlsx(const QString& path, const ExportTable& t)
{
    // Writing under a temporary name means a failed close never leaves a half-written workbook at
    // path.
    const QString temporary = temporaryNameFor(path);
    const QByteArray name = QFile::encodeName(temporary);
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        return Error(VTEXT("No se puede escribir el archivo %1."), {path});
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Row 0 holds the captions in bold, so data row r goes to sheet row r + 1.
    for (int c = 0; c < t.captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), t.captions.at(c).toUtf8().constData(), bold);
    for (int r = 0; r < t.texts.size(); ++r) {
        // values may be empty or shorter than texts; a missing row or cell gives an invalid
        // QVariant, and the shown text is written instead.
        const QVariantList* values = r < t.values.size() ? &t.values.at(r) : nullptr;
        for (int c = 0; c < t.captions.size(); ++c) {
            const lxw_row_t row = lxw_row_t(r + 1);
            const QVariant v = values && c < values->size() ? values->at(c) : QVariant();
            if (isNumber(v))
                worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), cellText(t, r, c).toUtf8().constData(), nullptr);
        }
    }
    // The file is actually written when the workbook is closed, so this is where a write error
    // appears; the temporary file is then removed.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, QString::fromUtf8(lxw_strerror(err)));
    }
    // If moving the temporary over path fails, the temporary is removed and the error is returned.
    Status s = replaceFile(temporary, path);
    if (!s)
        QFile::remove(temporary);
    return s;
}

} // namespace

// The suffix is compared in lower case, so "LIST.XLS" gives Xlsx (and gets xlsx content); .txt,
// .csv and an unknown or missing suffix all give Text.
ExportFormat exportFormatForFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return ExportFormat::Xlsx;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("xml"))
        return ExportFormat::Xml;
    return ExportFormat::Text;
}

QString exportHtml(const ExportTable& t)
{
    // Captions and cells are HTML-escaped, so a "<" or "&" in a value shows as text.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\">\n<tr>");
    for (const QString& c : t.captions)
        out += QStringLiteral("<th>") + c.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (int r = 0; r < t.texts.size(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < t.captions.size(); ++c)
            out += QStringLiteral("<td>") + cellText(t, r, c).toHtmlEscaped() + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body></html>\n");
    return out;
}

QString exportText(const ExportTable& t)
{
    QStringList lines;
    QStringList head;
    for (const QString& c : t.captions)
        head << csvField(c);
    lines << head.join(QLatin1Char(','));
    for (int r = 0; r < t.texts.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.captions.size(); ++c)
            cells << csvField(cellText(t, r, c));
        lines << cells.join(QLatin1Char(','));
    }
    // Every line ends with CR LF, including the last, so a table without rows gives the caption
    // line plus "\r\n".
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Each caption appears twice: once as a column element, and again as the column attribute of every
// cell in that column.
QString exportXml(const ExportTable& t)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("grid"));
    w.writeStartElement(QStringLiteral("columns"));
    for (const QString& c : t.captions)
        w.writeTextElement(QStringLiteral("column"), c);
    w.writeEndElement();
    for (int r = 0; r < t.texts.size(); ++r) {
        w.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < t.captions.size(); ++c) {
            w.writeStartElement(QStringLiteral("cell"));
            w.writeAttribute(QStringLiteral("column"), t.captions.at(c));
            w.writeCharacters(cellText(t, r, c));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

Status writeExport(const QString& path, ExportFormat format, const ExportTable& table)
{
    switch (format) {
    case ExportFormat::Xlsx: return writeXlsx(path, table);
    case ExportFormat::Html: return writeFileAtomically(path, exportHtml(table).toUtf8());
    case ExportFormat::Xml: return writeFileAtomically(path, exportXml(table).toUtf8());
    case ExportFormat::Text: return writeFileAtomically(path, exportText(table).toUtf8());
    }
    return {};
}

} // namespace velmora::forms
