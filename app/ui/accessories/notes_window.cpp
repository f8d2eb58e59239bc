/*
 * A rich-text notes window. A command bar built by buildBar drives a QTextEdit through actions and
 * combo boxes, and selectionChanged pulls the caret's format back into those controls, with
 * m_syncing keeping the combos from writing it back. Files go through loadNotes and saveNotes.
 * load swaps in a fresh document and reconnects its modification signal to setModified, which
 * updates the save action and the status panels. Opening, starting a new note and closing all go
 * through settleChanges first, and a static hook can answer the file dialogs in place of the real
 * ones.
 */
#include "app/ui/accessories/notes_window.h"

#include "app/core/notes_file.h"
#include "app/ui/message_box.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextList>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
// The hook is a function-local static, so it exists from first use and one hook serves every
// NotesWindow.
NotesWindow::FileDialogHook& fileDialogHook()
{
    static NotesWindow::FileDialogHook hook;
    return hook;
}
}

void NotesWindow::setFileDialogHook(FileDialogHook hook) { fileDialogHook() = std::move(hook); }

NotesWindow::NotesWindow(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormQNotesMain"));
    setWindowTitle(tr(VTEXT("Notas")));
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("RichEdit"));
    m_edit->setAcceptRichText(true);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // There are three status panels: 0 shows the caret line and column, 1 shows the file path and
    // takes the spare width (stretch 1), and 2 shows the "Modificado" mark.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(status);
        StatusPanels << panel;
        status->addWidget(panel, i == 1 ? 1 : 0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    // buildBar must run before the connections and calls below, because they use ActionDeshacer,
    // ActionGuardar and the other actions it creates.
    layout->addWidget(buildBar());
    layout->addWidget(m_edit, 1);
    layout->addWidget(status);
    resize(820, 560);
    m_recent = loadRecentNotes(m_dm.sPath);

    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &NotesWindow::selectionChanged);
    connect(m_edit, &QTextEdit::selectionChanged, this, &NotesWindow::selectionChanged);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &NotesWindow::selectionChanged);
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, &NotesWindow::setModified);
    connect(m_edit, &QTextEdit::undoAvailable, ActionDeshacer, &QAction::setEnabled);
    setFileName({});
    setModified(false);
    selectionChanged();
}

QString NotesWindow::tr(const QString& spanish) const { return m_dm.qLocalize(spanish); }

QWidget* NotesWindow::buildBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("BarInicio"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& caption, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(tr(caption));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);  // so its key works wherever the focus is in the window, the text above all
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Archivo
    ActionNuevo = add(VTEXT("&Nuevo"), {}, [this] { newNote(); });
    ActionAbrir = add(VTEXT("&Abrir"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenFile(); });
    ActionGuardar = add(VTEXT("&Guardar"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveFile(false); });
    MenuRecientes = new QMenu(this);
    auto* recent = new QToolButton(bar);
    recent->setText(QStringLiteral("\u25BE"));
    recent->setPopupMode(QToolButton::InstantPopup);
    recent->setMenu(MenuRecientes);
    bar->addWidget(recent);
    // The menu is rebuilt from m_recent each time it opens, so it lists the recent files as they
    // are at that moment.
    connect(MenuRecientes, &QMenu::aboutToShow, this, [this] {
        MenuRecientes->clear();
        for (const QString& f : std::as_const(m_recent))
            MenuRecientes->addAction(QDir::toNativeSeparators(f), this, [this, f] { OpenFile(f); });
    });
    ActionImprimir = add(VTEXT("Imprimir"), {}, [this] { print(); });
    ActionSalir = add(VTEXT("Salir"), QKeySequence(Qt::ALT | Qt::Key_X), [this] { reject(); });
    bar->addSeparator();
    // Fuente
    ComboFuente = new QFontComboBox(bar);
    bar->addWidget(ComboFuente);
    ComboTamano = new QComboBox(bar);
    ComboTamano->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        ComboTamano->addItem(QString::number(size));
    ComboTamano->setToolTip(tr(VTEXT("&Size:")));
    bar->addWidget(ComboTamano);
    ButtonColor = new QToolButton(bar);
    ButtonColor->setText(QStringLiteral("A"));
    ButtonColor->setToolTip(tr(VTEXT("Color del texto:")));
    bar->addWidget(ButtonColor);
    // These three actions are made checkable just below, so triggered passes the new checked state
    // as on.
    ActionNegrita = add(VTEXT("&Negrita"), QKeySequence::Bold, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    ActionCursiva = add(VTEXT("Cursiva"), QKeySequence::Italic, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    ActionSubrayado = add(VTEXT("&Subrayado"), QKeySequence::Underline, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    for (QAction* a : {ActionNegrita, ActionCursiva, ActionSubrayado})
        a->setCheckable(true);
    bar->addSeparator();
    // Párrafo
    ActionIzquierda = add(VTEXT("Izquierda"), QKeySequence(Qt::CTRL | Qt::Key_L), [this](bool on) { setAlignment(Qt::AlignLeft, on); });
    ActionCentro = add(VTEXT("&Centro"), QKeySequence(Qt::CTRL | Qt::Key_E), [this](bool on) { setAlignment(Qt::AlignHCenter, on); });
    ActionDerecha = add(VTEXT("Derecha"), QKeySequence(Qt::CTRL | Qt::Key_R), [this](bool on) { setAlignment(Qt::AlignRight, on); });
    // Checking puts the caret's paragraph in a disc list. Unchecking takes the block out of its
    // list and resets the indent to 0, so the text returns to the margin.
    ActionVinetas = add(VTEXT("&Viñetas"), {}, [this](bool on) {
        QTextCursor c = m_edit->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList* list = c.currentList()) {
            list->remove(c.block());
            QTextBlockFormat f = c.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    });
    for (QAction* a : {ActionIzquierda, ActionCentro, ActionDerecha, ActionVinetas})
        a->setCheckable(true);
    bar->addSeparator();
    // Portapapeles y edición
    ActionCortar = add(VTEXT("Cortar"), QKeySequence::Cut, [this] { m_edit->cut(); });
    ActionCopiar = add(VTEXT("&Copiar"), QKeySequence::Copy, [this] { m_edit->copy(); });
    ActionPegar = add(VTEXT("&Pegar"), QKeySequence::Paste, [this] { m_edit->paste(); });
    ActionEliminar = add(VTEXT("Eliminar"), {}, [this] { m_edit->textCursor().removeSelectedText(); });
    ActionSeleccionarTodo = add(VTEXT("Seleccionar todo"), QKeySequence::SelectAll, [this] { m_edit->selectAll(); });
    ActionDeshacer = add(VTEXT("&Deshacer"), QKeySequence::Undo, [this] { m_edit->undo(); });
    // Undo stays disabled until the edit reports that undo is available, through the undoAvailable
    // connection made in the constructor.
    ActionDeshacer->setEnabled(false);

    connect(ComboFuente, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // m_syncing is set while selectionChanged moves the combo to the caret's font; without
        // this check, that move would be merged back into the text.
        if (m_syncing)
            return;
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        mergeFormat(f);
    });
    connect(ComboTamano, &QComboBox::textActivated, this, [this](const QString& text) {
        const double size = text.toDouble();
        if (m_syncing || size < 8 || size > 72)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    connect(ButtonColor, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_edit->textColor(), this);
        // An invalid colour means the colour dialog was cancelled.
        if (!c.isValid())
            return;
        QTextCharFormat f;
        f.setForeground(c);
        mergeFormat(f);
    });
    return bar;
}

bool NotesWindow::event(QEvent* e)
{
    // "Bloc de notas" names the file to open in the property notesFile.
    if (e->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "notesFile") {
        // An empty value is ignored, and this load does not ask about unsaved changes first. A
        // failed load is shown to the user.
        const QString file = property("notesFile").toString();
        if (!file.isEmpty())
            if (Status s = load(file); !s)
                showError(m_dm, this, s.error());
    }
    return QDialog::event(e);
}

QString NotesWindow::filter() const
{
    // The filter is written as "description|patterns|description|patterns".
    const QStringList parts = tr(VTEXT("archivos RTF (*.RTF)|*.RTF|Todos los archivos (*.*)|*.*")).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (")
                + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

Status NotesWindow::load(const QString& file)
{
    // Reading into a separate document means a failed read returns before the edit is touched.
    QTextDocument read;
    if (Status s = loadNotes(file, read); !s)
        return s;
    // The clone is parented to the edit. The new document needs its own modificationChanged
    // connection, because the constructor connected the document it replaces.
    m_edit->setDocument(read.clone(m_edit));
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, &NotesWindow::setModified);
    m_edit->document()->setModified(false);
    m_edit->setReadOnly(!QFileInfo(file).isWritable());
    setFileName(file);
    setModified(false);
    return Status::success();
}

bool NotesWindow::hasText() const { return notesHaveText(*m_edit->document()); }

bool NotesWindow::isModified() const { return m_edit->document()->isModified(); }

void NotesWindow::setFileName(const QString& file)
{
    m_file = file;
    setWindowTitle(tr(VTEXT("Notas")) + (file.isEmpty() ? QString() : QStringLiteral(" - ") + QFileInfo(file).fileName()));
    StatusPanels[1]->setText(QDir::toNativeSeparators(file));
    if (file.isEmpty())
        return;
    // Only named files are recorded as recent. A failure to record one is shown, but the name is
    // still set.
    if (Status s = rememberRecentNote(m_dm.sPath, m_recent, file); !s)
        showError(m_dm, this, s.error());
}

void NotesWindow::setModified(bool modified)
{
    StatusPanels[2]->setText(modified ? tr(VTEXT("Modificado")) : QString());
    // Saving is enabled only while the document's modified flag is set.
    ActionGuardar->setEnabled(modified);
    StatusPanels[1]->setText(QDir::toNativeSeparators(m_file));
}

bool NotesWindow::save()
{
    if (Status s = saveNotes(m_file, *m_edit->document()); !s) {
        showError(m_dm, this, s.error());
        return false;
    }
    // Clearing the flag emits modificationChanged, which runs setModified and disables Guardar.
    m_edit->document()->setModified(false);
    return true;
}

bool NotesWindow::SaveFile(bool saveAs)
{
    if (saveAs || m_file.isEmpty()) {
        // The dialog starts at the current file, or at the program's folder when the note has no
        // name yet.
        const QString start = m_file.isEmpty() ? QCoreApplication::applicationDirPath() : m_file;
        const QString chosen = fileDialogHook()
            ? fileDialogHook()(true, start)
            : QFileDialog::getSaveFileName(this, tr(VTEXT("&Guardar")).remove(QLatin1Char('&')), start,
                                           filter());
        // A cancelled dialog returns false with nothing written and m_file unchanged.
        if (chosen.isEmpty())
            return false;
        m_file = chosen;
    }
    if (!save())
        return false;
    // The name goes into the title, the path panel and the recent files only after a successful
    // write.
    setFileName(m_file);
    return true;
}

QMessageBox::StandardButton NotesWindow::askSave(const QString& question)
{
    return askYesNoCancel(m_dm, this, question);
}

bool NotesWindow::settleChanges(const QString& question)
{
    if (!isModified())
        return true;
    switch (askSave(question)) {
    case QMessageBox::Yes:
        return SaveFile(false);
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void NotesWindow::OpenFile(const QString& fileName)
{
    const QString name = QFileInfo(m_file).fileName();
    // The question names the current file; for an unnamed note, the quotes are empty.
    if (!settleChanges(tr(VTEXT("¿Desea guardar los cambios en el achivo")) + QStringLiteral(" \"") + name
                       + QStringLiteral("\"?")))
        return;
    QString file = fileName;
    // When no name is given, the hook or the open dialog picks one, starting in the program's
    // folder.
    if (file.isEmpty())
        file = fileDialogHook() ? fileDialogHook()(false, QCoreApplication::applicationDirPath())
                                : QFileDialog::getOpenFileName(this, tr(VTEXT("&Abrir")).remove(QLatin1Char('&')),
                                                               QCoreApplication::applicationDirPath(),
                                                               filter());
    if (file.isEmpty())
        return;
    if (Status s = load(file); !s)
        showError(m_dm, this, s.error());
}

void NotesWindow::newNote()
{
    if (!settleChanges(tr(VTEXT("¿Desea guardar los cambios en el achivo?"))))
        return;
    // The edit is made writable again, because the previous file may have been opened read-only.
    m_edit->clear();
    m_edit->setReadOnly(false);
    m_edit->document()->setModified(false);
    setFileName({});
    setModified(false);
}

int NotesWindow::GetEditorRow() const { return m_edit->textCursor().blockNumber() + 1; }
int NotesWindow::GetEditorCol() const { return m_edit->textCursor().positionInBlock() + 1; }

void NotesWindow::selectionChanged()
{
    // m_syncing stays true for the whole refresh, so the font combo's change signal, fired by
    // setCurrentFont, applies nothing to the text.
    m_syncing = true;
    // The two "%3d" of the caption become %1 and %2: the line, then the column.
    QString caret = tr(VTEXT(" Linea: %3d   Columna: %3d"));
    int place = 0;
    for (qsizetype at = caret.indexOf(QStringLiteral("%3d")); at >= 0; at = caret.indexOf(QStringLiteral("%3d"), at))
        caret.replace(at, 3, QStringLiteral("%") + QString::number(++place));
    StatusPanels[0]->setText(caret.arg(GetEditorRow(), 3).arg(GetEditorCol(), 3));
    const bool selection = m_edit->textCursor().hasSelection();
    ActionCopiar->setEnabled(selection);
    // Cut and delete also need a writable edit, while copy needs only a selection.
    ActionCortar->setEnabled(selection && !m_edit->isReadOnly());
    ActionEliminar->setEnabled(selection && !m_edit->isReadOnly());
    ActionPegar->setEnabled(m_edit->canPaste());
    const QTextCharFormat f = m_edit->currentCharFormat();
    ComboFuente->setCurrentFont(f.font());
    // A format with no explicit size (0) shows the window's font size instead. Sizes are rounded,
    // so 10.5 points shows as 11.
    ComboTamano->setEditText(QString::number(qRound(f.fontPointSize() > 0 ? f.fontPointSize() : font().pointSizeF())));
    ActionNegrita->setChecked(f.fontWeight() >= QFont::Bold);
    ActionCursiva->setChecked(f.fontItalic());
    ActionSubrayado->setChecked(f.fontUnderline());
    const Qt::Alignment align = m_edit->alignment();
    ActionIzquierda->setChecked(align & Qt::AlignLeft || align & Qt::AlignLeading);
    ActionCentro->setChecked(align & Qt::AlignHCenter);
    ActionDerecha->setChecked(align & Qt::AlignRight || align & Qt::AlignTrailing);
    ActionVinetas->setChecked(m_edit->textCursor().currentList() != nullptr);
    m_syncing = false;
}

void NotesWindow::mergeFormat(const QTextCharFormat& format)
{
    QTextCursor c = m_edit->textCursor();
    // With no selection, the format goes on the word under the caret. It also becomes the current
    // format, so text typed next takes it.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(format);
    m_edit->mergeCurrentCharFormat(format);
}

void NotesWindow::setAlignment(Qt::Alignment alignment, bool on)
{
    // Switching the pressed alignment off returns to the left.
    m_edit->setAlignment(on ? alignment : Qt::AlignLeft);
    // Refreshes the checks, so only the alignment now in effect stays checked.
    selectionChanged();
}

void NotesWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The file path, which is empty for an unnamed note, is given to the printer as the document
    // name.
    printer.setDocName(m_file);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_edit->document()->print(&printer);
}

void NotesWindow::done(int result)
{
    if (isModified()) {
        const QString question = m_dm.qLocalize(VTEXT("¿Desea guardar los cambios en el archivo")) + QLatin1Char(' ')
            + QDir::toNativeSeparators(m_file) + QLatin1Char('?');
        // Cancel or a failed save keeps the window open.
        if (!settleChanges(question))
            return;
    }
    QDialog::done(result);
    // As a child of the main window its frame goes with it, not just hides.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
}

} // namespace velmora
