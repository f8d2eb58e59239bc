#pragma once
// TFormEnviar: "Envío de documentos por email". Lists the sales invoices or quotes of
// the filter and, on "Enviar", mails them one at a time on the GUI thread, returning
// to the event loop between documents so that "Detener" and the window stay live.
// The rules of the run are BatchMailing's (reports/batch/batch_mailing.h); at the end
// a summary lists what was sent and what was not, with the reason.

#include "reports/batch/batch_filter.h"
#include "reports/batch/batch_mailing.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace velmora {
class DataModuleMain;
}

namespace velmora::reports::ui {

class BatchFilterFields;

class TFormEnviar : public QDialog {
    Q_OBJECT
public:
    explicit TFormEnviar(DataModuleMain& dm, QWidget* parent = nullptr);
    ~TFormEnviar() override;

    BatchFilter filter() const;
    bool running() const { return m_run && m_run->running(); }
    // The run of the last "Enviar" (for its outcomes), null before the first one.
    const BatchMailing* lastRun() const { return m_run.get(); }
    // Where signing finds libqPDF (tests); empty: the program's folders.
    void setMailOptions(BatchMailOptions options) { m_options = std::move(options); }

    QComboBox* cxDBLookupComboBoxTipo = nullptr;
    QRadioButton* RadioTodos = nullptr;
    QRadioButton* RadioPagados = nullptr;
    QRadioButton* RadioPendientes = nullptr;
    BatchFilterFields* Fields = nullptr;
    QTableView* cxGrid1 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonAceptar = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    void refreshList();       // cxDBLookupComboBoxTipoPropertiesEditValueChanged
    void ButtonAceptarClick(); // "Enviar"
    void ButtonCancelarClick(); // "Detener"

Q_SIGNALS:
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void nextDocument();
    void setRunning(bool running);
    void showSummary();
    QString tr_(const QString& text) const;

    DataModuleMain& m_dm;
    BatchMailOptions m_options;
    QStandardItemModel* m_model = nullptr;
    std::unique_ptr<BatchMailing> m_run;
};

} // namespace velmora::reports::ui
