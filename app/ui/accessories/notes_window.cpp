#include "app/ui/accessories/notes_window.h"

#include "app/core/notes_file.h"
#include "app/ui/message_box.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velmora {

NotesWindow::NotesWindow(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormQNotesMain"));
    setWindowTitle(dm.qLocalize(VTEXT("Notas")));
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("RichEdit"));
    m_edit->setAcceptRichText(true);

    m_save = new QPushButton(dm.qLocalize(VTEXT("&Guardar")), this);
    m_save->setObjectName(QStringLiteral("ButtonGuardar"));
    m_save->setShortcut(QKeySequence::Save);
    m_save->setAutoDefault(false);
    m_save->setEnabled(false);
    auto* close = new QPushButton(dm.qLocalize(VTEXT("Salir")), this);
    close->setObjectName(QStringLiteral("ButtonSalir"));
    close->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // "&Guardar" is there only while something is unsaved.
    connect(m_edit->document(), &QTextDocument::modificationChanged, m_save, &QWidget::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addLayout(buttons);
    resize(640, 480);
}

Status NotesWindow::load(const QString& file)
{
    if (Status s = loadNotes(file, *m_edit->document()); !s)
        return s;
    m_file = file;
    m_edit->document()->setModified(false);
    m_edit->setReadOnly(!QFileInfo(file).isWritable());
    setWindowTitle(m_dm.qLocalize(VTEXT("Notas")) + QStringLiteral(" - ") + QFileInfo(file).fileName());
    return Status::success();
}

bool NotesWindow::hasText() const { return notesHaveText(*m_edit->document()); }

bool NotesWindow::isModified() const { return m_edit->document()->isModified(); }

bool NotesWindow::save()
{
    if (Status s = saveNotes(m_file, *m_edit->document()); !s) {
        showError(m_dm, this, s.error());
        return false;
    }
    m_edit->document()->setModified(false);
    return true;
}

void NotesWindow::done(int result)
{
    if (isModified() && !m_file.isEmpty()) {
        const QString question = m_dm.qLocalize(VTEXT("¿Desea guardar los cambios en el archivo")) + QLatin1Char(' ')
            + QDir::toNativeSeparators(m_file) + QLatin1Char('?');
        switch (askYesNoCancel(m_dm, this, question)) {
        case QMessageBox::Yes:
            if (!save())
                return;
            break;
        case QMessageBox::No:
            break;
        default:
            return;
        }
    }
    QDialog::done(result);
}

} // namespace velmora
