/*
 * Paints swatches and scheme glyphs, and builds the ribbon's colour buttons from the shared list
 * of colour schemes. Triggering one of the chooser's exclusive scheme actions calls setCurrent,
 * whose schemeChanged signal makes every connected gallery rebuild its eight swatch buttons.
 * Clicking a swatch records the colour, redraws the gallery's glyph and emits colourPicked with
 * the scheme's raw value, while showColour only redraws.
 */
#include "mail/ui/colour_gallery.h"

#include "mail/colour_schemes.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace velmora::mail::ui {

namespace {

// Scheme values are taken as 0xRRGGBB and the alpha byte is forced to opaque, so 0x336699 becomes
// an opaque colour rather than a transparent one.
QColor rgb(unsigned value) { return QColor::fromRgb(QRgb(0xFF000000u | value)); }

const QColor kFrame(0x80, 0x80, 0x80);

QPixmap strip(const ColourScheme& scheme, int size)
{
    // Eight swatches with a 2-pixel gap between each pair: at size 16 the strip is 16*8 + 7*2 =
    // 142 pixels wide.
    QPixmap pixmap(size * 8 + 7 * 2, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (int i = 0; i < 8; ++i)
        p.drawPixmap(i * (size + 2), 0, swatchPixmap(rgb(scheme.colours[size_t(i)]), size));
    return pixmap;
}

} // namespace

QPixmap swatchPixmap(const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(kFrame);
    p.drawRect(0, 0, size - 1, size - 1);
    return pixmap;
}

QIcon schemeGlyph(int scheme)
{
    // An index outside the list falls back to the first scheme, so the list must hold at least
    // one.
    const ColourScheme& s = colourSchemes().value(scheme, colourSchemes().first());
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        QPainter p(&pixmap);
        // Four quadrants of half the size cover the whole pixmap (8 pixels each at size 16), so it
        // needs no fill.
        const int h = size / 2;
        p.fillRect(0, 0, h, h, rgb(s.colours[0]));
        p.fillRect(h, 0, h, h, rgb(s.colours[1]));
        p.fillRect(0, h, h, h, rgb(s.colours[2]));
        p.fillRect(h, h, h, h, rgb(s.colours[3]));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

ColourSchemeChooser::ColourSchemeChooser(const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("ColorSchemeChooser"));
    setToolTip(caption);
    setText(caption);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    auto* group = new QActionGroup(this);
    const int size = fontMetrics().height();
    const QList<ColourScheme>& schemes = colourSchemes();
    for (int i = 0; i < schemes.size(); ++i) {
        QAction* a = menu->addAction(QIcon(strip(schemes[i], size)), schemes[i].name);
        a->setCheckable(true);
        a->setActionGroup(group);
        connect(a, &QAction::triggered, this, [this, i] { setCurrent(i); });
        m_actions << a;
    }
    menu->setStyleSheet(QStringLiteral("QMenu::icon { padding-left: 4px; }"));
    setMenu(menu);
    // The first scheme starts checked, matching m_current's initial 0; this needs at least one
    // scheme.
    m_actions.first()->setChecked(true);
    setIcon(schemeGlyph(0));
}

void ColourSchemeChooser::setCurrent(int scheme)
{
    if (scheme < 0 || scheme >= m_actions.size())
        return;
    // The check mark and glyph are refreshed even for the current scheme, but schemeChanged is
    // emitted only on a real change.
    m_actions[scheme]->setChecked(true);
    setIcon(schemeGlyph(scheme));
    if (scheme == m_current)
        return;
    m_current = scheme;
    Q_EMIT schemeChanged(scheme);
}

ColourGallery::ColourGallery(const QString& caption, const QString& glyphText, ColourSchemeChooser* schemes, QWidget* parent)
    : QToolButton(parent), m_glyphText(glyphText), m_colour(Qt::black)
{
    setToolTip(caption);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // The grid sits in the menu through a QWidgetAction, so the swatches appear as one panel
    // instead of as menu items.
    m_grid = new QWidget(menu);
    auto* layout = new QGridLayout(m_grid);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(m_grid);
    menu->addAction(holder);
    setMenu(menu);
    fill(schemes->current());
    connect(schemes, &ColourSchemeChooser::schemeChanged, this, &ColourGallery::fill);
    updateGlyph();
}

void ColourGallery::fill(int scheme)
{
    // The previous scheme's buttons are deleted before the new ones are put into the same grid
    // cells.
    qDeleteAll(m_swatches);
    m_swatches.clear();
    auto* layout = static_cast<QGridLayout*>(m_grid->layout());
    const ColourScheme& s = colourSchemes().value(scheme, colourSchemes().first());
    const int size = fontMetrics().height();
    for (int i = 0; i < 8; ++i) {
        const unsigned value = s.colours[size_t(i)];
        auto* swatch = new QToolButton(m_grid);
        swatch->setAutoRaise(true);
        swatch->setIcon(QIcon(swatchPixmap(rgb(value), size)));
        swatch->setIconSize(QSize(size, size));
        swatch->setToolTip(colourCommandValue(value));
        connect(swatch, &QToolButton::clicked, this, [this, value] {
            menu()->close();
            m_colour = rgb(value);
            updateGlyph();
            Q_EMIT colourPicked(value);
        });
        // Two rows of four: the sixth swatch (i = 5) goes to row 1, column 1.
        layout->addWidget(swatch, i / 4, i % 4);
        m_swatches << swatch;
    }
}

void ColourGallery::showColour(const QColor& colour)
{
    // An invalid colour, or the colour already shown, leaves the glyph as it is.
    if (!colour.isValid() || colour == m_colour)
        return;
    m_colour = colour;
    updateGlyph();
}

void ColourGallery::updateGlyph()
{
    // The glyph's letter above a bar of the colour in force.
    const int size = 20;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    // The letter takes the top 15 pixels. The bar fills rows 15 to 18 from x 2 to 17, and the
    // frame is drawn on those same edges.
    p.drawText(QRect(0, 0, size, 15), Qt::AlignCenter, m_glyphText);
    p.fillRect(2, 15, size - 4, 4, m_colour);
    p.setPen(kFrame);
    p.drawRect(2, 15, size - 5, 3);
    p.end();
    setIcon(QIcon(pixmap));
}

} // namespace velmora::mail::ui
