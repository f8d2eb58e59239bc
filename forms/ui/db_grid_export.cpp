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
    while (model->canFetchMore({}))
        model->fetchMore({});
    QHeaderView* header = view->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !view->isColumnHidden(logical))
            columns << logical;
    }
    for (int c : std::as_const(columns)) {
        t.captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        t.widths << header->sectionSize(c);
        t.alignments << alignmentOf(model->rowCount() > 0 ? model->index(0, c).data(Qt::TextAlignmentRole) : QVariant());
    }
    const QLocale locale;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        QVariantList values;
        for (int c : std::as_const(columns)) {
            const QModelIndex i = model->index(r, c);
            const QVariant v = i.data(Qt::DisplayRole);
            QString text = v.toString();
            if (auto* d = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(i)))
                text = d->displayText(v, locale);
            if (text.isEmpty() && i.data(Qt::CheckStateRole).isValid())
                text = i.data(Qt::CheckStateRole).toInt() == Qt::Checked ? VTEXT("Sí") : VTEXT("No");
            texts << text;
            values << i.data(Qt::EditRole);
        }
        t.texts << texts;
        t.values << values;
    }
    return t;
}

Status ExportGrid(QTableView* grid, QWidget* parent)
{
    const QString xlsx = uiText(VTEXT("Libro de Excel")) + QStringLiteral(" (*.xlsx)");
    const QString html = uiText(VTEXT("Página HTML")) + QStringLiteral(" (*.html)");
    const QString text = uiText(VTEXT("Texto UTF-8")) + QStringLiteral(" (*.txt)");
    const QString xml = QStringLiteral("XML (*.xml)");
    QString filter = xlsx;
    QString path = QFileDialog::getSaveFileName(parent ? parent : grid, uiText(VTEXT("Exportar")), QString(),
                                                QStringList{xlsx, html, text, xml}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return {};
    ExportFormat format = ExportFormat::Xlsx;
    QString suffix = QStringLiteral(".xlsx");
    if (filter == html) {
        format = ExportFormat::Html;
        suffix = QStringLiteral(".html");
    } else if (filter == text) {
        format = ExportFormat::Text;
        suffix = QStringLiteral(".txt");
    } else if (filter == xml) {
        format = ExportFormat::Xml;
        suffix = QStringLiteral(".xml");
    }
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    return writeExport(path, format, exportTableOf(grid));
}

} // namespace velmora::forms
