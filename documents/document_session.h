#pragma once
// DocumentSession: the rules of one document being written (a quote, a sales or
// purchase invoice, a scheduled invoice), without windows. The document windows and
// velmora-cli drive the same session, so no rule lives in a widget.
//
// It holds the document as the list's record sets: the header is the list's
// ClientDataSetMaster (RecordListController) with its lines nested in it as
// ClientDataSetDetalles and, for sales invoices, its instalments as
// ClientDataSetPlazos. Line amounts, VAT groups and totals are not computed here: the
// document script (f.fs) keeps them, called through its hooks on every change.
//
// How a document list window uses it:
//   - make one session per list on the list's controller, before the list's first
//     showing; call loadScript() at the first showing (it compiles f.fs unless the
//     list loaded a script of its own name) with the editor's own record sets;
//   - bind the header's controls to DataSourceMaster() and the lines grid (sorted by
//     Posicion) to DataSourceDetalles(); totals are columns of the header;
//   - Crear: newDocument(); Modificar: openDocument(key); Copiar: copyDocument(key);
//     Eliminar: deleteDocument(key) after the confirmation; "Facturar" of a quote:
//     DocumentSession::invoiceQuote();
//   - the series combo shows series() and currentSeries(), and calls setSeries();
//     the sales invoice's "Rectificativa" box is bound to its column (the session
//     renumbers a new invoice when it changes); the button beside "Número a
//     rectificar:" picks an invoice and calls fillCorrectiveFrom(key);
//   - lines toolbar: appendLine(), deleteLine(), postLine(); a drop of a line on
//     another: moveLine(dragged position, target position);
//   - the party and product search buttons: selectParty(), selectProduct(); the
//     editor's showing and its Aceptar send "FormShow"/"FormCloseQuery" through
//     DataSourceMaster as the generic editor does (or call formShow()/formCloseQuery());
//   - Aceptar: save(). Its outcome tells the number the document was saved under and
//     whether another user had taken the one shown (status bar). Cancelar: discard().
// Every call returns an Error for a message box (translate it with qLocalize); an
// error that the script raises while a control writes a column goes to the handler
// given to setErrorHandler().

#include "data/recordset/record_set.h"
#include "data/result.h"
#include "documents/document_kind.h"
#include "documents/document_script.h"
#include "forms/record_list_controller.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {
class DataModuleMain;
namespace script {
class Environment;
}
namespace forms {
class DataSource;
}
} // namespace velmora

namespace velmora::documents {

struct SaveOutcome {
    QString number;    // the document's number as stored
    QString proposed;  // the number it had before saving
    bool renumbered() const { return number != proposed; }
};

class DocumentSession : public QObject {
    Q_OBJECT
public:
    // On the list's controller, or on one of its own when `list` is null (velmora-cli).
    DocumentSession(DataModuleMain& dm, DocumentKind kind, forms::RecordListController* list = nullptr,
                    QObject* parent = nullptr);
    ~DocumentSession() override;

    const DocumentDescriptor& descriptor() const { return m_desc; }
    forms::RecordListController& list() { return *m_list; }
    DataModuleMain& dataModule() const { return m_dm; }

    // ---- The document, by the names the script and the windows know
    recordset::RecordSet& ClientDataSetMaster();
    // The lines of the open document (a closed record set before one is opened).
    recordset::RecordSet& ClientDataSetDetalles();
    // Instalments of a sales invoice; closed for the other kinds.
    recordset::RecordSet& ClientDataSetPlazos();
    forms::DataSource& DataSourceMaster();
    forms::DataSource& DataSourceDetalles();
    // What the script sees besides the editor's own record sets: the three above and
    // ClientDataSetDetallesLectura, a second cursor over the stored lines.
    QList<recordset::RecordSet*> scriptRecordSets();

    // ---- The document script
    // Compiles <data folder>/f.fs with scriptRecordSets() and `editorSets`, unless the
    // list already loaded its own-name script, which is then used. `env` defaults to
    // the program's global script environment. A missing f.fs leaves no script.
    Status loadScript(const std::shared_ptr<script::Environment>& env = {},
                      const QList<recordset::RecordSet*>& editorSets = {});
    bool hasScript() const { return m_script.loaded(); }
    // "SeleccionarTercero" with the party column; "SeleccionarProducto" with ''.
    Status selectParty();
    Status selectProduct();
    // "FormShow" / "FormCloseQuery" with "Tabla=<table>, Clave=<number when opened>".
    Status formShow();
    Status formCloseQuery();
    // Errors of script hooks raised outside a session call (a control wrote a column).
    void setErrorHandler(std::function<void(const Error&)> handler) { m_errorHandler = std::move(handler); }

    // ---- Opening a document
    // A new document with the defaults of its kind and the next number of the first
    // series.
    Status newDocument();
    // An existing one, for editing; "El registro ha sido eliminado." when it is gone.
    // Lines stored without a position are numbered.
    Status openDocument(const QString& key);
    // A copy of an existing one, numbered in its series and dated today, with its
    // lines in their positions; it is new until saved.
    Status copyDocument(const QString& key);
    // Deletes a document with its lines and instalments, in one transaction.
    Status deleteDocument(const QString& key);
    bool isNew() const;
    QString number();
    // Today for numbering and dates; the real date unless a test fixes it.
    void setToday(const QDate& today) { m_today = today; }
    QDate today() const;

    // ---- Columns, for callers without controls (velmora-cli): the record goes into
    // edit state when needed, and errors of the script hooks the change raised come back.
    Status setHeaderValue(const QString& column, const QVariant& value);
    Status setLineValue(const QString& column, const QVariant& value);

    // ---- Series and numbers
    // The company's series, the lines of configuracion.Series (empty lines left out).
    QStringList series() const;
    QString currentSeries() const { return m_series; }
    // Another series: the document takes the next number of it.
    Status setSeries(const QString& series);
    // What GetInvoicingID is given: the kind's letter ("R" for a corrective invoice)
    // followed by the series.
    QString numberPrefix();
    // A new sales invoice marked corrective (or not) by hand: renumbered in "R" (or "F").
    Status setCorrective(bool corrective);

    // ---- Lines
    // A new line at the end (its position after the highest; with IVAPorDefecto, the
    // general VAT rate and quantity 1).
    Status appendLine();
    Status postLine();
    // The current line; the lines after it move up.
    Status deleteLine();
    // A line dropped on another, by their positions.
    Status moveLine(int draggedPosition, int targetPosition);
    // Enter on the product code of a line being written: the code goes into the line
    // (the script fills description, price and VAT and, when it knows the product,
    // sets Query.Tag to 1); then a new line is started when the script asked for one.
    // Returns whether it did; a code the script does not know leaves the line as it is.
    Result<bool> enterProductCode(const QVariant& code);
    // The general-purpose query's Tag in the script's environment (see
    // generalQueryTag); 0 without a script.
    int newLineFlag() const;
    void setNewLineFlag(int flag);

    // ---- Scheduled invoices
    // The twelve month columns, January first.
    static const QStringList& monthColumns();
    // The button beside the months of a scheduled invoice: every month marked.
    Status markAllMonths();

    // ---- Documents made from others
    // The open sales invoice becomes the corrective invoice of `invoiceKey`: its header
    // copied, numbered in "R" + the invoice's series, dated today, and the invoice's
    // lines with their quantities negated. A missing invoice changes nothing.
    Status fillCorrectiveFrom(const QString& invoiceKey);
    // A new sales invoice from a quote ("Facturar"): header and lines copied, numbered
    // "F" + the quote's series, dated today. save() stores it and marks the quote
    // invoiced in the same transaction. "Este presupuesto ya ha sido traspasado." when
    // an invoice of it exists.
    Status invoiceFromQuote(const QString& quoteKey);
    // The whole "Facturar" command without a window: the new invoice's number.
    static Result<QString> invoiceQuote(DataModuleMain& dm, const QString& quoteKey,
                                        const std::shared_ptr<script::Environment>& env = {},
                                        const QDate& today = {});

    // ---- Saving
    // Header, lines and instalments in one transaction. A new document whose number
    // another user took meanwhile gets the next number of its series and is saved; a
    // failure leaves the database and the document as they were.
    Result<SaveOutcome> save();
    // Drops the changes since the last save.
    void discard();

Q_SIGNALS:
    // A new document was saved under another number than the one it showed.
    void renumbered(const QString& proposed, const QString& saved);

private:
    class Operation;
    friend class Operation;

    void attachLines();
    void installLineEvents(recordset::RecordSet& lines);
    void onMasterFieldChanged(recordset::Field* field);
    Status fillWithholdingRate(recordset::Field& conIRPF);
    Status runHook(const QString& procedure, const QString& argument);
    Status raiseLinesChanged();
    // While many lines are written at once, the "lines changed" call of each posted or
    // deleted line is held back; one call follows the last release.
    void holdLineTotals() { ++m_holdLineTotals; }
    Status releaseLineTotals();
    void clearNullFlags();
    void markHeaderModified();
    void report(const Status& s);
    Result<QString> nextNumber();
    Status renumber();
    Status applyNewDefaults();
    Status openFor(forms::ListMode mode, const QString& key);
    bool corrective();
    Status setValue(recordset::RecordSet& set, const QString& column, const QVariant& value);
    Status copyLinesFrom(const QString& sql, const QString& key, const QStringList& setAgain, bool negate);
    Result<bool> keyTaken(const QString& key);
    Status saveOnce(bool* retry);

    DataModuleMain& m_dm;
    DocumentDescriptor m_desc;
    forms::RecordListController* m_list = nullptr;
    QPointer<forms::DataSource> m_linesSource;
    QPointer<recordset::RecordSet> m_lines;
    std::unique_ptr<recordset::RecordSet> m_linesReader;
    std::unique_ptr<recordset::RecordSet> m_noLines;
    std::unique_ptr<recordset::RecordSet> m_noInstalments;
    QPointer<recordset::RecordSet> m_instalments;
    DocumentScript m_script;
    std::shared_ptr<script::Environment> m_env;
    std::function<void(const Error&)> m_errorHandler;
    QString m_series;
    QString m_openedNumber;
    QString m_quoteToMark;
    QDate m_today;
    int m_operations = 0;
    std::optional<Error> m_pendingError;
    int m_holdLineTotals = 0;
    bool m_lineTotalsHeld = false;
    bool m_renumbering = false;
    int m_deletedPosition = 0;
};

} // namespace velmora::documents
