#pragma once
// The template being designed, its selection and its undo history, without widgets.
// Every edit goes through the undo stack as one step; the window and its canvas only
// translate mouse, keys and menus into these calls.

#include "data/result.h"
#include "reports/report_template.h"
#include "reports/ui/designer/geometry_model.h"
#include "reports/ui/designer/layout_model.h"

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <vector>

namespace velmora::reports::ui {

class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(QObject* parent = nullptr);
    // Quiet: the undo stack reports its last state while it is destroyed, when the
    // window listening to the document may be half gone.
    ~DesignerDocument() override;

    // Opens a template file; the history starts empty and unmodified.
    Status load(const QString& file);
    void setTemplate(ReportTemplate report, const QString& file = {});
    // Writes the template file atomically; the document is unmodified afterwards.
    Status save();
    Status saveAs(const QString& file);

    const ReportTemplate& report() const { return m_report; }
    const QString& fileName() const { return m_file; }
    bool modified() const { return !m_undo.isClean(); }
    QUndoStack* undoStack() { return &m_undo; }
    SnapSettings& snap() { return m_snap; }
    const SnapSettings& snap() const { return m_snap; }

    // ---- Selection: objects, or one band (its properties), or nothing (the report's)
    const std::vector<ObjectRef>& selectedObjects() const { return m_selection; }
    int selectedBand() const { return m_selectedBand; }
    const ReportObject* object(ObjectRef ref) const;
    void selectObject(ObjectRef ref, bool addToSelection = false);
    void toggleObject(ObjectRef ref);
    void selectObjects(std::vector<ObjectRef> refs);
    void selectBand(int band);
    void clearSelection();

    // ---- Edits, each one undo step. `mergeKey` >= 0 joins steps of the same key.
    // A generic edit of the whole template (the other edits use it).
    void edit(const QString& text, const std::function<void(ReportTemplate&)>& change, int mergeKey = -1);

    // A band of `type` with a unique name, at the place its type prints (after the bands
    // printed before it); data and footer bands are linked to the last data band.
    int addBand(BandType type);
    // An object of `kind` at `topLeft` of band `band` (snapped to the grid), selected.
    ObjectRef addObject(int band, ObjectKind kind, QPointF topLeft, const QString& barcodeKind = {});
    // New rectangles for several objects as one step.
    void setObjectRects(const std::vector<std::pair<ObjectRef, QRectF>>& rects, const QString& text, int mergeKey = -1);
    // The selected objects moved by (dx, dy) without snapping (arrow keys); an object
    // dragged over another band is moved into it by moveObjectToBand.
    void moveSelection(double dx, double dy, int mergeKey = -1);
    void resizeSelection(double dw, double dh, int mergeKey = -1);
    void moveObjectToBand(ObjectRef ref, int band, QPointF topLeft);
    void alignSelection(Alignment alignment);
    void setBandHeight(int band, double height);
    // The selected objects, or the selected band with its objects.
    void deleteSelection();

    // The selected objects as a small template (what the clipboard holds).
    QByteArray copySelection() const;
    // Objects of a copied selection into the selected band (or the band of the first
    // selected object, or the first band), under new names, selected. False when
    // `data` holds no objects or the template has no band.
    bool paste(const QByteArray& data);

    Status setObjectProperty(ObjectRef ref, const QString& name, const QString& value);
    Status setBandProperty(int band, const QString& name, const QString& value);
    Status setReportProperty(const QString& name, const QString& value);

    // A name no object of the template has: prefix + the first free number.
    QString uniqueObjectName(const QString& prefix) const;
    QString uniqueBandName(const QString& prefix) const;

    // Used by the undo steps: the template as it is after or before a step.
    void replaceTemplate(const ReportTemplate& report);

Q_SIGNALS:
    void changed();
    void selectionChanged();

private:
    void pruneSelection();

    ReportTemplate m_report;
    QString m_file;
    QUndoStack m_undo;
    SnapSettings m_snap;
    std::vector<ObjectRef> m_selection;
    int m_selectedBand = -1;
};

// Default sizes of new bands and objects, in millimetres.
double defaultBandHeight(BandType type);
QString objectNamePrefix(ObjectKind kind);
QString uniqueObjectName(const ReportTemplate& report, const QString& prefix);

} // namespace velmora::reports::ui
