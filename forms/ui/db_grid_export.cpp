/*
 * Builds an export table from a QTableView exactly as it is shown, and runs the save dialog that
 * decides where and in which format it is written. exportTableOf first fetches every pending row,
 * keeps the visible columns in visual order, and takes each cell's text from its column delegate,
 * turning check states into yes/no words; the edit value is kept beside each text. ExportGrid
 * shows ExportFileDialog, whose chosen() filter gives both the suffix added on accept and the
 * format handed to writeExport.
 */
#include "forms/ui/db_grid_export.h"

#include "data/localization/shown_text.h"
#include "forms/ui/main_config.h"

#include <QAbstractItemDelegate>
#include <QFileDialog>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace velmora::forms {
namespace {

// Models give an alignment as a flag, as flags or as an int.
Qt::Alignment alignmentOf(const QVariant& v)
{
    // An int is tried first, then a QVariant holding Qt::Alignment; anything else becomes
    // left-aligned.
    bool ok = false;
    const int flags = v.toInt(&ok);
    if (ok)
        return Qt::Alignment(flags);
    if (v.canConvert<Qt::Alignment>())
        return v.value<Qt::Alignment>();
    return Qt::AlignLeft;
}

} // namespace

ExportTable exportTableOf(QTableView* view)
{
    ExportTable t;
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return t;
    // Fetching repeats until the model reports nothing more, so the whole source is read before
    // any row is counted.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QHeaderView* header = view->horizontalHeader();
    QList<int> columns;
    // Visual positions are mapped to logical columns, so the order is the one the user arranged:
    // with column 2 dragged to the front, visual 0 gives logical 2.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !view->isColumnHidden(logical))
            columns << logical;
    }
    for (int c : std::as_const(columns)) {
        t.captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        t.widths << header->sectionSize(c);
        // The alignment is read from the first row and used for the whole column; a model with no
        // rows gives left.
        t.alignments << alignmentOf(model->rowCount() > 0 ? model->index(0, c).data(Qt::TextAlignmentRole) : QVariant());
    }
    // The default locale is used, so the delegate formats numbers and dates as they are painted.
    const QLocale locale;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        QVariantList values;
        for (int c : std::as_const(columns)) {
            const QModelIndex i = model->index(r, c);
            const QVariant v = i.data(Qt::DisplayRole);
            QString text = v.toString();
            // Only QStyledItemDelegate offers displayText; any other delegate leaves the model's
            // plain text.
            if (auto* d = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(i)))
                text = d->displayText(v, locale);
            // A check box cell with no text gets a word for its state; partially checked counts as
            // not checked.
            if (text.isEmpty() && i.data(Qt::CheckStateRole).isValid())
                text = i.data(Qt::CheckStateRole).toInt() == Qt::Checked ? VTEXT("Sí") : VTEXT("No");
            texts << text;
            // The raw edit value is kept beside the text, so a format can write typed values
            // rather than strings.
            values << i.data(Qt::EditRole);
        }
        t.texts << texts;
        t.values << values;
    }
    return t;
}

namespace {

struct ExportChoice {
    QString filter;
    QString suffix;
    ExportFormat format;
};

// The workbook is the current Excel format (.xlsx), which Excel and every other
// spreadsheet open; the other three are as the user knows them.
QList<ExportChoice> exportChoices()
{
    return {
        {QStringLiteral("MS Excel (*.xlsx)"), QStringLiteral("xlsx"), ExportFormat::Xlsx},
        {QStringLiteral("HTML (*.html)"), QStringLiteral("html"), ExportFormat::Html},
        {uiText(VTEXT("Texto")) + QStringLiteral(" (*.txt)"), QStringLiteral("txt"), ExportFormat::Text},
        {QStringLiteral("XML (*.xml)"), QStringLiteral("xml"), ExportFormat::Xml},
    };
}

// A bare name gets the suffix of the chosen format before the dialog checks for an
// existing file, so the question before overwriting is about the file to be written.
class ExportFileDialog : public QFileDialog {
public:
    ExportFileDialog(QWidget* parent, const QString& caption, QList<ExportChoice> choices)
        : QFileDialog(parent, caption), m_choices(std::move(choices))
    {
        setObjectName(QStringLiteral("SaveDialog"));
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const ExportChoice& c : std::as_const(m_choices))
            filters << c.filter;
        setNameFilters(filters);
        // The first choice's suffix applies until accept() replaces it with that of the chosen
        // filter.
        setDefaultSuffix(m_choices.first().suffix);
    }

    const ExportChoice& chosen() const
    {
        // The match is on the exact filter text; with no match the first choice is used.
        for (const ExportChoice& c : m_choices)
            if (c.filter == selectedNameFilter())
                return c;
        return m_choices.first();
    }

    void accept() override
    {
        // The suffix is set just before the base accept, which adds it to a bare name and then
        // asks about overwriting that completed file.
        setDefaultSuffix(chosen().suffix);
        QFileDialog::accept();
    }

private:
    QList<ExportChoice> m_choices;
};

} // namespace

Status ExportGrid(QTableView* grid, QWidget* parent, const QString& suggestedName)
{
    // Without a parent, the dialog is parented to the grid.
    ExportFileDialog dialog(parent ? parent : grid, uiText(VTEXT("Exportar datos")), exportChoices());
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    // A cancelled dialog or no file returns an empty Status, which counts as success.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return writeExport(dialog.selectedFiles().first(), dialog.chosen().format, exportTableOf(grid));
}

} // namespace velmora::forms
