#pragma once
// The prepared pages of a report: every page a list of positioned primitives in
// millimetres from the paper's top-left corner. The engine produces it once; the
// painter draws it on any device and the exporters read it, so preview, printer,
// PDF and the other formats show the same thing.

#include "reports/report_template.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::reports {

enum class PrimitiveKind { Text, Rect, Line, Image };

struct Primitive {
    PrimitiveKind kind = PrimitiveKind::Text;
    QRectF rect; // mm

    // Text: already broken into lines by the engine (so every device breaks alike).
    QString text;
    QStringList lines;
    // A value written in rich text: the formatted text as HTML, painted as a document
    // (rich_text_layout.h); `text` and `lines` then hold its plain text for the
    // exports that take text only.
    QString richHtml;
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    double padding = 0;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm

    // Text and Rect
    Frame frame;
    QColor fill;

    // Line: rect.topLeft() to rect.bottomRight()
    QColor lineColor = Qt::black;
    double lineWidth = 0.2;

    // Image
    QImage image;
    bool keepAspect = true;

    // Where it came from: exporters of tables group texts by band row.
    QString objectName;
    QString bandName;
    int bandRow = 0; // running number of the band instance on its page
};

struct PreparedPage {
    double width = 210, height = 297; // mm
    std::vector<Primitive> items;
};

struct PreparedReport {
    QString name;
    std::vector<PreparedPage> pages;
    int pageCount() const { return int(pages.size()); }
    // The texts of every page in order, one per line (for search and plain exports).
    QString plainText() const;
};

} // namespace velmora::reports
