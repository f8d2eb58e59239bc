/*
 * Implements grid-cell delegates that pick their editor and display from what they hold, with
 * fallback to the standard delegate. RepositoryDelegate keeps only an item name and asks the
 * shared EditRepository for the item in every method, so an unknown name gives standard behaviour.
 * ComboDelegate and LookupDelegate build editable combo boxes that commit as soon as an entry is
 * activated. In setModelData they store nothing for empty text, store only matching entries, and
 * pass a not-in-list error to refuse for anything else. repositoryDelegateFor decides which
 * columns get a RepositoryDelegate.
 */
#include "forms/ui/repository_delegates.h"

#include "data/localization/shown_text.h"

#include "forms/ui/db_date_edit.h"
#include "forms/ui/lookup_combo_box.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace velmora::forms {

namespace {

// Null when the repository has no item of that name; every caller checks before use.
const RepositoryItem* itemNamed(const QString& name)
{
    return EditRepository::shared().item(name);
}

Error notInList(const QString& typed)
{
    return Error(VTEXT("El valor %1 no está en la lista."), {typed});
}

} // namespace

// ---- RepositoryDelegate

RepositoryDelegate::RepositoryDelegate(const QString& item, QObject* parent) : GridCellDelegate(parent), m_item(item) {}

QString RepositoryDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (const RepositoryItem* it = itemNamed(m_item)) {
        // Only the text before the first newline is shown, so "Calle Mayor\nPiso 2" shows "Calle
        // Mayor"; text without a newline is shown whole.
        if (it->kind == EditorKind::Memo || it->kind == EditorKind::MemoPopup)
            return value.toString().section(QLatin1Char('\n'), 0, 0);
        return formatRepositoryValue(*it, value);
    }
    return QStyledItemDelegate::displayText(value, locale);
}

void RepositoryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    GridCellDelegate::initStyleOption(option, index);
    // Only numeric items override the alignment; all other cells keep the one set by
    // GridCellDelegate.
    if (const RepositoryItem* it = itemNamed(m_item); it && it->numeric())
        option->displayAlignment = it->alignment;
}

QWidget* RepositoryDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const RepositoryItem* it = itemNamed(m_item);
    // A plain line edit: the number's text form is produced in setEditorData and parsed back in
    // setModelData.
    if (it && it->numeric()) {
        auto* e = new QLineEdit(parent);
        e->setAlignment(it->alignment);
        return e;
    }
    if (it && it->kind == EditorKind::Date) {
        auto* e = new QDateEdit(parent);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        // The null date is the minimum, and the special value text is shown when the date equals
        // the minimum, so an empty date appears blank.
        e->setMinimumDate(DBDateEdit::nullDate());
        e->setSpecialValueText(QStringLiteral(" "));
        return e;
    }
    if (it && (it->kind == EditorKind::Memo || it->kind == EditorKind::MemoPopup)) {
        // A memo as wide as the column and taller than the row, without buttons
        // (MemoGetPropertiesForEdit).
        auto* e = new QPlainTextEdit(parent);
        // Four rows tall but at least 80 pixels: a 22-pixel row gives 88, a 15-pixel row gives 80.
        e->setMinimumHeight(qMax(option.rect.height() * 4, 80));
        return e;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void RepositoryDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    const RepositoryItem* it = itemNamed(m_item);
    if (it && it->numeric()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A null or non-numeric value starts the editor empty instead of showing "0".
        static_cast<QLineEdit*>(editor)->setText(v.isNull() || !ok ? QString() : editNumberText(it->number, d));
        return;
    }
    // From here the branch follows the editor's actual type, so editors made by the base class
    // fall through to the base handling.
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // Null or unconvertible values give an invalid date, which is replaced by the null date
        // and so shows blank.
        const QDate d = v.isNull() ? QDate() : v.toDateTime().date();
        date->setDate(d.isValid() ? d : DBDateEdit::nullDate());
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(v.toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RepositoryDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const RepositoryItem* it = itemNamed(m_item);
    if (it && it->numeric()) {
        Result<QVariant> v = parseNumber(it->number, static_cast<QLineEdit*>(editor)->text());
        if (v)
            model->setData(index, *v, Qt::EditRole);
        else  // the cell keeps its value, and the user learns why
            refuse(v.error());
        return;
    }
    if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        const QDate d = date->date();
        // The null date is written back as a null value; any other date becomes midnight of that
        // day, the same date-time form setEditorData reads.
        model->setData(index, d == DBDateEdit::nullDate() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0))),
                       Qt::EditRole);
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        model->setData(index, memo->toPlainText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- ComboDelegate

ComboDelegate::ComboDelegate(const QStringList& entries, QObject* parent)
    : GridCellDelegate(parent), m_entries(entries)
{
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_entries);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Posts at once: choosing an entry ends the edit.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // createEditor is const but commitData is a non-const signal, hence the cast; the view
        // answers commitData by calling setModelData.
        Q_EMIT const_cast<ComboDelegate*>(this)->commitData(combo);
    });
    return combo;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // MatchFixedString compares case-insensitively; text that is not an entry gives index -1, and
    // setEditText still shows the stored text.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    combo->setEditText(text);
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QString typed = combo->currentText();
    if (typed.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    // The entry's own spelling is stored: typing "madrid" against an entry "Madrid" writes
    // "Madrid".
    const int at = combo->findText(typed, Qt::MatchFixedString);
    if (at >= 0)
        model->setData(index, combo->itemText(at), Qt::EditRole);
    else
        refuse(notInList(typed));
}

// ---- LookupDelegate

LookupDelegate::LookupDelegate(recordset::RecordSet* list, const QString& keyField, const QString& listField,
                               QObject* parent)
    : GridCellDelegate(parent), m_list(list), m_keyField(keyField), m_listField(listField)
{
}

QString LookupDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Keys are compared as strings, so a stored 5 matches a list key "5". m_list is a QPointer, so
    // once the list is deleted the raw value is shown.
    if (m_list && !value.isNull())
        for (const LookupEntry& e : lookupEntries(*m_list, m_keyField, m_listField))
            if (e.key.toString() == value.toString())
                return e.text;
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Typing filters the popup to entries containing the text anywhere, not only at the start.
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    if (m_list)
        for (const LookupEntry& e : lookupEntries(*m_list, m_keyField, m_listField))
            combo->addItem(e.text, e.key);
    connect(combo, &QComboBox::activated, this, [this, combo] {
        Q_EMIT const_cast<LookupDelegate*>(this)->commitData(combo);
    });
    return combo;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QVariant key = index.data(Qt::EditRole);
    // A key no row has gives -1, and the raw key is left as the edit text.
    const int at = combo->findData(key);
    combo->setCurrentIndex(at);
    combo->setEditText(at >= 0 ? combo->itemText(at) : key.toString());
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QString typed = combo->currentText();
    if (typed.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    // Only a row of the list: its text, or its key, typed; any other text leaves the
    // cell as it was rather than storing a key no row has.
    int at = combo->findText(typed, Qt::MatchFixedString);
    if (at < 0)
        at = combo->findData(typed);
    if (at >= 0)
        model->setData(index, combo->itemData(at), Qt::EditRole);
    else
        refuse(notInList(typed));
}

QAbstractItemDelegate* repositoryDelegateFor(const GridColumn& column, QObject* parent)
{
    const RepositoryItem* it = itemNamed(column.repositoryItem);
    // Memo and combo items, and names the repository lacks, get no delegate here.
    if (!it || !(it->numeric() || it->kind == EditorKind::Date))
        return nullptr;
    return new RepositoryDelegate(it->name, parent);
}

} // namespace velmora::forms
