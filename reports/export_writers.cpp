/*
 * Writes a prepared report in several export formats. HTML and XML keep every primitive at its
 * page position, HTML as absolutely placed boxes in millimetres and XML as one element per
 * primitive. CSV, plain text, DOCX and XLSX work from the text rows of textRows, so they carry
 * only text, in row order with each cell's left edge and width. DOCX is assembled as a minimal zip
 * package, and XLSX is built by libxlsxwriter in a temporary folder, then copied into the target.
 * Texts in printed Spanish number format become numeric XLSX cells.
 */
#include "reports/export_writers.h"

#include "data/localization/shown_text.h"
#include "reports/report_export.h"
#include "reports/zip_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace velmora::reports {
namespace {

// Example: 12.5 gives "12.50mm".
QString css(double mm) { return QString::number(mm, 'f', 2) + QStringLiteral("mm"); }

QString colorCss(const QColor& c) { return c.name(QColor::HexRgb); }

// Images are embedded as PNG data URIs, so the HTML needs no side files.
QString imageDataUri(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Each set side gets its own border of the frame's width and colour; the fill, when valid, becomes
// the background.
QString frameCss(const Primitive& p)
{
    QString s;
    const QString border = css(p.frame.width) + QStringLiteral(" solid ") + colorCss(p.frame.color);
    if (p.frame.left) s += QStringLiteral("border-left:") + border + QLatin1Char(';');
    if (p.frame.top) s += QStringLiteral("border-top:") + border + QLatin1Char(';');
    if (p.frame.right) s += QStringLiteral("border-right:") + border + QLatin1Char(';');
    if (p.frame.bottom) s += QStringLiteral("border-bottom:") + border + QLatin1Char(';');
    if (p.fill.isValid()) s += QStringLiteral("background:") + colorCss(p.fill) + QLatin1Char(';');
    return s;
}

} // namespace

// html5 selects only the doctype and charset declaration; the rest of the markup is the same.
QByteArray htmlDocument(const PreparedReport& report, bool html5)
{
    QString h;
    h += html5 ? QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n")
               : QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
                                "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
    h += QStringLiteral("<title>") + report.name.toHtmlEscaped() + QStringLiteral("</title>\n<style>\n"
         "body{background:#888;margin:0;padding:8px}\n"
         ".page{position:relative;background:#fff;margin:8px auto;overflow:hidden}\n"
         ".o{position:absolute;box-sizing:border-box;white-space:pre;overflow:visible}\n"
         "</style>\n</head>\n<body>\n");
    // Each page is a relatively positioned box of the page's size, and its primitives are
    // absolutely positioned inside it.
    for (const PreparedPage& page : report.pages) {
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(css(page.width), css(page.height));
        for (const Primitive& p : page.items) {
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(css(p.rect.left()), css(p.rect.top()), css(p.rect.width()), css(p.rect.height()));
            switch (p.kind) {
            case PrimitiveKind::Text: {
                // line-height is the measured line height, and the class keeps white-space:pre, so
                // the lines joined with newlines break where the layout broke them.
                QString style = box + frameCss(p) + QStringLiteral("padding:%1;").arg(css(p.padding));
                style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;line-height:%4;")
                             .arg(p.font.family, QString::number(p.font.size), colorCss(p.font.color), css(p.lineHeight));
                if (p.font.bold) style += QStringLiteral("font-weight:bold;");
                if (p.font.italic) style += QStringLiteral("font-style:italic;");
                if (p.font.underline) style += QStringLiteral("text-decoration:underline;");
                if (p.align == HAlign::Right) style += QStringLiteral("text-align:right;");
                else if (p.align == HAlign::Center) style += QStringLiteral("text-align:center;");
                else if (p.align == HAlign::Justify) style += QStringLiteral("text-align:justify;");
                h += QStringLiteral("<div class=\"o\" style=\"%1\">%2</div>\n")
                         .arg(style, p.lines.join(QLatin1Char('\n')).toHtmlEscaped());
                break;
            }
            case PrimitiveKind::Rect:
                h += QStringLiteral("<div class=\"o\" style=\"%1\"></div>\n").arg(box + frameCss(p));
                break;
            case PrimitiveKind::Line: {
                // Horizontal and vertical rules as thin boxes; slanted lines are rare in forms.
                const QRectF r = p.rect.normalized();
                const QString rule = QStringLiteral("left:%1;top:%2;width:%3;height:%4;background:%5;")
                                         .arg(css(r.left()), css(r.top()), css(std::max(r.width(), p.lineWidth)),
                                              css(std::max(r.height(), p.lineWidth)), colorCss(p.lineColor));
                h += QStringLiteral("<div class=\"o\" style=\"%1\"></div>\n").arg(rule);
                break;
            }
            case PrimitiveKind::Image:
                // A null image writes no element at all.
                if (!p.image.isNull())
                    h += QStringLiteral("<img class=\"o\" style=\"%1object-fit:contain;object-position:left center\" src=\"%2\" alt=\"\">\n")
                             .arg(box + frameCss(p), imageDataUri(p.image));
                break;
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

// Cells are separated by semicolons and rows by CRLF.
QByteArray csvDocument(const PreparedReport& report)
{
    QString out;
    for (const TextRow& row : textRows(report)) {
        QStringList cells;
        for (const TextCell& c : row.cells) {
            QString t = c.text;
            // Quotes are doubled before deciding on quoting. Example: Dice "hola" becomes "Dice
            // ""hola""".
            t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            const bool quote = t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'));
            cells << (quote ? QLatin1Char('"') + t + QLatin1Char('"') : t);
        }
        out += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Places each cell at a character column of one per 2 mm from its left edge and starts each new
// page with a form feed.
QByteArray textDocument(const PreparedReport& report)
{
    constexpr double kMmPerColumn = 2.0;
    QString out;
    int page = 1;
    for (const TextRow& row : textRows(report)) {
        if (row.page != page) {
            out += QLatin1Char('\f');
            page = row.page;
        }
        QString line;
        for (const TextCell& c : row.cells) {
            QString t = c.text;
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            int col = int(std::lround(c.left / kMmPerColumn));
            // A right-aligned text ends at its right edge's column but never starts before its
            // left one. Example: left 20, width 30 and "1.234,50" give max(10, 25 - 8) = column
            // 17.
            if (c.align == HAlign::Right)
                col = std::max(col, int(std::lround((c.left + c.width) / kMmPerColumn)) - int(t.size()));
            // A line already past the target column gets a single space, so neighbouring cells
            // never run together.
            if (line.size() < col)
                line += QString(col - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += t;
        }
        out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// Each primitive's kind, names and geometry become attributes, with two decimals; only text
// primitives carry content.
QByteArray xmlDocument(const PreparedReport& report)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("name"), report.name);
    w.writeAttribute(QStringLiteral("pages"), QString::number(report.pageCount()));
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& page = report.pages[size_t(i)];
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("number"), QString::number(i + 1));
        w.writeAttribute(QStringLiteral("width"), n(page.width));
        w.writeAttribute(QStringLiteral("height"), n(page.height));
        for (const Primitive& p : page.items) {
            // Any kind other than text, rect or line is written as image.
            const char* tag = p.kind == PrimitiveKind::Text ? "text"
                            : p.kind == PrimitiveKind::Rect ? "rect"
                            : p.kind == PrimitiveKind::Line ? "line"
                                                            : "image";
            w.writeStartElement(QLatin1String(tag));
            if (!p.objectName.isEmpty()) w.writeAttribute(QStringLiteral("name"), p.objectName);
            if (!p.bandName.isEmpty()) w.writeAttribute(QStringLiteral("band"), p.bandName);
            w.writeAttribute(QStringLiteral("left"), n(p.rect.left()));
            w.writeAttribute(QStringLiteral("top"), n(p.rect.top()));
            w.writeAttribute(QStringLiteral("width"), n(p.rect.width()));
            w.writeAttribute(QStringLiteral("height"), n(p.rect.height()));
            if (p.kind == PrimitiveKind::Text)
                w.writeCharacters(p.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

// The document body is written first, then zipped with the content-types and relationships parts
// that make a minimal DOCX package.
QByteArray docxDocument(const PreparedReport& report)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    w.writeStartDocument();
    w.writeNamespace(ns, QStringLiteral("w"));
    w.writeStartElement(ns, QStringLiteral("document"));
    w.writeStartElement(ns, QStringLiteral("body"));
    const std::vector<TextRow> rows = textRows(report);
    // Converts millimetres to twentieths of a point. Example: 10 mm gives 567.
    const auto twips = [](double mm) { return QString::number(std::lround(mm / 25.4 * 1440)); };
    // Embedded newlines become breaks between text pieces of one run, and preserved spacing keeps
    // leading and trailing blanks.
    const auto run = [&](const QString& text, bool bold) {
        w.writeStartElement(ns, QStringLiteral("r"));
        if (bold) {
            w.writeStartElement(ns, QStringLiteral("rPr"));
            w.writeEmptyElement(ns, QStringLiteral("b"));
            w.writeEndElement();
        }
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                w.writeEmptyElement(ns, QStringLiteral("br"));
            w.writeStartElement(ns, QStringLiteral("t"));
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            w.writeCharacters(parts[i]);
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    int page = 1;
    for (const TextRow& row : rows) {
        // A change of page number inserts a paragraph holding only a page break before the row's
        // table.
        if (row.page != page) {
            page = row.page;
            w.writeStartElement(ns, QStringLiteral("p"));
            w.writeStartElement(ns, QStringLiteral("r"));
            w.writeEmptyElement(ns, QStringLiteral("br"));
            w.writeAttribute(ns, QStringLiteral("type"), QStringLiteral("page"));
            w.writeEndElement();
            w.writeEndElement();
        }
        // A borderless one-row table keeps the cells of the band at their places.
        w.writeStartElement(ns, QStringLiteral("tbl"));
        w.writeStartElement(ns, QStringLiteral("tblPr"));
        w.writeEmptyElement(ns, QStringLiteral("tblLayout"));
        w.writeAttribute(ns, QStringLiteral("type"), QStringLiteral("fixed"));
        w.writeEndElement();
        w.writeStartElement(ns, QStringLiteral("tr"));
        double x = 0;
        // x is the right edge reached so far; a gap of more than 1 mm becomes an empty spacer
        // cell. Example: a cell at 10 mm, 40 mm wide, then one at 80 mm gives a 10 mm spacer, then
        // a 30 mm spacer.
        for (const TextCell& c : row.cells) {
            const double gap = c.left - x;
            if (gap > 1) {
                w.writeStartElement(ns, QStringLiteral("tc"));
                w.writeStartElement(ns, QStringLiteral("tcPr"));
                w.writeEmptyElement(ns, QStringLiteral("tcW"));
                w.writeAttribute(ns, QStringLiteral("w"), twips(gap));
                w.writeAttribute(ns, QStringLiteral("type"), QStringLiteral("dxa"));
                w.writeEndElement();
                w.writeEmptyElement(ns, QStringLiteral("p"));
                w.writeEndElement();
            }
            w.writeStartElement(ns, QStringLiteral("tc"));
            w.writeStartElement(ns, QStringLiteral("tcPr"));
            w.writeEmptyElement(ns, QStringLiteral("tcW"));
            // Cells are at least 2 mm wide so an empty or very narrow text still gets a usable
            // cell.
            w.writeAttribute(ns, QStringLiteral("w"), twips(std::max(c.width, 2.0)));
            w.writeAttribute(ns, QStringLiteral("type"), QStringLiteral("dxa"));
            w.writeEndElement();
            w.writeStartElement(ns, QStringLiteral("p"));
            // Left is the default, so only other alignments write a justification; Justify maps to
            // "both".
            if (c.align != HAlign::Left) {
                w.writeStartElement(ns, QStringLiteral("pPr"));
                w.writeEmptyElement(ns, QStringLiteral("jc"));
                w.writeAttribute(ns, QStringLiteral("val"), c.align == HAlign::Right    ? QStringLiteral("right")
                                                          : c.align == HAlign::Center ? QStringLiteral("center")
                                                                                      : QStringLiteral("both"));
                w.writeEndElement();
            }
            run(c.text, c.bold);
            w.writeEndElement();
            w.writeEndElement();
            x = std::max(x, c.left + c.width);
        }
        w.writeEndElement(); // tr
        w.writeEndElement(); // tbl
    }
    // Page size comes from the first page only, with 10 mm margins on every side; an empty report
    // writes no section properties.
    if (!report.pages.empty()) {
        const PreparedPage& first = report.pages.front();
        w.writeStartElement(ns, QStringLiteral("sectPr"));
        w.writeEmptyElement(ns, QStringLiteral("pgSz"));
        w.writeAttribute(ns, QStringLiteral("w"), twips(first.width));
        w.writeAttribute(ns, QStringLiteral("h"), twips(first.height));
        w.writeEmptyElement(ns, QStringLiteral("pgMar"));
        for (const char* side : {"top", "right", "bottom", "left"})
            w.writeAttribute(ns, QLatin1String(side), twips(10));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();

    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>");
    zip.add(QStringLiteral("word/document.xml"), body);
    return zip.finish();
}

// Accepts Spanish-style printed numbers, grouped or not, with an optional trailing " €", and
// reports the digits after the comma. Example: "1.234,50 €" gives 1234.5 with 2 decimals; "1.234"
// matches the grouped form and gives 1234.
bool parsePrintedNumber(const QString& text, double* value, int* decimals)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*(,\\d+)?$|^-?\\d+(,\\d+)?$"));
    QString t = text.trimmed();
    if (t.endsWith(QStringLiteral(" €")))
        t.chop(2);
    if (!re.match(t).hasMatch())
        return false;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    *decimals = comma < 0 ? 0 : int(t.size() - comma - 1);
    t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}

Status writeXlsx(const PreparedReport& report, const QString& path)
{
    // libxlsxwriter writes to a path: write beside the target, then rename atomically.
    QSaveFile target(path);
    // The target is opened first, so an unwritable path fails before any workbook work; nothing
    // replaces the file until commit.
    if (!target.open(QIODevice::WriteOnly))
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, target.errorString());
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, tmp.errorString());
    const QByteArray tmpPath = QFile::encodeName(tmp.filePath(QStringLiteral("book.xlsx")));
    lxw_workbook* book = workbook_new(tmpPath.constData());
    if (!book)
        return Error(VTEXT("No se puede escribir el archivo %1."), {path});
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::vector<lxw_format*> numberFormats;
    // Seven number formats, for 0 to 6 decimals; 2 decimals gives "#,##0.00".
    for (int d = 0; d <= 6; ++d) {
        lxw_format* f = workbook_add_format(book);
        const QByteArray pattern = d == 0 ? QByteArray("#,##0") : QByteArray("#,##0.") + QByteArray(d, '0');
        format_set_num_format(f, pattern.constData());
        numberFormats.push_back(f);
    }
    // Columns: the distinct left edges of the texts, to the millimetre.
    const std::vector<TextRow> rows = textRows(report);
    // Collects every cell's left edge to the millimetre, sorts them and merges edges within 2 mm
    // of the last kept edge. Example: 10, 11, 13 and 40 keep 10, 13 and 40.
    std::vector<int> edges;
    for (const TextRow& r : rows)
        for (const TextCell& c : r.cells)
            edges.push_back(int(std::lround(c.left)));
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end(), [](int a, int b) { return b - a <= 2; }), edges.end());
    // The column is the last edge at or before the cell's edge plus 2 mm, and never below 0.
    // Example: with edges 10, 13 and 40, a cell at 41 falls in column 2.
    const auto columnOf = [&](double left) {
        const int x = int(std::lround(left));
        auto it = std::upper_bound(edges.begin(), edges.end(), x + 2);
        return lxw_col_t(std::max<std::ptrdiff_t>(0, (it - edges.begin()) - 1));
    };
    lxw_row_t rowIndex = 0;
    for (const TextRow& r : rows) {
        lxw_col_t lastCol = 0;
        bool any = false;
        for (const TextCell& c : r.cells) {
            lxw_col_t col = columnOf(c.left);
            // Two cells of one row that map to the same or an earlier column are pushed right, so
            // none overwrites another.
            if (any && col <= lastCol)
                col = lastCol + 1;
            double v = 0;
            int decimals = 0;
            // Numbers are written as numeric cells with the format of their decimals, capped at 6;
            // other texts are strings, bold when the cell is bold.
            if (parsePrintedNumber(c.text, &v, &decimals))
                worksheet_write_number(sheet, rowIndex, col, v, numberFormats[size_t(std::min(decimals, 6))]);
            else
                worksheet_write_string(sheet, rowIndex, col, c.text.toUtf8().constData(), c.bold ? bold : nullptr);
            lastCol = col;
            any = true;
        }
        ++rowIndex;
    }
    // The workbook file exists only after closing, so it is read back only once closing succeeds.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR)
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, QString::fromUtf8(lxw_strerror(rc)));
    QFile built(QFile::decodeName(tmpPath));
    if (!built.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, built.errorString());
    // The built bytes go into the save file, and commit replaces the target only when everything
    // was written.
    target.write(built.readAll());
    if (!target.commit())
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, target.errorString());
    return Status::success();
}

} // namespace velmora::reports
