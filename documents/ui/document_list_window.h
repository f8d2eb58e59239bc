#pragma once
// TQDBFormListFacturacion: the list window of a kind of document. The generic list
// (grid, search, refresh, export) with the document's own commands: Crear, Modificar,
// Copiar and Eliminar through the list's document session; the lines of the focused
// document in a read-only pane ("Ver detalles"); the search inside the lines
// ("Buscar en el contenido..."); printing and mailing of the focused document; the
// reminder of the focused document; "Impresión múltiple...".
//
// The kinds (document_lists.h) give the kind, their editor and their own columns and
// commands.

#include "documents/document_session.h"
#include "forms/ui/qdbform_list.h"

class QSplitter;
class QTableView;

namespace velmora::recordset {
class Query;
}

namespace velmora::forms {
class RecordSetTableModel;
}

namespace velmora::documents::ui {

class TFormFacturacion;

class TQDBFormListFacturacion : public forms::TQDBFormList {
    Q_OBJECT
public:
    TQDBFormListFacturacion(DataModuleMain& dm, DocumentKind kind, QWidget* parent = nullptr);
    ~TQDBFormListFacturacion() override;

    DocumentSession& session() const { return *m_session; }
    const DocumentDescriptor& descriptor() const { return m_session->descriptor(); }
    TFormFacturacion* documentEditor() const;

    // Print without preview (the batch printing sets it).
    bool bSinVistaPrevia = false;

    // ---- Components by name
    QSplitter* SplitterDetalles = nullptr;
    QTableView* GridDatos = nullptr;
    recordset::Query* QueryDatos = nullptr;
    QAction* ActionVerDetalles = nullptr;
    QAction* ActionBuscarContenido = nullptr;
    QAction* ActionImpresionMultiple = nullptr;

    // ---- Commands
    void Crear() override;
    void Modificar() override;
    void Eliminar() override;
    void Copiar() override;
    // The focused document through its report, and mailed as PDF.
    void Imprimir() override;
    void Enviar() override;
    void Avisar() override;
    void VerDetalles(bool shown);
    void BuscarContenido();
    void ImpresionMultiple();

    // The focused document printed or mailed with a copy kind ("", "Copia",
    // "Duplicado").
    void imprimirDocumento(const QString& copyKind);
    void enviarDocumento(const QString& copyKind);

    // A document carries no address: the main window's mail goes to its party's.
    QString focusedEmail() const override;

protected:
    // The editor of the kind, owned by the list, bound to its session.
    void setDocumentEditor(TFormFacturacion* editor);
    // The kind's columns after the shared ones.
    virtual void addKindColumns(forms::GridColumns& columns) { (void)columns; }
    // The enabling rules of the kind's own commands.
    virtual void updateKindActions() {}
    void showEvent(QShowEvent* event) override;
    void buildColumns();
    QString focusedDocument();

private:
    // Shows the editor on the document the session opened; after OK the grid
    // focuses the saved document, tells a renumbering and prints when asked.
    void runDocumentEditor(const QString& caption, bool withSerie);
    void openDetails();
    void noteRenumbered(const QString& proposed, const QString& saved);

    DocumentSession* m_session = nullptr;
    forms::RecordSetTableModel* m_detailsModel = nullptr;
    bool m_scriptLoaded = false;
};

} // namespace velmora::documents::ui
