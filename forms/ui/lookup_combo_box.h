#pragma once
// The data-aware lookup combo (qLookupComboBox): the field holds a key, the control shows
// the text of that key's row in a list record set (a query, or the in-memory cache of an
// XML lookup). The drop-down has no header. Typing filters the list: the rows whose list
// column contains the typed text, without regard to case, the first of them highlighted;
// closing the drop-down clears the filter.
//
// The field only ever receives the key of a row of the list, or nothing: Enter or Tab
// with the drop-down open writes the highlighted row's key, a click the clicked row's;
// leaving the control (or Enter with the drop-down closed) writes the key of the row
// whose text (or key) is the typed text, clears the field for an empty text, and for
// any other text keeps the stored value and reports the refusal (writeFailed). Esc with
// the drop-down open drops what was typed; the window around never sees that Esc.

#include "data/recordset/record_set.h"
#include "forms/ui/db_field_link.h"
#include "forms/ui/pending_edit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QToolButton;

namespace velmora::forms {

// The rows a lookup list offers: key and text of every row whose list column contains
// `filter` without regard to case (every row for an empty filter), in list order. Read
// through a second cursor, so a shared list (QueryClientes) neither moves nor gets
// filtered for its other users.
struct LookupEntry {
    QVariant key;
    QString text;
};
QList<LookupEntry> lookupEntries(const recordset::RecordSet& list, const QString& keyField,
                                 const QString& listField, const QString& filter = {});

class DBLookupComboBox : public QWidget, public PendingEdit {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldDataLink* dataLink() const { return m_link; }

    // The list is not owned. Key and list fields name its columns.
    void setListSource(recordset::RecordSet* list, const QString& keyField, const QString& listField);
    recordset::RecordSet* listSource() const { return m_list; }
    QString keyField() const { return m_keyField; }
    QString listField() const { return m_listField; }

    // Run every time the drop-down is about to open (qLookupInitPopup: an XML lookup
    // re-reads its per-record query into the cache here).
    void setInitPopup(std::function<void()> handler) { m_initPopup = std::move(handler); }
    // The key a Delete press clears the value with (XML lookups clear with Delete).
    void setClearWithDelete(bool on) { m_clearWithDelete = on; }

    // The text shown, and what the user does with the control.
    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    void typeText(const QString& text);  // as if typed: filters and drops the list down
    void showPopup();
    void hidePopup();
    bool popupVisible() const;
    // The texts the drop-down offers now (after the filter).
    QStringList shownEntries() const;
    // The drop-down row highlighted now (the one Enter takes), -1 for none.
    int highlightedRow() const;
    // Chooses the drop-down row `row` (writes its key).
    Status choose(int row);
    // Accepts the typed text (leaving the control, Enter, Tab).
    Status commitText();
    Status commitPending() override { return commitText(); }

    // The text a key shows: the list column of its row; the key itself when no row has it.
    QString textForKey(const QVariant& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValue();
    void reloadEntries();
    void clearFilter();
    Status writeKey(const QVariant& key);
    QList<LookupEntry> m_entries;
    QString m_filter;

    FieldDataLink* m_link;
    QLineEdit* m_edit;
    QToolButton* m_button;
    QCompleter* m_completer;
    QStandardItemModel* m_model;
    QPointer<recordset::RecordSet> m_list;
    QString m_keyField;
    QString m_listField;
    std::function<void()> m_initPopup;
    bool m_clearWithDelete = false;
    bool m_dirty = false;
};

} // namespace velmora::forms
