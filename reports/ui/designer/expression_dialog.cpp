/*
 * Builds the expression editor: a tree of dataset fields, script functions and report variables
 * beside a monospace text editor, with OK and Cancel below. Each tree leaf stores its kind,
 * dataset and name in custom item data roles. A double-click goes through itemActivated to the
 * insert method for that kind, which formats the entry for the dialog's mode and writes it at the
 * cursor through insert. text() returns whatever the editor holds at that moment.
 */
#include "reports/ui/designer/expression_dialog.h"

#include "data/localization/shown_text.h"
#include "reports/ui/designer/designer_environment.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora::reports::ui {
namespace {

// Custom roles start at Qt::UserRole so they cannot clash with the roles Qt itself uses for
// display or tooltips.
enum Role { KindRole = Qt::UserRole, DatasetRole, NameRole };
// Kinds start at 1 because a group header has no KindRole, and its toInt() of 0 must fall to the
// default case and insert nothing.
enum Kind { FieldItem = 1, FunctionItem, VariableItem };

} // namespace

ExpressionDialog::ExpressionDialog(const ReportTemplate& report, const QString& text, Mode mode, QWidget* parent)
    : QDialog(parent), m_mode(mode)
{
    const DesignerEnvironment& env = designerEnvironment();
    setWindowTitle(env.tr(VTEXT("Editor de expresiones")));
    resize(760, 460);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto* data = new QTreeWidgetItem(m_tree, {env.tr(VTEXT("Datos"))});
    // Each dataset becomes a child of Datos with one leaf per field. A leaf keeps the dataset and
    // field apart, so the insert can rebuild the quoted form for the current mode.
    for (const DatasetFields& d : templateDatasets(report, env.datasets)) {
        auto* set = new QTreeWidgetItem(data, {d.name});
        for (const QString& f : d.fields) {
            auto* item = new QTreeWidgetItem(set, {f});
            item->setData(0, KindRole, FieldItem);
            item->setData(0, DatasetRole, d.name);
            item->setData(0, NameRole, f);
        }
    }
    data->setExpanded(true);
    auto* functions = new QTreeWidgetItem(m_tree, {env.tr(VTEXT("Funciones"))});
    // The tooltip shows the function's declaration, so the user sees its arguments before
    // inserting it.
    for (const FunctionInfo& f : reportFunctions()) {
        auto* item = new QTreeWidgetItem(functions, {f.name});
        item->setToolTip(0, f.declaration);
        item->setData(0, KindRole, FunctionItem);
        item->setData(0, NameRole, f.name);
    }
    auto* variables = new QTreeWidgetItem(m_tree, {env.tr(VTEXT("Variables"))});
    for (const QString& v : reportVariables()) {
        auto* item = new QTreeWidgetItem(variables, {v});
        item->setData(0, KindRole, VariableItem);
        item->setData(0, NameRole, v);
    }
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { itemActivated(item); });

    m_editor = new QPlainTextEdit(this);
    m_editor->setPlainText(text);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    m_editor->setFont(mono);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_editor);
    // Only the editor stretches, so when the dialog widens the tree keeps its width and the extra
    // space goes to the text.
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(env.tr(VTEXT("Aceptar")));
    buttons->button(QDialogButtonBox::Cancel)->setText(env.tr(VTEXT("Cancelar")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    // With focus in the editor and the cursor at the end, typing continues after the text passed
    // in.
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
}

QString ExpressionDialog::text() const
{
    return m_editor->toPlainText();
}

// insertText replaces any selected text. The cursor then steps back cursorBack characters: Content
// mode inserts "[SUM()]" with 2, which leaves the cursor just after "SUM(". Focus returns to the
// editor because the double-click left it in the tree.
void ExpressionDialog::insert(const QString& text, int cursorBack)
{
    QTextCursor c = m_editor->textCursor();
    c.insertText(text);
    c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, cursorBack);
    m_editor->setTextCursor(c);
    m_editor->setFocus();
}

void ExpressionDialog::insertField(const QString& dataset, const QString& field)
{
    // Content mode wraps the field in brackets, as fieldInText does; Expression mode inserts the
    // bare dataset."field" form.
    insert(m_mode == Mode::Content ? fieldInText(dataset, field) : fieldExpression(dataset, field));
}

void ExpressionDialog::insertFunction(const QString& name)
{
    // The cursor lands between the parentheses, where the arguments go.
    if (m_mode == Mode::Content)
        insert(QLatin1Char('[') + name + QStringLiteral("()]"), 2);
    else
        insert(name + QStringLiteral("()"), 1);
}

void ExpressionDialog::insertVariable(const QString& name)
{
    insert(m_mode == Mode::Content ? QLatin1Char('[') + name + QLatin1Char(']') : name);
}

void ExpressionDialog::itemActivated(QTreeWidgetItem* item)
{
    switch (item->data(0, KindRole).toInt()) {
    case FieldItem: insertField(item->data(0, DatasetRole).toString(), item->data(0, NameRole).toString()); break;
    case FunctionItem: insertFunction(item->data(0, NameRole).toString()); break;
    case VariableItem: insertVariable(item->data(0, NameRole).toString()); break;
    default: break;
    }
}

} // namespace velmora::reports::ui
