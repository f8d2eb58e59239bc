#pragma once
// The descriptors of the master data lists: table, key column(s), noun, first key of
// an empty table, the main-window action that opens the list, captions, editor class,
// the shared lookup query reopened after changes, and the grid columns the list is
// designed with (the others come from the field catalogue and may be shown by the user).

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::forms {

// How a designed column shows its value.
enum class ColumnStyle { Text, Percent, Money, MoneyTotal, CheckBox, RichText, Lookup, Date };

struct DesignedColumn {
    QString field;
    QString caption;  // empty: the field name
    ColumnStyle style = ColumnStyle::Text;
    bool hidden = false;
    bool sortedDescending = false;
    // Lookup columns: the shared query, its key and the column shown.
    QString lookupQuery;
    QString lookupKey;
    QString lookupResult;
};

struct MasterListDescriptor {
    QString className;          // "TQDBFormListClientes"
    QString table;              // sTabla
    QString key;                // sClave
    QString key2;               // sClave2
    QString noun;               // sElemento before translation
    QString firstId;            // sFirstID
    QString action;             // sActionNameCaller
    QString windowCaption;
    QString headerCaption;
    QString editorClass;
    QString sharedQuery;        // data module query name, empty for none
    bool copyHidden = false;
    QList<DesignedColumn> columns;

    // "SELECT * FROM " + table, for both the list and the edit query.
    QString listSql() const { return QStringLiteral("SELECT * FROM ") + table; }
    // The grid's key columns: "key" or "key;key2".
    QString gridKeys() const { return key2.isEmpty() ? key : key + QLatin1Char(';') + key2; }
};

// The six master lists, in the order the main window lists them.
const QList<MasterListDescriptor>& masterListDescriptors();
// The descriptor of `className`, or null.
const MasterListDescriptor* findMasterList(const QString& className);

} // namespace velmora::forms
