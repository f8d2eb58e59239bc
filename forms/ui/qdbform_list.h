#pragma once
// TQDBFormList: the list window of every maintained table. A header band, the command
// bar, the quick search box and the read-only server-mode grid; the commands load the
// focused record through RecordListController, show the editor pFormEdit modally and
// apply the change when it closes with Aceptar. A child window of the main window, or
// a modal picker (Seleccionar).

#include "app/core/main_commands.h"
#include "forms/grid_columns.h"
#include "forms/master_lists.h"
#include "forms/record_list_controller.h"
#include "forms/ui/qdbform.h"

#include <QDate>
#include <QKeySequence>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;

namespace velmora::forms {

class ServerModeSource;
class ServerModeGridView;

// What the list windows need of the rest of the program; unset hooks fall back to a
// message that the service is not available.
struct ListWindowServices {
    // The agenda's reminder (the main window's CrearAlarma).
    std::function<void(const AlarmRequest& request)> crearAlarma;
    // The main window's action of that name, for the rights rule. Default: searched by
    // name among the top-level windows' actions.
    std::function<QAction*(const QString& name)> mainAction;
};
void setListWindowServices(ListWindowServices services);
ListWindowServices& listWindowServices();

class TQDBFormList : public TQDBForm, public ListWindowAccess {
    Q_OBJECT
public:
    explicit TQDBFormList(DataModuleMain& dm, QWidget* parent = nullptr);
    ~TQDBFormList() override;

    // Runs editors modally; tests replace it to answer without blocking.
    using EditorRunner = std::function<int(TQDBForm& editor)>;
    static void setEditorRunner(EditorRunner runner);

    RecordListController& controller() { return *m_controller; }

    // The descriptor of a master list: table, keys, noun, first key, action, captions,
    // designed columns, shared dataset. Called by the concrete lists after creation.
    void applyDescriptor(const MasterListDescriptor& descriptor);
    void setDesignedColumns(const GridColumns& columns);

    // The editor, owned by this window; SetDataSources binds it.
    void setEditor(TQDBForm* editor);
    // For every data source of the editor, the list's data source of the same name
    // lends its record set and its handlers.
    void SetDataSources();

    // Modal picker: Seleccionar instead of Modificar on Enter and double click.
    bool isPicker() const { return m_picker; }
    void setPicker(bool picker);

    std::optional<QVariant> qGetCurrentValue(const QString& column) const;

    // ---- Components by name
    QWidget* PanelCabeceras = nullptr;
    QLabel* ImageFondo = nullptr;
    QLabel* ImageLogo = nullptr;
    QLabel* LabelInfo = nullptr;
    QToolBar* BarManager = nullptr;
    QLineEdit* cxTextEditSearch = nullptr;
    QTimer* TimerDelay = nullptr;
    ServerModeSource* cxGrid1ServerModeDataSource = nullptr;
    ServerModeGridView* cxGrid1ServerModeTableView1 = nullptr;
    QMenu* PopupMenuGrid = nullptr;
    QAction* DataSetInsert1 = nullptr;
    QAction* DataSetEdit1 = nullptr;
    QAction* DataSetDelete1 = nullptr;
    QAction* DataSetCopy = nullptr;
    QAction* ActionBuscar = nullptr;
    QAction* ActionRefrescar = nullptr;
    QAction* ActionSeleccionar = nullptr;
    QAction* ActionConsultarRegistros = nullptr;
    QAction* ActionAjustarGrid = nullptr;
    QAction* ActionPrintGrid = nullptr;
    QAction* ActionReminder = nullptr;
    QAction* ActionExcel = nullptr;
    QAction* ActionImprimir = nullptr;
    QAction* ActionEnviar = nullptr;

    // ---- Commands (each starts the busy indicator). A kind of list that keeps its
    // records otherwise (the documents) replaces the record commands, printing,
    // mailing and the reminder.
    virtual void Crear();
    virtual void Modificar();
    virtual void Eliminar();
    virtual void Copiar();
    void Buscar();
    void Refrescar();
    void Seleccionar();
    void ConsultarRegistros();
    void AjustarGrid();
    virtual void Avisar();
    void ExportarExcel();
    // "Imprimir listado...": the grid as shown, previewed as a printed list.
    void ImprimirListado();
    virtual void Imprimir();
    virtual void Enviar();
    // The quick search now (what the 500 ms timer runs).
    void runQuickSearch();

    // Enabling rules of the commands, applied after every change of the grid.
    void updateActions();

    // ---- ListWindowAccess (the main window's commands on the active list)
    bool dataOpen() const override;
    int rowCount() const override;
    bool hasColumn(const QString& column) const override;
    QVariant focusedValue(const QString& column) const override;
    QString focusedCellText() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // The header band from the configuration record.
    void applyHeader();
    // The editor's caption ("<list> » <command>"), data sources, table, key and series.
    void prepareEditor(const QString& caption, bool withSerie);
    // Shows the editor modally (or through the tests' runner).
    int runEditor();
    void reportError(const Error& error);

private:
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                        void (TQDBFormList::*slot)());
    void firstShow();
    bool openForCommand(ListMode mode, const QString& caption);
    void finishApply(bool extendSearch);
    // Eliminar: a record that documents name is deleted only after a second yes.
    bool confirmDeletingReferenced();
    void refocus(const QString& key);
    QVariantList keyOfCurrentRecord() const;
    // The print report of Imprimir and Enviar (sInformeBase in the reports folder).
    QString reportFile() const;

    RecordListController* m_controller = nullptr;
    GridColumns m_designedColumns;
    bool m_picker = false;
    bool m_shownOnce = false;
    bool m_rightsDetached = false;
};

} // namespace velmora::forms
