#pragma once
// The report designer window (TFormDesigner) and its entry point. The window edits one
// template file: bands and objects from the tool bars, the page canvas, the property
// sheet, the expression editor, undo and redo, a preview on sample data, and saving
// (Ctrl+S) back into the file, atomically.

#include "data/result.h"
#include "reports/report_template.h"
#include "reports/ui/designer/designer_model.h"

#include <QMainWindow>

class QAction;
class QScrollArea;

namespace velmora::reports::ui {

class DesignerCanvas;
class PropertyEditor;

class TFormDesigner : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormDesigner(QWidget* parent = nullptr);

    Status openTemplate(const QString& file);

    DesignerDocument* document() const { return m_document; }
    DesignerCanvas* canvas() const { return m_canvas; }
    PropertyEditor* properties() const { return m_properties; }
    // True once the template file has been written by this window.
    bool saved() const { return m_saved; }

    bool save();
    void preview();
    void copy();
    void cut();
    void paste();
    void editObject(ObjectRef ref);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void updateTitle();
    void updateActions();
    void showError(const QString& message);
    QString shown(const QString& spanish) const;

    DesignerDocument* m_document;
    DesignerCanvas* m_canvas;
    QScrollArea* m_scroll;
    PropertyEditor* m_properties;
    bool m_saved = false;
    QList<QAction*> m_needsSelection; // enabled with one selected object or more
    QList<QAction*> m_needsTwo;       // enabled with two or more (alignment)
    QList<QAction*> m_tools;          // the object tools, checked while armed
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_delete = nullptr;
};

// Opens the designer on `templateFile` and returns when the window is closed (the
// window is modal). True when the template file was saved meanwhile, so that the
// caller shows it again. A file that cannot be read is reported and nothing opens.
bool openDesigner(const QString& templateFile, QWidget* parent);

} // namespace velmora::reports::ui
