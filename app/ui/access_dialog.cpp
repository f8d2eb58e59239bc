/*
 * Asks for a password in a loop: done() intercepts every accept and reject, so a wrong password or
 * a declined quit keeps the dialog open. The check function decides whether a password is right,
 * and run() reports whether the dialog ended with a right password or with the user agreeing to
 * leave.
 */
#include "app/ui/access_dialog.h"

#include "app/ui/message_box.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

AccessDialog::AccessDialog(DataModuleMain& dm, std::function<bool(const QString&)> check, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_check(std::move(check))
{
    setObjectName(QStringLiteral("FormAcceso"));
    setWindowTitle(dm.qLocalize(VTEXT("Acceso")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(dm.qLocalize(VTEXT("Introduzca la contraseña:")), this));
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(dm.qLocalize(VTEXT("Aceptar")), QDialogButtonBox::AcceptRole);
    buttons->addButton(dm.qLocalize(VTEXT("Cancelar")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool AccessDialog::run()
{
    // The result code of exec() is not used; m_quit, set only in done(), tells the two endings
    // apart.
    exec();
    return !m_quit;
}

void AccessDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        if (m_check(m_password->text())) {
            QDialog::done(result);
            return;
        }
        // A wrong password stays in the field and is selected, so the next typing replaces it.
        showError(m_dm, this, VTEXT("Aceso denegado."));
        m_password->selectAll();
        m_password->setFocus();
        return;
    }
    // Cancel or the window's close button.
    if (askYesNoCancel(m_dm, this, VTEXT("¿Desea salir de la aplicación?")) == QMessageBox::Yes) {
        m_quit = true;
        QDialog::done(result);
    }
}

} // namespace velmora
