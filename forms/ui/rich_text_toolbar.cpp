/*
 * A floating format toolbar shared by rich-text edits. An edit reports each selection change
 * through selectionChanged(); the toolbar then serves that edit, shows or hides itself over the
 * edit's window, and copies the selection's format onto its controls. Only user-triggered control
 * signals change the served edit, through mergeFormat, setAlignment, setBullets or chooseFont, and
 * each of these refreshes the controls afterwards. A separate navigator bar runs record commands
 * on the data set of its data source and enables its buttons from that set's state. The shared
 * instance is held in a QPointer, so once it is destroyed the next instance() call builds a new
 * one.
 */
#include "forms/ui/rich_text_toolbar.h"

#include "data/localization/shown_text.h"
#include "forms/data_source.h"
#include "forms/ui/main_config.h"
#include "forms/ui/rich_text_edit.h"
#include "richtext/rtf_format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace velmora::forms {

namespace {

// A function-local static, so it exists from the first call on. Being a QPointer, it reads as null
// once the toolbar is deleted, and instance() then creates a new one.
QPointer<TFormQHelpers>& sharedInstance()
{
    static QPointer<TFormQHelpers> instance;
    return instance;
}

// The colours of the colour list, as the usual sixteen of a colour box.
const QList<QColor>& standardColors()
{
    static const QList<QColor> colors = {
        QColor(0, 0, 0), QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0),
        QColor(0, 0, 128), QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0),
        QColor(0, 0, 255), QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
    };
    return colors;
}

QIcon swatch(const QColor& color)
{
    // The swatch is 16 by 12 pixels. The grey frame from (0,0) to (15,11) lies on the outermost
    // pixels, so the colour fills the inside.
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

// Adds a checkable action with no text; applyCaptions() sets its caption later. The object name
// lets windows and tests find the action.
QAction* addToggle(QToolBar* bar, const QString& name)
{
    QAction* action = bar->addAction(QString());
    action->setObjectName(name);
    action->setCheckable(true);
    return action;
}

} // namespace

QTextCharFormat selectionCharFormat(const QTextCursor& cursor)
{
    // With no selection, the cursor's char format is the format of the character before the
    // cursor.
    if (!cursor.hasSelection())
        return cursor.charFormat();
    QTextCursor first(cursor.document());
    // A cursor at position p reports the format of the character before p, so start + 1 gives the
    // first selected character. For a selection from 4 to 9, position 5 yields the format of the
    // character at index 4.
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

const QList<int>& TFormQHelpers::fontSizes()
{
    static const QList<int> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

QPoint TFormQHelpers::placement(QPoint mouseInWindow, int toolbarHeight)
{
    // Example with a toolbar 40 pixels high: a mouse at (300, 200) gives top 140, and a mouse at
    // (300, 50) gives top -10. std::abs turns that into 10, so the toolbar is placed at (300, 10).
    const int top = mouseInWindow.y() - toolbarHeight - 20;
    return {mouseInWindow.x(), std::abs(top)};
}

TFormQHelpers::TFormQHelpers(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormQHelpers"));
    setAutoFillBackground(true);
    // The bars must exist before applyCaptions(), because it sets the text of every action and
    // bar.
    buildBars();
    applyCaptions();
    // Hidden until a selection in a served edit asks for it.
    hide();
}

TFormQHelpers::~TFormQHelpers() = default;

TFormQHelpers* TFormQHelpers::instance()
{
    QPointer<TFormQHelpers>& shared = sharedInstance();
    if (!shared) {
        shared = new TFormQHelpers();
        // Lives until the program ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared, &QObject::deleteLater);
    }
    return shared;
}

TFormQHelpers* TFormQHelpers::existingInstance() { return sharedInstance().data(); }

QString TFormQHelpers::tr2(const QString& spanish) const
{
    // Without a translator of its own the toolbar speaks the program's language.
    return m_localize ? m_localize(spanish) : uiText(spanish);
}

void TFormQHelpers::setLocalizer(std::function<QString(const QString&)> localize)
{
    m_localize = std::move(localize);
    applyCaptions();
}

void TFormQHelpers::buildBars()
{
    // The outer layout stacks the row of the two format bars above the navigator bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    layout->addLayout(row);

    m_paragraphBar = new QToolBar(this);
    m_paragraphBar->setObjectName(QStringLiteral("Parrafo"));
    m_paragraphBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_bold = addToggle(m_paragraphBar, QStringLiteral("Negrita"));
    m_italic = addToggle(m_paragraphBar, QStringLiteral("Cursiva"));
    m_underline = addToggle(m_paragraphBar, QStringLiteral("Subrayado"));
    m_paragraphBar->addSeparator();
    m_left = addToggle(m_paragraphBar, QStringLiteral("Izquierda"));
    m_center = addToggle(m_paragraphBar, QStringLiteral("Centro"));
    m_right = addToggle(m_paragraphBar, QStringLiteral("Derecha"));
    m_paragraphBar->addSeparator();
    m_bullets = addToggle(m_paragraphBar, QStringLiteral("Vinetas"));
    row->addWidget(m_paragraphBar);

    m_fontBar = new QToolBar(this);
    m_fontBar->setObjectName(QStringLiteral("Fuente"));
    m_fontBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_fontName = new QFontComboBox(m_fontBar);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontBar->addWidget(m_fontName);
    m_fontSize = new QComboBox(m_fontBar);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setEditable(true);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (int size : fontSizes())
        m_fontSize->addItem(QString::number(size));
    // A mouse press in the size box's text field is caught in eventFilter() and opens the font
    // dialog.
    m_fontSize->lineEdit()->installEventFilter(this);
    m_fontBar->addWidget(m_fontSize);
    m_colorLabel = m_fontBar->addAction(QString());
    m_colorLabel->setEnabled(false);
    m_color = new QComboBox(m_fontBar);
    m_color->setObjectName(QStringLiteral("FontColor"));
    for (const QColor& c : standardColors())
        m_color->addItem(swatch(c), QString(), c);
    m_fontBar->addWidget(m_color);
    m_protected = addToggle(m_fontBar, QStringLiteral("Protegido"));
    m_fontDialog = m_fontBar->addAction(QString());
    m_fontDialog->setObjectName(QStringLiteral("FuenteDialogo"));
    row->addWidget(m_fontBar);
    // The stretch keeps both format bars packed to the left of the row.
    row->addStretch(1);

    m_navigatorBar = new QToolBar(this);
    m_navigatorBar->setObjectName(QStringLiteral("DBNavigator"));
    QStyle* st = style();
    m_insert = m_navigatorBar->addAction(st->standardIcon(QStyle::SP_FileDialogNewFolder), QString());
    m_delete = m_navigatorBar->addAction(st->standardIcon(QStyle::SP_TrashIcon), QString());
    m_editRecord = m_navigatorBar->addAction(st->standardIcon(QStyle::SP_FileDialogDetailedView), QString());
    m_post = m_navigatorBar->addAction(st->standardIcon(QStyle::SP_DialogApplyButton), QString());
    m_cancel = m_navigatorBar->addAction(st->standardIcon(QStyle::SP_DialogCancelButton), QString());
    // Hidden until setNavigatorDataSource() receives a source.
    m_navigatorBar->hide();
    layout->addWidget(m_navigatorBar);

    // Only user actions apply formats: `triggered` and `activated` are not emitted
    // when reflectSelection() sets the controls.
    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    connect(m_left, &QAction::triggered, this, [this](bool on) { setAlignment(Qt::AlignLeft, on); });
    connect(m_center, &QAction::triggered, this, [this](bool on) { setAlignment(Qt::AlignHCenter, on); });
    connect(m_right, &QAction::triggered, this, [this](bool on) { setAlignment(Qt::AlignRight, on); });
    connect(m_bullets, &QAction::triggered, this, [this](bool on) { setBullets(on); });
    // Protected and the font button do nothing: the button goes back to what the
    // selection is.
    connect(m_protected, &QAction::triggered, this, [this] { reflectSelection(); });
    connect(m_fontName, &QComboBox::activated, this, [this](int) {
        QTextCharFormat f;
        f.setFontFamilies({m_fontName->currentFont().family()});
        mergeFormat(f);
    });
    // Only sizes above 0 and up to 1638 are applied. For example, "12.5" sets 12.5 points, while
    // "abc", "0" or "2000" are ignored and leave the format unchanged.
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (!ok || size <= 0 || size > 1638)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    connect(m_color, &QComboBox::activated, this, [this](int index) {
        QTextCharFormat f;
        f.setForeground(m_color->itemData(index).value<QColor>());
        mergeFormat(f);
    });

    // The record set is looked up again on every click, so a later change of source is followed.
    // With no source, or no data set, each command does nothing and reports success.
    auto record = [this]() -> recordset::RecordSet* {
        return m_navigatorSource ? m_navigatorSource->dataSet() : nullptr;
    };
    connect(m_insert, &QAction::triggered, this, [this, record] {
        runNavigator([record] { return record() ? record()->append() : Status::success(); });
    });
    connect(m_delete, &QAction::triggered, this, [this, record] {
        runNavigator([record] { return record() ? record()->deleteRecord() : Status::success(); });
    });
    connect(m_editRecord, &QAction::triggered, this, [this, record] {
        runNavigator([record] { return record() ? record()->edit() : Status::success(); });
    });
    connect(m_post, &QAction::triggered, this, [this, record] {
        runNavigator([record] { return record() ? record()->post() : Status::success(); });
    });
    connect(m_cancel, &QAction::triggered, this, [this, record] {
        // Cancel always reports success, so it never raises navigatorError or a message box.
        runNavigator([record] {
            if (record())
                record()->cancel();
            return Status::success();
        });
    });
    // Sets the navigator buttons for the current source, which is none at construction, so every
    // button starts disabled.
    updateNavigator();
}

void TFormQHelpers::applyCaptions()
{
    m_paragraphBar->setWindowTitle(tr2(VTEXT("Párrafo")));
    m_fontBar->setWindowTitle(tr2(VTEXT("Fuente")));
    m_bold->setText(tr2(VTEXT("&Negrita")));
    m_italic->setText(tr2(VTEXT("Cursiva")));
    m_underline->setText(tr2(VTEXT("&Subrayado")));
    m_bullets->setText(tr2(VTEXT("&Viñetas")));
    m_left->setText(tr2(VTEXT("Izquierda")));
    m_center->setText(tr2(VTEXT("&Centro")));
    m_right->setText(tr2(VTEXT("Derecha")));
    m_colorLabel->setText(tr2(VTEXT("Color: ")));
    m_protected->setText(tr2(VTEXT("Pretegido")));
    m_fontDialog->setText(tr2(VTEXT("Fuente...")));
    m_insert->setText(tr2(VTEXT("Insertar")));
    m_delete->setText(tr2(VTEXT("Borrar")));
    m_editRecord->setText(tr2(VTEXT("Editar")));
    m_post->setText(tr2(VTEXT("Guardar")));
    m_cancel->setText(tr2(VTEXT("Cancelar")));
}

void TFormQHelpers::attachTo(QWidget* window)
{
    // Reparenting only happens when the window changes. The event filter moves to the new window,
    // so only the current host's hide or close is watched.
    if (parentWidget() != window) {
        if (m_hostWindow)
            m_hostWindow->removeEventFilter(this);
        // A reparented widget is hidden, so callers call show() after attaching.
        setParent(window);  // a child widget floating over the window's content
        m_hostWindow = window;
        if (window)
            window->installEventFilter(this);
    }
}

void TFormQHelpers::selectionChanged(QTextEdit* edit)
{
    if (!edit)
        return;
    m_edit = edit;
    // An embedded toolbar is only pointed at the edit and refreshed; it never moves, shows or
    // hides.
    if (m_embedded) {
        reflectSelection();
        return;
    }
    // The toolbar hides when the edit could not take the focus, or when nothing is selected.
    const bool canFocus = edit->isEnabled() && edit->isVisible() && edit->focusPolicy() != Qt::NoFocus;
    if (!edit->textCursor().hasSelection() || !canFocus) {
        hide();
        reflectSelection();
        return;
    }
    // Positioned only when it was hidden, so a toolbar already showing stays put while the
    // selection grows.
    if (isHidden()) {
        QWidget* window = edit->window();
        attachTo(window);
        QPoint mouse;
        // A DBRichEdit reports where the mouse last was; any other edit uses the bottom-left
        // corner of its text cursor, mapped into the window.
        if (auto* rich = qobject_cast<DBRichEdit*>(edit))
            mouse = rich->lastMousePosition();
        else
            mouse = edit->viewport()->mapTo(window, edit->cursorRect().bottomLeft());
        // adjustSize() comes before placement() so that height() is the toolbar's laid-out height.
        adjustSize();
        move(placement(mouse, height()));
        show();
        raise();
    }
    reflectSelection();
}

void TFormQHelpers::leave(QTextEdit* edit)
{
    // A null edit hides the toolbar unconditionally. A focus-out from an edit other than the one
    // being served is ignored, so it cannot hide the toolbar that now serves another edit. An
    // embedded toolbar never hides here.
    if ((edit && m_edit != edit) || m_embedded)
        return;
    hide();
    m_edit = nullptr;
}

void TFormQHelpers::reflectSelection()
{
    const QList<QObject*> controls = {m_bold, m_italic, m_underline, m_bullets, m_left, m_center,
                                      m_right, m_protected, m_fontName, m_fontSize, m_color};
    // The blockers are made before the null check and live until the function returns. So no
    // control emits triggered or activated while its state is set, not even when there is no edit.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* o : controls)
        blockers.push_back(std::make_unique<QSignalBlocker>(o));

    if (!m_edit)
        return;
    const QTextCursor cursor = m_edit->textCursor();
    const QTextCharFormat f = selectionCharFormat(cursor);
    const QFont base = m_edit->document()->defaultFont();

    const QStringList families = f.fontFamilies().toStringList();
    QFont shown(families.isEmpty() ? base.family() : families.front());
    m_fontName->setCurrentFont(shown);
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
    m_fontSize->setEditText(size > 0 ? QString::number(size) : QString());
    // A format without its own foreground colour counts as black.
    const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
    int colorIndex = -1;
    // Colours are compared by rgb(), which ignores alpha, and the last match wins. With no match
    // the index stays -1, which leaves the colour box with no selection.
    for (int i = 0; i < m_color->count(); ++i)
        if (m_color->itemData(i).value<QColor>().rgb() == color.rgb())
            colorIndex = i;
    m_color->setCurrentIndex(colorIndex);

    // Any weight from DemiBold (600) upward shows as bold, so 600 and 700 both check the button.
    m_bold->setChecked(f.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    m_protected->setChecked(f.property(richtext::kProtectedProperty).toBool());
    m_bullets->setChecked(cursor.currentList() != nullptr);

    const Qt::Alignment a = cursor.blockFormat().alignment();
    m_center->setChecked(a & Qt::AlignHCenter);
    m_right->setChecked(a & Qt::AlignRight);
    // Left is checked unless the alignment is centred, right or justified, so a justified block
    // leaves all three alignment buttons unchecked.
    m_left->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
}

void TFormQHelpers::mergeFormat(const QTextCharFormat& format)
{
    if (!m_edit)
        return;
    // Applies to the selection, or to the format of the next typed text when nothing is selected.
    m_edit->mergeCurrentCharFormat(format);
    // Gives the focus back to the edit after a toolbar control had it, then shows the format that
    // resulted.
    m_edit->setFocus();
    reflectSelection();
}

void TFormQHelpers::setAlignment(Qt::Alignment alignment, bool pressed)
{
    if (!m_edit)
        return;
    // Releasing any alignment button sets left alignment, not the alignment the block had before.
    m_edit->setAlignment(pressed ? alignment : Qt::AlignLeft);
    m_edit->setFocus();
    reflectSelection();
}

void TFormQHelpers::setBullets(bool on)
{
    if (!m_edit)
        return;
    QTextCursor cursor = m_edit->textCursor();
    // The edit block makes turning bullets on or off for several paragraphs a single undo step.
    cursor.beginEditBlock();
    if (on) {
        // A cursor already inside a list is left as it is; otherwise the selected blocks become
        // one disc list with indent 1.
        if (!cursor.currentList()) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            list.setIndent(1);
            cursor.createList(list);
        }
    } else {
        QTextDocument* doc = m_edit->document();
        // Walks every block from the one holding the selection start to the one holding its end.
        // Each block is taken out of its list and its indent set to 0, so it does not stay
        // indented.
        QTextBlock block = doc->findBlock(cursor.selectionStart());
        const QTextBlock last = doc->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            if (QTextList* list = block.textList()) {
                list->remove(block);
                QTextCursor c(block);
                QTextBlockFormat bf = block.blockFormat();
                bf.setIndent(0);
                c.setBlockFormat(bf);
            }
            if (block == last)
                break;
            block = block.next();
        }
    }
    cursor.endEditBlock();
    m_edit->setFocus();
    reflectSelection();
}

void TFormQHelpers::chooseFont()
{
    if (!m_edit)
        return;
    const QTextCharFormat f = selectionCharFormat(m_edit->textCursor());
    // The dialog starts from the document's default font, overridden by whatever the selection
    // sets: families and size only when present, and the style flags always.
    QFont font = m_edit->document()->defaultFont();
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        font.setFamilies(families);
    if (f.fontPointSize() > 0)
        font.setPointSizeF(f.fontPointSize());
    font.setBold(f.fontWeight() >= QFont::DemiBold);
    font.setItalic(f.fontItalic());
    font.setUnderline(f.fontUnderline());
    font.setStrikeOut(f.fontStrikeOut());
    // A font chooser set through setFontChooser() replaces the modal QFontDialog; a false result
    // leaves the text unchanged.
    const bool chosen = m_chooseFont ? m_chooseFont(font, window())
                                     : [&] {
                                           bool ok = false;
                                           font = QFontDialog::getFont(&ok, font, window());
                                           return ok;
                                       }();
    if (!chosen)
        return;
    QTextCharFormat applied;
    // Only the chosen font's primary family is applied, so any other families of the font are not
    // carried over.
    applied.setFontFamilies({font.family()});
    if (font.pointSizeF() > 0)
        applied.setFontPointSize(font.pointSizeF());
    applied.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    applied.setFontItalic(font.italic());
    applied.setFontUnderline(font.underline());
    applied.setFontStrikeOut(font.strikeOut());
    mergeFormat(applied);
}

bool TFormQHelpers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fontSize->lineEdit() && event->type() == QEvent::MouseButtonPress) {
        chooseFont();
        // The press is consumed, so the size box's text field never receives it.
        return true;
    }
    if (watched == m_hostWindow && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // Out of the window that goes away, so that freeing it does not free the
        // shared toolbar with it.
        hide();
        m_edit = nullptr;
        m_hostWindow->removeEventFilter(this);
        m_hostWindow = nullptr;
        setParent(nullptr);
    }
    // Host-window events are passed on after the cleanup, so the window still handles its own hide
    // or close.
    return QWidget::eventFilter(watched, event);
}

void TFormQHelpers::setNavigatorDataSource(DataSource* source)
{
    // Both old connections are cut before the new source is wired, so a previous source no longer
    // updates the buttons.
    disconnect(m_stateLink);
    m_navigatorSource = source;
    disconnect(m_dataLink);
    if (source) {
        m_stateLink = connect(source, &DataSource::stateChanged, this, [this] { updateNavigator(); });
        m_dataLink = connect(source, &DataSource::dataChanged, this, [this] { updateNavigator(); });
    }
    m_navigatorBar->setVisible(source != nullptr);
    updateNavigator();
}

void TFormQHelpers::updateNavigator()
{
    recordset::RecordSet* set = m_navigatorSource ? m_navigatorSource->dataSet() : nullptr;
    // Buttons are enabled only for an open set of an enabled source. For example, a set in Edit
    // state enables insert, post and cancel, and disables delete and edit. A browsing set with no
    // rows enables only insert.
    const bool active = set && set->active() && m_navigatorSource->enabled();
    const bool editing = active && (set->state() == recordset::DataSetState::Edit
                                    || set->state() == recordset::DataSetState::Insert);
    const bool browsing = active && !editing;
    const bool hasRows = active && !set->isEmpty();
    m_insert->setEnabled(active);
    m_delete->setEnabled(browsing && hasRows);
    m_editRecord->setEnabled(browsing && hasRows);
    m_post->setEnabled(editing);
    m_cancel->setEnabled(editing);
}

void TFormQHelpers::runNavigator(const std::function<Status()>& command)
{
    const Status status = command();
    // The buttons are refreshed even after a failure, so they follow whatever state the set
    // reached.
    updateNavigator();
    if (status.ok())
        return;
    // The message box appears only when no receiver is connected to navigatorError.
    if (isSignalConnected(QMetaMethod::fromSignal(&TFormQHelpers::navigatorError))) {
        Q_EMIT navigatorError(status.error());
        return;
    }
    QMessageBox::warning(window(), QString(), status.error().message(m_localize));
}

} // namespace velmora::forms
