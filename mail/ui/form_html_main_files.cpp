// The compose window's file commands: "Adjuntar archivo", "&Nuevo", "&Abrir",
// "&Guardar" and "&Imprimir", and the dialogs they ask through.

#include "mail/ui/form_html_main.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/list_messages.h"
#include "mail/compose_rules.h"

#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QWebEngineView>

namespace velmora::mail::ui {

// Builds the compose window's default dialog hooks and carries out its file commands.
// ComposeDialogs holds one callable per dialog (open, save, text prompt, print, error), and
// standard fills them with Qt's stock dialogs, the error hook bound to the data module. Each
// command reaches its dialogs only through m_dialogs and acts as if the user cancelled when a hook
// is empty. bPlainText selects between the plain memo cxMemoHTML and the HTML page (SetHTML,
// GetHTML, WebBrowser) for clearing, opening, saving and printing.
ComposeDialogs ComposeDialogs::standard(DataModuleMain& dm)
{
    ComposeDialogs d;
    // No start directory is given. Cancelling returns an empty string, which every caller treats
    // as doing nothing.
    d.openFile = [](QWidget* parent, const QString& caption, const QString& filters) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filters);
    };
    // A dialog object is used rather than QFileDialog::getSaveFileName because only the object can
    // set a default suffix, so a name typed without an extension gets `suffix` appended. Cancel or
    // an empty selection gives an empty string.
    d.saveFile = [](QWidget* parent, const QString& caption, const QString& filters, const QString& suffix) {
        QFileDialog dialog(parent, caption, QString(), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // Returns nullopt on Cancel, so a caller can tell cancelling apart from accepting an empty
    // field.
    d.askText = [](QWidget* parent, const QString& caption, const QString& label, const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString value = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return value;
    };
    // True only when the user accepts. The dialog writes the chosen settings into `printer`, which
    // the caller owns.
    d.printDialog = [](QWidget* parent, QPrinter& printer) { return QPrintDialog(&printer, parent).exec() == QDialog::Accepted; };
    // `dm` is captured by reference, so the returned hooks must not outlive the data module.
    d.showError = [&dm](QWidget* parent, const Error& error) { forms::showErrorMessage(dm, parent, error); };
    return d;
}

void TFormHTMLMain::adjuntarArchivo()
{
    // The picked path and the field's current text go through appendAttachment, and its result
    // replaces the field. An empty path (cancel, or no hook) leaves the field untouched.
    const QString file = m_dialogs.openFile ? m_dialogs.openFile(this, tr_(VTEXT("Adjuntar archivo")),
                                                                 tr_(VTEXT("Todos los archivos (*.*)")) + QStringLiteral(";;"))
                                            : QString();
    if (!file.isEmpty())
        EditAdjunto->setText(appendAttachment(EditAdjunto->text(), file));
}

void TFormHTMLMain::nuevo()
{
    // Clears whichever editor is active: the plain memo, or the HTML page reset to kEmptyPage.
    if (bPlainText)
        cxMemoHTML->clear();
    else
        SetHTML(kEmptyPage);
}

void TFormHTMLMain::reportError(const Error& error)
{
    if (m_dialogs.showError)
        m_dialogs.showError(this, error);
}

void TFormHTMLMain::abrir()
{
    // The filter follows the editor mode: .txt in plain mode, .htm/.html in HTML mode.
    const QString filters = bPlainText ? tr_(VTEXT("Archivos de texto (*.txt)")) : tr_(VTEXT("Páginas web (*.htm *.html)"));
    const QString name = m_dialogs.openFile ? m_dialogs.openFile(this, tr_(VTEXT("Abrir")), filters) : QString();
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // The error carries the file name and the device's errorString.
        reportError(Error(VTEXT("No se puede abrir %1."), {name}, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bPlainText) {
        // Plain text is always decoded as UTF-8, with no encoding detection in this mode.
        cxMemoHTML->setPlainText(QString::fromUtf8(bytes));
        return;
    }
    // The page says its own encoding; UTF-8 when it does not.
    QStringDecoder decode(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
    // Decoding happens before SetHTML, so the editor receives Unicode text whatever the file's
    // bytes were.
    SetHTML(decode(bytes));
}

void TFormHTMLMain::guardar()
{
    // The default suffix follows the mode, so a bare name such as carta is saved as carta.htm in
    // HTML mode and carta.txt in plain mode.
    const QString name =
        m_dialogs.saveFile
            ? m_dialogs.saveFile(this, tr_(VTEXT("Guardar")),
                                 bPlainText ? tr_(VTEXT("Archivos de texto (*.txt)")) : tr_(VTEXT("Páginas web (*.htm *.html)")),
                                 bPlainText ? QStringLiteral("txt") : QStringLiteral("htm"))
            : QString();
    if (name.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces `name` only on commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(name);
    // Both modes save UTF-8 bytes. In HTML mode the markup comes from GetHTML.
    const QByteArray bytes = (bPlainText ? cxMemoHTML->toPlainText() : GetHTML()).toUtf8();
    // A failed open, a short write or a failed commit all give the same error, carrying
    // errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        reportError(Error(VTEXT("No se puede guardar el archivo %1."), {name}, file.errorString()));
}

void TFormHTMLMain::imprimir()
{
    // Plain mode has no web page to print, so the command does nothing there.
    if (bPlainText)
        return;
    QPrinter printer;
    if (!m_dialogs.printDialog || !m_dialogs.printDialog(this, printer))
        return;
    // QWebEngineView::print is asynchronous. This local loop keeps the stack-allocated printer
    // alive until printFinished arrives, and ok carries the result out.
    QEventLoop loop;
    bool ok = false;
    const QMetaObject::Connection done = connect(WebBrowser, &QWebEngineView::printFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    WebBrowser->print(&printer);
    loop.exec();
    // Disconnected so the lambda, which refers to local variables, cannot run after the function
    // returns.
    disconnect(done);
    if (!ok)
        reportError(Error(VTEXT("No se puede imprimir.")));
}

} // namespace velmora::mail::ui
