#pragma once
// The record sets as scripts see them: TDataSet, TCustomClientDataSet and
// TClientDataSet over recordset::RecordSet, TADOQuery over recordset::Query, TField
// over recordset::Field, and the query's parameters (TParameters / TParameter).
//
// A script object never owns a record set that the program gave it: it follows it
// through a QPointer, so a window or a connection that goes away leaves a script
// error ("the record set no longer exists"), never a dangling pointer. Record sets
// a script creates itself (TClientDataSet.Create, TADOQuery.Create) are owned by
// their script object and die with it or with Free; a query also dies with the
// connection it was made on (ScriptServices::connectionScope), after which using
// it is a script error.
//
// Errors of the record set (a missing field, a failed conversion, a refused post)
// become script exceptions with the record set's own message: EDatabaseError, or
// EConvertError for conversions.

#include "data/recordset/query.h"
#include "data/recordset/record_set.h"
#include "data/result.h"
#include "script/classes.h"
#include "script/errors.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {
class Database;
}

namespace velmora::script {

class Environment;

struct DataSetObject : ComponentObject {
    QPointer<recordset::RecordSet> set;
    bool ownsSet = false; // made by the script: deleted with this object
    // Writes the change log back (the window's provider, a query's update table).
    std::function<Status()> applyUpdates;
    // Called before every use (the configuration view brings itself up to date).
    std::function<void()> beforeUse;

    // Field objects handed out, by the name as the script wrote it and by index.
    QHash<QString, Value> fieldsByName;
    std::vector<Value> fieldsByIndex;

    // Queries: SQL as a TStrings, kept in step with the query's text lazily (when
    // the script reads SQL, and before it opens, runs or asks for parameters).
    Value sqlStrings;
    QString sqlListText; // the list's text at the last sync
    QString sqlQueryText; // the query's text at the last sync

    // An exception of a script handler of an After-event, raised again when the
    // record set operation that fired it returns to the script.
    std::optional<ScriptException> pendingError;
    QSet<QString> installedEvents; // lower-case names of the handlers set in the record set

    using ComponentObject::ComponentObject;
    ~DataSetObject() override;
    void release() override;

    // The record set, or a script error when it is gone or was freed.
    recordset::RecordSet& recordSet();
    recordset::Query* query(); // null when the record set is not a query
    // Points this object at another record set (a reopened connection's query).
    void rebind(recordset::RecordSet* rs);
    void syncSql();
};

struct FieldObject : ObjectBase {
    QPointer<recordset::RecordSet> set;
    recordset::Field* field = nullptr;
    int index = -1;
    QString name;
    using ObjectBase::ObjectBase;
    // The field, found again by name when the record set was reopened.
    recordset::Field& get();
};

// Registers the classes, the TDataSetState constants (dsInactive, dsBrowse, dsEdit,
// dsInsert), the TLocateOptions (loCaseInsensitive, loPartialKey) and the field
// types (ftString...) used by FieldDefs.Add. `database` gives the connection of the
// queries a script creates (TADOQuery.Create); null when there is none.
void registerDataSetClasses(Environment& env, std::function<Database*()> database = {});

// A script object for a record set of the program, of class `className` (a
// registered descendant of TDataSet; "TADOQuery" for a Query, "TClientDataSet"
// otherwise when empty).
Value wrapRecordSet(Environment& env, recordset::RecordSet* rs, const QString& className = {});
DataSetObject* dataSetObject(const Value& v); // null when v is not a live dataset object

// QVariant <-> script value, as fields and parameters exchange them.
Value fromVariant(const QVariant& v);
QVariant toVariant(const Value& v);

// The script exception for a core error (class EDatabaseError unless given).
[[noreturn]] void raiseError(const Error& e, const QString& className = QStringLiteral("EDatabaseError"));

} // namespace velmora::script
