/*
 * Shows the properties of the current selection as a two-column table and turns edits back into
 * checked document changes. refresh takes its rows from currentProperties and rebuilds every cell;
 * the document's changed and selectionChanged signals call it, so every applied change rebuilds
 * the table. Typed cells, check boxes, combo choices and dialog results all end in apply, which
 * sends the value to the document by the same selection order. On refusal, apply emits errorRaised
 * and rebuilds the rows from the stored values. m_updating stops the itemChanged signals that
 * refresh raises while it fills cells from being taken as edits.
 */
#include "reports/ui/designer/property_editor.h"

#include "reports/ui/designer/designer_environment.h"
#include "reports/ui/designer/expression_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>

namespace velmora::reports::ui {

PropertyEditor::PropertyEditor(DesignerDocument* document, QWidget* parent) : QTableWidget(parent), m_document(document)
{
    setColumnCount(2);
    horizontalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is not among the triggers, so it starts no inline edit and reaches
    // cellDoubleClicked, which opens the colour and expression dialogs instead.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::itemChanged, this, &PropertyEditor::cellEdited);
    connect(this, &QTableWidget::cellDoubleClicked, this, &PropertyEditor::cellDoubleClicked);
    connect(m_document, &DesignerDocument::changed, this, &PropertyEditor::refresh);
    connect(m_document, &DesignerDocument::selectionChanged, this, &PropertyEditor::refresh);
    // Fills the table once at construction, before any document signal arrives.
    refresh();
}

// An object selection takes precedence over a band, and only the first selected object's
// properties are shown. An object reference that no longer resolves gives an empty sheet rather
// than the band's. A band index outside the report's bands, such as -1, shows the report's
// properties.
std::vector<Property> PropertyEditor::currentProperties() const
{
    const auto& selection = m_document->selectedObjects();
    if (!selection.empty()) {
        if (const ReportObject* o = m_document->object(selection.front()))
            return objectProperties(*o);
        return {};
    }
    const int band = m_document->selectedBand();
    if (band >= 0 && band < int(m_document->report().bands.size()))
        return bandProperties(m_document->report().bands[size_t(band)]);
    return reportProperties(m_document->report());
}

// Linear search over the rows of the last refresh, which creates one table row per entry in
// m_properties in the same order; -1 when no row has that name.
int PropertyEditor::rowOf(const QString& name) const
{
    for (int i = 0; i < int(m_properties.size()); ++i)
        if (m_properties[size_t(i)].name == name)
            return i;
    return -1;
}

void PropertyEditor::refresh()
{
    // Set before clearContents and setItem, so cellEdited ignores the itemChanged signals those
    // calls raise.
    m_updating = true;
    m_properties = currentProperties();
    clearContents();
    setRowCount(int(m_properties.size()));
    for (int row = 0; row < int(m_properties.size()); ++row) {
        const Property& p = m_properties[size_t(row)];
        auto* name = new QTableWidgetItem(p.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, 0, name);
        auto* value = new QTableWidgetItem;
        // Only a row named type is made read-only, and that flag is applied in the default branch.
        const bool readOnly = p.name == QLatin1String("type");
        switch (p.kind) {
        case PropertyKind::Flag:
            // Not editable as text: the check box toggles in place, and the new state reaches
            // cellEdited through itemChanged, where it becomes true or false.
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            value->setCheckState(p.value == QLatin1String("true") ? Qt::Checked : Qt::Unchecked);
            break;
        case PropertyKind::Choice: {
            // The item under the combo box cannot be edited, so the value changes only through the
            // combo box.
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            auto* combo = new QComboBox(this);
            combo->addItems(p.choices);
            // In a non-editable combo box, a value that is not among the choices matches no entry,
            // so the box stays on the first entry that addItems selected.
            combo->setCurrentText(p.value);
            const QString key = p.name;
            // Queued: the change rebuilds the sheet, and with it this combo box.
            connect(combo, &QComboBox::textActivated, this, [this, key](const QString& text) {
                QMetaObject::invokeMethod(this, [this, key, text] { (void)apply(key, text); }, Qt::QueuedConnection);
            });
            setCellWidget(row, 1, combo);
            break;
        }
        // Colour cells stay editable as text, so a typed value goes through cellEdited; a
        // non-empty value also shows a swatch of the parsed colour.
        case PropertyKind::Color:
            value->setText(p.value);
            if (!p.value.isEmpty())
                value->setData(Qt::DecorationRole, QColor::fromString(p.value));
            break;
        default:
            value->setText(p.value);
            if (readOnly)
                value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            break;
        }
        setItem(row, 1, value);
    }
    resizeColumnToContents(0);
    m_updating = false;
}

bool PropertyEditor::apply(const QString& name, const QString& value)
{
    Status s = Status::success();
    const auto& selection = m_document->selectedObjects();
    if (!selection.empty()) {
        // Every selected object that has the property takes the value (names stay
        // unique: only the first is renamed). The value is checked on the first one
        // before anything changes, so a refused value leaves no step behind.
        const std::vector<ObjectRef> refs = selection;
        // The value is tried on a copy, so the document's objects are untouched when it is
        // refused.
        ReportObject probe = *m_document->object(refs.front());
        s = setObjectProperty(probe, name, value);
        // The macro path is taken only for more than one object and a property other than name; a
        // name always goes to the first object alone through the branch below.
        if (s && refs.size() > 1 && name != QLatin1String("name")) {
            // Every per-object change is recorded inside one undo macro named after the property,
            // so a single undo reverts all the selected objects.
            m_document->undoStack()->beginMacro(name);
            for (const ObjectRef& ref : refs) {
                const ReportObject* o = m_document->object(ref);
                bool has = false;
                // An object whose reference no longer resolves counts as lacking the property and
                // is skipped.
                for (const Property& p : o ? objectProperties(*o) : std::vector<Property>{})
                    has = has || p.name == name;
                if (has)
                    s = m_document->setObjectProperty(ref, name, value);
                // A refusal on a later object stops the loop; changes already made remain inside
                // the macro, which is still closed below.
                if (!s)
                    break;
            }
            m_document->undoStack()->endMacro();
        } else if (s) {
            s = m_document->setObjectProperty(refs.front(), name, value);
        }
    } else if (m_document->selectedBand() >= 0) {
        s = m_document->setBandProperty(m_document->selectedBand(), name, value);
    } else {
        s = m_document->setReportProperty(name, value);
    }
    // Rebuilding from the document puts a typed or toggled cell back to the stored value.
    if (!s) {
        Q_EMIT errorRaised(s.error().message([](const QString& t) { return designerEnvironment().tr(t); }));
        refresh();
        return false;
    }
    return true;
}

void PropertyEditor::cellEdited(QTableWidgetItem* item)
{
    // Ignores fills made by refresh, the name column, and rows past the end of the last refresh.
    if (m_updating || item->column() != 1 || item->row() >= int(m_properties.size()))
        return;
    // Copied, because the rebuild that the change causes replaces m_properties.
    const Property p = m_properties[size_t(item->row())];
    QString value = item->text();
    // Flag rows carry no text, so the check state supplies the value: checking a box whose stored
    // value is false gives true, which differs and is applied.
    if (p.kind == PropertyKind::Flag)
        value = item->checkState() == Qt::Checked ? QStringLiteral("true") : QStringLiteral("false");
    // Retyping the stored text applies nothing and records no undo step.
    if (value == p.value)
        return;
    // The sheet is rebuilt by the change; leave this handler before that happens.
    QMetaObject::invokeMethod(this, [this, name = p.name, value] { (void)apply(name, value); }, Qt::QueuedConnection);
}

void PropertyEditor::cellDoubleClicked(int row, int column)
{
    // Only colour, content and expression rows react; other kinds do nothing on a double click.
    if (row < 0 || row >= int(m_properties.size()) || column != 1)
        return;
    const Property p = m_properties[size_t(row)];
    if (p.kind == PropertyKind::Color) {
        // An empty colour starts the dialog at white.
        const QColor start = p.value.isEmpty() ? QColor(Qt::white) : QColor::fromString(p.value);
        const QColor c = QColorDialog::getColor(start, this);
        // name() gives the #rrggbb form that colour properties hold; a cancelled dialog returns an
        // invalid colour and nothing changes.
        if (c.isValid())
            apply(p.name, c.name());
    } else if (p.kind == PropertyKind::Content || p.kind == PropertyKind::Expression) {
        ExpressionDialog dialog(m_document->report(), p.value,
                                p.kind == PropertyKind::Content ? ExpressionDialog::Mode::Content
                                                                : ExpressionDialog::Mode::Expression,
                                this);
        // A change is applied only when the dialog is accepted and the text differs, so closing it
        // unchanged adds no undo step.
        if (dialog.exec() == QDialog::Accepted && dialog.text() != p.value)
            apply(p.name, dialog.text());
    }
}

} // namespace velmora::reports::ui
