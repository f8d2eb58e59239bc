#include "mail/ui/address_field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

namespace velmora::mail::ui {

AddressField::AddressField(QComboBox* combo) : QObject(combo), m_combo(combo)
{
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The combo's own completer completes inline while typing: a recipient the user
    // did not choose. It is replaced by a popup that works on the last entry only.
    m_combo->setCompleter(nullptr);
    m_model = new QStringListModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(m_combo->lineEdit());
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &AddressField::offer);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &AddressField::choose);
}

void AddressField::setEntries(const QStringList& entries)
{
    // Filling the list would make its first entry the field's text: the recipient the
    // caller gave must stay.
    const QString text = m_combo->currentText();
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    m_combo->addItems(entries);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(text);
    m_model->setStringList(entries);
}

void AddressField::offer(const QString& text)
{
    const QString last = text.mid(text.lastIndexOf(QLatin1Char(';')) + 1).trimmed();
    if (last.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(last);
    m_completer->complete();
}

void AddressField::choose(const QString& entry)
{
    const QString text = m_combo->currentText();
    const qsizetype cut = text.lastIndexOf(QLatin1Char(';'));
    const QString kept = cut < 0 ? QString() : text.left(cut + 1);
    m_combo->setEditText(kept.isEmpty() ? entry : kept + QLatin1Char(' ') + entry);
}

} // namespace velmora::mail::ui
