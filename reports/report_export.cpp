/*
 * Turns a prepared report into files. PDF, JPG, BMP, PNG and SVG paint each page through paintPage
 * at a density in dots per millimetre, because page sizes are in millimetres. XLSX goes to
 * writeXlsx, and the other text formats get their bytes from the document builders. Every file
 * passes through QSaveFile, so it appears only once commit succeeds, and every failure becomes the
 * same write error naming the file. textRows groups the texts of each page into band rows for the
 * table-like builders.
 */
#include "reports/report_export.h"

#include "data/localization/shown_text.h"
#include "reports/export_writers.h"
#include "reports/page_painter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <map>

namespace velmora::reports {

// Maps the preview's 1-based entry numbers through the table: 0, negatives and anything above 11
// give nullopt, and no number yields Png.
std::optional<ExportFormat> exportFormatFromNumber(int number)
{
    static const ExportFormat byNumber[] = {ExportFormat::Pdf,  ExportFormat::Jpg,   ExportFormat::Bmp, ExportFormat::Html,
                                            ExportFormat::Csv,  ExportFormat::Xlsx,  ExportFormat::Txt, ExportFormat::Xml,
                                            ExportFormat::Html5, ExportFormat::Svg,  ExportFormat::Docx};
    if (number < 1 || number > 11)
        return std::nullopt;
    return byNumber[number - 1];
}

// Surrounding blanks and case are ignored, and several aliases map to one format, e.g. "xls" and
// "excel" both give Xlsx; unknown names give nullopt.
std::optional<ExportFormat> exportFormatFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("pdf")) return ExportFormat::Pdf;
    if (n == QLatin1String("jpg") || n == QLatin1String("jpeg")) return ExportFormat::Jpg;
    if (n == QLatin1String("bmp")) return ExportFormat::Bmp;
    if (n == QLatin1String("png")) return ExportFormat::Png;
    if (n == QLatin1String("html") || n == QLatin1String("htm")) return ExportFormat::Html;
    if (n == QLatin1String("html5")) return ExportFormat::Html5;
    if (n == QLatin1String("csv")) return ExportFormat::Csv;
    if (n == QLatin1String("xlsx") || n == QLatin1String("xls") || n == QLatin1String("excel")) return ExportFormat::Xlsx;
    if (n == QLatin1String("txt")) return ExportFormat::Txt;
    if (n == QLatin1String("xml")) return ExportFormat::Xml;
    if (n == QLatin1String("svg")) return ExportFormat::Svg;
    if (n == QLatin1String("docx") || n == QLatin1String("doc") || n == QLatin1String("word")) return ExportFormat::Docx;
    return std::nullopt;
}

// Html and Html5 differ here only in extension: "htm" for the first, "html" for the second.
QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    case ExportFormat::Jpg: return QStringLiteral("jpg");
    case ExportFormat::Bmp: return QStringLiteral("bmp");
    case ExportFormat::Png: return QStringLiteral("png");
    case ExportFormat::Html: return QStringLiteral("htm");
    case ExportFormat::Html5: return QStringLiteral("html");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    case ExportFormat::Txt: return QStringLiteral("txt");
    case ExportFormat::Xml: return QStringLiteral("xml");
    case ExportFormat::Svg: return QStringLiteral("svg");
    case ExportFormat::Docx: return QStringLiteral("docx");
    }
    return {};
}

namespace {

// Every export failure uses this one localized message with the file path as its argument; the Qt
// error text travels as the detail.
Error writeError(const QString& path, const QString& detail)
{
    return Error(VTEXT("No se puede escribir el archivo %1."), {path}, detail);
}

// Page 1 keeps `path`; later pages get "_<n>" before the suffix QFileInfo finds after the last
// dot. So "out.jpg" page 3 becomes "out_3.jpg", and "out" page 3 becomes "out_3".
QString pagePath(const QString& path, int page)
{
    if (page == 1)
        return path;
    const QFileInfo fi(path);
    const QString suffix = fi.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + QStringLiteral("_%1").arg(page) + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
}

Result<QStringList> exportImages(const PreparedReport& report, const char* format, const QString& path,
                                 const ExportOptions& options)
{
    QStringList written;
    // Dots per inch divided by 25.4 gives pixels per millimetre: at 150 dpi, a page 210 mm wide is
    // int(210 × 5.906 + 0.5) = 1240 pixels.
    const double dpm = options.imageDpi / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& page = report.pages[size_t(i)];
        QImage image(int(page.width * dpm + 0.5), int(page.height * dpm + 0.5), QImage::Format_RGB32);
        // The same density times 1000 is stored as dots per metre, so the file carries the export
        // resolution.
        image.setDotsPerMeterX(int(dpm * 1000 + 0.5));
        image.setDotsPerMeterY(int(dpm * 1000 + 0.5));
        // Format_RGB32 images start uninitialized, so the white background must be filled before
        // painting.
        image.fill(Qt::white);
        {
            // The painter has its own scope so that painting ends before the image is written.
            QPainter painter(&image);
            paintPage(painter, page, dpm, dpm);
        }
        const QString file = pagePath(path, i + 1);
        QSaveFile out(file);
        // A failure stops the export at this page; files of earlier pages are already committed
        // and stay on disk.
        if (!out.open(QIODevice::WriteOnly))
            return writeError(file, out.errorString());
        QImageWriter writer(&out, format);
        if (qstrcmp(format, "jpg") == 0)
            writer.setQuality(options.jpegQuality);
        if (!writer.write(image) || !out.commit())
            return writeError(file, writer.errorString());
        written << file;
    }
    return written;
}

Result<QStringList> exportSvg(const PreparedReport& report, const QString& path)
{
    QStringList written;
    // SVG is always written at 96 dpi; ExportOptions are not used.
    constexpr int kDpi = 96;
    const double dpm = kDpi / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& page = report.pages[size_t(i)];
        const QString file = pagePath(path, i + 1);
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return writeError(file, out.errorString());
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setResolution(kDpi);
        svg.setSize(QSize(int(page.width * dpm + 0.5), int(page.height * dpm + 0.5)));
        // The view box keeps the unrounded size so drawing coordinates match the paint scale,
        // while setSize takes whole pixels.
        svg.setViewBox(QRectF(0, 0, page.width * dpm, page.height * dpm));
        svg.setTitle(report.name);
        {
            // The painter must end before commit, since QSvgGenerator completes its output when
            // painting ends.
            QPainter painter(&svg);
            // The generator draws no background, so the page is filled white first.
            painter.fillRect(QRectF(0, 0, page.width * dpm, page.height * dpm), Qt::white);
            paintPage(painter, page, dpm, dpm);
        }
        if (!out.commit())
            return writeError(file, out.errorString());
        written << file;
    }
    return written;
}

Status writeBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return writeError(path, out.errorString());
    out.write(bytes);
    if (!out.commit())
        return writeError(path, out.errorString());
    return Status::success();
}

} // namespace

Status exportPdf(const PreparedReport& report, const QString& path)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return writeError(path, out.errorString());
    {
        // The writer lives in an inner scope so it is destroyed, and the PDF is finished into the
        // save file, before commit.
        QPdfWriter pdf(&out);
        pdf.setResolution(1200);
        pdf.setTitle(report.name);
        pdf.setCreator(QStringLiteral("Velmora"));
        const auto pageSize = [](const PreparedPage& p) {
            return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        };
        // With no pages, a default-constructed page supplies the size and nothing is painted.
        const PreparedPage empty;
        const PreparedPage& first = report.pages.empty() ? empty : report.pages.front();
        pdf.setPageSize(pageSize(first));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&pdf))
            return writeError(path, QString());
        // At 1200 dpi this is 1200 / 25.4 ≈ 47.24 device units per millimetre.
        const double dpm = pdf.resolution() / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0) {
                // The next page's size is set before newPage so the new page opens at that size;
                // pages of one report may differ.
                pdf.setPageSize(pageSize(report.pages[size_t(i)]));
                pdf.newPage();
            }
            paintPage(painter, report.pages[size_t(i)], dpm, dpm);
        }
        painter.end();
    }
    if (!out.commit())
        return writeError(path, out.errorString());
    return Status::success();
}

// Pages are handled one at a time, so rows never span pages. Within a page, text primitives are
// grouped by bandRow and blank texts are dropped. Each row takes its page number and band name
// from its first text, and the smallest top of all its texts.
std::vector<TextRow> textRows(const PreparedReport& report)
{
    std::vector<TextRow> rows;
    for (int pageIndex = 0; pageIndex < report.pageCount(); ++pageIndex) {
        std::map<int, TextRow> byRow;
        for (const Primitive& p : report.pages[size_t(pageIndex)].items) {
            if (p.kind != PrimitiveKind::Text || p.text.trimmed().isEmpty())
                continue;
            TextRow& row = byRow[p.bandRow];
            if (row.cells.empty()) {
                row.page = pageIndex + 1;
                row.top = p.rect.top();
                row.band = p.bandName;
            }
            row.top = std::min(row.top, p.rect.top());
            row.cells.push_back({p.rect.left(), p.rect.width(), p.text, p.font.bold, p.align});
        }
        std::vector<TextRow> pageRows;
        for (auto& [n, row] : byRow) {
            // Stable sorting keeps drawing order for cells with equal left.
            std::stable_sort(row.cells.begin(), row.cells.end(),
                             [](const TextCell& a, const TextCell& b) { return a.left < b.left; });
            pageRows.push_back(std::move(row));
        }
        // Rows with equal top keep the ascending bandRow order of the map.
        std::stable_sort(pageRows.begin(), pageRows.end(), [](const TextRow& a, const TextRow& b) { return a.top < b.top; });
        for (TextRow& r : pageRows)
            rows.push_back(std::move(r));
    }
    return rows;
}

// Painted formats and XLSX write their own files in the first switch; every other format builds
// its bytes in the second and is saved in one place.
Result<QStringList> exportReport(const PreparedReport& report, ExportFormat format, const QString& path,
                                 const ExportOptions& options)
{
    switch (format) {
    case ExportFormat::Pdf:
        if (Status s = exportPdf(report, path); !s)
            return s.error();
        return QStringList{path};
    case ExportFormat::Jpg:
        return exportImages(report, "jpg", path, options);
    case ExportFormat::Bmp:
        return exportImages(report, "bmp", path, options);
    case ExportFormat::Png:
        return exportImages(report, "png", path, options);
    case ExportFormat::Svg:
        return exportSvg(report, path);
    case ExportFormat::Xlsx:
        if (Status s = writeXlsx(report, path); !s)
            return s.error();
        return QStringList{path};
    default:
        break;
    }
    QByteArray bytes;
    switch (format) {
    case ExportFormat::Html: bytes = htmlDocument(report, false); break;
    case ExportFormat::Html5: bytes = htmlDocument(report, true); break;
    case ExportFormat::Csv: bytes = csvDocument(report); break;
    case ExportFormat::Txt: bytes = textDocument(report); break;
    case ExportFormat::Xml: bytes = xmlDocument(report); break;
    case ExportFormat::Docx: bytes = docxDocument(report); break;
    default: break;
    }
    if (Status s = writeBytes(path, bytes); !s)
        return s.error();
    return QStringList{path};
}

} // namespace velmora::reports
