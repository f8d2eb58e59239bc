#pragma once
// The To, CC and BCC fields of the compose window: editable drop-downs over the
// address book. Picking from the drop-down replaces the field's text; typing offers
// the entries that contain the text after the last ";" and a chosen one replaces only
// that part, so several recipients can be written one after another. Nothing is ever
// completed without the user choosing it.

#include <QObject>
#include <QStringList>

class QComboBox;
class QCompleter;
class QStringListModel;

namespace velmora::mail::ui {

class AddressField : public QObject {
    Q_OBJECT
public:
    explicit AddressField(QComboBox* combo);

    // The entries offered; the text the field holds stays as it is.
    void setEntries(const QStringList& entries);
    QCompleter* completer() const { return m_completer; }
    QComboBox* combo() const { return m_combo; }

private:
    void offer(const QString& text);
    void choose(const QString& entry);

    QComboBox* m_combo = nullptr;
    QStringListModel* m_model = nullptr;
    QCompleter* m_completer = nullptr;
};

} // namespace velmora::mail::ui
