#pragma once
// TFormQHelpers: the floating format toolbar shared by every rich-text edit. One
// instance is created on first need and lives until the program ends (it is created
// again if the window holding it was destroyed); further instances are made only to
// lend their navigator bar to nested grids.
//
// It holds the bars "Párrafo" (bold, italic, underline, bullets, left, centre, right)
// and "Fuente" (font name, size, colour, protected, font dialog), and the navigator
// bar "DBNavigator" (insert at the end, delete, edit, post, cancel) over a data
// source. The edit it serves points it at itself on every selection change: the
// toolbar shows inside the edit's window above the mouse when text is selected,
// hides when the selection is empty or the edit is left, and shows the selection's
// format on its controls without applying anything.

#include "data/result.h"
#include "forms/data_source.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QTextCursor;
class QTextEdit;
class QToolBar;

namespace velmora::forms {

// The format of the first selected character, or of the one before the cursor: what
// the toolbar shows for a selection.
QTextCharFormat selectionCharFormat(const QTextCursor& cursor);

class TFormQHelpers : public QWidget {
    Q_OBJECT
public:
    // The font sizes offered in the size box.
    static const QList<int>& fontSizes();
    // Where the toolbar goes in the edit's window: left at the mouse, top the
    // toolbar's height plus 20 pixels above it; a negative top becomes positive.
    static QPoint placement(QPoint mouseInWindow, int toolbarHeight);

    explicit TFormQHelpers(QWidget* parent = nullptr);
    ~TFormQHelpers() override;

    // The shared instance, created on first call.
    static TFormQHelpers* instance();
    // The shared instance if it exists (never creates it).
    static TFormQHelpers* existingInstance();

    // An instance placed in a window of its own (the product description panel)
    // instead of floating: it stays where its parent lays it out, and an edit's
    // selection changes only point it at the edit and refresh its controls.
    void setEmbedded(bool on) { m_embedded = on; }
    bool embedded() const { return m_embedded; }

    // Texts shown are passed through `localize` (qLocalize of the data module) when
    // set; the captions are re-applied at once.
    void setLocalizer(std::function<QString(const QString&)> localize);

    // The edit whose selection changed: serve it, show or hide, reflect its format.
    void selectionChanged(QTextEdit* edit);
    // The edit lost the focus: hide and stop serving it.
    void leave(QTextEdit* edit);
    QTextEdit* richEdit() const { return m_edit.data(); }

    // Shows the selection's format on the controls without triggering them.
    void reflectSelection();

    void setNavigatorDataSource(DataSource* source);
    DataSource* navigatorDataSource() const { return m_navigatorSource.data(); }

    // The bars and controls, for windows that show them embedded (the product
    // editor) and for tests.
    QToolBar* paragraphBar() const { return m_paragraphBar; }
    QToolBar* fontBar() const { return m_fontBar; }
    QToolBar* navigatorBar() const { return m_navigatorBar; }
    QFontComboBox* fontNameBox() const { return m_fontName; }
    QComboBox* fontSizeBox() const { return m_fontSize; }
    QComboBox* colorBox() const { return m_color; }
    QAction* boldAction() const { return m_bold; }
    QAction* italicAction() const { return m_italic; }
    QAction* underlineAction() const { return m_underline; }
    QAction* bulletsAction() const { return m_bullets; }
    QAction* leftAction() const { return m_left; }
    QAction* centerAction() const { return m_center; }
    QAction* rightAction() const { return m_right; }
    QAction* protectedAction() const { return m_protected; }
    QAction* fontDialogAction() const { return m_fontDialog; }
    QAction* insertAction() const { return m_insert; }
    QAction* deleteAction() const { return m_delete; }
    QAction* editAction() const { return m_editRecord; }
    QAction* postAction() const { return m_post; }
    QAction* cancelAction() const { return m_cancel; }

    // The font dialog opened by a click in the size box; replaceable so that it
    // can be answered without a modal loop.
    using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    void chooseFont();

Q_SIGNALS:
    // A navigator command failed (a record that cannot be posted...). When nothing
    // is connected, the toolbar shows the message itself.
    void navigatorError(const velmora::Error& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBars();
    void applyCaptions();
    void mergeFormat(const QTextCharFormat& format);
    void setAlignment(Qt::Alignment alignment, bool pressed);
    void setBullets(bool on);
    void updateNavigator();
    void runNavigator(const std::function<Status()>& command);
    QString tr2(const QString& spanish) const;
    void attachTo(QWidget* window);

    bool m_embedded = false;
    QPointer<QTextEdit> m_edit;
    QPointer<QWidget> m_hostWindow;
    QPointer<DataSource> m_navigatorSource;
    QMetaObject::Connection m_stateLink;
    QMetaObject::Connection m_dataLink;
    std::function<QString(const QString&)> m_localize;
    FontChooser m_chooseFont;

    QToolBar* m_paragraphBar = nullptr;
    QToolBar* m_fontBar = nullptr;
    QToolBar* m_navigatorBar = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_color = nullptr;
    QAction* m_colorLabel = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QAction* m_bullets = nullptr;
    QAction* m_left = nullptr;
    QAction* m_center = nullptr;
    QAction* m_right = nullptr;
    QAction* m_protected = nullptr;
    QAction* m_fontDialog = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_editRecord = nullptr;
    QAction* m_post = nullptr;
    QAction* m_cancel = nullptr;
};

} // namespace velmora::forms
