#pragma once
// A look ("skin") of the program, read from <name>.skinres: a Qt widget style, a colour
// palette, the ribbon's colours and a style sheet. The format is described in
// docs/skins.md. The program looks for the file in the data folder first, then among
// the looks it ships with.

#include "data/result.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>

namespace velmora {

struct SkinDefinition {
    QString name;          // [Skin] Name, else the file's base name
    QString style;         // Qt style key ("Fusion"); empty: the style the program started with
    bool hasPalette = false;
    QPalette palette;      // complete palette (roles not named keep the style's standard colours)
    QHash<QString, QColor> ribbon; // [Ribbon] colours by key ("Background", "Accent"...)
    QString styleSheet;    // [StyleSheet]: the rest of the file, verbatim

    // A ribbon colour, or `fallback` when the skin does not set it.
    QColor ribbonColor(const QString& key, const QColor& fallback) const { return ribbon.value(key, fallback); }
};

// Parses the text of a skin file. `base` gives the colours of the roles the file does
// not name (normally the style's standard palette). Errors carry the line number.
Result<SkinDefinition> parseSkin(const QString& text, const QPalette& base, const QString& fallbackName = {});

// Reads <folder>/<name>.skinres, else :/velmora/skins/<name>.skinres. A look that
// exists in neither place is an Error ("No se encuentra la apariencia %1.").
Result<SkinDefinition> loadSkin(const QString& dataFolder, const QString& name, const QPalette& base);

// Where the skin named `name` would be read from, or empty when there is none.
QString findSkinFile(const QString& dataFolder, const QString& name);

// The ribbon colour keys a skin may set.
QStringList ribbonColorKeys();

} // namespace velmora
