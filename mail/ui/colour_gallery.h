#pragma once
// The font and background colour galleries of the compose window's ribbon and the
// scheme chooser they share: each gallery offers the eight colours of the chosen
// scheme as framed swatches; the chooser lists every scheme as a strip of its swatches
// with its name, and its glyph shows the first four colours of the chosen one.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QToolButton>

namespace velmora::mail::ui {

// A swatch: `colour` in a square of `size` pixels with a grey (808080) frame.
QPixmap swatchPixmap(const QColor& colour, int size);
// The scheme button's glyph: the scheme's first four colours as four quadrants, at 16
// and 32 pixels.
QIcon schemeGlyph(int scheme);

class ColourSchemeChooser : public QToolButton {
    Q_OBJECT
public:
    explicit ColourSchemeChooser(const QString& caption, QWidget* parent = nullptr);
    int current() const { return m_current; }
    void setCurrent(int scheme);
    QList<QAction*> schemeActions() const { return m_actions; }

Q_SIGNALS:
    void schemeChanged(int scheme);

private:
    int m_current = 0;
    QList<QAction*> m_actions;
};

class ColourGallery : public QToolButton {
    Q_OBJECT
public:
    ColourGallery(const QString& caption, const QString& glyphText, ColourSchemeChooser* schemes, QWidget* parent = nullptr);

    // The swatches of the chosen scheme, in the scheme's order.
    QList<QToolButton*> swatches() const { return m_swatches; }
    QColor shownColour() const { return m_colour; }
    // Shows the selection's colour under the glyph; picks nothing.
    void showColour(const QColor& colour);

Q_SIGNALS:
    void colourPicked(unsigned rgb);

private:
    void fill(int scheme);
    void updateGlyph();

    QString m_glyphText;
    QColor m_colour;
    QWidget* m_grid = nullptr;
    QList<QToolButton*> m_swatches;
};

} // namespace velmora::mail::ui
