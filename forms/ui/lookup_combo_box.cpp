#include "forms/ui/lookup_combo_box.h"

#include "data/localization/shown_text.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

namespace velmora::forms {

QList<LookupEntry> lookupEntries(const recordset::RecordSet& list, const QString& keyField,
                                 const QString& listField, const QString& filter)
{
    QList<LookupEntry> out;
    if (!list.active())
        return out;
    std::unique_ptr<recordset::RecordSet> cursor = list.cloneCursor();
    recordset::Field* key = cursor->findField(keyField);
    recordset::Field* text = cursor->findField(listField);
    if (!key)
        return out;
    if (!text)
        text = key;
    if (!cursor->first())
        return out;
    while (!cursor->eof()) {
        const QString shown = text->asString();
        if (filter.isEmpty() || shown.contains(filter, Qt::CaseInsensitive))
            out.append({key->value(), shown});
        if (!cursor->next())
            break;
    }
    return out;
}

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QWidget(parent), m_link(new FieldDataLink(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    setFocusProxy(m_edit);

    m_model = new QStandardItemModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setWidget(m_edit);
    // The list is filtered here (contains, not starts with); the completer only shows it.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->popup()->installEventFilter(this);
    m_edit->installEventFilter(this);

    connect(m_link, &FieldDataLink::refresh, this, &DBLookupComboBox::showValue);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (popupVisible())
            hidePopup();
        else
            showPopup();
    });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_dirty = true;
        m_filter = text;
        reloadEntries();
        if (m_entries.isEmpty()) {
            hidePopup();
            return;
        }
        m_completer->complete();
        m_completer->popup()->setMinimumHeight(qMin(200, m_completer->popup()->sizeHintForRow(0) * 12));
        // The popup shows the completer's own model: its index, not the source's.
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    });
    // A click on a row. The index is the completer's; the row carries its own key, so
    // nothing depends on how the list was filtered when the click arrived.
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { (void)writeKey(index.data(Qt::UserRole)); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!popupVisible())
            (void)commitText();
    });
}

void DBLookupComboBox::bind(DataSource* source, const QString& field)
{
    m_link->setFieldName(field);
    m_link->setDataSource(source);
    showValue();
}

void DBLookupComboBox::setListSource(recordset::RecordSet* list, const QString& keyField, const QString& listField)
{
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    reloadEntries();
    showValue();
}

QString DBLookupComboBox::text() const
{
    return m_edit->text();
}

QString DBLookupComboBox::textForKey(const QVariant& key) const
{
    if (key.isNull() || !key.isValid())
        return {};
    if (m_list)
        for (const LookupEntry& e : lookupEntries(*m_list, m_keyField, m_listField))
            if (e.key == key || e.key.toString() == key.toString())
                return e.text;
    return key.toString();
}

void DBLookupComboBox::showValue()
{
    if (m_dirty)
        return;
    const QString text = textForKey(m_link->value());
    if (text != m_edit->text())
        m_edit->setText(text);
}

void DBLookupComboBox::reloadEntries()
{
    m_entries = m_list ? lookupEntries(*m_list, m_keyField, m_listField, m_filter) : QList<LookupEntry>();
    m_model->clear();
    for (const LookupEntry& e : std::as_const(m_entries)) {
        auto* item = new QStandardItem(e.text);
        item->setEditable(false);
        item->setData(e.key, Qt::UserRole);
        m_model->appendRow(item);
    }
}

void DBLookupComboBox::clearFilter()
{
    if (m_filter.isEmpty())
        return;
    m_filter.clear();
    reloadEntries();
}

void DBLookupComboBox::typeText(const QString& text)
{
    m_edit->setText(text);
    Q_EMIT m_edit->textEdited(text);
}

void DBLookupComboBox::showPopup()
{
    if (m_initPopup)
        m_initPopup();
    m_filter.clear();
    reloadEntries();
    m_completer->complete(m_edit->rect());
    m_completer->popup()->setMinimumHeight(200);
    m_completer->popup()->setMinimumWidth(qMax(width(), 200));
    // The stored entry highlighted, so that Enter keeps it.
    const QVariant key = m_link->value();
    for (int row = 0; row < m_entries.size(); ++row)
        if (!key.isNull() && m_entries[row].key.toString() == key.toString()) {
            m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(row, 0));
            break;
        }
}

void DBLookupComboBox::hidePopup()
{
    m_completer->popup()->hide();
}

bool DBLookupComboBox::popupVisible() const
{
    return m_completer->popup()->isVisible();
}

QStringList DBLookupComboBox::shownEntries() const
{
    QStringList out;
    for (const LookupEntry& e : m_entries)
        out << e.text;
    return out;
}

int DBLookupComboBox::highlightedRow() const
{
    if (!popupVisible())
        return -1;
    // Unfiltered completion: the completer's rows are the list's rows.
    const QModelIndex current = m_completer->popup()->currentIndex();
    return current.isValid() && current.row() < m_entries.size() ? current.row() : -1;
}

Status DBLookupComboBox::choose(int row)
{
    if (row < 0 || row >= m_entries.size())
        return {};
    const LookupEntry e = m_entries.at(row);
    hidePopup();
    return writeKey(e.key);
}

Status DBLookupComboBox::writeKey(const QVariant& key)
{
    m_dirty = false;
    Status s;
    const QVariant old = m_link->value();
    if (old.isNull() != key.isNull() || old.toString() != key.toString())
        s = m_link->write(key);  // a refusal is reported by the link
    showValue();
    return s;
}

Status DBLookupComboBox::commitText()
{
    if (!m_dirty)
        return {};
    const QString typed = m_edit->text().trimmed();
    hidePopup();
    if (typed.isEmpty())
        return writeKey(QVariant());
    // The stored value shown unchanged, even one the list lacks (earlier data).
    if (typed == textForKey(m_link->value()).trimmed()) {
        m_dirty = false;
        showValue();
        return {};
    }
    const QList<LookupEntry> all =
        m_list ? lookupEntries(*m_list, m_keyField, m_listField) : QList<LookupEntry>();
    for (const LookupEntry& e : all)
        if (e.text.trimmed().compare(typed, Qt::CaseInsensitive) == 0)
            return writeKey(e.key);
    for (const LookupEntry& e : all)
        if (e.key.toString() == typed)
            return writeKey(e.key);
    // Only an entry of the list: the field keeps its value and the user is told.
    m_dirty = false;
    showValue();
    const Error refused(VTEXT("«%2» no está en la lista de %1."), {m_link->fieldName(), typed});
    Q_EMIT m_link->writeFailed(refused);
    return refused;
}

bool DBLookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_completer->popup() && event->type() == QEvent::Hide) {
        // Later: the completer hides its popup before it reports the row it completes,
        // and rebuilding the list now would leave it a stale index.
        QTimer::singleShot(0, this, [this] {
            if (!popupVisible())
                clearFilter();
        });
    } else if ((watched == m_completer->popup() || watched == m_edit) && event->type() == QEvent::ShortcutOverride
               && popupVisible()) {
        // The keys that answer the drop-down are its own while it is open: Esc must not
        // close the window, nor Enter press its default button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            event->accept();
            return true;
        }
    } else if (watched == m_completer->popup() && event->type() == QEvent::KeyPress) {
        // Enter and Tab take the highlighted row, before the completer or the line edit
        // (whose Enter would read the typed text) see the key; Esc drops what was typed.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            m_dirty = false;
            hidePopup();
            showValue();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            const int row = highlightedRow();
            if (row >= 0)
                (void)choose(row);
            else
                (void)commitText();
            // Tab goes on to move the focus; Enter ends here (it must not close the window).
            return key != Qt::Key_Tab;
        }
    } else if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut && !popupVisible()) {
            (void)commitText();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (m_clearWithDelete && key->key() == Qt::Key_Delete && m_edit->selectedText() == m_edit->text()) {
                m_edit->clear();
                m_dirty = true;
                (void)commitText();
                return true;
            }
            if (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) {
                showPopup();
                return true;
            }
            if (key->key() == Qt::Key_Tab)
                (void)commitText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::forms
