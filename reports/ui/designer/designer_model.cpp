/*
 * Holds the template being designed, its selection, its snap settings and its undo stack. The
 * selection is either a list of objects or one band. Each change goes through edit, which applies
 * a lambda to a copy of the template and pushes a TemplateEditCommand. QUndoStack::push runs redo
 * at once, so the change reaches m_report through replaceTemplate. replaceTemplate drops selection
 * entries that no longer exist and emits changed. Selecting objects clears the selected band, and
 * selecting a band clears the objects.
 */
#include "reports/ui/designer/designer_model.h"

#include "data/localization/shown_text.h"
#include "reports/template_xml.h"
#include "reports/ui/designer/designer_commands.h"
#include "reports/ui/designer/properties_model.h"

#include <algorithm>
#include <cmath>

namespace velmora::reports::ui {
namespace {

// Orders band types from the top of a page to the bottom so that addBand can insert a band in its
// place; a type not listed ranks with master data.
int bandRank(BandType t)
{
    switch (t) {
    case BandType::ReportTitle: return 0;
    case BandType::PageHeader: return 1;
    case BandType::Header: return 2;
    case BandType::GroupHeader: return 3;
    case BandType::MasterData: return 4;
    case BandType::DetailData: return 5;
    case BandType::GroupFooter: return 6;
    case BandType::Footer: return 7;
    case BandType::Summary: return 8;
    case BandType::PageFooter: return 9;
    }
    return 4;
}

bool validRef(const ReportTemplate& r, ObjectRef ref)
{
    return ref.band >= 0 && ref.band < int(r.bands.size()) && ref.object >= 0
        && ref.object < int(r.bands[size_t(ref.band)].objects.size());
}

} // namespace

double defaultBandHeight(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return 20;
    case BandType::PageHeader: return 15;
    case BandType::Summary: return 10;
    case BandType::PageFooter: return 8;
    default: return 6;
    }
}

QString objectNamePrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return QStringLiteral("Memo");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Rect: return QStringLiteral("Shape");
    case ObjectKind::Barcode: return QStringLiteral("Barcode");
    case ObjectKind::Chart: return QStringLiteral("Chart");
    }
    return QStringLiteral("Object");
}

DesignerDocument::DesignerDocument(QObject* parent) : QObject(parent)
{
    // changed is also emitted when the clean state flips, so listeners learn when the template
    // becomes saved or modified.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this] { Q_EMIT changed(); });
}

DesignerDocument::~DesignerDocument()
{
    // Signals are blocked and the stack disconnected so that tearing down m_undo afterwards cannot
    // run the lambda on a half-destroyed document.
    blockSignals(true);
    m_undo.disconnect(this);
}

Status DesignerDocument::load(const QString& file)
{
    Result<ReportTemplate> r = loadTemplate(file);
    if (!r)
        return r.error();
    setTemplate(std::move(*r), file);
    return Status::success();
}

void DesignerDocument::setTemplate(ReportTemplate report, const QString& file)
{
    m_report = std::move(report);
    m_file = file;
    // The undo history is cleared so that no step can restore a template from a different file.
    m_undo.clear();
    m_selection.clear();
    m_selectedBand = -1;
    Q_EMIT changed();
    Q_EMIT selectionChanged();
}

Status DesignerDocument::save()
{
    if (m_file.isEmpty())
        return Error(VTEXT("El informe no tiene nombre de archivo."));
    // Never write a file the program could not open again: the old file stays instead.
    if (Result<ReportTemplate> check = parseTemplate(templateToXml(m_report)); !check)
        return check.error();
    if (Status s = saveTemplate(m_report, m_file); !s)
        return s;
    // Marking the stack clean makes cleanChanged, and so changed, fire when the template was
    // modified.
    m_undo.setClean();
    return Status::success();
}

Status DesignerDocument::saveAs(const QString& file)
{
    const QString old = m_file;
    m_file = file;
    // If saving under the new name fails, the old file name is restored.
    Status s = save();
    if (!s)
        m_file = old;
    return s;
}

const ReportObject* DesignerDocument::object(ObjectRef ref) const
{
    if (!validRef(m_report, ref))
        return nullptr;
    return &m_report.bands[size_t(ref.band)].objects[size_t(ref.object)];
}

void DesignerDocument::selectObject(ObjectRef ref, bool addToSelection)
{
    if (!validRef(m_report, ref))
        return;
    if (!addToSelection)
        m_selection.clear();
    if (std::find(m_selection.begin(), m_selection.end(), ref) == m_selection.end())
        m_selection.push_back(ref);
    // Selecting an object always clears the selected band.
    m_selectedBand = -1;
    Q_EMIT selectionChanged();
}

void DesignerDocument::toggleObject(ObjectRef ref)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), ref);
    // An object already selected is removed; otherwise it is added to the selection.
    if (it != m_selection.end()) {
        m_selection.erase(it);
        Q_EMIT selectionChanged();
    } else {
        selectObject(ref, true);
    }
}

void DesignerDocument::selectObjects(std::vector<ObjectRef> refs)
{
    m_selection.clear();
    // Invalid and repeated refs are dropped, and the given order is kept.
    for (const ObjectRef& r : refs)
        if (validRef(m_report, r) && std::find(m_selection.begin(), m_selection.end(), r) == m_selection.end())
            m_selection.push_back(r);
    m_selectedBand = -1;
    Q_EMIT selectionChanged();
}

void DesignerDocument::selectBand(int band)
{
    m_selection.clear();
    // An out-of-range band selects nothing.
    m_selectedBand = band >= 0 && band < int(m_report.bands.size()) ? band : -1;
    Q_EMIT selectionChanged();
}

void DesignerDocument::clearSelection()
{
    m_selection.clear();
    m_selectedBand = -1;
    Q_EMIT selectionChanged();
}

void DesignerDocument::edit(const QString& text, const std::function<void(ReportTemplate&)>& change, int mergeKey)
{
    // The change is applied to a copy, and m_report only changes when push runs the command's
    // redo.
    ReportTemplate after = m_report;
    change(after);
    m_undo.push(new TemplateEditCommand(this, m_report, std::move(after), text, mergeKey));
}

void DesignerDocument::replaceTemplate(const ReportTemplate& report)
{
    m_report = report;
    pruneSelection();
    Q_EMIT changed();
}

void DesignerDocument::pruneSelection()
{
    const auto before = m_selection.size();
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [&](const ObjectRef& r) { return !validRef(m_report, r); }),
                      m_selection.end());
    // Only an index past the end needs checking; an unselected band is already -1.
    const bool bandGone = m_selectedBand >= int(m_report.bands.size());
    if (bandGone)
        m_selectedBand = -1;
    // selectionChanged fires only when an entry or the band was actually dropped.
    if (before != m_selection.size() || bandGone)
        Q_EMIT selectionChanged();
}

QString uniqueObjectName(const ReportTemplate& report, const QString& prefix)
{
    // Tries prefix1, prefix2 and so on, comparing without case: with "Memo1" and "memo2" present,
    // "Memo3" comes back. The count of objects is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        bool used = false;
        for (const Band& b : report.bands)
            for (const ReportObject& o : b.objects)
                used = used || o.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

QString DesignerDocument::uniqueObjectName(const QString& prefix) const
{
    return ui::uniqueObjectName(m_report, prefix);
}

QString DesignerDocument::uniqueBandName(const QString& prefix) const
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!m_report.band(name))
            return name;
    }
}

int DesignerDocument::addBand(BandType type)
{
    Band band;
    band.type = type;
    band.name = uniqueBandName(bandTypeName(type));
    band.height = defaultBandHeight(type);
    // The new band is bound to the last MasterData band in list order, or to nothing if there is
    // none.
    QString lastMaster;
    for (const Band& b : m_report.bands)
        if (b.type == BandType::MasterData)
            lastMaster = b.name;
    if (type == BandType::DetailData)
        band.master = lastMaster;
    if (type == BandType::Header || type == BandType::Footer || type == BandType::GroupHeader
        || type == BandType::GroupFooter)
        band.data = lastMaster;

    // The band goes after the last band ranked at or above its type. Example: with PageHeader,
    // MasterData and PageFooter, a GroupHeader of rank 3 gets index 1, in front of MasterData.
    int at = 0;
    for (int i = 0; i < int(m_report.bands.size()); ++i)
        if (bandRank(m_report.bands[size_t(i)].type) <= bandRank(type))
            at = i + 1;
    edit(VTEXT("Añadir banda"), [&](ReportTemplate& r) { r.bands.insert(r.bands.begin() + at, band); });
    // The band is selected after the edit so that the index refers to the new list.
    selectBand(at);
    return at;
}

ObjectRef DesignerDocument::addObject(int band, ObjectKind kind, QPointF topLeft, const QString& barcodeKind)
{
    if (band < 0 || band >= int(m_report.bands.size()))
        return {};
    ReportObject o;
    o.kind = kind;
    o.name = uniqueObjectName(objectNamePrefix(kind));
    // The corner goes on the grid when snapping is on and is never negative.
    o.left = std::max(0.0, m_snap.toGrid ? snapToGrid(topLeft.x(), m_snap.gridSize) : topLeft.x());
    o.top = std::max(0.0, m_snap.toGrid ? snapToGrid(topLeft.y(), m_snap.gridSize) : topLeft.y());
    switch (kind) {
    case ObjectKind::Text:
        o.width = 40;
        o.height = 5;
        o.text = o.name;
        break;
    case ObjectKind::Picture:
        o.width = 30;
        o.height = 20;
        break;
    case ObjectKind::Line:
        o.width = 50;
        o.height = 0;
        break;
    case ObjectKind::Rect:
        o.width = 40;
        o.height = 20;
        o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
        break;
    case ObjectKind::Barcode:
        o.barcodeKind = barcodeKind.isEmpty() ? QStringLiteral("code128") : barcodeKind;
        // A "qr" barcode starts as a 25 mm square; every other kind starts at 50 × 15 mm.
        o.width = o.barcodeKind == QLatin1String("qr") ? 25 : 50;
        o.height = o.barcodeKind == QLatin1String("qr") ? 25 : 15;
        o.text = QStringLiteral("12345678");
        break;
    case ObjectKind::Chart: {
        // A chart reads its records from a dataset: the template reader refuses one
        // without a dataset and a value, so a new chart starts with both.
        const QString own = m_report.bands[size_t(band)].dataset;
        // The chart uses its band's dataset, or a fixed name when the band has none.
        o.dataset = own.isEmpty() ? QStringLiteral("frxDBDataset2") : own;
        o.value = QStringLiteral("0");
        o.width = 100;
        o.height = 60;
        break;
    }
    }
    // A new object fits its band: the band grows to hold it.
    const double bottom = o.top + std::max(0.0, o.height);
    // The new object is appended, so its index is the band's object count before the edit.
    ObjectRef ref{band, int(m_report.bands[size_t(band)].objects.size())};
    edit(VTEXT("Añadir objeto"), [&](ReportTemplate& r) {
        Band& b = r.bands[size_t(band)];
        b.objects.push_back(o);
        b.height = std::max(b.height, bottom);
    });
    selectObject(ref);
    return ref;
}

void DesignerDocument::setObjectRects(const std::vector<std::pair<ObjectRef, QRectF>>& rects, const QString& text,
                                      int mergeKey)
{
    std::vector<std::pair<ObjectRef, QRectF>> valid;
    // Invalid refs are dropped; with none left, no undo step is made.
    for (const auto& [ref, rect] : rects)
        if (validRef(m_report, ref))
            valid.emplace_back(ref, rect);
    if (valid.empty())
        return;
    edit(text, [&](ReportTemplate& r) {
        // Each rectangle's corner and size are stored exactly as given.
        for (const auto& [ref, rect] : valid) {
            ReportObject& o = r.bands[size_t(ref.band)].objects[size_t(ref.object)];
            o.left = rect.left();
            o.top = rect.top();
            o.width = rect.width();
            o.height = rect.height();
        }
    }, mergeKey);
}

void DesignerDocument::moveSelection(double dx, double dy, int mergeKey)
{
    std::vector<std::pair<ObjectRef, QRectF>> rects;
    for (const ObjectRef& ref : m_selection) {
        const ReportObject& o = *object(ref);
        rects.emplace_back(ref, QRectF(o.left + dx, o.top + dy, o.width, o.height));
    }
    setObjectRects(rects, VTEXT("Mover"), mergeKey);
}

void DesignerDocument::resizeSelection(double dw, double dh, int mergeKey)
{
    std::vector<std::pair<ObjectRef, QRectF>> rects;
    for (const ObjectRef& ref : m_selection) {
        const ReportObject& o = *object(ref);
        // Lines may reach zero or negative sizes; other objects stay at least 1 mm. For example,
        // width 1.5 with dw -1 gives 1, not 0.5.
        const double w = o.kind == ObjectKind::Line ? o.width + dw : std::max(1.0, o.width + dw);
        const double h = o.kind == ObjectKind::Line ? o.height + dh : std::max(1.0, o.height + dh);
        rects.emplace_back(ref, QRectF(o.left, o.top, w, h));
    }
    setObjectRects(rects, VTEXT("Cambiar tamaño"), mergeKey);
}

void DesignerDocument::moveObjectToBand(ObjectRef ref, int band, QPointF topLeft)
{
    if (!validRef(m_report, ref) || band < 0 || band >= int(m_report.bands.size()))
        return;
    // A move within the same band is an ordinary rectangle change.
    if (band == ref.band) {
        const ReportObject& o = *object(ref);
        setObjectRects({{ref, QRectF(topLeft, QSizeF(o.width, o.height))}}, VTEXT("Mover"));
        return;
    }
    // In the target band the object is appended, so its index is that band's count before the
    // edit.
    const ObjectRef moved{band, int(m_report.bands[size_t(band)].objects.size())};
    edit(VTEXT("Mover"), [&](ReportTemplate& r) {
        std::vector<ReportObject>& from = r.bands[size_t(ref.band)].objects;
        ReportObject o = from[size_t(ref.object)];
        from.erase(from.begin() + ref.object);
        o.left = topLeft.x();
        o.top = topLeft.y();
        r.bands[size_t(band)].objects.push_back(std::move(o));
    });
    selectObject(moved);
}

void DesignerDocument::alignSelection(Alignment alignment)
{
    if (m_selection.size() < 2)
        return;
    std::vector<QRectF> rects;
    for (const ObjectRef& ref : m_selection) {
        const ReportObject& o = *object(ref);
        rects.emplace_back(o.left, o.top, o.width, o.height);
    }
    // Objects of different bands align on the page, not on their bands' corners.
    const DesignLayout layout = layoutBands(m_report);
    std::vector<QPointF> origins;
    for (size_t i = 0; i < rects.size(); ++i) {
        const BandSlot* s = layout.slot(m_selection[i].band);
        origins.push_back(s ? s->area.topLeft() : QPointF());
        rects[i].translate(origins[i]);
    }
    const std::vector<QRectF> aligned = alignRects(rects, alignment);
    std::vector<std::pair<ObjectRef, QRectF>> out;
    for (size_t i = 0; i < aligned.size(); ++i)
        out.emplace_back(m_selection[i], aligned[i].translated(-origins[i]));
    setObjectRects(out, VTEXT("Alinear"));
}

void DesignerDocument::setBandHeight(int band, double height)
{
    if (band < 0 || band >= int(m_report.bands.size()))
        return;
    edit(VTEXT("Cambiar tamaño"), [&](ReportTemplate& r) { r.bands[size_t(band)].height = std::max(0.0, height); });
}

void DesignerDocument::deleteSelection()
{
    if (!m_selection.empty()) {
        std::vector<ObjectRef> refs = m_selection;
        // From the last index down, so that earlier indices stay valid.
        std::sort(refs.begin(), refs.end(), [](const ObjectRef& a, const ObjectRef& b) {
            // Orders by band, then by object, both from high to low: {0,3} is erased before {0,1}.
            return a.band != b.band ? a.band > b.band : a.object > b.object;
        });
        // The selection is emptied before the edit, so no ref is left pointing at an object whose
        // index has shifted.
        m_selection.clear();
        edit(VTEXT("Eliminar"), [&](ReportTemplate& r) {
            for (const ObjectRef& ref : refs) {
                auto& objects = r.bands[size_t(ref.band)].objects;
                objects.erase(objects.begin() + ref.object);
            }
        });
        Q_EMIT selectionChanged();
        return;
    }
    if (m_selectedBand >= 0) {
        const int band = m_selectedBand;
        m_selectedBand = -1;
        // Deleting a band deletes its objects with it.
        edit(VTEXT("Eliminar"), [&](ReportTemplate& r) { r.bands.erase(r.bands.begin() + band); });
        Q_EMIT selectionChanged();
    }
}

QByteArray DesignerDocument::copySelection() const
{
    if (m_selection.empty())
        return {};
    // The copies go into a template with a single band named "Clipboard" and are written as
    // template XML, which paste reads back with parseTemplate.
    ReportTemplate clip;
    Band band;
    band.name = QStringLiteral("Clipboard");
    for (const ObjectRef& ref : m_selection)
        band.objects.push_back(*object(ref));
    clip.bands.push_back(std::move(band));
    return templateToXml(clip);
}

bool DesignerDocument::paste(const QByteArray& data)
{
    if (m_report.bands.empty())
        return false;
    Result<ReportTemplate> clip = parseTemplate(data);
    if (!clip || clip->bands.empty() || clip->bands.front().objects.empty())
        return false;
    // Objects are pasted into the selected band, else the band of the first selected object, else
    // band 0.
    int band = m_selectedBand;
    if (band < 0 && !m_selection.empty())
        band = m_selection.front().band;
    if (band < 0)
        band = 0;
    std::vector<ReportObject> objects = clip->bands.front().objects;
    // Pasted over themselves the copies would hide the originals: shift them.
    const std::vector<ReportObject>& existing = m_report.bands[size_t(band)].objects;
    // The copies count as overlapping when any of them has its corner within 0.01 mm of an
    // existing object's corner in the target band.
    const bool overlaps = std::any_of(objects.begin(), objects.end(), [&](const ReportObject& o) {
        return std::any_of(existing.begin(), existing.end(), [&](const ReportObject& e) {
            return std::abs(e.left - o.left) < 0.01 && std::abs(e.top - o.top) < 0.01;
        });
    });
    // Overlapping copies are shifted by one grid step, or by 2.5 mm when the grid size is zero.
    const double shift = overlaps ? (m_snap.gridSize > 0 ? m_snap.gridSize : 2.5) : 0;
    // Names come from a scratch copy that grows with each pasted object, so two pasted texts get
    // different names; the refs are their indices after the existing objects.
    ReportTemplate names = m_report; // to hand out names one after another
    std::vector<ObjectRef> refs;
    for (ReportObject& o : objects) {
        o.left += shift;
        o.top += shift;
        o.name = ui::uniqueObjectName(names, objectNamePrefix(o.kind));
        names.bands[size_t(band)].objects.push_back(o);
        refs.push_back({band, int(names.bands[size_t(band)].objects.size()) - 1});
    }
    edit(VTEXT("Pegar"), [&](ReportTemplate& r) {
        for (const ReportObject& o : objects)
            r.bands[size_t(band)].objects.push_back(o);
    });
    selectObjects(refs);
    return true;
}

Status DesignerDocument::setObjectProperty(ObjectRef ref, const QString& name, const QString& value)
{
    if (!validRef(m_report, ref))
        return Error(VTEXT("El objeto no existe."));
    // The property is applied to a copy; if it is refused, neither the template nor the undo stack
    // changes.
    ReportObject changed = *object(ref);
    if (Status s = ui::setObjectProperty(changed, name, value); !s)
        return s;
    edit(VTEXT("Cambiar propiedad"), [&](ReportTemplate& r) {
        r.bands[size_t(ref.band)].objects[size_t(ref.object)] = changed;
    });
    return Status::success();
}

Status DesignerDocument::setBandProperty(int band, const QString& name, const QString& value)
{
    // Band and report properties are applied to a copy of the whole template, which the edit then
    // puts in place of the old one.
    ReportTemplate changed = m_report;
    if (Status s = ui::setBandProperty(changed, band, name, value); !s)
        return s;
    edit(VTEXT("Cambiar propiedad"), [&](ReportTemplate& r) { r = changed; });
    return Status::success();
}

Status DesignerDocument::setReportProperty(const QString& name, const QString& value)
{
    ReportTemplate changed = m_report;
    if (Status s = ui::setReportProperty(changed, name, value); !s)
        return s;
    edit(VTEXT("Cambiar propiedad"), [&](ReportTemplate& r) { r = changed; });
    return Status::success();
}

} // namespace velmora::reports::ui
