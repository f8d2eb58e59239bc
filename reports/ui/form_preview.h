#pragma once
// TFormPreview: the preview window of a prepared report, with its tabbed command bar
// (print, export, send, page navigation, search, zoom, models), its status bar and the
// models panel, the tree of alternative layouts of the report kind per interface
// language. The same class carries the services the data module calls without showing
// it: SetDefaultsReports, PDFSignature and SendEmail.

#include "data/result.h"
#include "reports/page_model.h"
#include "reports/report_service.h"
#include "reports/report_template.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace velmora {
class DataModuleMain;
}

namespace velmora::reports::ui {

class PreviewPageView;

// The window's dialogs, replaceable so that every command can be driven without a user.
struct PreviewDialogs {
    // A save dialog; `filters` in Qt's form ("PDF (*.pdf);;..."), `filterIndex` in and
    // out (0-based). Empty on cancel.
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filters,
                          const QString& defaultSuffix, int* filterIndex)>
        saveFile;
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> confirm;
    std::function<void(QWidget* parent, const QString& text)> message;
    // The text to look for; empty on cancel.
    std::function<QString(QWidget* parent, const QString& caption, const QString& label, const QString& text)> askText;
    // The printer dialog; false on cancel.
    std::function<bool(QWidget* parent, QPrinter& printer)> printDialog;

    static PreviewDialogs standard(DataModuleMain& dm);
};

// Opens the template designer modally on a template file (it saves into that file).
using DesignerHook = std::function<void(const QString& templateFile, QWidget* parent)>;
void setDesignerHook(DesignerHook hook);
bool designerAvailable();

// Builds a template file with the datasets the window was opened with.
using ReportBuilder = std::function<Result<PreparedReport>(const QString& file, ReportTemplate* loaded)>;

class TFormPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFormPreview(DataModuleMain& dm, QWidget* parent = nullptr);
    ~TFormPreview() override;

    // Fields by the names the rest of the program knows them.
    QString sPath;
    QString sSQLemails;
    QString sFile;
    QString sFilter;
    bool bMax = false;

    void Initialize(const QString& sSQLMail, const QString& sAppPath);

    // qFRPreview for a window that is shown: the prepared pages of `file` with the
    // builder that prepares other models of the same report with the same data.
    void setReport(PreparedReport pages, ReportTemplate report, const QString& file, const QString& filter,
                   ReportBuilder builder);
    // The whole of qFRPreview on this window: loads, builds and, with `preview`, shows
    // the window modally; otherwise prints. The "PDF" filter writes the export file.
    Status qFRPreview(const PreviewRequest& request, const QList<recordset::RecordSet*>& datasets);

    QStringList SetDefaultsReports(const QString& sDir);
    void UpdateStatusBar();
    void ScanAndFillDirectory(const QString& sDir);
    bool GetNodePath(QTreeWidgetItem* node, QString* path) const;

    // Services.
    Status PDFSignature(const QString& sFileIn, const QString& sFileOut);
    // The program's mail operation (data/services/send_email.h); the mail client
    // always shows the message before it leaves.
    Status SendEmail(const QString& to, const QString& subject, const QString& body, const QStringList& attachments);

    // Commands, each also reachable by its action.
    // Export entry `number` (1 PDF ... 11 Word) into `fileName`; 0 asks the format by
    // the dialog's filter. An empty name asks for one.
    Status exportTo(int number, const QString& fileName);
    Status sendTo(const QString& fileName);
    // All pages (or the dialog's range) to `printer`.
    Status printTo(QPrinter& printer);
    Status print(bool withDialog);
    // The next occurrence of `text` after the last one found: its page is shown.
    bool find(const QString& text);
    void showModels(bool on);
    bool modelsShown() const;
    // The model file of the selected tree node (may not exist, for a language node).
    QString selectedModelFile() const;
    // What the 500 ms timer does: the selected model replaces the pages shown.
    void loadSelectedModel();
    Status predeterminar();
    // "Copiar informe" to `chosenFile` (asked by the dialog when empty).
    Result<QString> copiarInforme(const QString& chosenFile = {});
    // "Eliminar" without asking when `confirmed` is given true.
    Status eliminarInforme(bool askFirst = true);
    Status disenar();

    void setDialogs(PreviewDialogs dialogs) { m_dialogs = std::move(dialogs); }
    PreviewPageView* pageView() const { return m_view; }
    QTreeWidget* modelsTree() const { return m_tree; }
    QTimer* modelTimer() const { return m_modelTimer; }
    QAction* action(const QString& name) const { return m_actions.value(name); }
    const PreparedReport& pages() const { return m_pages; }
    const ReportTemplate& loadedTemplate() const { return m_template; }
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString tr_(const QString& spanish) const;
    QAction* makeAction(const QString& name, const QString& caption, const std::function<void()>& run);
    void buildCommandBar();
    void buildModelsPanel();
    void showPages(PreparedReport pages, ReportTemplate report);
    void updateModelActions();
    void report(const Status& status);
    Status writePdf(const QString& fileName);
    void signIfInvoice(const QString& fileName);
    QString config(const QString& column) const;

    DataModuleMain& m_dm;
    PreviewDialogs m_dialogs;
    ReportBuilder m_builder;
    PreparedReport m_pages;
    ReportTemplate m_template;
    QString m_pdfFile;          // the PDF engine's file name once chosen
    QString m_searchText;
    int m_searchPage = 0, m_searchItem = 0;

    QHash<QString, QAction*> m_actions;
    QTabWidget* m_ribbon = nullptr;
    QWidget* m_zoomGroup = nullptr;
    QWidget* m_viewGroup = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_modelsPanel = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTimer* m_modelTimer = nullptr;
    PreviewPageView* m_view = nullptr;
    QLabel* m_status1 = nullptr;
    QLabel* m_status2 = nullptr;
};

} // namespace velmora::reports::ui
