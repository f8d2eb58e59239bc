/*
 * Supplies the lines grid with its cell editors. The code editor is a text field with a search
 * button; the button raises a signal instead of editing. The plain description editor is either a
 * line edit or an editable drop-down of product names. The rich description is painted as
 * formatted text and edited in a pop-up that holds the product description panel. The first two
 * delegates load their editor from the cell's EditRole value and write it back. The rich
 * delegate's panel instead reads and writes the DescripcionRTF field of the lines record set
 * through its own data source. richDescriptionText turns stored RTF into plain text and returns
 * any other text unchanged.
 */
#include "documents/ui/document_line_delegates.h"

#include "data/data_module.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "forms/data_source.h"
#include "forms/ui/products/product_description_panel.h"
#include "forms/ui/rich_text_edit.h"
#include "richtext/rtf_reader.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::documents::ui {

namespace {

// Dynamic property under which the rich editor frame keeps its panel, so setEditorData and
// setModelData can reach it from the frame alone.
const char* const kRichPanel = "velmoraRichPanel";

// Only the prefix is checked, after trimming leading and trailing whitespace; whether the rest
// parses is left to the readers.
bool looksLikeRtf(const QString& value) { return value.trimmed().startsWith(QLatin1String("{\\rtf")); }

} // namespace

QString richDescriptionText(const QString& rtf)
{
    // Non-RTF text, including an empty string, comes back as it was.
    if (!looksLikeRtf(rtf))
        return rtf;
    return richtext::rtfToPlainText(rtf).trimmed();
}

// ---------------------------------------------------------------- product code

ProductCodeDelegate::ProductCodeDelegate(QObject* parent) : GridCellDelegate(parent) {}

QWidget* ProductCodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("EditorCodigo"));
    // A filled frame holds the edit and the button as one editor, so the cell's painted text does
    // not show through.
    box->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("EditCodigo"));
    edit->setFrame(false);
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("ButtonBuscarProducto"));
    button->setText(QStringLiteral("…"));
    // The button never takes the focus, so clicking it leaves the focus in the text.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(edit, 1);
    row->addWidget(button);
    // Focus given to the frame goes on to the line edit.
    box->setFocusProxy(edit);
    // createEditor is const, but the delegate must be the receiver and emitter of the connection,
    // hence the cast.
    auto* self = const_cast<ProductCodeDelegate*>(this);
    // The frame is passed along so the receiver knows which editor to close.
    connect(button, &QToolButton::clicked, self, [self, box] { Q_EMIT self->searchRequested(box); });
    return box;
}

// Found by object name, so a caller holding only the frame can read it; a null or foreign widget
// gives an empty string.
QString ProductCodeDelegate::typedText(QWidget* editor)
{
    if (auto* edit = editor ? editor->findChild<QLineEdit*>(QStringLiteral("EditCodigo")) : nullptr)
        return edit->text();
    return {};
}

void ProductCodeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("EditCodigo"))) {
        edit->setText(index.data(Qt::EditRole).toString());
        // Everything is selected so that typing replaces the stored code.
        edit->selectAll();
    }
}

void ProductCodeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = typedText(editor);
    // An empty code is stored as null, not as an empty string.
    model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
}

void ProductCodeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// ---------------------------------------------------------------- description

DescriptionDelegate::DescriptionDelegate(DataModuleMain& dm, bool productList, QObject* parent)
    : GridCellDelegate(parent), m_dm(dm), m_productList(productList)
{
}

QWidget* DescriptionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Without the product list, the editor is a frameless line edit.
    if (!m_productList) {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // NoInsert keeps typed text out of the list; currentText still carries it to the model.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setObjectName(QStringLiteral("ComboDescripcion"));
    QStringList names;
    // Walks a cloned cursor of QueryProductos rather than the query itself; a missing or inactive
    // query leaves the list empty, and empty names are skipped.
    if (recordset::Query* products = m_dm.query(QStringLiteral("QueryProductos")); products && products->active()) {
        std::unique_ptr<recordset::RecordSet> reader = products->cloneCursor();
        for (Status s = reader->first(); s.ok() && !reader->eof(); s = reader->next())
            if (recordset::Field* f = reader->findField(QStringLiteral("Nombre")); f && !f->asString().isEmpty())
                names << f->asString();
    }
    // Repeated names keep only their first occurrence.
    names.removeDuplicates();
    combo->addItems(names);
    // At least 200 pixels of names when it drops down.
    combo->setMaxVisibleItems(std::max(10, 200 / std::max(1, combo->fontMetrics().height())));
    return combo;
}

void DescriptionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // findText returns -1 for a text that is no product name, which clears the selection;
        // setEditText then puts the stored text back into the edit.
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
        combo->lineEdit()->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        edit->selectAll();
    }
}

void DescriptionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    // An empty description is written as an empty string, unlike the code cell, which writes null.
    model->setData(index, text, Qt::EditRole);
}

// ---------------------------------------------------------------- rich description

RichDescriptionDelegate::RichDescriptionDelegate(DataModuleMain& dm, recordset::RecordSet* lines, QObject* parent)
    : GridCellDelegate(parent), m_dm(dm), m_lines(lines)
{
}

// m_lines is a QPointer, so it reads as null once the record set is destroyed.
void RichDescriptionDelegate::setLines(recordset::RecordSet* lines) { m_lines = lines; }

void RichDescriptionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString value = index.data(Qt::EditRole).toString();
    // The text is cleared so the style draws the background, selection and focus without the raw
    // stored value.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QTextDocument doc;
    if (looksLikeRtf(value)) {
        // RTF that readRtf cannot parse falls back to its plain text.
        if (!richtext::readRtf(value, doc))
            doc.setPlainText(richtext::rtfToPlainText(value));
    } else {
        doc.setPlainText(value);
    }
    doc.setDocumentMargin(2);
    painter->save();
    // Drawing happens in cell coordinates, clipped to the cell so long text does not spill into
    // the rows below; the text width wraps it to the column.
    painter->translate(opt.rect.topLeft());
    const QRect clip(0, 0, opt.rect.width(), opt.rect.height());
    painter->setClipRect(clip);
    doc.setTextWidth(opt.rect.width());
    doc.drawContents(painter, clip);
    painter->restore();
}

QWidget* RichDescriptionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("PopupDescripcionRTF"));
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(2, 2, 2, 2);
    auto* panel = new forms::ProductDescriptionPanel(m_dm, frame);
    box->addWidget(panel);
    // The data source belongs to the frame, so it goes away with the editor.
    auto* source = new forms::DataSource(frame, QStringLiteral("DataSourceDescripcionRTF"));
    source->setDataSet(m_lines);
    panel->bind(source, QStringLiteral("DescripcionRTF"));
    // Stored as a QObject pointer so the qobject_cast in setEditorData and setModelData can
    // recover the panel.
    frame->setProperty(kRichPanel, QVariant::fromValue<QObject*>(panel));
    frame->setFocusProxy(panel->richEdit());
    return frame;
}

void RichDescriptionDelegate::setEditorData(QWidget* editor, const QModelIndex&) const
{
    // The value is loaded from the bound field of the current line; the index passed in is not
    // used.
    if (auto* panel = qobject_cast<forms::ProductDescriptionPanel*>(editor->property(kRichPanel).value<QObject*>()))
        panel->richEdit()->loadFromField();
}

void RichDescriptionDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    // The panel writes the field itself: what was typed reaches the line now.
    if (auto* panel = qobject_cast<forms::ProductDescriptionPanel*>(editor->property(kRichPanel).value<QObject*>()))
        (void)panel->richEdit()->postToField();
}

void RichDescriptionDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    // A pop-up over the cell, 500 pixels wide at least, inside the grid.
    QWidget* area = editor->parentWidget();
    // A 300-pixel cell gives 500, a 620-pixel cell keeps 620, and a larger minimum size hint wins
    // over both.
    const int width = std::max({option.rect.width(), 500, editor->minimumSizeHint().width()});
    // At least 220 pixels high.
    const int height = std::max(220, editor->sizeHint().height());
    QRect r(option.rect.topLeft(), QSize(width, height));
    if (area) {
        // For example, in an 800-pixel area a 500-pixel pop-up at x = 450 ends at 949, so it is
        // moved to end at 799 and starts at 300. In an area narrower than the pop-up it ends at
        // width - 1, which puts its left edge at 0.
        if (r.right() > area->width())
            r.moveRight(std::max(width - 1, area->width() - 1));
        if (r.bottom() > area->height())
            r.moveBottom(std::max(height - 1, area->height() - 1));
        // The last clamps keep the left and top edges from going negative.
        r.moveLeft(std::max(0, r.left()));
        r.moveTop(std::max(0, r.top()));
    }
    editor->setGeometry(r);
}

} // namespace velmora::documents::ui
