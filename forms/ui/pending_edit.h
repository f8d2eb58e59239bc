#pragma once
// A data control that keeps typed text to itself until it is left (a number being
// typed, a list entry typed but not chosen, a rich text, a memo drop-down): the editor
// window has it write that text before deciding whether the record changed, so that
// closing with the keyboard neither loses the text nor skips the question.

#include "data/result.h"

namespace velmora::forms {

class PendingEdit {
public:
    virtual ~PendingEdit() = default;
    // Writes the typed text to the field. An error when the field refused it: the
    // control has told the user and shows the stored value again.
    virtual Status commitPending() = 0;
};

} // namespace velmora::forms
