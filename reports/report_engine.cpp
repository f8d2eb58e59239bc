/*
 * Lays out a report template as a list of prepared pages of positioned primitives (text,
 * rectangles, lines, images). The Engine first registers every expression of the template (object
 * texts, visibility conditions, group conditions, chart fields, query parameters) with one
 * ReportScript, compiles them and opens the template's queries. A pass then walks the master data
 * bands with their headers, groups, details and footers, renders each band into primitives and
 * places it on the current page, starting a new page when a band does not fit. Aggregates are held
 * in Accumulators that are fed once per record of their source band and reset after a footer shows
 * them. When any expression needs the total page count, a first pass counts the pages and a second
 * pass prints with that total.
 */
#include "reports/report_engine.h"

#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/record_set.h"
#include "reports/barcode.h"
#include "reports/chart_layout.h"
#include "reports/rich_text_layout.h"
#include "reports/text_measure.h"
#include "script/convert.h"
#include "script/datetime.h"

#ifdef VELMORA_HAVE_RICHTEXT
#include "richtext/rtf_reader.h"

#include <QTextDocument>
#endif

#include <QFile>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace velmora::reports {

using script::Value;

namespace {

// The expressions of one object, registered once per build.
struct CompiledObject {
    // One piece of an object's text: either literal text or the id of a registered expression,
    // concatenated in order by composeText.
    struct Part {
        int expr = -1; // -1: literal
        QString literal;
    };
    std::vector<Part> parts;
    // Expression ids from ReportScript::add; -1 means the object has no visibility condition or no
    // chart category.
    int visibleWhen = -1;
    int chartCategory = -1;
    int chartValue = -1;
};

// The running state of one aggregate reference found in a translated expression. Each reference
// gets its own accumulator, even when the same aggregate is written in several places.
struct Accumulator {
    AggregateKind kind = AggregateKind::Sum;
    int argument = -1;       // expression id; -1 counts records
    // The name under which setAggregate publishes the current value to the script.
    QString variable;
    const Band* source = nullptr; // the data band whose records are aggregated
    const Band* owner = nullptr;  // the band showing it: footers reset it after printing
    double sum = 0;
    // Only meaningful while count > 0: accumulate sets both from the first counted value instead
    // of comparing it with zero.
    double min = 0, max = 0;
    int count = 0;

    // Min, Max and Avg give null until at least one value has been counted, so an empty group
    // shows nothing rather than 0, while Sum and Count give 0. Example: values 2 and 4 give sum 6,
    // count 2, Avg 3.
    Value value() const
    {
        switch (kind) {
        case AggregateKind::Sum: return Value::real(sum);
        case AggregateKind::Count: return Value::integer(count);
        case AggregateKind::Min: return count ? Value::real(min) : Value::null();
        case AggregateKind::Max: return count ? Value::real(max) : Value::null();
        case AggregateKind::Avg: return count ? Value::real(sum / count) : Value::null();
        }
        return Value::null();
    }
    void reset() { sum = min = max = 0; count = 0; }
};

// height starts at the band's designed height and grows when stretched objects need more room.
struct RenderedBand {
    double height = 0;
    std::vector<Primitive> items; // positions relative to the band's top-left
};

class Engine {
public:
    // Keeps references only, so the template and data must outlive the engine; buildReport
    // constructs and runs it within a single expression.
    Engine(const ReportTemplate& report, const ReportData& data) : m_tpl(report), m_data(data) {}

    // Prepares once, then runs one pass, or two when some expression uses the total page count.
    Result<PreparedReport> run()
    {
        if (Status s = prepare(); !s)
            return s.error();
        // Example: if a text shows "page N of M", pass(0) lays out the whole report and yields,
        // say, 5 pages; the second pass then prints with 5 as the total.
        bool needsTotal = false;
        for (int i = 0; i < m_script->count(); ++i)
            needsTotal = needsTotal || m_script->translated(i).usesTotalPages;
        if (needsTotal) {
            if (Status s = pass(0); !s)
                return s.error();
        }
        // Without the counting pass this is 0, and newPage then reports each page as its own
        // total.
        const int total = int(m_pages.size());
        if (Status s = pass(needsTotal ? total : 0); !s)
            return s.error();
        PreparedReport out;
        out.name = m_tpl.name;
        out.pages = std::move(m_pages);
        return out;
    }

private:
    // ---- Preparation: every expression of the template registered and compiled.
    Status prepare()
    {
        // Passed to the script so expressions can name bands, for example as the band an aggregate
        // runs over.
        QStringList bandNames;
        for (const Band& b : m_tpl.bands)
            if (!b.name.isEmpty())
                bandNames << b.name;
        // Queries are registered under their lower-case name with a null set, so expressions that
        // use them compile before they are opened; openQueries binds the real record sets later.
        QHash<QString, recordset::RecordSet*> datasets = m_data.datasets;
        for (const ReportQuery& q : m_tpl.queries)
            datasets.insert(q.name.toLower(), nullptr);
        m_script = std::make_unique<ReportScript>(datasets, bandNames, m_data.decimals);
        // Query parameters need an owner band for any aggregates they contain: the first band, or
        // the empty m_none when the template has none.
        for (const ReportQuery& q : m_tpl.queries)
            for (const auto& [name, value] : q.params)
                m_queryParams[&q].emplace_back(name, addExpr(stripBrackets(value), m_tpl.bands.empty() ? m_none : m_tpl.bands.front()));
        for (const Band& b : m_tpl.bands) {
            // Compiled once per band and looked up with at() in runData, so every group header has
            // an entry.
            if (b.type == BandType::GroupHeader)
                m_groupCondition[&b] = addExpr(stripBrackets(b.condition), b);
            // An unknown dataset on a data band is reported before anything is compiled or opened.
            if ((b.type == BandType::MasterData || b.type == BandType::DetailData) && !b.dataset.isEmpty() &&
                !m_script->datasets().contains(b.dataset.toLower()))
                return Error(VTEXT("La banda «%1» usa el conjunto de datos «%2», que no existe."), {b.name, b.dataset});
            for (const ReportObject& o : b.objects) {
                CompiledObject c;
                // Texts and barcodes are split into literal parts and bracketed expression parts.
                if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
                    for (const TextPart& p : splitText(o.text)) {
                        if (p.isExpression)
                            c.parts.push_back({addExpr(p.text, b), {}});
                        else
                            c.parts.push_back({-1, p.text});
                    }
                }
                if (!o.visibleWhen.trimmed().isEmpty())
                    c.visibleWhen = addExpr(stripBrackets(o.visibleWhen), b);
                // A chart's dataset must exist; its category is optional, but its value expression
                // is always compiled.
                if (o.kind == ObjectKind::Chart) {
                    if (!m_script->datasets().contains(o.dataset.toLower()))
                        return Error(VTEXT("El gráfico «%1» usa el conjunto de datos «%2», que no existe."), {o.name, o.dataset});
                    if (!o.category.isEmpty())
                        c.chartCategory = addExpr(stripBrackets(o.category), b);
                    c.chartValue = addExpr(stripBrackets(o.value), b);
                }
                // Keyed by object address; render looks each object up with at(), which relies on
                // this loop covering every object of every band.
                m_compiled[&o] = std::move(c);
            }
        }
        // All expressions must be added before this call, and evaluation is only done after it.
        if (Status s = m_script->compile(); !s)
            return s;
        // Queries are opened last because their parameter expressions are evaluated against the
        // compiled script.
        return openQueries();
    }

    Status openQueries()
    {
        // Each query has its parameters evaluated, is opened through the caller's openQuery
        // callback and is bound in turn; a template with queries and no callback fails at the
        // first query.
        for (const ReportQuery& q : m_tpl.queries) {
            if (!m_data.openQuery)
                return Error(VTEXT("El informe usa consultas y no hay ninguna base de datos abierta."));
            QVariantMap params;
            for (const auto& [name, expr] : m_queryParams[&q]) {
                Result<Value> v = m_script->evaluate(expr);
                if (!v)
                    return v.error();
                params.insert(name, variantFromValue(*v));
            }
            Result<recordset::RecordSet*> set = m_data.openQuery(q, params);
            if (!set)
                return set.error();
            m_script->bindDataset(q.name, *set);
        }
        return Status::success();
    }

    // Currency is a scaled integer divided back by kCurrencyScale, dates go through toQDateTime,
    // and any other type becomes its text with default format settings.
    static QVariant variantFromValue(const Value& v)
    {
        switch (v.t) {
        case script::VT::Null:
        case script::VT::Unassigned: return QVariant();
        case script::VT::Bool: return v.b;
        case script::VT::Int: return QVariant(qlonglong(v.i));
        case script::VT::Double: return v.d;
        case script::VT::Currency: return double(v.i) / script::kCurrencyScale;
        case script::VT::Date: return script::toQDateTime(v.d);
        default: return script::varToStr(v, script::FormatSettings{});
        }
    }

    // Turns a condition written as one bracketed expression into the bare expression: " [Total] "
    // becomes "Total". Text with several parts, such as "[a] and [b]", is kept whole after
    // trimming.
    static QString stripBrackets(const QString& e)
    {
        const QString t = e.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const std::vector<TextPart> parts = splitText(t);
            if (parts.size() == 1 && parts[0].isExpression)
                return parts[0].text;
        }
        return t;
    }

    // The data band an aggregate of band `b` runs over when it names none.
    const Band* defaultSource(const Band& b) const
    {
        // A data band aggregates over itself, another band over the band named in its data link,
        // and otherwise over the first master data band. With none of them the source is null,
        // which never matches in accumulate, so such an aggregate keeps its reset value.
        if (b.type == BandType::MasterData || b.type == BandType::DetailData)
            return &b;
        if (!b.data.isEmpty())
            return m_tpl.band(b.data);
        for (const Band& d : m_tpl.bands)
            if (d.type == BandType::MasterData)
                return &d;
        return nullptr;
    }

    // Registers the expression and creates one accumulator for each aggregate its translation
    // contains, owned by the band that shows it. Returns the expression id for later evaluate
    // calls.
    int addExpr(const QString& expression, const Band& owner)
    {
        const int id = m_script->add(expression);
        for (const AggregateRef& a : m_script->translated(id).aggregates) {
            Accumulator acc;
            acc.kind = a.kind;
            acc.variable = a.variable;
            acc.owner = &owner;
            acc.source = a.band.isEmpty() ? defaultSource(owner) : m_tpl.band(a.band);
            // An empty argument makes the aggregate count records; otherwise the argument is
            // registered as a separate expression evaluated per record.
            acc.argument = a.argument.trimmed().isEmpty() ? -1 : m_script->add(a.argument);
            m_accumulators.push_back(acc);
        }
        return id;
    }

    // ---- One pass over the data.
    Status pass(int totalPages)
    {
        m_total = totalPages;
        m_pages.clear();
        m_pageNumber = 0;
        m_y = 0;
        m_rowOnPage = 0;
        m_activeHeaders.clear();
        // The script sees the reset aggregate values before the first band renders.
        for (Accumulator& a : m_accumulators) {
            a.reset();
            m_script->setAggregate(a.variable, a.value());
        }
        if (Status s = newPage(true); !s)
            return s;
        // Master data bands print in template order, then summary bands, then the last page's
        // footers.
        for (const Band& b : m_tpl.bands)
            if (b.type == BandType::MasterData)
                if (Status s = runData(b); !s)
                    return s;
        for (const Band& b : m_tpl.bands)
            if (b.type == BandType::Summary)
                if (Status s = printBand(b); !s)
                    return s;
        return finishPage();
    }

    // On page 1 only footers marked printOnFirstPage count. Example: footers of 10 and 15, only
    // the second marked, give 15 on page 1 and 25 afterwards.
    double pageFooterHeight() const
    {
        double h = 0;
        for (const Band& b : m_tpl.bands)
            if (b.type == BandType::PageFooter && (m_pageNumber > 1 || b.printOnFirstPage))
                h += b.height;
        return h;
    }

    // The lowest body y a band may reach; y values are measured from the top margin.
    double bottomLimit() const { return m_tpl.page.printableHeight() - pageFooterHeight(); }

    // Page footers are stacked downward from the body limit, so they sit at the bottom of the page
    // however much body was filled.
    Status finishPage()
    {
        if (m_pages.empty())
            return Status::success();
        double y = m_tpl.page.printableHeight() - pageFooterHeight();
        for (const Band& b : m_tpl.bands) {
            if (b.type != BandType::PageFooter || (m_pageNumber == 1 && !b.printOnFirstPage))
                continue;
            Result<RenderedBand> r = render(b);
            if (!r)
                return r.error();
            place(*r, b, y);
            y += b.height;
            // Accumulators owned by a page footer (page totals) restart for the next page.
            resetOwnedBy(b);
        }
        return Status::success();
    }

    // The previous page is finished first, so its footers render with that page's number. The
    // script's page number is set before any header renders.
    Status newPage(bool first)
    {
        if (!first)
            if (Status s = finishPage(); !s)
                return s;
        PreparedPage page;
        page.width = m_tpl.page.paperWidth();
        page.height = m_tpl.page.paperHeight();
        m_pages.push_back(std::move(page));
        ++m_pageNumber;
        m_rowOnPage = 0;
        m_script->setPage(m_pageNumber, m_total > 0 ? m_total : m_pageNumber);
        m_y = 0;
        // The report title prints only on the first page, above the page headers.
        if (first)
            for (const Band& b : m_tpl.bands)
                if (b.type == BandType::ReportTitle)
                    if (Status s = printFixed(b); !s)
                        return s;
        for (const Band& b : m_tpl.bands)
            if (b.type == BandType::PageHeader && (!first || b.printOnFirstPage))
                if (Status s = printFixed(b); !s)
                    return s;
        // On continuation pages the headers marked reprintOnNewPage of the data and group levels
        // still open are printed again.
        if (!first)
            for (const Band* h : m_activeHeaders)
                if (Status s = printFixed(*h); !s)
                    return s;
        // The y after the fixed bands. Comparing m_y with it tells whether the body has anything
        // yet, which stops a band taller than the body from breaking pages forever.
        m_bodyTop = m_y;
        return Status::success();
    }

    // Bands printed where the page is, without page-break checks.
    Status printFixed(const Band& b)
    {
        Result<RenderedBand> r = render(b);
        if (!r)
            return r.error();
        place(*r, b, m_y);
        m_y += r->height;
        return Status::success();
    }

    Status printBand(const Band& b)
    {
        // startNewPage forces a break only when something is already in the body; otherwise the
        // current page is used as it is.
        if (b.startNewPage && m_y > m_bodyTop + 0.001)
            if (Status s = newPage(false); !s)
                return s;
        Result<RenderedBand> r = render(b);
        if (!r)
            return r.error();
        // The band is rendered first to learn its stretched height. It breaks only when the body
        // is not empty, so a band too tall for an empty body is placed anyway; 0.001 absorbs
        // floating-point error.
        if (m_y + r->height > bottomLimit() + 0.001 && m_y > m_bodyTop + 0.001) {
            if (Status s = newPage(false); !s)
                return s;
            r = render(b); // page numbers changed
            if (!r)
                return r.error();
        }
        place(*r, b, m_y);
        m_y += r->height;
        // Reset after placing, so a footer prints its totals before they restart.
        resetOwnedBy(b);
        return Status::success();
    }

    // Moves items from band coordinates to page coordinates by the margins and tags each with the
    // band's name and a counter of bands placed on this page, which newPage restarts at 0.
    void place(const RenderedBand& r, const Band& b, double y)
    {
        PreparedPage& page = m_pages.back();
        const double dx = m_tpl.page.marginLeft;
        const double dy = m_tpl.page.marginTop + y;
        ++m_rowOnPage;
        for (Primitive p : r.items) {
            p.rect.translate(dx, dy);
            p.bandName = b.name;
            p.bandRow = m_rowOnPage;
            page.items.push_back(std::move(p));
        }
    }

    void resetOwnedBy(const Band& b)
    {
        // Only footers, group footers and page footers reset what they show; aggregates shown in
        // other bands keep running.
        if (b.type != BandType::Footer && b.type != BandType::GroupFooter && b.type != BandType::PageFooter)
            return;
        for (Accumulator& a : m_accumulators)
            if (a.owner == &b) {
                a.reset();
                m_script->setAggregate(a.variable, a.value());
            }
    }

    // Called once per record of the source band, before the record prints, so a data band showing
    // a Sum sees a running total that includes the current record. Empty or null values are
    // skipped except for Count. Example: 5, null, 3 give sum 8 and count 2, so Avg is 4.
    Status accumulate(const Band& source)
    {
        for (Accumulator& a : m_accumulators) {
            if (a.source != &source)
                continue;
            if (a.argument < 0) {
                ++a.count;
            } else {
                Result<Value> v = m_script->evaluate(a.argument);
                if (!v)
                    return v.error();
                if (v->isEmptyOrNull() && a.kind != AggregateKind::Count)
                    continue;
                const double x = m_script->toNumber(*v);
                // The first counted value initialises min and max.
                a.min = a.count ? std::min(a.min, x) : x;
                a.max = a.count ? std::max(a.max, x) : x;
                a.sum += x;
                ++a.count;
            }
            m_script->setAggregate(a.variable, a.value());
        }
        return Status::success();
    }

    // Detail bands link to their master by name, and headers, footers and groups by their data
    // link; names are compared ignoring case and results keep template order.
    std::vector<const Band*> related(const Band& data, BandType type) const
    {
        std::vector<const Band*> out;
        for (const Band& b : m_tpl.bands) {
            if (b.type != type)
                continue;
            const QString& link = type == BandType::DetailData ? b.master : b.data;
            if (link.compare(data.name, Qt::CaseInsensitive) == 0)
                out.push_back(&b);
        }
        return out;
    }

    // Enough state to undo one printed record: the page count, the item count of the last page,
    // positions, copies of the accumulators and the active headers.
    struct Snapshot {
        size_t pages;
        size_t items;
        double y;
        double bodyTop;
        int pageNumber;
        int rowOnPage;
        std::vector<Accumulator> accumulators;
        std::vector<const Band*> headers;
    };

    Snapshot snapshot() const
    {
        return {m_pages.size(), m_pages.back().items.size(), m_y, m_bodyTop, m_pageNumber, m_rowOnPage,
                m_accumulators, m_activeHeaders};
    }

    // Shrinking the lists drops pages and items added since the snapshot; the script's page number
    // and aggregates are republished because the script holds its own copies.
    void restore(const Snapshot& s)
    {
        m_pages.resize(s.pages);
        m_pages.back().items.resize(s.items);
        m_y = s.y;
        m_bodyTop = s.bodyTop;
        m_pageNumber = s.pageNumber;
        m_rowOnPage = s.rowOnPage;
        m_accumulators = s.accumulators;
        m_activeHeaders = s.headers;
        m_script->setPage(m_pageNumber, m_total > 0 ? m_total : m_pageNumber);
        for (const Accumulator& a : m_accumulators)
            m_script->setAggregate(a.variable, a.value());
    }

    Status runData(const Band& band)
    {
        // Detail bands nest through recursion via printRecord; the depth is capped at 16 levels.
        if (++m_depth > 16) {
            --m_depth;
            return Error(VTEXT("Las bandas de datos están anidadas demasiado."));
        }
        // Undoes the increment on every return path below.
        struct DepthGuard {
            int& d;
            ~DepthGuard() { --d; }
        } guard{m_depth};

        // With a dataset the record count decides how often the band repeats; without one the band
        // repeats rowCount times. An inactive dataset prints nothing, not even headers or footers.
        recordset::RecordSet* ds = band.dataset.isEmpty() ? nullptr : m_script->dataset(band.dataset);
        int rows = band.rowCount;
        if (ds) {
            if (!ds->active())
                return Status::success();
            if (Status s = ds->first(); !s)
                return s;
            rows = ds->recordCount();
        }
        if (rows <= 0)
            return Status::success();
        const std::vector<const Band*> headers = related(band, BandType::Header);
        const std::vector<const Band*> footers = related(band, BandType::Footer);
        const std::vector<const Band*> groupHeaders = related(band, BandType::GroupHeader);
        const std::vector<const Band*> groupFooters = related(band, BandType::GroupFooter);
        const std::vector<const Band*> details = related(band, BandType::DetailData);

        // Headers print once, before the first record; those marked reprintOnNewPage join the list
        // newPage repeats.
        for (const Band* h : headers) {
            if (Status s = printBand(*h); !s)
                return s;
            if (h->reprintOnNewPage)
                m_activeHeaders.push_back(h);
        }
        // The text of each group condition for the previous record.
        std::vector<QString> groupValues(groupHeaders.size());
        const size_t headersBefore = m_activeHeaders.size();
        for (int row = 0; row < rows; ++row) {
            // Groups: the first level whose condition changed closes the inner ones.
            size_t changed = groupHeaders.size();
            // changed becomes the first level whose value differs, and on row 0 every level counts
            // as changed. Example: groups Country, City going from (ES, Madrid) to (ES, Sevilla)
            // give changed = 1, closing and reopening only City; going to (FR, Paris) gives 0,
            // closing City then Country.
            std::vector<QString> now(groupHeaders.size());
            // Every level is evaluated even after a change is found, because now must hold all of
            // them.
            for (size_t g = 0; g < groupHeaders.size(); ++g) {
                Result<Value> v = m_script->evaluate(m_groupCondition.at(groupHeaders[g]));
                if (!v)
                    return v.error();
                now[g] = m_script->text(*v);
                if (changed == groupHeaders.size() && (row == 0 || now[g] != groupValues[g]))
                    changed = g;
            }
            // Group footers print innermost first and are matched to group headers by index; a
            // level without a footer is skipped.
            if (row > 0)
                for (size_t g = groupHeaders.size(); g-- > changed;)
                    if (g < groupFooters.size())
                        if (Status s = printBand(*groupFooters[g]); !s)
                            return s;
            for (size_t g = changed; g < groupHeaders.size(); ++g) {
                // Drops active headers from this level inward before the new header of the level
                // is pushed.
                m_activeHeaders.resize(std::min(m_activeHeaders.size(), headersBefore + g));
                if (Status s = printBand(*groupHeaders[g]); !s)
                    return s;
                if (groupHeaders[g]->reprintOnNewPage)
                    m_activeHeaders.push_back(groupHeaders[g]);
            }
            groupValues = now;

            // The script's line number is 1-based. Accumulation happens before printing and before
            // the snapshot, so undoing a record below keeps this record counted once.
            m_script->setLine(row + 1);
            if (Status s = accumulate(band); !s)
                return s;
            const Snapshot before = snapshot();
            if (Status s = printRecord(band, details); !s)
                return s;
            // With keepTogether, a record whose band and details spilled onto a new page is undone
            // and printed again on a fresh page. It is retried only when it did not already start
            // at the top of the body, so a record longer than a page is not retried forever.
            if (band.keepTogether && m_pages.size() > before.pages && before.y > before.bodyTop + 0.001) {
                // The record and its details did not fit: start them on a new page.
                restore(before);
                if (Status s = newPage(false); !s)
                    return s;
                if (Status s = printRecord(band, details); !s)
                    return s;
            }
            if (ds) {
                if (Status s = ds->next(); !s)
                    return s;
                // Stops when the dataset runs out before the count it reported at the start.
                if (ds->eof() && row + 1 < rows)
                    break;
            }
        }
        // After the last record every group closes, innermost first.
        for (size_t g = groupFooters.size(); g-- > 0;)
            if (Status s = printBand(*groupFooters[g]); !s)
                return s;
        // Removes the reprint headers this level added, so pages after it do not repeat them.
        m_activeHeaders.resize(std::min(m_activeHeaders.size(), headersBefore));
        for (const Band* h : headers)
            m_activeHeaders.erase(std::remove(m_activeHeaders.begin(), m_activeHeaders.end(), h), m_activeHeaders.end());
        for (const Band* f : footers)
            if (Status s = printBand(*f); !s)
                return s;
        return Status::success();
    }

    // Prints the record's band, then runs each detail band. The master's position is saved as a
    // bookmark and restored when it is non-zero and still valid, so later details start from the
    // same master record.
    Status printRecord(const Band& band, const std::vector<const Band*>& details)
    {
        if (Status s = printBand(band); !s)
            return s;
        for (const Band* d : details) {
            recordset::RecordSet* master = band.dataset.isEmpty() ? nullptr : m_script->dataset(band.dataset);
            const recordset::Bookmark mark = master ? master->bookmark() : 0;
            if (Status s = runData(*d); !s)
                return s;
            if (master && mark && master->bookmarkValid(mark))
                if (Status s = master->gotoBookmark(mark); !s)
                    return s;
        }
        return Status::success();
    }

    // ---- Rendering a band's objects.
    Result<QString> composeText(const CompiledObject& c, const ReportObject& o)
    {
        QString text;
        for (const CompiledObject::Part& p : c.parts) {
            if (p.expr < 0) {
                text += p.literal;
                continue;
            }
            Result<Value> v = m_script->evaluate(p.expr);
            if (!v) {
                Error e = v.error();
                e.detail = o.name + QStringLiteral(": ") + e.detail;
                return e;
            }
            text += m_script->text(*v, o);
        }
        return text;
    }

    // Renders each visible object whose condition holds, then moves objects down below any that
    // grew and stretches the band to fit. Positions stay relative to the band.
    Result<RenderedBand> render(const Band& b)
    {
        RenderedBand out;
        out.height = b.height;
        // A stretched object, its designed bottom, and how much taller it became.
        struct Growth {
            const ReportObject* object;
            double bottom;
            double delta;
        };
        std::vector<Growth> growths;
        std::vector<std::pair<const ReportObject*, std::vector<Primitive>>> made;
        for (const ReportObject& o : b.objects) {
            if (!o.visible)
                continue;
            const CompiledObject& c = m_compiled.at(&o);
            if (c.visibleWhen >= 0) {
                Result<Value> v = m_script->evaluate(c.visibleWhen);
                if (!v)
                    return v.error();
                if (!m_script->toBool(*v))
                    continue;
            }
            std::vector<Primitive> prims;
            const QRectF rect(o.left, o.top, o.width, o.height);
            switch (o.kind) {
            case ObjectKind::Text: {
                Result<QString> text = composeText(c, o);
                if (!text)
                    return text.error();
                Primitive p;
                p.kind = PrimitiveKind::Text;
                p.rect = rect;
                p.text = *text;
                p.font = o.font;
                p.align = o.align;
                p.valign = o.valign;
                p.padding = o.padding;
                p.frame = o.frame;
                p.fill = o.fill;
                p.objectName = o.name;
#ifdef VELMORA_HAVE_RICHTEXT
                // Rich text is converted to plain text, used for measuring and plainText, and to
                // HTML for drawing.
                if (richtext::looksLikeRtf(p.text)) {
                    // What could be read of a damaged value still prints.
                    QTextDocument document;
                    (void)richtext::readRtf(p.text, document);
                    p.text = document.toPlainText().trimmed();
                    p.richHtml = document.toHtml();
                }
#endif
                // The measuring width excludes the padding on both sides.
                const MeasuredText m = measureText(p.text, o.font, o.width - 2 * o.padding, o.wordWrap);
                p.lines = m.lines;
                p.lineHeight = m.lineHeight;
                p.ascent = m.ascent;
                // Stretching only grows an object. Example: height 20, padding 2 and text 30 high
                // need 34, a growth of 14.
                if (o.stretch) {
                    const double textHeight = p.richHtml.isEmpty()
                        ? m.height()
                        : richTextHeight(p.richHtml, o.font, o.width - 2 * o.padding);
                    const double need = textHeight + 2 * o.padding;
                    if (need > o.height) {
                        growths.push_back({&o, o.top + o.height, need - o.height});
                        p.rect.setHeight(need);
                    }
                }
                prims.push_back(std::move(p));
                break;
            }
            case ObjectKind::Rect: {
                Primitive p;
                p.kind = PrimitiveKind::Rect;
                p.rect = rect;
                p.frame = o.frame;
                p.fill = o.fill;
                p.objectName = o.name;
                prims.push_back(std::move(p));
                break;
            }
            case ObjectKind::Line: {
                Primitive p;
                p.kind = PrimitiveKind::Line;
                p.rect = rect;
                p.lineColor = o.lineColor;
                p.lineWidth = o.lineWidth;
                p.objectName = o.name;
                prims.push_back(std::move(p));
                break;
            }
            case ObjectKind::Picture: {
                const QImage img = picture(o);
                // A picture with no image, no frame and no fill produces no primitive.
                if (img.isNull() && !o.frame.any() && !o.fill.isValid())
                    break;
                Primitive p;
                p.kind = PrimitiveKind::Image;
                p.rect = rect;
                p.image = img;
                p.keepAspect = o.keepAspect;
                p.frame = o.frame;
                p.fill = o.fill;
                p.objectName = o.name;
                prims.push_back(std::move(p));
                break;
            }
            case ObjectKind::Barcode: {
                Result<QString> text = composeText(c, o);
                if (!text)
                    return text.error();
                if (Status s = barcode(o, *text, prims); !s)
                    return s.error();
                break;
            }
            case ObjectKind::Chart: {
                Result<std::vector<ChartPoint>> points = chartPoints(o, c);
                if (!points)
                    return points.error();
                prims = layoutChart(o, *points);
                break;
            }
            }
            made.emplace_back(&o, std::move(prims));
        }
        // Objects below a grown one move down with it, by its growth and by however far
        // it was moved itself (a name that wraps above an address that wraps above...);
        // cells that touch the band's bottom grow with the band, so that a table row
        // keeps its frames aligned.
        std::map<const ReportObject*, double> shifts;
        // Objects are handled from the top down so each grown object's own shift is known before
        // the objects below it; the stable sort keeps template order among equal tops.
        std::vector<const ReportObject*> byTop;
        for (const auto& entry : made)
            byTop.push_back(entry.first);
        std::stable_sort(byTop.begin(), byTop.end(), [](const ReportObject* a, const ReportObject* b) { return a->top < b->top; });
        for (const ReportObject* o : byTop) {
            double shift = 0;
            // An object moves when a grown object's designed bottom is at or above its top.
            // Example: A at top 0, height 10, grows by 6; B at top 10 grows by 4; C at top 20
            // moves max(6, 6 + 4) = 10.
            for (const Growth& g : growths)
                if (g.object != o && g.bottom <= o->top + 0.01)
                    shift = std::max(shift, shifts[g.object] + g.delta);
            shifts[o] = shift;
        }
        // How far the lowest primitive reaches past the designed height.
        double bandGrowth = 0;
        for (auto& [o, prims] : made) {
            const double shift = shifts[o];
            for (Primitive& p : prims) {
                p.rect.translate(0, shift);
                bandGrowth = std::max(bandGrowth, p.rect.bottom() - b.height);
            }
        }
        if (bandGrowth > 0.001) {
            out.height = b.height + bandGrowth;
            // Objects whose designed bottom touches the band's bottom, except lines, are extended
            // to the new height, never shortened.
            for (auto& [o, prims] : made)
                if (o->kind != ObjectKind::Line && std::abs(o->top + o->height - b.height) < 0.01)
                    for (Primitive& p : prims)
                        if (p.rect.bottom() < out.height)
                            p.rect.setBottom(out.height);
        }
        for (auto& [o, prims] : made)
            for (Primitive& p : prims)
                out.items.push_back(std::move(p));
        return out;
    }

    // Loads from a "dataset.field" value (quotes removed from the field name), cached by a hash of
    // its bytes, or from a file resolved against dataFolder, cached by path. Null images are
    // cached too, so a failed load is not repeated.
    QImage picture(const ReportObject& o)
    {
        QString key;
        if (!o.field.isEmpty()) {
            const qsizetype dot = o.field.indexOf(QLatin1Char('.'));
            // No dot, or an empty dataset name before it, gives no image.
            if (dot <= 0)
                return {};
            QString dsName = o.field.left(dot);
            QString fieldName = o.field.mid(dot + 1);
            fieldName.remove(QLatin1Char('"'));
            recordset::RecordSet* ds = m_script->dataset(dsName);
            if (!ds || !ds->active() || ds->isEmpty())
                return {};
            recordset::Field* f = ds->findField(fieldName);
            if (!f || f->isNull())
                return {};
            const QByteArray bytes = f->asBytes();
            key = QStringLiteral("field:") + QString::number(qHash(bytes));
            auto it = m_images.find(key);
            if (it != m_images.end())
                return it->second;
            QImage img = QImage::fromData(bytes);
            m_images[key] = img;
            return img;
        }
        if (!o.file.isEmpty()) {
            const QString path = QDir::isAbsolutePath(o.file) ? o.file : QDir(m_data.dataFolder).filePath(o.file);
            key = QStringLiteral("file:") + path;
            auto it = m_images.find(key);
            if (it != m_images.end())
                return it->second;
            QImage img(path);
            m_images[key] = img;
            return img;
        }
        return {};
    }

    // Empty text prints nothing. A QR code keeps a 2-module quiet zone and square modules from the
    // smaller side. Example: a 21-module matrix in 50×50 gives module 2, centred at an offset of
    // 4.
    Status barcode(const ReportObject& o, const QString& text, std::vector<Primitive>& prims)
    {
        const auto bar = [&](double x, double y, double w, double h) {
            Primitive p;
            p.kind = PrimitiveKind::Rect;
            p.rect = QRectF(x, y, w, h);
            p.fill = Qt::black;
            p.objectName = o.name;
            prims.push_back(std::move(p));
        };
        if (text.trimmed().isEmpty())
            return Status::success();
        if (o.barcodeKind == QLatin1String("qr")) {
            Result<QrMatrix> m = qrMatrix(text);
            if (!m)
                return m.error();
            const int quiet = 2;
            const double module = std::min(o.width, o.height) / (m->size + 2 * quiet);
            const double x0 = o.left + (o.width - module * m->size) / 2;
            const double y0 = o.top + (o.height - module * m->size) / 2;
            for (int y = 0; y < m->size; ++y) {
                int x = 0;
                while (x < m->size) {
                    if (!m->at(x, y)) {
                        ++x;
                        continue;
                    }
                    int run = 1;
                    while (x + run < m->size && m->at(x + run, y))
                        ++run;
                    // A run of dark modules in a row becomes one rectangle; the extra 0.001 makes
                    // neighbouring rectangles overlap slightly.
                    bar(x0 + x * module, y0 + y * module, run * module + 0.001, module + 0.001);
                    x += run;
                }
            }
            return Status::success();
        }
        Result<QVector<int>> widths = code128Widths(text);
        if (!widths)
            return widths.error();
        // Code 128 widths alternate bar and space, starting with a bar. Example: widths summing to
        // 68 plus 20 quiet modules give 88; a width of 176 makes a module 2, with the first bar 20
        // from the left.
        int modules = 20; // quiet zones of ten modules
        for (int w : *widths)
            modules += w;
        const double module = o.width / modules;
        double textHeight = 0;
        // The text line is drawn under the bars, which are shortened by its height but kept at
        // least 1 high.
        if (o.showText) {
            const MeasuredText m = measureText(text, o.font, o.width, false);
            textHeight = m.lineHeight;
            Primitive t;
            t.kind = PrimitiveKind::Text;
            t.rect = QRectF(o.left, o.top + o.height - textHeight, o.width, textHeight);
            t.text = text;
            t.lines = m.lines;
            t.lineHeight = m.lineHeight;
            t.ascent = m.ascent;
            t.font = o.font;
            t.align = HAlign::Center;
            t.objectName = o.name;
            prims.push_back(std::move(t));
        }
        double x = o.left + 10 * module;
        bool dark = true;
        for (int w : *widths) {
            if (dark)
                bar(x, o.top, w * module, std::max(1.0, o.height - textHeight));
            x += w * module;
            dark = !dark;
        }
        return Status::success();
    }

    // Reads up to 1000 points from the first record of the dataset, then restores the previous
    // position when its bookmark is non-zero and still valid; a failed restore is ignored.
    Result<std::vector<ChartPoint>> chartPoints(const ReportObject& o, const CompiledObject& c)
    {
        recordset::RecordSet* ds = m_script->dataset(o.dataset);
        std::vector<ChartPoint> points;
        if (!ds || !ds->active() || ds->isEmpty())
            return points;
        const recordset::Bookmark mark = ds->bookmark();
        if (Status s = ds->first(); !s)
            return s.error();
        while (!ds->eof() && points.size() < 1000) {
            ChartPoint pt;
            if (c.chartCategory >= 0) {
                Result<Value> v = m_script->evaluate(c.chartCategory);
                if (!v)
                    return v.error();
                pt.label = m_script->text(*v);
            }
            Result<Value> v = m_script->evaluate(c.chartValue);
            if (!v)
                return v.error();
            pt.value = m_script->toNumber(*v);
            points.push_back(pt);
            if (Status s = ds->next(); !s)
                return s.error();
        }
        if (mark && ds->bookmarkValid(mark))
            (void)ds->gotoBookmark(mark);
        return points;
    }

    const ReportTemplate& m_tpl;
    const ReportData& m_data;
    std::unique_ptr<ReportScript> m_script;
    // Keyed by addresses inside the template, so the template must stay unchanged while the report
    // is built.
    std::map<const ReportObject*, CompiledObject> m_compiled;
    std::map<const Band*, int> m_groupCondition;
    std::map<const ReportQuery*, std::vector<std::pair<QString, int>>> m_queryParams;
    // The owner given to query-parameter expressions when the template has no bands.
    const Band m_none{};
    std::vector<Accumulator> m_accumulators;
    std::map<QString, QImage> m_images;

    std::vector<PreparedPage> m_pages;
    // Headers reprinted at the top of each continuation page, outermost first.
    std::vector<const Band*> m_activeHeaders;
    int m_total = 0;
    int m_pageNumber = 0;
    int m_rowOnPage = 0;
    int m_depth = 0;
    // The current body position, measured from the top margin in page units.
    double m_y = 0;
    double m_bodyTop = 0;
};

} // namespace

// Builds the whole report in one call; the engine and its caches live only for this call.
Result<PreparedReport> buildReport(const ReportTemplate& report, const ReportData& data)
{
    return Engine(report, data).run();
}

// Each non-empty text primitive becomes one line, and every page, the last included, ends with a
// form feed.
QString PreparedReport::plainText() const
{
    QString out;
    for (const PreparedPage& page : pages) {
        for (const Primitive& p : page.items)
            if (p.kind == PrimitiveKind::Text && !p.text.isEmpty())
                out += p.text + QLatin1Char('\n');
        out += QLatin1Char('\f');
    }
    return out;
}

} // namespace velmora::reports
