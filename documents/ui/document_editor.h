#pragma once
// TFormFacturacion: the editor of one document (header, lines and totals), shown
// modally by its list. It holds no rule of its own: every control writes the list's
// record sets (DataSourceMaster, DataSourceDetalles), and the document session of the
// list numbers, fills, totals (through the document script) and saves. Aceptar saves
// the document before the window closes, so a save that fails leaves the document in
// the editor as the user wrote it; "Imprimir" saves and asks the list to print.
//
// The four document editors derive from it (document_editors.h) and add what their
// kind has.

#include "documents/document_session.h"
#include "forms/ui/qdbform.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QToolBar;
class QToolButton;

namespace velmora::forms {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBLookupComboBox;
class DBMemo;
class DBTextEdit;
class LayoutGroup;
class LayoutItem;
} // namespace velmora::forms

namespace velmora::documents::ui {

using forms::LayoutGroup;

class DocumentLinesGrid;
class DocumentTotalsPanel;

class TFormFacturacion : public forms::TQDBForm {
    Q_OBJECT
public:
    TFormFacturacion(DataModuleMain& dm, DocumentKind kind, QWidget* parent = nullptr);
    ~TFormFacturacion() override;

    // The list's session; set once by the list that owns the editor.
    void setSession(DocumentSession* session);
    DocumentSession* session() const { return m_session; }
    const DocumentDescriptor& descriptor() const { return m_desc; }

    // The number the document was saved under when the editor closed with OK.
    QString savedNumber() const { return m_saved.number; }
    bool renumberedOnSave() const { return m_saved.renumbered(); }

    // The line grid's columns have been built (first showing).
    bool bShow = false;

    // ---- Components by name
    forms::DataSource* DataSourceDetalles = nullptr;
    forms::DBTextEdit* EditNumero = nullptr;
    QComboBox* ComboSerie = nullptr;
    forms::DBDateEdit* EditFecha = nullptr;
    forms::DBLookupComboBox* LookupTercero = nullptr;
    QToolButton* ButtonBuscarTercero = nullptr;
    forms::DBCheckBox* CheckSinIVA = nullptr;
    forms::DBCheckBox* CheckPagado = nullptr;
    forms::DBCheckBox* CheckIRPF = nullptr;
    forms::DBCheckBox* CheckRE = nullptr;
    DocumentLinesGrid* GridDetalles = nullptr;
    QToolBar* BarLineas = nullptr;
    QAction* ActionLineaInsertar = nullptr;
    QAction* ActionLineaEliminar = nullptr;
    QAction* ActionLineaModificar = nullptr;
    QAction* ActionLineaGuardar = nullptr;
    QAction* ActionLineaCancelar = nullptr;
    DocumentTotalsPanel* PanelTotales = nullptr;
    forms::DBLookupComboBox* LookupFormaPago = nullptr;
    forms::DBComboBox* ComboNumeroCuenta = nullptr;
    forms::DBTextEdit* EditBIC = nullptr;
    QLabel* LabelIBANValido = nullptr;
    forms::DBMemo* MemoObservaciones = nullptr;
    QPushButton* ButtonImprimir = nullptr;

    // ---- What the buttons and keys do
    // Lines toolbar: a new line at the end with its first cell open; the current line
    // deleted; put into edit state; posted; its changes dropped.
    void insertLine();
    void deleteLine();
    // Enter on the product code of a new line.
    void productCodeEntered(const QString& code);
    // The account combo was left: BIC from the bank list, the IBAN mark.
    void validateAccount();
    // "Imprimir": saves and closes, the list prints.
    void imprimir();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // What a kind shows after the shared showing steps.
    virtual void showKind() {}
    // A header column changed (the kinds follow their own boxes).
    virtual void headerChanged(const QString& column);

    LayoutGroup* headerGroup() const { return m_headerGroup; }
    LayoutGroup* documentGroup() const { return m_documentGroup; }
    LayoutGroup* conditionsGroup() const { return m_conditions; }
    forms::LayoutItem* numberItem() const { return m_numberItem; }
    forms::LayoutItem* dateItem() const { return m_dateItem; }
    forms::DBCheckBox* addCondition(const QString& field, const QString& text);
    forms::DBTextEdit* addText(LayoutGroup* group, const QString& field, const QString& caption, bool readOnly = false);
    void report(const Status& status);

private:
    void buildHeader();
    void buildPages();
    void buildButtons();
    void seriesChosen(int index);
    void updatePanes();
    void updateIbanMark();
    // What is being typed reaches the record sets (a cell editor, a percentage).
    bool commitTyping();
    bool save();

    DocumentDescriptor m_desc;
    QPointer<DocumentSession> m_session;
    SaveOutcome m_saved;
    LayoutGroup* m_headerGroup = nullptr;
    LayoutGroup* m_documentGroup = nullptr;
    LayoutGroup* m_conditions = nullptr;
    forms::LayoutItem* m_numberItem = nullptr;
    forms::LayoutItem* m_dateItem = nullptr;
    QList<forms::DBCheckBox*> m_conditionBoxes;
    bool m_showing = false;
};

} // namespace velmora::documents::ui
