/*
 * Builds the compose window's ribbon as a tab widget. It holds a File menu in the top-left corner,
 * an "Inicio" page with the editor's commands and a "Código HTML" page with the source memo's
 * commands. Every action is made through make, which files it under its object name in m_actions;
 * the editor's commands also go into m_formatting. Icons are painted at construction in the
 * palette's button text colour. The pages are nested from small helpers: groups of rows with a
 * greyed caption, separated by vertical lines.
 */
#include "mail/ui/compose_ribbon.h"

#include "data/localization/shown_text.h"
#include "mail/ui/colour_gallery.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::mail::ui {

namespace {

// Points shown for the editor's font sizes 1 to 7.
constexpr int kPoints[] = {8, 10, 12, 14, 18, 24, 36};

// Left has no case of its own in linesGlyph and keeps the default start at x = 2.
enum class Lines { Left, Center, Right, Bullets, Numbers, Indent, Outdent, Rule };

// A small drawing of text lines for the paragraph commands.
QIcon linesGlyph(Lines kind, const QColor& ink)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(ink, 1.6));
    // Four lines at y = 4, 8, 12 and 16, alternately 16 and 10 pixels wide.
    for (int i = 0; i < 4; ++i) {
        const int y = 4 + i * 4;
        const int width = (i % 2) ? 10 : 16;
        int x0 = 2;
        switch (kind) {
        // Centred lines of 16 pixels start at 2 and those of 10 pixels start at 5; right-aligned
        // lines all end at 18.
        case Lines::Center: x0 = (20 - width) / 2; break;
        case Lines::Right: x0 = 18 - width; break;
        // List glyphs put a dot at x = 3 and start the line at 7; its length is fixed below.
        case Lines::Bullets:
        case Lines::Numbers:
            p.drawPoint(3, y);
            x0 = 7;
            break;
        case Lines::Indent:
        // The top and bottom lines run at full width; the middle two start at 9 to leave room for
        // the arrow.
        case Lines::Outdent: x0 = (i == 0 || i == 3) ? 2 : 9; break;
        case Lines::Rule:
            // The rule is a single line across y = 10; the other three rows draw nothing.
            if (i != 1)
                continue;
            p.drawLine(2, 10, 18, 10);
            continue;
        default: break;
        }
        // Lines are clipped at x = 18: an indented middle line would run to 9 + 10 = 19, and a
        // list line runs to 7 + 11 = 18.
        const int end = std::min(18, x0 + (kind == Lines::Bullets || kind == Lines::Numbers ? 11 : width));
        p.drawLine(x0, y, end, y);
    }
    if (kind == Lines::Indent || kind == Lines::Outdent) {
        const bool in = kind == Lines::Indent;
        // The arrow's tip points right to x = 7 for indent and left to x = 2 for outdent, spanning
        // y = 7 to 13.
        const QPointF tip(in ? 7 : 2, 10);
        const QPointF a(in ? 2 : 7, 7), b(in ? 2 : 7, 13);
        p.drawLine(a, tip);
        p.drawLine(b, tip);
    }
    return QIcon(pixmap);
}

QIcon textGlyph(const QString& text, const QFont& base, const QColor& ink, bool bold, bool italic, bool underline,
                bool strike)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = base;
    // Several letters, as in "abc", get 10 pixels so they fit the 20-pixel glyph; a single letter
    // gets 14.
    f.setPixelSize(text.size() > 1 ? 10 : 14);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QWidget* group(const QString& title, const QList<QWidget*>& rows)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(6, 2, 6, 2);
    v->setSpacing(2);
    for (QWidget* r : rows)
        v->addWidget(r);
    // The stretch keeps the caption at the bottom whatever the number of rows.
    v->addStretch();
    auto* caption = new QLabel(title);
    caption->setAlignment(Qt::AlignCenter);
    // Disabled only so that the caption is drawn greyed.
    caption->setEnabled(false);
    v->addWidget(caption);
    return box;
}

QWidget* row(const QList<QWidget*>& widgets)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    for (QWidget* x : widgets)
        h->addWidget(x);
    // The trailing stretch keeps the row's widgets packed to the left.
    h->addStretch();
    return w;
}

QToolButton* small(QAction* a)
{
    auto* b = new QToolButton;
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    // The button is icon-only when the action has an icon; without one, the text is all there is
    // to show.
    b->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return b;
}

QToolButton* large(QAction* a)
{
    auto* b = small(a);
    // Always shows the caption, even for an action that has an icon.
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* tabPage(const QList<QWidget*>& groups)
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(0);
    for (int i = 0; i < groups.size(); ++i) {
        // A sunken vertical line goes between groups, with none before the first or after the
        // last.
        if (i > 0) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            h->addWidget(line);
        }
        h->addWidget(groups[i]);
    }
    h->addStretch();
    return page;
}

} // namespace

QString ComposeRibbon::pointsOfSize(int size)
{
    // Editor sizes 1 to 7 map to points, so 3 gives "12"; 0, 8 or any other size gives an empty
    // text.
    return size >= 1 && size <= 7 ? QString::number(kPoints[size - 1]) : QString();
}

QAction* ComposeRibbon::make(const QString& name, const QString& caption, const QString& glyph, bool checkable)
{
    // Spanish captions: the window's SetMainConfig translates them, and an action's
    // tool tip follows its text.
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setCheckable(checkable);
    const QColor ink = palette().color(QPalette::ButtonText);
    // The glyph's style follows the action's name: only ActionBold is drawn bold, only
    // ActionItalic italic, and so on. An empty glyph leaves the action without an icon.
    if (!glyph.isEmpty())
        a->setIcon(textGlyph(glyph, font(), ink, name == u"ActionBold", name == u"ActionItalic",
                             name == u"ActionUnderline", name == u"ActionStrikeThrough"));
    m_actions.insert(name, a);
    return a;
}

ComposeRibbon::ComposeRibbon(const Translate& tr, QWidget* parent) : QTabWidget(parent), m_tr(tr)
{
    setObjectName(QStringLiteral("Ribbon"));
    setDocumentMode(true);
    const QColor ink = palette().color(QPalette::ButtonText);

    // File menu.
    m_fileMenu = new QMenu(this);
    // Names are Latin-1 literals paired with their captions, and each pair becomes a menu action
    // in this order.
    for (const auto& [name, caption] : {std::pair{"ActionNuevo", VTEXT("&Nuevo")}, std::pair{"ActionAbrir", VTEXT("&Abrir")},
                                        std::pair{"ActionGuardar", VTEXT("&Guardar")},
                                        std::pair{"ActionImprimir", VTEXT("&Imprimir")}})
        m_fileMenu->addAction(make(QString::fromLatin1(name), caption));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(make(QStringLiteral("ActionSalir"), VTEXT("Salir")));
    auto* fileButton = new QToolButton(this);
    fileButton->setObjectName(QStringLiteral("ButtonArchivo"));
    // The File button's text alone is passed through m_tr here; the tab titles and group captions
    // keep the text given.
    fileButton->setText(m_tr(VTEXT("Archivo")));
    fileButton->setPopupMode(QToolButton::InstantPopup);
    fileButton->setMenu(m_fileMenu);
    fileButton->setAutoRaise(true);
    setCornerWidget(fileButton, Qt::TopLeftCorner);

    // "Inicio": the editor's commands.
    auto formatting = [this](const QString& name, const QString& caption, const QString& glyph, bool checkable) {
        // Editor commands are gathered in m_formatting as they are made.
        QAction* a = make(name, caption, glyph, checkable);
        m_formatting << a;
        return a;
    };
    QAction* paste = formatting(QStringLiteral("ActionPaste"), VTEXT("Pegar"), {}, false);
    QAction* cut = formatting(QStringLiteral("ActionCut"), VTEXT("Cortar"), {}, false);
    QAction* copy = formatting(QStringLiteral("ActionCopy"), VTEXT("Copiar"), {}, false);
    QAction* del = formatting(QStringLiteral("ActionDelete"), VTEXT("Eliminar"), {}, false);
    QAction* all = formatting(QStringLiteral("ActionSelectAll"), VTEXT("Seleccionar"), {}, false);
    QAction* undo = formatting(QStringLiteral("ActionUndo"), VTEXT("Deshacer"), {}, false);
    QAction* redo = formatting(QStringLiteral("ActionRedo"), VTEXT("Rehacer"), {}, false);

    m_fontName = new QFontComboBox;
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setToolTip(VTEXT("Fuente"));
    m_fontName->setMaximumWidth(170);
    m_fontSize = new QComboBox;
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setToolTip(VTEXT("Tamaño"));
    // Each entry shows points and carries the editor size as its data, so the third entry shows
    // "12" with data 3.
    for (int s = 1; s <= 7; ++s)
        m_fontSize->addItem(pointsOfSize(s), s);
    // Starts with no entry chosen.
    m_fontSize->setCurrentIndex(-1);
    QAction* bold = formatting(QStringLiteral("ActionBold"), VTEXT("Negrita"), QStringLiteral("N"), true);
    QAction* italic = formatting(QStringLiteral("ActionItalic"), VTEXT("Cursiva"), QStringLiteral("K"), true);
    QAction* underline = formatting(QStringLiteral("ActionUnderline"), VTEXT("Subrayado"), QStringLiteral("S"), true);
    QAction* strike = formatting(QStringLiteral("ActionStrikeThrough"), VTEXT("StrikeThrough"), QStringLiteral("abc"), true);
    m_schemes = new ColourSchemeChooser(VTEXT("Esquema de colores"));
    m_schemes->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Both galleries follow the same chooser, so changing the scheme refills both grids.
    m_foreColour = new ColourGallery(VTEXT("Color de fuente"), QStringLiteral("A"), m_schemes);
    m_foreColour->setObjectName(QStringLiteral("ForeColor"));
    m_backColour = new ColourGallery(VTEXT("Color de fondo"), QStringLiteral("ab"), m_schemes);
    m_backColour->setObjectName(QStringLiteral("BackColor"));
    // The background gallery starts with yellow under its glyph, while the font gallery keeps its
    // initial black.
    m_backColour->showColour(Qt::yellow);

    auto lines = [&](const QString& name, const QString& caption, Lines kind, bool checkable) {
        // The empty glyph makes make leave the icon unset, and the lines drawing is put in its
        // place.
        QAction* a = formatting(name, caption, {}, checkable);
        a->setIcon(linesGlyph(kind, ink));
        return a;
    };
    QAction* bullets = lines(QStringLiteral("ActionInsertUnorderedList"), VTEXT("Viñetas"), Lines::Bullets, true);
    QAction* numbers = lines(QStringLiteral("ActionInsertOrderedList"), VTEXT("Numeración"), Lines::Numbers, true);
    QAction* left = lines(QStringLiteral("ActionJustifyLeft"), VTEXT("Alinear a la izquierda"), Lines::Left, true);
    QAction* center = lines(QStringLiteral("ActionJustifyCenter"), VTEXT("Centrar"), Lines::Center, true);
    QAction* right = lines(QStringLiteral("ActionJustifyRight"), VTEXT("Alinear a la derecha"), Lines::Right, true);
    QAction* indent = lines(QStringLiteral("ActionIndent"), VTEXT("Aumentar sangría"), Lines::Indent, false);
    QAction* outdent = lines(QStringLiteral("ActionOutdent"), VTEXT("Disminuir sangría"), Lines::Outdent, false);
    QAction* link = formatting(QStringLiteral("ActionCreateLink"), VTEXT("Insertar enlace"), {}, false);
    QAction* image = formatting(QStringLiteral("ActionInsertImage"), VTEXT("Insertar imagen"), {}, false);
    QAction* rule = lines(QStringLiteral("ActionInsertHorizontalRule"), VTEXT("Insertar línea horizontal"), Lines::Rule, false);

    // Paste, link and image are large buttons that show their caption. The others are small, and
    // the clipboard and undo ones also show text because they have no icon.
    m_designTab = tabPage({
        group(VTEXT("Portapapeles"), {row({large(paste)}), row({small(cut), small(copy)}), row({small(del), small(all)})}),
        group(VTEXT("Deshacer"), {row({small(undo)}), row({small(redo)})}),
        group(VTEXT("Fuente"), {row({m_fontName, m_fontSize}),
                                      row({small(bold), small(italic), small(underline), small(strike), m_foreColour,
                                           m_backColour, m_schemes})}),
        group(VTEXT("Párrafo"), {row({small(bullets), small(numbers), small(outdent), small(indent)}),
                                        row({small(left), small(center), small(right)})}),
        group(VTEXT("Insertar"), {row({large(link)}), row({large(image)}), row({small(rule)})}),
    });
    addTab(m_designTab, VTEXT("Inicio"));

    // "Código HTML": the source memo's own commands.
    QAction* memoCut = make(QStringLiteral("ActionMemoCut"), VTEXT("Cortar"));
    // The memo's commands are made directly with make, so they stay out of m_formatting and have
    // no icons.
    QAction* memoCopy = make(QStringLiteral("ActionMemoCopy"), VTEXT("Copiar"));
    QAction* memoPaste = make(QStringLiteral("ActionMemoPaste"), VTEXT("Pegar"));
    QAction* memoAll = make(QStringLiteral("ActionMemoSelectAll"), VTEXT("Seleccionar"));
    QAction* memoDelete = make(QStringLiteral("ActionMemoDelete"), VTEXT("Eliminar"));
    QAction* memoUndo = make(QStringLiteral("ActionMemoUndo"), VTEXT("Deshacer"));
    // The source page holds a single group.
    m_sourceTab = tabPage({group(VTEXT("Edición"), {row({large(memoPaste), small(memoCut), small(memoCopy)}),
                                                           row({small(memoDelete), small(memoAll), small(memoUndo)})})});
    addTab(m_sourceTab, VTEXT("Código HTML"));
}

} // namespace velmora::mail::ui
