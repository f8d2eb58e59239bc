/*
 * Turns a focused text editor into a word-by-word spelling check: editorOf wraps a one-line or
 * multi-line editor in three callbacks (read the text, select a range, replace a range), and
 * SpellCheck drives those callbacks while a single SpellDialog, shown again for each unknown word,
 * collects the user's choice. The check walks the text with a moving offset `from`, finding the
 * next unknown word after it, then moving it past whatever ends up at that place. The "skip all"
 * and "change all" memories last for one check only.
 */
#include "app/ui/spell_check_dialog.h"

#include "app/core/main_commands.h"
#include "app/ui/message_box.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/spell_checker.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>

namespace velmora {

namespace {

// A text editor seen through the operations the check needs.
struct EditorText {
    // Returns the whole current text; the offsets given to select and replace are positions in
    // this string.
    std::function<QString()> text;
    std::function<void(int, int)> select;
    std::function<void(int, int, const QString&)> replace;
};

std::optional<EditorText> editorOf(QWidget* control)
{
    // Only editable line edits in Normal echo mode qualify, so password-style fields are never
    // read or changed.
    if (auto* line = qobject_cast<QLineEdit*>(control); line && !line->isReadOnly()
        && line->echoMode() == QLineEdit::Normal) {
        return EditorText{[line] { return line->text(); }, [line](int s, int n) { line->setSelection(s, n); },
                          [line](int s, int n, const QString& w) {
                              // The change is made on a copy of the text, which is then set back
                              // as a whole.
                              QString t = line->text();
                              t.replace(s, n, w);
                              line->setText(t);
                              // setText clears the modified flag, so it is raised again here and
                              // the edit still counts as a user change.
                              line->setModified(true);
                          }};
    }
    // Generic lambda shared by QTextEdit and QPlainTextEdit, which both offer toPlainText,
    // textCursor and setTextCursor.
    auto viaCursor = [](auto* edit) {
        return EditorText{[edit] { return edit->toPlainText(); },
                          [edit](int s, int n) {
                              QTextCursor c = edit->textCursor();
                              c.setPosition(s);
                              // Moving to s + n with KeepAnchor selects the n characters from s;
                              // insertText below then overwrites exactly that selection.
                              c.setPosition(s + n, QTextCursor::KeepAnchor);
                              edit->setTextCursor(c);
                          },
                          [edit](int s, int n, const QString& w) {
                              QTextCursor c = edit->textCursor();
                              c.setPosition(s);
                              c.setPosition(s + n, QTextCursor::KeepAnchor);
                              c.insertText(w);
                          }};
    };
    if (auto* rich = qobject_cast<QTextEdit*>(control); rich && !rich->isReadOnly())
        return viaCursor(rich);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control); plain && !plain->isReadOnly())
        return viaCursor(plain);
    return std::nullopt;
}

class SpellDialog : public QDialog {
public:
    // Codes start at 10 so that none of them can be confused with QDialog::Rejected (0) or
    // Accepted (1), which exec() can also return.
    enum Choice { Skip = 10, SkipAll, Add, Change, ChangeAll };

    SpellDialog(DataModuleMain& dm, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("FormOrtografia"));
        setWindowTitle(dm.qLocalize(VTEXT("Ortografía")));
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(dm.qLocalize(VTEXT("No está en el diccionario:")), this), 0, 0);
        m_word = new QLineEdit(this);
        m_word->setReadOnly(true);
        grid->addWidget(m_word, 1, 0);
        grid->addWidget(new QLabel(dm.qLocalize(VTEXT("Cambiar por:")), this), 2, 0);
        m_change = new QLineEdit(this);
        grid->addWidget(m_change, 3, 0);
        grid->addWidget(new QLabel(dm.qLocalize(VTEXT("Sugerencias:")), this), 4, 0);
        m_suggestions = new QListWidget(this);
        grid->addWidget(m_suggestions, 5, 0, 3, 1);
        // The buttons fill column 1 downward from row 1, beside the word, change and suggestion
        // fields.
        int row = 1;
        auto button = [&](const QString& text, int code) {
            auto* b = new QPushButton(dm.qLocalize(text), this);
            grid->addWidget(b, row++, 1);
            // Each button closes the dialog, and exec() returns the button's code.
            connect(b, &QPushButton::clicked, this, [this, code] { done(code); });
            return b;
        };
        button(VTEXT("Omitir"), Skip);
        button(VTEXT("Omitir todas"), SkipAll);
        button(VTEXT("Añadir al diccionario"), Add);
        // Change is the default button, so pressing Enter applies the text in the change field.
        button(VTEXT("Cambiar"), Change)->setDefault(true);
        button(VTEXT("Cambiar todas"), ChangeAll);
        button(VTEXT("Cancelar"), QDialog::Rejected);
        // Picking a suggestion copies it into the change field, where it can still be edited.
        connect(m_suggestions, &QListWidget::currentTextChanged, m_change, &QLineEdit::setText);
        connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this] { done(Change); });
    }

    int ask(const QString& word, const QStringList& suggestions)
    {
        m_word->setText(word);
        m_suggestions->clear();
        m_suggestions->addItems(suggestions);
        // Uses the first suggestion, or the word itself when there are none; in that case Change
        // puts back the same word.
        m_change->setText(suggestions.value(0, word));
        if (!suggestions.isEmpty())
            m_suggestions->setCurrentRow(0);
        m_change->setFocus();
        return exec();
    }
    QString replacement() const { return m_change->text(); }

private:
    QLineEdit* m_word;
    QLineEdit* m_change;
    QListWidget* m_suggestions;
};

} // namespace

void SpellCheck(DataModuleMain& dm, SpellChecker& checker, QWidget* control)
{
    std::optional<EditorText> editor = editorOf(control);
    if (!editor)
        return;
    // Blocks until the dictionaries have finished loading, so a check started early still sees
    // them.
    checker.waitUntilLoaded();
    if (!checker.isLoaded()) {
        showInformation(dm, control->window(), VTEXT("No hay diccionarios cargados."));
        return;
    }
    SpellDialog dialog(dm, control->window());
    QSet<QString> skipped;
    QHash<QString, QString> changeAll;
    // A word counts as known when it was skipped with "skip all" or marked "change all" during
    // this check, or when the dictionaries accept it.
    auto known = [&](const QString& w) { return skipped.contains(w) || changeAll.contains(w) || checker.check(w); };
    int from = 0;
    for (;;) {
        // The text is read again on every pass because each replacement shifts the offsets of
        // everything after it.
        QString text = editor->text();
        // Words marked "change all" are changed as they are met.
        auto found = nextMisspelled(text, from, [&](const QString& w) { return !changeAll.contains(w) && known(w); });
        if (!found)
            break;
        const auto [start, length] = *found;
        const QString word = text.mid(start, length);
        if (auto it = changeAll.constFind(word); it != changeAll.constEnd()) {
            editor->replace(start, length, *it);
            // Resumes after the replacement: "teh" at 5 changed to "there" gives from = 10, so the
            // new word is not checked again.
            from = start + int(it->size());
            continue;
        }
        editor->select(start, length);
        const int choice = dialog.ask(word, checker.suggest(word));
        // Cancel or closing the dialog stops at once, without the closing notice.
        if (choice == QDialog::Rejected)
            return;
        switch (choice) {
        // Skip all remembers the word for this check, then skips it like Skip.
        case SpellDialog::SkipAll: skipped.insert(word); [[fallthrough]];
        case SpellDialog::Skip: from = start + length; break;
        case SpellDialog::Add:
            checker.addToUserDictionary(word);
            from = start + length;
            break;
        // Change all records the replacement for later occurrences, then changes this one like
        // Change.
        case SpellDialog::ChangeAll: changeAll.insert(word, dialog.replacement()); [[fallthrough]];
        case SpellDialog::Change:
            editor->replace(start, length, dialog.replacement());
            // For example, "teh" at 5 changed to "the" gives from = 8.
            from = start + int(dialog.replacement().size());
            break;
        // Any other result ends the check without the closing notice.
        default: return;
        }
    }
    // Reached only when no unknown word remains after `from`.
    showInformation(dm, control->window(), VTEXT("La revisión ortográfica ha terminado."));
}

} // namespace velmora
