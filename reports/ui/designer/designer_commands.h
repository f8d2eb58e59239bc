#pragma once
// Undo steps of the designer. Every edit replaces the whole template by its edited
// copy: templates are small, and a snapshot makes undo exact for every kind of change
// (an object moved to another band, a band deleted with its objects) without a
// command class per edit. Consecutive steps with the same merge key (arrow-key nudges,
// typing in one property) become one step.

#include "reports/report_template.h"

#include <QString>
#include <QUndoCommand>

namespace velmora::reports::ui {

class DesignerDocument;

class TemplateEditCommand : public QUndoCommand {
public:
    TemplateEditCommand(DesignerDocument* document, ReportTemplate before, ReportTemplate after, const QString& text,
                        int mergeKey = -1);

    void undo() override;
    void redo() override;
    int id() const override { return m_mergeKey; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    DesignerDocument* m_document;
    ReportTemplate m_before;
    ReportTemplate m_after;
    int m_mergeKey;
};

} // namespace velmora::reports::ui
