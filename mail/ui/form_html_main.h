#pragma once
// TFormHTMLMain ("Editor"): the compose window of the SMTP path. A header with "Para:",
// "CC / BCC:", "Asunto:", "Adjunto:", the message options and "Enviar", above the body
// editor: an editable HTML page with its formatting ribbon and its "Código HTML"
// source view, or a plain-text memo. "Enviar" hands the message to the sender the
// caller installs; the window closes when it has gone and stays open, with the
// reason shown, when it has not.

#include "data/result.h"
#include "mail/compose_rules.h"
#include "mail/outgoing_mail.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWebEngineView;

namespace velmora {
class DataModuleMain;
}

namespace velmora::mail::ui {

class AddressField;
class ComposeRibbon;
class HtmlEditor;

// The window's dialogs, replaceable so that every command can be driven without a user.
struct ComposeDialogs {
    // A file to read or write; filters in Qt's form. Empty on cancel.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filters)> openFile;
    std::function<QString(QWidget* parent, const QString& caption, const QString& filters, const QString& suffix)> saveFile;
    // A text the user types (a link's address); nothing on cancel.
    std::function<std::optional<QString>(QWidget* parent, const QString& caption, const QString& label, const QString& text)>
        askText;
    std::function<bool(QWidget* parent, QPrinter& printer)> printDialog;
    std::function<void(QWidget* parent, const Error& error)> showError;

    static ComposeDialogs standard(DataModuleMain& dm);
};

class TFormHTMLMain : public QDialog {
    Q_OBJECT
public:
    // The document the editor starts with and "&Nuevo" gives.
    static inline const QString kEmptyPage = QStringLiteral("<html><head></head><body></body></html>");

    explicit TFormHTMLMain(DataModuleMain& dm, QWidget* parent = nullptr);
    ~TFormHTMLMain() override;

    // The fields by the names the rest of the program knows them.
    QComboBox* EditPara = nullptr;
    QComboBox* EditCC = nullptr;
    QComboBox* EditBCC = nullptr;
    QLineEdit* EditAsunto = nullptr;
    QLineEdit* EditAdjunto = nullptr;
    QWebEngineView* WebBrowser = nullptr;
    QPlainTextEdit* cxMemoHTML = nullptr;
    bool bPlainText = false;
    QAction* dxBarButtonImportanciaAlta = nullptr;
    QAction* dxBarButtonImportanciaBaja = nullptr;
    QAction* dxBarButtonConfirmar = nullptr;
    QPushButton* ButtonEnviar = nullptr;

    void SetHTML(const QString& html);
    QString GetHTML();
    // true: the HTML editor; false: the plain-text memo.
    void SetEditorMode(bool html);
    // The address book's entries ("address (name)"), offered by To, CC and BCC.
    void SetEmailsData(const QStringList& entries);
    // The editor's command `command` with `value`; with `dialog`, the user is asked for
    // the value first (a link's or an image's address), and nothing runs on cancel.
    void ExecuteHTMLCommand(const QString& command, const QString& value = {}, bool dialog = false);
    bool GetHTMLCommandState(const QString& command);
    QString GetHTMLCommandValue(const QString& command);

    // What "Enviar" does with the message; without one, "Enviar" just closes the
    // window accepted and the caller reads the fields.
    using Sender = std::function<Status(const OutgoingMail& message)>;
    void setSender(Sender sender) { m_sender = std::move(sender); }
    // The message as the window would send it now: To, CC and BCC without the
    // address book's names, the toggles' priority and read receipt, and the body of
    // the mode in force (the editor's markup in HTML mode, even while the source view
    // is shown). The sender address is the sender's to fill.
    OutgoingMail composedMail();
    // The reason of the last "Enviar" that did not send, while no later one has.
    const std::optional<Error>& lastFailure() const { return m_failure; }
    // Shown above the fields until the next "Enviar".
    QLabel* failureBanner() const { return m_banner; }

    void setImportance(bool high, bool low);
    void setReadReceipt(bool on);

    HtmlEditor* editor() const { return m_editor; }
    ComposeRibbon* ribbon() const { return m_ribbon; }
    QAction* action(const QString& name) const;
    void setDialogs(ComposeDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The commands, each also reachable by its action.
    void enviar();
    void adjuntarArchivo();
    void nuevo();
    void abrir();
    void guardar();
    void imprimir();
    // Reads the selection's format into the ribbon (what the 200 ms timer does).
    void refreshRibbonState();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString tr_(const QString& spanish) const;
    QWidget* buildHeader();
    void connectRibbon();
    void onTabChanged(int index);
    void showEditorPage(bool browser);
    void syncImportance();
    void reportError(const Error& error);

    DataModuleMain& m_dm;
    ComposeDialogs m_dialogs;
    Sender m_sender;
    std::optional<Error> m_failure;
    ComposeRibbon* m_ribbon = nullptr;
    HtmlEditor* m_editor = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_banner = nullptr;
    QTimer* m_stateTimer = nullptr;
    QList<AddressField*> m_addressFields;
    ImportanceToggles m_importance;
    HtmlSourceView m_source;
    int m_tab = 0;
};

} // namespace velmora::mail::ui
