#pragma once
// The property sheet: one row per property of the selected object, of the selected
// band, or of the report when nothing is selected. Flags are check boxes, choices
// combo boxes, colours and expressions open their dialogs on a double click; every
// accepted change is one undo step, a refused value is reported and the row restored.

#include "reports/ui/designer/designer_model.h"
#include "reports/ui/designer/properties_model.h"

#include <QTableWidget>

namespace velmora::reports::ui {

class PropertyEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyEditor(DesignerDocument* document, QWidget* parent = nullptr);

    // Applies `value` to the property `name` of what is selected; false (and the
    // error reported) when the value is refused.
    bool apply(const QString& name, const QString& value);
    void refresh();
    int rowOf(const QString& name) const;

Q_SIGNALS:
    void errorRaised(const QString& message);

private:
    std::vector<Property> currentProperties() const;
    void cellEdited(QTableWidgetItem* item);
    void cellDoubleClicked(int row, int column);

    DesignerDocument* m_document;
    std::vector<Property> m_properties;
    bool m_updating = false;
};

} // namespace velmora::reports::ui
