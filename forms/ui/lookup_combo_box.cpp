#include "forms/ui/lookup_combo_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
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
        m_completer->popup()->setCurrentIndex(m_model->index(0, 0));
    });
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { (void)choose(index.row()); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { (void)commitText(); });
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

Status DBLookupComboBox::choose(int row)
{
    if (row < 0 || row >= m_entries.size())
        return {};
    const LookupEntry e = m_entries.at(row);
    m_dirty = false;
    hidePopup();
    Status s;
    if (m_link->value() != e.key)
        s = m_link->write(e.key);
    m_edit->setText(e.text);
    showValue();
    return s;
}

Status DBLookupComboBox::commitText()
{
    if (!m_dirty)
        return {};
    m_dirty = false;
    const QString typed = m_edit->text();
    QVariant key;
    if (!typed.isEmpty()) {
        key = typed;  // free text when no row has that text
        if (m_list)
            for (const LookupEntry& e : lookupEntries(*m_list, m_keyField, m_listField))
                if (e.text.compare(typed, Qt::CaseInsensitive) == 0) {
                    key = e.key;
                    break;
                }
    }
    hidePopup();
    Status s;
    const QVariant old = m_link->value();
    if (old.isNull() != key.isNull() || old.toString() != key.toString())
        s = m_link->write(key);
    showValue();
    return s;
}

bool DBLookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_completer->popup() && event->type() == QEvent::Hide) {
        clearFilter();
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
