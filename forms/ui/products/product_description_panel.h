#pragma once
// The description panel of the product editor: a rich edit bound to one field of a
// data source, its own "Párrafo" and "Fuente" toolbars above it, and the edit
// commands "Cortar", "&Copiar", "&Pegar" and "Eliminar" in its context menu.
//
// The panel sets itself up from the company when it is made (product_description_
// settings.h): with rich descriptions (UsarRTF) kept without formatting (RTFPlano) the
// edit is plain and the toolbars are hidden; otherwise its default font comes from
// cfg.ini, and the font of the selection goes back there when the panel is destroyed.
// Without rich descriptions the panel keeps its built-in look and never touches
// cfg.ini.
//
// It stands on its own so that another window can embed it: the document editor makes
// one as the pop-up editor of a rich line description and binds it to that field of
// its lines, e.g.
//     auto* panel = new ProductDescriptionPanel(dm, popupFrame);
//     panel->bind(DataSourceDatos, QStringLiteral("DescripcionRTF"));
// The edit posts its value to the field when it loses the focus (DBRichEdit), so
// closing the pop-up (which takes the focus away) stores what was typed.

#include "forms/product_description_settings.h"

#include <QWidget>

class QAction;

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

class DataSource;
class DBRichEdit;
class TFormQHelpers;

class ProductDescriptionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProductDescriptionPanel(DataModuleMain& dm, QWidget* parent = nullptr);
    ~ProductDescriptionPanel() override;

    void bind(DataSource* source, const QString& field);

    DBRichEdit* richEdit() const { return m_edit; }
    // The embedded toolbars ("Párrafo" and "Fuente"); hidden for plain descriptions.
    TFormQHelpers* toolbars() const { return m_toolbars; }
    const DescriptionSettings& settings() const { return m_settings; }

    // The font of the selection (of the text before the cursor when nothing is
    // selected): what goes back to cfg.ini.
    DescriptionFont selectionFont() const;

    QAction* ActionCortar = nullptr;
    QAction* ActionCopiar = nullptr;
    QAction* ActionPegar = nullptr;
    QAction* ActionEliminar = nullptr;

    // Enables the edit commands for the selection and the clipboard as they are now.
    void refreshCommands();

private:
    void selectionChanged();
    void showContextMenu(const QPoint& pos);

    DataModuleMain& m_dm;
    DescriptionSettings m_settings;
    DBRichEdit* m_edit = nullptr;
    TFormQHelpers* m_toolbars = nullptr;
};

} // namespace velmora::forms
