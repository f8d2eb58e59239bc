#pragma once
// Text search through prepared pages, in reading order of the page model. The preview's
// "Buscar" finds the next occurrence after the last one found.

#include "reports/page_model.h"

#include <QString>

namespace velmora::reports::ui {

struct SearchHit {
    int page = -1; // 0-based; -1 when nothing was found
    int item = -1; // index of the primitive on its page
    bool found() const { return page >= 0; }
};

// The first text primitive at or after (page, item) whose text holds `text`, ignoring
// case; the search wraps around to the first page once.
SearchHit findText(const PreparedReport& report, const QString& text, int page, int item);

} // namespace velmora::reports::ui
