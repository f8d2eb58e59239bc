#pragma once
// The compose window's ribbon: the file menu, the "Inicio" tab with the editor's
// formatting commands and the "Código HTML" tab with the source memo's commands. It
// only builds the controls; the window gives every action its work. Each formatting
// action is named "Action" + the editor command it runs ("ActionBold").

#include <QHash>
#include <QString>
#include <QTabWidget>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QMenu;

namespace velmora::mail::ui {

class ColourGallery;
class ColourSchemeChooser;

class ComposeRibbon : public QTabWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;
    // Captions are Spanish for the window's SetMainConfig; `tr` translates the few
    // texts it does not reach (the file button's).
    ComposeRibbon(const Translate& tr, QWidget* parent = nullptr);

    QAction* action(const QString& name) const { return m_actions.value(name); }
    QList<QAction*> formattingActions() const { return m_formatting; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QFontComboBox* fontName() const { return m_fontName; }
    QComboBox* fontSize() const { return m_fontSize; }
    ColourGallery* foreColour() const { return m_foreColour; }
    ColourGallery* backColour() const { return m_backColour; }
    ColourSchemeChooser* schemes() const { return m_schemes; }
    QWidget* designTab() const { return m_designTab; }
    QWidget* sourceTab() const { return m_sourceTab; }

    // The editor's font sizes 1 to 7 as the points the box shows.
    static QString pointsOfSize(int size);

private:
    QAction* make(const QString& name, const QString& caption, const QString& glyph = {}, bool checkable = false);

    Translate m_tr;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_formatting;
    QMenu* m_fileMenu = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    ColourGallery* m_foreColour = nullptr;
    ColourGallery* m_backColour = nullptr;
    ColourSchemeChooser* m_schemes = nullptr;
    QWidget* m_designTab = nullptr;
    QWidget* m_sourceTab = nullptr;
};

} // namespace velmora::mail::ui
