#pragma once
// The in-memory form of a report template (.fr3 files, our own XML format described in
// docs/report-templates.md). Geometry is in millimetres, measured from the top-left
// corner of the page's printable area (objects: from the top-left corner of their band).

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora::reports {

enum class BandType {
    ReportTitle,  // once, at the top of the first page
    PageHeader,   // at the top of every page
    Header,       // column headings of a data band; repeated on new pages when asked
    GroupHeader,  // when the group condition of its data band changes
    MasterData,   // once per record of its dataset
    DetailData,   // once per record of its dataset, for every record of its master
    GroupFooter,
    Footer,       // after the last record of its data band
    Summary,      // once, after all data
    PageFooter,   // at the bottom of every page
};

QString bandTypeName(BandType type);
bool bandTypeFromName(const QString& name, BandType* type);

enum class ObjectKind { Text, Picture, Line, Rect, Barcode, Chart };

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// How a value is turned into text when the object has no explicit display format:
// Money and MoneyTotal use the company's DecimalesMoneda / DecimalesTotalMoneda.
enum class FormatKind { Auto, Number, Date, Money, MoneyTotal };

struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    QColor color = Qt::black;
    double width = 0.2; // mm
    bool any() const { return left || top || right || bottom; }
};

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    QString visibleWhen; // expression; the object is skipped when it evaluates to false

    // Text
    QString text; // literal text with [expressions]
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;  // grows (and grows its band) to hold all its text
    bool hideZero = false; // a value that is zero prints as nothing
    QString format;        // FormatFloat / FormatDateTime pattern
    FormatKind formatKind = FormatKind::Auto;
    double padding = 0.6;  // mm inside the frame

    // Frames and fills (text, rect)
    Frame frame;
    QColor fill;           // invalid: transparent

    // Line: from (left, top) to (left + width, top + height)
    QColor lineColor = Qt::black;
    double lineWidth = 0.2;

    // Picture: a blob field ("frxDBDataset1.ImagenCabecera") or a file (relative to the data folder)
    QString field;
    QString file;
    bool keepAspect = true;

    // Barcode: "code128" or "qr"; the value comes from `text` (may hold expressions)
    QString barcodeKind = QStringLiteral("code128");
    bool showText = true;

    // Chart: "bar" or "line" over the records of `dataset`
    QString chartKind = QStringLiteral("bar");
    QString dataset;
    QString category; // expression giving the label of each record
    QString value;    // expression giving the value of each record
    QString title;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 0;
    QString dataset;        // data bands
    QString data;           // Header/Footer/GroupHeader/GroupFooter: the data band they belong to
    QString master;         // DetailData: its master data band
    QString condition;      // GroupHeader: the expression whose change starts a group
    int rowCount = 1;       // data band without dataset: prints this many times
    bool stretch = false;   // grows with its stretching objects
    bool keepTogether = false;   // a data record and its details never split across pages
    bool startNewPage = false;   // begins on a new page (except at the top of one)
    bool reprintOnNewPage = false; // Header / GroupHeader repeated on every new page
    bool printOnFirstPage = true;  // PageHeader / PageFooter
    std::vector<ReportObject> objects;
};

struct PageSetup {
    double width = 210, height = 297; // mm, portrait
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    double paperWidth() const { return landscape ? height : width; }
    double paperHeight() const { return landscape ? width : height; }
    double printableWidth() const { return paperWidth() - marginLeft - marginRight; }
    double printableHeight() const { return paperHeight() - marginTop - marginBottom; }
};

// A query of the template, run on the company's database before the build and seen by
// the bands as a dataset of its own name. Parameters (":Name" in the SQL) take the
// values of their expressions, so parameter records never become SQL text.
struct ReportQuery {
    QString name;
    QString sql;
    std::vector<std::pair<QString, QString>> params; // name -> expression
};

struct ReportTemplate {
    QString name;
    // The language the texts are translated into at every build (the "author" field);
    // empty: printed as written.
    QString author;
    QString description;
    PageSetup page;
    std::vector<ReportQuery> queries;
    std::vector<Band> bands;

    const Band* band(const QString& name) const;
    Band* band(const QString& name);
};

} // namespace velmora::reports
