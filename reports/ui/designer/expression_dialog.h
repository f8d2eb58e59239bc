#pragma once
// The expression editor: the text being edited beside a tree of the datasets and their
// fields, the functions of the script host and the report variables. Double-clicking
// an entry inserts it at the cursor: in a text's content between brackets
// ([frxDBDataset1."Campo"]), in an expression as it is (frxDBDataset1."Campo").

#include "reports/report_template.h"
#include "reports/ui/designer/expression_model.h"

#include <QDialog>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora::reports::ui {

class ExpressionDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Content, Expression };

    ExpressionDialog(const ReportTemplate& report, const QString& text, Mode mode, QWidget* parent = nullptr);

    QString text() const;
    void insertField(const QString& dataset, const QString& field);
    void insertFunction(const QString& name);
    void insertVariable(const QString& name);

    QTreeWidget* tree() const { return m_tree; }
    QPlainTextEdit* editor() const { return m_editor; }

private:
    void itemActivated(QTreeWidgetItem* item);
    void insert(const QString& text, int cursorBack = 0);

    Mode m_mode;
    QTreeWidget* m_tree;
    QPlainTextEdit* m_editor;
};

} // namespace velmora::reports::ui
