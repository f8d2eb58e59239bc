#include "reports/ui/preview_search.h"

namespace velmora::reports::ui {
namespace {

bool holds(const Primitive& p, const QString& text)
{
    if (p.kind != PrimitiveKind::Text)
        return false;
    if (p.text.contains(text, Qt::CaseInsensitive))
        return true;
    // Broken lines: a word split by the engine is still found.
    return p.lines.join(QLatin1Char(' ')).contains(text, Qt::CaseInsensitive);
}

} // namespace

SearchHit findText(const PreparedReport& report, const QString& text, int page, int item)
{
    const int pages = report.pageCount();
    if (text.isEmpty() || pages == 0)
        return {};
    page = qBound(0, page, pages - 1);
    item = qMax(0, item);
    // Every page once from the start position, then the start page's items before it.
    for (int step = 0; step <= pages; ++step) {
        const int p = (page + step) % pages;
        const auto& items = report.pages[size_t(p)].items;
        const int from = step == 0 ? item : 0;
        const int to = step == pages ? qMin(item, int(items.size())) : int(items.size());
        for (int i = from; i < to; ++i)
            if (holds(items[size_t(i)], text))
                return {p, i};
    }
    return {};
}

} // namespace velmora::reports::ui
