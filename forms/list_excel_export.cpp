/*
 * Writes a grid's captions and rows to an xlsx workbook through libxlsxwriter. The captions fill
 * the first sheet row in bold, and each value's type picks a number, boolean, date or text cell.
 * The workbook is built under the path plus ".part" and is renamed onto the target only after
 * workbook_close succeeds; on any failure the temporary file is removed.
 */
#include "forms/list_excel_export.h"

#include "data/localization/shown_text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace velmora::forms {

Status writeGridToXlsx(const QString& path, const GridExport& grid)
{
    const QString temp = path + QStringLiteral(".part");
    // A ".part" file left by an earlier failed export is removed, so the new workbook starts from
    // nothing.
    QFile::remove(temp);
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook* book = workbook_new(tempName.constData());
    if (!book)
        return Error(VTEXT("No se puede escribir el archivo %1."), {path});
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    for (int c = 0; c < grid.captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), grid.captions[c].toUtf8().constData(), bold);
    for (int r = 0; r < grid.rows.size(); ++r) {
        const QVariantList& row = grid.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            // Row 0 holds the captions, so the first data row (r = 0) lands on sheet row 1.
            const auto rr = lxw_row_t(r + 1);
            const auto cc = lxw_col_t(c);
            // Invalid or null values leave the cell empty instead of writing an empty string.
            if (!v.isValid() || v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::Float:
                worksheet_write_number(sheet, rr, cc, v.toDouble(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, rr, cc, v.toBool(), nullptr);
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                // A QDate converts to midnight, and fractions of a second are dropped because only
                // whole seconds are passed.
                lxw_datetime d{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                               dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(sheet, rr, cc, &d, dateFormat);
                break;
            }
            default:
                worksheet_write_string(sheet, rr, cc, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    // The library writes the file on close, so write errors show up here, and its message goes
    // into the Error.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(temp);
        return Error(VTEXT("No se puede escribir el archivo %1."), {path},
                     QString::fromUtf8(lxw_strerror(closed)));
    }
    // QFile::rename does not replace an existing file, so the old export is removed first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return Error(VTEXT("No se puede escribir el archivo %1."), {path});
    }
    return {};
}

} // namespace velmora::forms
