#pragma once
// Prepared pages to a printer: each page with its own size and orientation, kept in
// its place on the paper whatever the printer's hardware margins.

#include "data/result.h"
#include "reports/page_model.h"

class QPrinter;

namespace velmora::reports::ui {

// Pages `from` to `to` (1-based, inclusive) of `pages`; nothing to print is success.
Status printPreparedPages(QPrinter& printer, const PreparedReport& pages, int from, int to);

} // namespace velmora::reports::ui
