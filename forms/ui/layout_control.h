#pragma once
// The layout control of the editor windows: named items (a caption and a control),
// groups (boxed with a caption or borderless, laid out horizontally or vertically) and
// tabbed groups whose child groups are pages. Items and groups are found by name
// without regard to case, as component names are, so that the generated editors keep
// the places the user gave them in a stored arrangement.
//
// Every element is a widget parented inside the control, so RecursiveFindComponent
// from the window finds "Layout<T><C>" items by name like any other component.
//
// The arrangement is stored in an ini file, section "AnyForm" (layout_arrangement.h):
// restore() applies it by element name; names in the file that the control does not
// have are ignored, and elements the file does not mention keep their designed place.

#include "data/result.h"
#include "forms/layout_arrangement.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QTabWidget;
class QGroupBox;

namespace velmora::forms {

class LayoutControl;
class LayoutGroup;

// A layout item: caption at the left of its control, or no caption (check boxes carry
// their own text). Enabling or disabling the item enables or disables its control. The
// captions of a vertical group form one column (LayoutGroup::alignCaptions).
class LayoutItem : public QWidget {
    Q_OBJECT
public:
    LayoutItem(LayoutControl* control, const QString& name, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The control placed in the item (owned by the item's widget tree once placed).
    QWidget* control() const { return m_control; }
    void setControl(QWidget* control);

    // Hidden by the user in customization (or by code); the item keeps its place.
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // Size the user gave the item when customizing; 0 means natural size.
    QSize fixedSize() const { return m_fixedSize; }
    void setFixedItemSize(QSize size);

    LayoutGroup* group() const;
    LayoutControl* layoutControl() const { return m_layout; }

    // The width the caption needs (0 without one), and the width it is given: the
    // captions of one group stand in one column, so that their controls line up.
    int captionWidth() const;
    void setCaptionColumn(int width);

private:
    void updateCaption();

    LayoutControl* m_layout;
    QString m_caption;
    QPointer<QWidget> m_control;
    QLabel* m_label;
    QBoxLayout* m_box;
    bool m_shown = true;
    QSize m_fixedSize;
};

// A group of items and groups. A tabbed group shows its child groups as pages, each
// page captioned with the child group's caption.
class LayoutGroup : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Box, Tabbed };

    LayoutGroup(LayoutControl* control, const QString& name, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool tabbed() const { return m_kind == Kind::Tabbed; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool border() const { return m_border; }
    void setBorder(bool on);
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // Children in order: LayoutItem or LayoutGroup widgets.
    QList<QWidget*> elements() const { return m_elements; }
    int indexOf(QWidget* element) const { return int(m_elements.indexOf(element)); }
    LayoutGroup* parentGroup() const;
    LayoutControl* layoutControl() const { return m_layout; }

    // Places `element` at `index` (-1: at the end), taking it out of its old group.
    void insertElement(QWidget* element, int index = -1);
    void removeElement(QWidget* element);

    // The tab page of a tabbed group shown now (index among elements); -1 for a box.
    int currentPage() const;
    void setCurrentPage(int index);

    // The captions of the items placed straight in a vertical group take the width of
    // the widest, so the controls start at one line; items side by side keep their own.
    void alignCaptions();

private:
    friend class LayoutControl;
    friend class LayoutItem;
    void rebuild();

    LayoutControl* m_layout;
    Kind m_kind;
    QString m_caption;
    bool m_border = true;
    bool m_shown = true;
    Qt::Orientation m_orientation = Qt::Vertical;
    QList<QWidget*> m_elements;
    QGroupBox* m_frame = nullptr;
    QTabWidget* m_tabs = nullptr;
    QBoxLayout* m_box = nullptr;
};

class LayoutControl : public QWidget {
    Q_OBJECT
public:
    explicit LayoutControl(QWidget* parent = nullptr);
    ~LayoutControl() override;

    // "dxLayoutControlGroup_Root": no border, no caption, fills the control.
    LayoutGroup* root() const { return m_root; }

    // New elements, appended to `parent` (the root when null).
    LayoutGroup* addGroup(LayoutGroup* parent, const QString& name, const QString& caption = {},
                          Qt::Orientation orientation = Qt::Vertical, bool border = true);
    LayoutGroup* addTabbedGroup(LayoutGroup* parent, const QString& name, const QString& caption = {});
    // `control` may be null and given later with LayoutItem::setControl.
    LayoutItem* addItem(LayoutGroup* parent, const QString& name, QWidget* control, const QString& caption = {});

    // By name, ignoring case; null when there is none.
    LayoutItem* findItem(const QString& name) const;
    LayoutGroup* findGroup(const QString& name) const;
    QWidget* findElement(const QString& name) const;

    // All items, depth first in the order shown (what GetNextItem walks).
    QList<LayoutItem*> items() const;
    QList<LayoutGroup*> groups() const;  // root first, depth first
    // The first shown and enabled item under `group`, depth first (GetNextItem);
    // null when there is none.
    LayoutItem* firstItem(LayoutGroup* group = nullptr) const;

    // Moves an item or group to `group` at `index` (-1: at the end). A group cannot
    // move inside itself; returns false then.
    bool moveElement(QWidget* element, LayoutGroup* group, int index = -1);

    // The arrangement file (section "AnyForm"). restore() of a missing file is a
    // success that changes nothing; store() never rewrites a read-only file.
    Status restore(const QString& iniPath);
    Status store(const QString& iniPath) const;

    // The arrangement as it stands, and one applied by element name (what restore()
    // and the customization dialog use). Groups named in an arrangement that the
    // control does not have are created (the user may add groups when customizing).
    LayoutArrangement arrangement() const;
    void applyArrangement(const LayoutArrangement& arrangement);

    // When set, the end of customization stores the arrangement into this file.
    QString storeFileName() const { return m_storeFileName; }
    void setStoreFileName(const QString& path) { m_storeFileName = path; }

    // Customization: a dialog where the user moves items and groups between groups and
    // up or down, hides and shows them and renames captions. Non-modal; the signal
    // tells when it closes (after storing to storeFileName() when one is set).
    void startCustomization();
    bool customizing() const;
    void finishCustomization();

Q_SIGNALS:
    void customizationFinished();
    // A stored file could not be written when customization ended.
    void storeFailed(const velmora::Error& error);

private:
    friend class LayoutItem;
    friend class LayoutGroup;
    LayoutGroup* m_root = nullptr;
    QString m_storeFileName;
    QPointer<QWidget> m_customizer;
};

} // namespace velmora::forms
