/*
 * Builds the description panel and keeps it in step with its edit. The constructor reads
 * DescriptionSettings once and chooses plain or rich mode from them. It sets the default font, and
 * in rich mode a default char format, then wires four edit actions to the DBRichEdit.
 * selectionChanged updates the toolbars and the enabled state of the actions whenever the cursor,
 * the selection or the binding changes. refreshCommands also runs when the clipboard changes and
 * before the context menu opens. The destructor writes the selection's font back to cfg.ini only
 * when the settings keep the font.
 */
#include "forms/ui/products/product_description_panel.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/rich_text_edit.h"
#include "forms/ui/rich_text_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora::forms {

ProductDescriptionPanel::ProductDescriptionPanel(DataModuleMain& dm, QWidget* parent)
    : QWidget(parent), m_dm(dm),
      m_settings(readDescriptionSettings(dm.QueryConfiguracion(), dm.dataFile(QStringLiteral("cfg.ini"))))
{
    setObjectName(QStringLiteral("PanelDescripcion"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_toolbars = new TFormQHelpers(this);
    m_toolbars->setEmbedded(true);
    // The lambda keeps dm by reference, as m_dm does, so the data module has to outlive the panel.
    m_toolbars->setLocalizer([&dm](const QString& text) { return dm.qLocalize(text); });
    m_toolbars->fontDialogAction()->setVisible(false);
    m_toolbars->fontNameBox()->setMaxVisibleItems(8);
    m_toolbars->colorBox()->setMaxVisibleItems(8);
    m_toolbars->setAutoFillBackground(false);
    layout->addWidget(m_toolbars);

    m_edit = new DBRichEdit(this);
    m_edit->setObjectName(QStringLiteral("DBRichEditDescripcion"));
    // The edit drives no toolbar of its own; selectionChanged updates the panel's toolbars
    // instead.
    m_edit->setUsesToolbar(false);
    // With CustomContextMenu the edit emits customContextMenuRequested instead of showing Qt's
    // standard menu, and showContextMenu takes its place.
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_edit, 1);

    // The edit is plain only when both flags are set. With richText off, plain is false, so the
    // edit stays rich and the toolbars stay visible.
    const bool plain = m_settings.richText && m_settings.plain;
    m_edit->setPlainMode(plain);
    m_toolbars->setVisible(!plain);
    // Wide enough for every button of both bars, none of them behind an overflow arrow.
    if (!plain)
        setMinimumWidth(m_toolbars->sizeHint().width());
    // The default font applies in both modes; only rich mode also gets a char format carrying
    // family, size and colour.
    QFont font(m_settings.font.name);
    font.setPointSize(m_settings.font.size);
    m_edit->document()->setDefaultFont(font);
    if (!plain) {
        QTextCharFormat format;
        format.setFontFamilies({m_settings.font.name});
        format.setFontPointSize(m_settings.font.size);
        // QColor::fromRgb(QRgb) ignores the alpha byte, so the default colour is always opaque.
        format.setForeground(QColor::fromRgb(QRgb(m_settings.font.rgb())));
        m_edit->setDefaultCharFormat(format);
    }

    ActionCortar = new QAction(VTEXT("Cortar"), this);
    ActionCortar->setObjectName(QStringLiteral("ActionCortar"));
    ActionCopiar = new QAction(VTEXT("&Copiar"), this);
    ActionCopiar->setObjectName(QStringLiteral("ActionCopiar"));
    ActionPegar = new QAction(VTEXT("&Pegar"), this);
    ActionPegar->setObjectName(QStringLiteral("ActionPegar"));
    ActionEliminar = new QAction(VTEXT("Eliminar"), this);
    ActionEliminar->setObjectName(QStringLiteral("ActionEliminar"));
    connect(ActionCortar, &QAction::triggered, m_edit, &QTextEdit::cut);
    connect(ActionCopiar, &QAction::triggered, m_edit, &QTextEdit::copy);
    connect(ActionPegar, &QAction::triggered, m_edit, &QTextEdit::paste);
    // The read-only check is repeated here because the action can fire without refreshCommands
    // having run since the edit became read-only.
    connect(ActionEliminar, &QAction::triggered, this, [this] {
        if (!m_edit->isReadOnly())
            m_edit->textCursor().removeSelectedText();
    });

    connect(m_edit, &QTextEdit::selectionChanged, this, &ProductDescriptionPanel::selectionChanged);
    // A cursor move without a selection change still changes the format the toolbars show, so both
    // signals lead to selectionChanged.
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &ProductDescriptionPanel::selectionChanged);
    connect(m_edit, &QWidget::customContextMenuRequested, this, &ProductDescriptionPanel::showContextMenu);
    connect(m_edit, &DBRichEdit::valueError, this,
            [this](const Error& error) { showErrorMessage(m_dm, this, error); });
    // Whether Pegar is enabled depends on the clipboard contents, so a clipboard change refreshes
    // the commands.
    if (QClipboard* clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ProductDescriptionPanel::refreshCommands);
    // Initial sync, so the actions start correctly enabled or disabled before any signal arrives.
    selectionChanged();
}

ProductDescriptionPanel::~ProductDescriptionPanel()
{
    if (!m_settings.keepsFont())
        return;
    // No parent window is given for the message, because this panel is being destroyed.
    if (Status s = writeDescriptionFont(m_dm.dataFile(QStringLiteral("cfg.ini")), selectionFont()); !s.ok())
        showErrorMessage(m_dm, nullptr, s.error());
}

void ProductDescriptionPanel::bind(DataSource* source, const QString& field)
{
    m_edit->setDataSource(source);
    m_edit->setDataField(field);
    // A new source or field brings new text and possibly a new read-only state, so the toolbars
    // and commands are synced again.
    selectionChanged();
}

DescriptionFont ProductDescriptionPanel::selectionFont() const
{
    const QTextCharFormat f = selectionCharFormat(m_edit->textCursor());
    const QFont base = m_edit->document()->defaultFont();
    DescriptionFont font;
    const QStringList families = f.fontFamilies().toStringList();
    // Each part falls back to the document's default font when the format leaves it unset. If the
    // default size is not positive either (pointSizeF gives -1 for a pixel-sized font), the
    // configured size is kept.
    font.name = families.isEmpty() ? base.family() : families.front();
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
    font.size = size > 0 ? qRound(size) : m_settings.font.size;
    // The colour is set only for an explicit, non-empty foreground brush; otherwise font.color
    // keeps DescriptionFont's default. The mask drops the alpha byte.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        font.color = DescriptionFont::colorFromRgb(f.foreground().color().rgb() & 0xFFFFFFu);
    return font;
}

void ProductDescriptionPanel::refreshCommands()
{
    const bool selected = m_edit->textCursor().hasSelection();
    const bool writable = !m_edit->isReadOnly();
    ActionCopiar->setEnabled(selected);
    ActionCortar->setEnabled(selected && writable);
    ActionEliminar->setEnabled(selected && writable);
    // canPaste depends on the clipboard and the edit's state, not on the selection.
    ActionPegar->setEnabled(m_edit->canPaste());
}

void ProductDescriptionPanel::selectionChanged()
{
    // The toolbar shows the selection's format without applying it.
    m_toolbars->selectionChanged(m_edit);
    refreshCommands();
}

void ProductDescriptionPanel::showContextMenu(const QPoint& pos)
{
    // Refreshed here as well, since the clipboard or the read-only state can change without any
    // selection signal.
    refreshCommands();
    QMenu menu(this);
    menu.addAction(ActionCortar);
    menu.addAction(ActionCopiar);
    menu.addAction(ActionPegar);
    menu.addSeparator();
    menu.addAction(ActionEliminar);
    // For a scroll area such as QTextEdit, the position comes in viewport coordinates, so it is
    // mapped from the viewport. exec blocks until the menu closes, which lets the menu live on the
    // stack.
    menu.exec(m_edit->viewport()->mapToGlobal(pos));
}

} // namespace velmora::forms
