/*
 * Keeps whole-template snapshots from before and after one edit; undo and redo hand a snapshot to
 * replaceTemplate. A merged step keeps its own before and takes the newer after, so undoing it
 * returns to the state before the first merged edit.
 */
#include "reports/ui/designer/designer_commands.h"

#include "reports/ui/designer/designer_model.h"

namespace velmora::reports::ui {

TemplateEditCommand::TemplateEditCommand(DesignerDocument* document, ReportTemplate before, ReportTemplate after,
                                         const QString& text, int mergeKey)
    : QUndoCommand(text), m_document(document), m_before(std::move(before)), m_after(std::move(after)),
      m_mergeKey(mergeKey)
{
}

void TemplateEditCommand::undo()
{
    m_document->replaceTemplate(m_before);
}

void TemplateEditCommand::redo()
{
    m_document->replaceTemplate(m_after);
}

bool TemplateEditCommand::mergeWith(const QUndoCommand* other)
{
    // A negative key, such as the default of -1, never merges.
    if (other->id() != id() || id() < 0)
        return false;
    m_after = static_cast<const TemplateEditCommand*>(other)->m_after;
    return true;
}

} // namespace velmora::reports::ui
