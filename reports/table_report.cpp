/*
 * Builds a list report entirely in memory from a TableReport. The template has a page header
 * (company name from frxDBDataset1, the title, one line per filter note), a caption band reprinted
 * on each page, one data band over frxDBDataset2, and a page footer with the date and page
 * numbers. tableReportRows supplies frxDBDataset2 as a record set with one memo field per column.
 * Both use columnName, so cell C1 reads field C1. layOut turns the shown pixel widths into
 * millimetres, and the page turns landscape and shrinks the columns when they do not fit.
 */
#include "reports/table_report.h"

#include "data/localization/shown_text.h"
#include "data/recordset/record_set.h"
#include "data/recordset/record_store.h"

#include <algorithm>

namespace velmora::reports {
namespace {

// 96 pixels per inch: a 200-pixel column becomes about 52.9 mm.
constexpr double kMmPerPixel = 25.4 / 96.0;
constexpr double kMargin = 10;
constexpr double kRowHeight = 5;
constexpr double kCaptionHeight = 6;
const QColor kInk(0x1f, 0x3b, 0x5a);

// Index 0 gives "C1"; the template cells and the record set's fields must share these names.
QString columnName(int i) { return QStringLiteral("C%1").arg(i + 1); }

// A text printed as written: a string literal of the expression language, so that
// brackets in it are not read as expressions.
QString literal(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Quotes are doubled inside the literal: "a'b [x]" becomes "['a''b [x]']". An empty text stays
    // empty rather than becoming [''].
    return QStringLiteral("['") + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("']");
}

ReportObject textObject(const QString& name, double left, double top, double width, double height, const QString& text)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = name;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    o.text = text;
    o.font.size = 8;
    o.padding = 1;
    return o;
}

ReportObject lineObject(double top, double width, double lineWidth)
{
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.top = top;
    o.width = width;
    o.lineColor = kInk;
    o.lineWidth = lineWidth;
    return o;
}

// The page that holds the columns at their shown widths, and the widths in millimetres;
// `scale` gets how much they were reduced to fit (1 when they fit as shown).
std::vector<double> layOut(const TableReport& table, PageSetup* page, double* scale)
{
    *scale = 1;
    page->marginLeft = page->marginRight = page->marginTop = page->marginBottom = kMargin;
    std::vector<double> widths;
    double total = 0;
    for (const TableReportColumn& c : table.columns) {
        // A width below 1 pixel counts as 1.
        widths.push_back(std::max(1, c.width) * kMmPerPixel);
        total += widths.back();
    }
    // Landscape is chosen against the portrait width, 190 mm on A4 with 10 mm margins. The next
    // test then uses the landscape width, 277 mm: a total of 250 mm fits unscaled, while 300 mm
    // gives a scale of about 0.923.
    page->landscape = total > page->printableWidth();
    if (total > page->printableWidth()) {
        *scale = page->printableWidth() / total;
        for (double& w : widths)
            w *= *scale;
    }
    return widths;
}

} // namespace

ReportTemplate tableReportTemplate(const TableReport& table, const std::function<QString(const QString&)>& localize)
{
    const auto tr = [&](const QString& text) { return localize ? localize(text) : text; };
    ReportTemplate t;
    t.name = table.title;
    double scale = 1;
    std::vector<double> widths = layOut(table, &t.page, &scale);
    const double pageWidth = t.page.printableWidth();
    // Columns reduced to fit take a smaller type, down to 6 points, so that their texts
    // keep to fewer lines.
    const double fontSize = std::clamp(8 * scale, 6.0, 8.0);
    // Heights follow the type size: at 6 points a row is 3.75 mm and a caption 4.5 mm.
    const double rowHeight = kRowHeight * fontSize / 8;
    const double captionHeight = kCaptionHeight * fontSize / 8;

    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    // The company name comes from the Nombre field of the settings record.
    ReportObject company = textObject(QStringLiteral("Empresa"), 0, 0, pageWidth / 2, 6, QStringLiteral("[frxDBDataset1.\"Nombre\"]"));
    company.font.size = 10;
    company.font.bold = true;
    company.font.color = kInk;
    company.wordWrap = false;
    ReportObject title = textObject(QStringLiteral("Titulo"), pageWidth / 2, 0, pageWidth / 2, 8, literal(table.title));
    title.font.size = 14;
    title.font.bold = true;
    title.font.color = kInk;
    title.align = HAlign::Right;
    title.wordWrap = false;
    header.objects = {company, title};
    // Notes start 9 mm down, below the 8 mm title, each taking 4.5 mm.
    double top = 9;
    for (int i = 0; i < table.notes.size(); ++i) {
        ReportObject note = textObject(QStringLiteral("Filtro%1").arg(i + 1), 0, top, pageWidth, 4.5, literal(table.notes[i]));
        note.font.color = QColor(0x55, 0x55, 0x55);
        note.wordWrap = false;
        header.objects.push_back(note);
        top += 4.5;
    }
    header.objects.push_back(lineObject(top + 0.5, pageWidth, 0.4));
    // The band ends 1.5 mm below the rule drawn 0.5 mm under the last note.
    header.height = top + 2;

    Band captions;
    captions.type = BandType::Header;
    captions.name = QStringLiteral("Columnas");
    // The caption band belongs to the data band by its name, "Filas".
    captions.data = QStringLiteral("Filas");
    captions.reprintOnNewPage = true;
    captions.height = captionHeight;
    captions.stretch = true;
    Band rows;
    rows.type = BandType::MasterData;
    rows.name = QStringLiteral("Filas");
    rows.dataset = QStringLiteral("frxDBDataset2");
    rows.height = rowHeight;
    rows.stretch = true;
    double left = 0;
    for (int i = 0; i < table.columns.size(); ++i) {
        const TableReportColumn& c = table.columns[i];
        ReportObject caption = textObject(QStringLiteral("Cabecera%1").arg(i + 1), left, 0, widths[size_t(i)], captionHeight,
                                          literal(c.caption));
        caption.font.size = fontSize;
        caption.font.bold = true;
        caption.font.color = Qt::white;
        caption.fill = kInk;
        caption.valign = VAlign::Center;
        caption.align = c.align;
        // A caption longer than its column breaks into lines rather than running into
        // its neighbour; the band grows with it.
        caption.stretch = true;
        captions.objects.push_back(caption);

        ReportObject cell = textObject(columnName(i), left, 0, widths[size_t(i)], rowHeight,
                                       QStringLiteral("[frxDBDataset2.\"%1\"]").arg(columnName(i)));
        cell.font.size = fontSize;
        cell.align = c.align;
        cell.stretch = true;
        cell.frame.bottom = true;
        cell.frame.color = QColor(0xc8, 0xd1, 0xda);
        rows.objects.push_back(cell);
        left += widths[size_t(i)];
    }

    Band footer;
    footer.type = BandType::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 7;
    footer.objects.push_back(lineObject(0.5, pageWidth, 0.25));
    ReportObject date = textObject(QStringLiteral("FechaListado"), 0, 1.5, pageWidth / 2, 5,
                                   QStringLiteral("[FormatDateTime('dd/mm/yyyy', Date)]"));
    date.font.size = 7;
    ReportObject pages = textObject(QStringLiteral("PiePagina"), pageWidth / 2, 1.5, pageWidth / 2, 5,
                                    tr(VTEXT("Página [Page#] de [TotalPages#]")));
    pages.font.size = 7;
    pages.align = HAlign::Right;
    // The footer's rule stays first, followed by the date and the page numbers.
    footer.objects = {footer.objects.front(), date, pages};

    t.bands = {header, captions, rows, footer};
    return t;
}

Result<std::unique_ptr<recordset::RecordSet>> tableReportRows(const TableReport& table)
{
    using namespace recordset;
    FieldDefs defs;
    for (int i = 0; i < table.columns.size(); ++i)
        defs.push_back(FieldDef::make(columnName(i), FieldKind::Memo));
    auto store = std::make_shared<RecordStore>();
    store->rows.reserve(table.rows.size());
    for (const QStringList& texts : table.rows) {
        Row row = store->newRow(defs);
        for (int i = 0; i < int(defs.size()); ++i)
            row.values[i] = texts.value(i);
        store->rows.push_back(std::move(row));
    }
    store->mergeChangeLog();
    auto set = std::make_unique<RecordSet>();
    set->setName(QStringLiteral("Filas"));
    // When the record set fails to open, only its error is returned.
    if (Status s = set->openData(std::move(defs), std::move(store)); !s)
        return s.error();
    return set;
}

} // namespace velmora::reports
