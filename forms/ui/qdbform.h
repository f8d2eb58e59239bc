#pragma once
// TQDBForm: the base of every record editor and of the list window. A dialog holding
// the layout control (dxLayoutControl) whose arrangement the user may customize (F2)
// and which is stored per class in "Layout<class without T>.ini", the grid views whose
// arrangement goes to layout.ini, the close confirmation of a modified record, and the
// two notifications ("FormShow", "FormCloseQuery") sent to the owning list's script
// through DataSourceMaster.

#include "forms/data_source.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class QAction;
class QPushButton;

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

class LayoutControl;
class LayoutGroup;

class TQDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TQDBForm(DataModuleMain& dm, QWidget* parent = nullptr);
    ~TQDBForm() override;

    DataModuleMain& dataModule() const { return m_dm; }

    // ---- Fields the list sets before each command
    QString sTabla, sClave, sClave2, sSQL, sSQLEdit, sElemento, sFirstID, sSerie, sDocID, sInformeBase;
    QString sOldKeyValue;
    QString sFileLayout;
    qint64 dFileLayoutAge = 0;
    bool bOnActivate = false;
    bool bOnAddItem = false;
    bool bImprimir = false;
    QPointer<TQDBForm> pFormEdit;

    // The mode code (0 idle, 1 inserting, 2 editing, 3 deleting, 4 copying).
    int modeCode() const { return m_mode; }
    void setModeCode(int mode) { m_mode = mode; }
    // A data editor: Enter moves on through its fields like Tab. A record shown for
    // deletion (mode 3) is a confirmation instead, where Enter presses Aceptar.
    bool entersAsTab() const { return m_mode != 3; }

    // ---- Components
    LayoutControl* dxLayoutControl = nullptr;
    QAction* ActionLayout = nullptr;
    QAction* ActionClose = nullptr;
    DataSource* DataSourceMaster = nullptr;
    QPushButton* ButtonAceptar = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    // The class name without namespace, as registered ("TQDBFormClientes"; layout.ini
    // keeps the window's grids under it without its first letter), and without its
    // first letter, as the layout files know it ("QDBFormClientes").
    QString windowClassName() const;
    QString layoutClassName() const;
    QString layoutIniPath() const;

    // Aceptar (default) and Cancelar, right-aligned below the layout control.
    void addDialogButtons();

    // Grid views owned by `parent` (searched recursively) stored to or restored from
    // layout.ini under layoutClassName(); storing skips a read-only file.
    void SetGridLayout(QObject* parent, bool store);
    // Nested XML grids loaded when showing and stored when closing; embedded
    // browsers reset when closing.
    void NoDBAwareComponents(QObject* parent, bool closing);
    // Focuses the first item of `group` (depth first) and sets bOnActivate.
    void GetNextItem(LayoutGroup* group);

    // Disabling remembers each data control's state in `names` ("name", "name=1|0"),
    // buttons other than Aceptar and Cancelar are switched off; enabling restores.
    static void qSetEnable(QWidget* editor, QStringList& names, bool enable);

    // Any data source of the window shows a record set changed since the window was
    // shown: the list's own preparation (a new record's key, a copy, the script's
    // defaults at FormShow) is not a change of the user's.
    bool isModified() const;
    // Typed text that controls of this window still hold is written to its fields
    // (what leaving them does). False when a field refused it; the control said why.
    bool commitPendingEdits();

    // The screen is narrower than the window: open maximized (tests may override the
    // available width).
    static void setScreenWidthOverride(int width);

protected:
    void showEvent(QShowEvent* event) override;
    // The close query and the closing steps (Aceptar, Cancelar, Esc, the close box).
    void done(int result) override;
    // Closing steps; the list window overrides the query but keeps these.
    void runClosingSteps(int result);
    void notifyOwner(const QString& event);
    // Every data control of the window reports a value its field refused (a text too
    // long for its column, an entry not in a lookup's list, a number that does not
    // read) in a message box that names the field by its caption.
    void watchFieldErrors();

private:
    void reportFieldError(const velmora::Error& error);
    // What isModified compares with: each shown record set's change count and current
    // values when the window had been shown and prepared.
    void takeBaseline();
    bool ownedByThis(const QObject* object) const;
    void customizeLayout();
    void restoreLayoutFile();
    // An editor is sized to its content and to its title, so that nothing shows cut.
    void fitToContent();

    struct Baseline {
        int changes = 0;
        QVariantList values;
    };

    DataModuleMain& m_dm;
    int m_mode = 0;
    bool m_fitted = false;
    QHash<const QObject*, Baseline> m_baseline;
};

} // namespace velmora::forms
