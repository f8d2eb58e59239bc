// TDataSet and its descendants, TField, TFields, TFieldDefs, and the parameters of
// a query, over the program's record sets.

#include "script/dataset_classes.h"

#include "data/localization/shown_text.h"
#include "data/recordset/value_conversion.h"
#include "script/classes.h"
#include "script/convert.h"
#include "script/datetime.h"
#include "script/environment.h"
#include "script/errors.h"
#include "script/nodes.h"
#include "script/qscript.h"
#include "script/runtime.h"

#include <QDateTime>

namespace velmora::script {

using recordset::DataSetState;
using recordset::Field;
using recordset::FieldKind;
using recordset::Query;
using recordset::RecordSet;

// ---- errors and values ----

void raiseError(const Error& e, const QString& className)
{
    // When no localize service is set, the error's own message is used; otherwise each piece of
    // text in the message is passed through localize with an empty second argument before the
    // exception of className is raised.
    const auto& localize = scriptServices().localize;
    const QString text = localize ? e.message([&](const QString& t) { return localize(t, QString()); }) : e.message();
    raise(className, text);
}

namespace {

// Turns a failed Status into a script exception of className, EDatabaseError unless the caller
// names another class; a successful status does nothing.
void check(const Status& s, const QString& className = QStringLiteral("EDatabaseError"))
{
    if (!s.ok())
        raiseError(s.error(), className);
}

// Unwraps a Result for a script property or method, raising its error as className (EConvertError
// by default) when the result failed.
template <class T>
T value(Result<T> r, const QString& className = QStringLiteral("EConvertError"))
{
    if (!r.ok())
        raiseError(r.error(), className);
    // The result is moved out, so r is not used after this line.
    return std::move(r).value();
}

} // namespace

// Maps a record-set value to a script value: an invalid or null QVariant becomes script null,
// every integer width becomes a 64-bit integer, and both float widths become a real.
Value fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Value::null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Value::boolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return Value::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return Value::real(v.toDouble());
    case QMetaType::QDateTime: return Value::date(fromQDateTime(v.toDateTime()));
    case QMetaType::QDate: return Value::date(fromQDateTime(v.toDate().startOfDay()));
    // A time alone is placed on one fixed date, so only its time of day carries into the date
    // value.
    case QMetaType::QTime: return Value::date(fromQDateTime(QDateTime(QDate(1899, 12, 30), v.toTime())));
    // Byte arrays are read as Latin-1 text, one character per byte.
    case QMetaType::QByteArray: return Value::string(QString::fromLatin1(v.toByteArray()));
    // Any other variant type becomes its QVariant text.
    default: return Value::string(v.toString());
    }
}

// The value is dereferenced first, so a reference converts the value it points to rather than
// itself.
QVariant toVariant(const Value& value)
{
    const Value& v = value.deref();
    switch (v.t) {
    case VT::Unassigned:
    // Unassigned and Null both become an invalid QVariant.
    case VT::Null: return QVariant();
    case VT::Bool: return QVariant(v.b);
    case VT::Int: return QVariant(qlonglong(v.i));
    case VT::Double: return QVariant(v.d);
    // Currency keeps its raw integer in i and is handed to the record set as a double.
    case VT::Currency: return QVariant(currencyToDouble(v.i));
    case VT::Date: return QVariant(toQDateTime(v.d));
    // A Char holds its UTF-16 code in i and becomes a one-character string.
    case VT::Char: return QVariant(QString(QChar(char16_t(v.i))));
    case VT::String: return QVariant(v.str());
    // Arrays, objects and other kinds have no field form and raise EVariantTypeCastError naming
    // the value's kind.
    default: raise(QStringLiteral("EVariantTypeCastError"), QStringLiteral("Could not convert variant of type (%1) into a field value").arg(kindName(v)));
    }
}

// ---- objects ----

namespace {

// The record set events a script can handle, as the component's properties.
struct EventSlot {
    // The script property name; lowercased, it is also the key in installedEvents and events.
    const char* name;
    // Set only for events that may cancel the operation: the handler installed in this slot
    // returns a Status.
    recordset::DataSetEvents::Before recordset::DataSetEvents::*before;
    // Set only for notification events: the handler installed in this slot returns nothing. Each
    // row of kEvents sets exactly one of the two pointers.
    recordset::DataSetEvents::After recordset::DataSetEvents::*after;
};
// One row per event property registered on TDataSet.
const EventSlot kEvents[] = {
    {"BeforeInsert", &recordset::DataSetEvents::beforeInsert, nullptr},
    {"BeforeEdit", &recordset::DataSetEvents::beforeEdit, nullptr},
    {"BeforePost", &recordset::DataSetEvents::beforePost, nullptr},
    {"BeforeDelete", &recordset::DataSetEvents::beforeDelete, nullptr},
    {"BeforeScroll", &recordset::DataSetEvents::beforeScroll, nullptr},
    {"OnNewRecord", nullptr, &recordset::DataSetEvents::onNewRecord},
    {"AfterOpen", nullptr, &recordset::DataSetEvents::afterOpen},
    {"AfterClose", nullptr, &recordset::DataSetEvents::afterClose},
    {"AfterInsert", nullptr, &recordset::DataSetEvents::afterInsert},
    {"AfterEdit", nullptr, &recordset::DataSetEvents::afterEdit},
    {"AfterPost", nullptr, &recordset::DataSetEvents::afterPost},
    {"AfterCancel", nullptr, &recordset::DataSetEvents::afterCancel},
    {"AfterDelete", nullptr, &recordset::DataSetEvents::afterDelete},
    {"AfterScroll", nullptr, &recordset::DataSetEvents::afterScroll},
};

// Picks the slot by whichever member pointer the row sets; this relies on each row setting exactly
// one.
void clearEvent(RecordSet& rs, const EventSlot& e)
{
    if (e.before)
        rs.events().*e.before = nullptr;
    else
        rs.events().*e.after = nullptr;
}

} // namespace

// Only slots this object filled are cleared, so handlers others put on the same record set stay in
// place. set is checked before each use because the record set can already be gone.
DataSetObject::~DataSetObject()
{
    // Handlers installed by this object call it: they go with it.
    if (set)
        for (const EventSlot& e : kEvents)
            if (installedEvents.contains(QString::fromLatin1(e.name).toLower()))
                clearEvent(*set, e);
    // The record set is deleted only when this object created it, as the Create constructors do.
    if (ownsSet && set)
        delete set.data();
}

// Unhooks this object's handlers and drops the cached fields, the SQL list and both callbacks.
// After it, recordSet() raises unless beforeUse is set again.
void DataSetObject::release()
{
    if (set)
        for (const EventSlot& e : kEvents)
            if (installedEvents.contains(QString::fromLatin1(e.name).toLower()))
                clearEvent(*set, e);
    installedEvents.clear();
    events.clear();
    fieldsByName.clear();
    fieldsByIndex.clear();
    sqlStrings = Value();
    beforeUse = nullptr;
    applyUpdates = nullptr;
    // The owned record set is deleted before set is cleared, and ownership is reset so a later
    // release or the destructor deletes nothing twice.
    if (ownsSet && set)
        delete set.data();
    ownsSet = false;
    set = nullptr;
    ComponentObject::release();
}

// Every access from a script goes through here. beforeUse runs first on each call, so it can bind
// or refresh set before the null check.
RecordSet& DataSetObject::recordSet()
{
    if (beforeUse)
        beforeUse();
    // A record set that has been deleted or never bound raises EDatabaseError naming this object.
    if (!set)
        raise(QStringLiteral("EDatabaseError"), QStringLiteral("%1: the record set no longer exists").arg(name));
    return *set;
}

// Null when the record set is gone or is not a Query; unlike recordSet(), it does not run
// beforeUse.
Query* DataSetObject::query() { return qobject_cast<Query*>(set.data()); }

// Points this object at another record set. Handlers are removed from the old set only when it
// really changes, and all bookkeeping is reset either way.
void DataSetObject::rebind(RecordSet* rs)
{
    if (set && set != rs)
        for (const EventSlot& e : kEvents)
            if (installedEvents.contains(QString::fromLatin1(e.name).toLower()))
                clearEvent(*set, e);
    installedEvents.clear();
    events.clear();
    set = rs;
    // Cached field objects refer to fields of the old set, so they are dropped.
    fieldsByName.clear();
    fieldsByIndex.clear();
    sqlListText.clear();
    sqlQueryText.clear();
    // With the SQL list already handed out, the same list object is kept for scripts that hold it.
    // Its lines and sqlListText are both emptied, so syncSql takes its second branch, and this
    // marker is meant not to match the new query's text, so the list is refilled from the query.
    if (sqlStrings.h) {
        // The list shows the new query's text at the next read.
        static_cast<StringListObject*>(sqlStrings.as<ObjectBase>())->items.clear();
        sqlQueryText = QStringLiteral("\x01");
    }
}

// Keeps the script's SQL string list and the query's text in step, in both directions. A change
// made through the list since the last sync wins: for example, after SQL.Add the list text differs
// from sqlListText, so the query receives it. Otherwise, when the query's text changed elsewhere,
// the list is refilled from it. With neither changed, nothing happens.
void DataSetObject::syncSql()
{
    Query* q = query();
    // Nothing to sync for non-queries or before a script has first read SQL.
    if (!q || !sqlStrings.h)
        return;
    auto* list = static_cast<StringListObject*>(sqlStrings.as<ObjectBase>());
    const QString text = list->text();
    if (text != sqlListText) {
        q->setSql(text);
        sqlListText = text;
        // The query's text is read back after setSql, so the next comparison is against what the
        // query actually holds.
        sqlQueryText = q->sql();
    } else if (q->sql() != sqlQueryText) {
        list->setText(q->sql());
        sqlListText = list->text();
        sqlQueryText = q->sql();
    }
}

// The cached pointer counts only while the field at the stored index is still that same object and
// still has the stored name. Otherwise the field is looked up again by name and the index
// refreshed, so a field object survives reordered or rebuilt fields that keep its name.
Field& FieldObject::get()
{
    if (!set)
        raise(QStringLiteral("EDatabaseError"), QStringLiteral("%1: the record set no longer exists").arg(name));
    if (set->field(index) != field || field->fieldName() != name) {
        field = set->findField(name);
        // When the name is gone, the error text comes from the record set's own fieldByName.
        if (!field)
            raiseError(set->fieldByName(name).error());
        index = field->index();
    }
    return *field;
}

// Null for anything that is not a live data set object: a non-object, a nil object, an object of
// another class, or one already freed.
DataSetObject* dataSetObject(const Value& v)
{
    const Value& d = v.deref();
    if (d.t != VT::Object || !d.h)
        return nullptr;
    auto* o = dynamic_cast<DataSetObject*>(d.as<ObjectBase>());
    return o && !o->freed ? o : nullptr;
}

namespace {

// Class pointers used by the registration lambdas. Each lambda captures a copy of this struct, so
// it sees only the members filled in before its registration function ran; registerDataSetClasses
// fills them in that order.
struct Classes {
    const ClassInfo* field = nullptr;
    const ClassInfo* fields = nullptr;
    const ClassInfo* fieldDefs = nullptr;
    const ClassInfo* parameters = nullptr;
    const ClassInfo* parameter = nullptr;
    const ClassInfo* strings = nullptr;
};

// Holds a counted reference to its data set object, so it outlives nothing.
struct DataSetPart : ObjectBase {
    // A counted reference to the data set object; empty once released.
    Value owner;
    QString name; // parameters: the parameter's name
    using ObjectBase::ObjectBase;
    // Unchecked; callers go through PART, which checks that the owner is present and not freed.
    DataSetObject* ds() const { return static_cast<DataSetObject*>(owner.as<ObjectBase>()); }
    // Dropping the reference lets the data set object go when nothing else holds it.
    void release() override { owner = Value(); }
};

// DS and FO are unchecked casts; they rely on each lambda being registered only on the class whose
// objects it receives.
DataSetObject* DS(ObjectBase* o) { return static_cast<DataSetObject*>(o); }
FieldObject* FO(ObjectBase* o) { return static_cast<FieldObject*>(o); }
// Unlike DS and FO, this checks the owner. A part whose data set was released or freed raises
// EAccessViolation instead of reaching a dead object.
DataSetPart* PART(ObjectBase* o)
{
    auto* p = static_cast<DataSetPart*>(o);
    if (!p->owner.h || p->ds()->freed)
        raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the data set was freed"));
    return p;
}

// What a handler of an After-event raised, raised again in the script that made
// the record set move.
void raisePending(DataSetObject* ds)
{
    // The pending exception is moved out and cleared before the throw, so the next operation does
    // not raise it a second time.
    if (ds->pendingError) {
        ScriptException e = std::move(*ds->pendingError);
        ds->pendingError.reset();
        throw e;
    }
}

// Ends a moving operation. A handler's exception is raised before the status, so a Before-handler
// that cancelled (and returned an empty-message error) shows the script its own exception, not an
// empty database error.
void finish(DataSetObject* ds, const Status& s)
{
    raisePending(ds);
    check(s);
}

// Sets (or, with nil, clears) the script procedure of one event. The procedure
// receives the data set when it declares a parameter. It runs only while the
// program that assigned it is compiled; an exception it raises inside a script
// run reaches that script (a Before-event also cancels the operation); outside a
// run, a Before-event's exception cancels the operation with its message and an
// After-event's is dropped.
void installEvent(Runtime& rt, DataSetObject* ds, const EventSlot& slot, const Value& handler)
{
    // Raises first when the record set is gone, before any bookkeeping changes.
    RecordSet& rs = ds->recordSet();
    const QString lower = QString::fromLatin1(slot.name).toLower();
    const Value& h = handler.deref();
    // Only a routine with code installs a handler.
    if (h.t != VT::Routine || !h.p) {
        // Apart from a routine, only nil (an object value with no handle) is accepted, and it
        // clears the event.
        if (h.t != VT::Object || h.h)
            raise(QStringLiteral("EScriptError"), QStringLiteral("%1: a procedure is expected").arg(QLatin1String(slot.name)));
        clearEvent(rs, slot);
        ds->installedEvents.remove(lower);
        ds->events.remove(lower);
        return;
    }
    // events keeps the routine so the property getter can return it; installedEvents marks the
    // slot for clearing when this object is released, rebound or destroyed.
    ds->events.insert(lower, h);
    ds->installedEvents.insert(lower);
    // The weak token expires when the program that assigned the handler stops being compiled; from
    // then on the handler does nothing. The record set keeps only copies of this lambda, never the
    // program itself.
    std::weak_ptr<char> token = rt.programToken;
    Runtime* runtime = &rt;
    const Value routine = h;
    // Runs the handler; the exception it raised, if any.
    auto run = [token, runtime, routine, ds]() -> std::optional<ScriptException> {
        if (token.expired())
            return std::nullopt;
        const auto* r = static_cast<const Routine*>(routine.p);
        // The data set object is passed as the single argument only when the routine declares at
        // least one parameter.
        Value self = Value::heap(VT::Object, ds);
        try {
            // A routine with no parameters is called with no arguments.
            runtime->call(routine, &self, r->nparams >= 1 ? 1 : 0);
        } catch (const ScriptException& e) {
            // Halt in a handler that no script is running ends just the handler.
            if (runtime->depth == 0 && e.endsProgram && e.className == QLatin1String(kHaltClass))
                return std::nullopt;
            // Any other exception goes back to the caller of run so the event can decide what to
            // do with it.
            return e;
        }
        return std::nullopt;
    };
    if (slot.before) {
        rs.events().*slot.before = [run, runtime, ds](RecordSet&) -> Status {
            std::optional<ScriptException> e = run();
            if (!e)
                return Status::success();
            // Inside a script run the exception is parked on the data set object; the empty error
            // cancels the operation, and finish or raisePending then raises the stored exception
            // in the script.
            if (runtime->depth > 0) {
                ds->pendingError = *e;
                return Error(QString()); // the script gets the exception itself
            }
            // Outside a run, the exception's message becomes the reason the operation is
            // cancelled.
            return Error(e->message);
        };
    } else {
        // After-events cannot cancel anything. Inside a run the first exception is kept for the
        // script and later ones are dropped; outside a run every exception is dropped.
        rs.events().*slot.after = [run, runtime, ds](RecordSet&) {
            std::optional<ScriptException> e = run();
            if (e && runtime->depth > 0 && !ds->pendingError)
                ds->pendingError = *e;
        };
    }
}

// Makes a new field object holding the record set, the field pointer and its index and name;
// FieldObject::get later checks these against the live fields.
Value fieldValue(const Classes& c, DataSetObject* ds, Field* f)
{
    auto* fo = new FieldObject(c.field);
    fo->set = &ds->recordSet();
    fo->field = f;
    fo->index = f->index();
    fo->name = f->fieldName();
    return Value::heap(VT::Object, fo);
}

// The field object of `name`, or nil when absent and !required.
Value fieldByName(const Classes& c, DataSetObject* ds, const QString& name, bool required)
{
    // The cache is keyed by the name exactly as the script passed it. An entry counts only while
    // it belongs to the current record set and its field is still the object at its index;
    // otherwise it is rebuilt below.
    auto it = ds->fieldsByName.constFind(name);
    if (it != ds->fieldsByName.constEnd()) {
        auto* fo = it->as<FieldObject>();
        if (fo->set == ds->set && fo->set->field(fo->index) == fo->field)
            return *it;
    }
    RecordSet& rs = ds->recordSet();
    Field* f = rs.findField(name);
    if (!f) {
        // FindField returns nil here, while FieldByName raises the record set's own error for the
        // missing name.
        if (!required)
            return Value::nil();
        raiseError(rs.fieldByName(name).error());
    }
    Value v = fieldValue(c, ds, f);
    // The cached entry is overwritten, so a stale object for this name is replaced.
    ds->fieldsByName.insert(name, v);
    return v;
}

// Field objects by position, for Fields[i]. The index is range-checked against the live field
// count, and out-of-range values raise EListError.
Value fieldAt(const Classes& c, DataSetObject* ds, const Value& index, Runtime& rt)
{
    RecordSet& rs = ds->recordSet();
    const int64_t i = toInt(index, rt.fs);
    if (i < 0 || i >= rs.fieldCount())
        raise(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(i));
    // When the field count changed, every cached entry is thrown away. For example, with 5 cached
    // entries and a sixth field added, the vector becomes 6 empty entries.
    if (ds->fieldsByIndex.size() != size_t(rs.fieldCount()))
        ds->fieldsByIndex.assign(size_t(rs.fieldCount()), Value());
    Value& cached = ds->fieldsByIndex[size_t(i)];
    Field* f = rs.field(int(i));
    // An entry is rebuilt when empty, pointing at another field object or belonging to another
    // record set.
    if (!cached.h || cached.as<FieldObject>()->field != f || cached.as<FieldObject>()->set != ds->set)
        cached = fieldValue(c, ds, f);
    return cached;
}

// The ordinals are the positions of dsInactive, dsBrowse, dsEdit and dsInsert in the TDataSetState
// enum registered below. Any other state reads as 0.
int stateOrdinal(DataSetState s)
{
    switch (s) {
    case DataSetState::Inactive: return 0;
    case DataSetState::Browse: return 1;
    case DataSetState::Edit: return 2;
    case DataSetState::Insert: return 3;
    }
    return 0;
}

// A script array of key values becomes a list for a multi-field key, and an array with no handle
// gives an empty list. Any other value is a single key value.
QVariant locateValues(const Value& v)
{
    const Value& d = v.deref();
    if (d.t == VT::Array) {
        QVariantList list;
        if (d.h)
            for (const Value& x : d.as<ArrayObj>()->items)
                list << toVariant(x);
        return list;
    }
    return toVariant(d);
}

// The codes are positions in the TFieldType enum registered in registerDataSetClasses. Codes not
// listed here, ftString among them, fall to String.
FieldKind kindOfFieldType(int64_t ft)
{
    switch (ft) {
    case 2: case 3: case 4: return FieldKind::Integer;          // ftSmallint, ftInteger, ftWord
    case 5: return FieldKind::Boolean;                          // ftBoolean
    case 6: case 8: case 37: return FieldKind::Float;           // ftFloat, ftBCD, ftFMTBcd
    case 7: return FieldKind::Currency;                         // ftCurrency
    case 9: return FieldKind::Date;                             // ftDate
    case 10: return FieldKind::Time;                            // ftTime
    case 11: case 36: return FieldKind::DateTime;               // ftDateTime, ftTimeStamp
    case 14: return FieldKind::AutoInc;                         // ftAutoInc
    case 12: case 13: case 15: case 17: return FieldKind::Blob; // bytes, blobs, graphics
    case 16: case 18: case 39: return FieldKind::Memo;          // ftMemo, ftFmtMemo, ftWideMemo
    case 25: return FieldKind::LargeInt;                        // ftLargeint
    default: return FieldKind::String;                          // ftString, ftWideString, ftFixedChar...
    }
}

// Every accessor goes through FieldObject::get, so a stale field object is resolved again on each
// access, or raises when its field is gone.
void registerField(Environment& env)
{
    ClassInfo& f = env.addClass(QStringLiteral("TField"), QStringLiteral("TComponent"));
    // Text writes that fail raise EConvertError, while the other typed setters below raise check's
    // default class, EDatabaseError.
    f.property(
        QStringLiteral("AsString"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().asString()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsString(toStr(v, rt.fs)), QStringLiteral("EConvertError")); });
    f.property(
        QStringLiteral("AsFloat"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::real(value(FO(o)->get().asFloat())); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsFloat(toDouble(v, rt.fs))); });
    f.property(
        QStringLiteral("AsCurrency"),
        [](Runtime&, ObjectBase* o, const Value*, int) { return Value::currencyRaw(currencyFromDouble(value(FO(o)->get().asFloat()))); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsFloat(toDouble(v, rt.fs))); });
    f.property(
        QStringLiteral("AsInteger"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(value(FO(o)->get().asInteger())); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsInteger(toInt(v, rt.fs))); });
    f.property(
        QStringLiteral("AsBoolean"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(value(FO(o)->get().asBoolean())); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsBoolean(toBool(v, rt.fs))); });
    f.property(
        QStringLiteral("AsDateTime"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            const QDateTime dt = value(FO(o)->get().asDateTime());
            // A date-time the field cannot give as valid (for example a null field) reads as 0.0.
            return Value::date(dt.isValid() ? fromQDateTime(dt) : 0.0);
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsDateTime(toQDateTime(toDate(v, rt.fs)))); });
    // The getter of both Value and AsVariant.
    auto getValue = [](Runtime&, ObjectBase* o, const Value*, int) {
        Field& fld = FO(o)->get();
        Value v = fromVariant(fld.value());
        // A Currency field's variant arrives as a double and is given back as a currency value,
        // not as a real.
        if (fld.kind() == FieldKind::Currency && v.t == VT::Double)
            return Value::currencyRaw(currencyFromDouble(v.d));
        return v;
    };
    // The setter of both Value and AsVariant.
    auto setValue = [](Runtime&, ObjectBase* o, const Value*, int, const Value& v) {
        Field& fld = FO(o)->get();
        const Value& d = v.deref();
        // A text goes through the field's own text rules (separators, empty = null).
        if (d.isStringLike() && !recordset::isTextKind(fld.kind()))
            check(fld.setAsString(d.t == VT::Char ? QString(QChar(char16_t(d.i))) : d.str()), QStringLiteral("EConvertError"));
        else
            check(fld.setValue(toVariant(d)), QStringLiteral("EConvertError"));
    };
    f.property(QStringLiteral("Value"), getValue, setValue);
    f.property(QStringLiteral("AsVariant"), getValue, setValue);
    // Read-only, like IsNull, Size, Index and DataType below.
    f.property(QStringLiteral("OldValue"), [](Runtime&, ObjectBase* o, const Value*, int) { return fromVariant(FO(o)->get().oldValue()); });
    f.property(QStringLiteral("IsNull"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(FO(o)->get().isNull()); });
    f.method(QStringLiteral("Clear"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        check(FO(o)->get().clear());
        return Value();
    });
    f.property(QStringLiteral("FieldName"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().fieldName()); });
    // Name gives the field name, as FieldName does.
    f.property(QStringLiteral("Name"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().fieldName()); });
    f.property(QStringLiteral("DisplayText"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().displayText()); });
    // Text reads the display text, but writes through setAsString, as AsString does.
    f.property(QStringLiteral("Text"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().displayText()); },
               [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { check(FO(o)->get().setAsString(toStr(v, rt.fs)), QStringLiteral("EConvertError")); });
    f.property(
        QStringLiteral("DisplayLabel"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().displayLabel()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { FO(o)->get().setDisplayLabel(toStr(v, rt.fs)); });
    f.property(
        QStringLiteral("DisplayFormat"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(FO(o)->get().displayFormat()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { FO(o)->get().setDisplayFormat(toStr(v, rt.fs)); });
    f.property(
        QStringLiteral("ReadOnly"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(FO(o)->get().readOnly()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { FO(o)->get().setReadOnly(toBool(v, rt.fs)); });
    f.property(
        QStringLiteral("Required"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(FO(o)->get().required()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { FO(o)->get().setRequired(toBool(v, rt.fs)); });
    f.property(QStringLiteral("Size"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(FO(o)->get().size()); });
    f.property(QStringLiteral("Index"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(FO(o)->get().index()); });
    // A kind name string, not a TFieldType ordinal.
    f.property(QStringLiteral("DataType"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(recordset::kindName(FO(o)->get().kind())); });
}

// TFields and TFieldDefs objects are DataSetParts, so each access goes through PART and raises
// once their data set is freed.
void registerFieldsAndDefs(Environment& env, const Classes& c)
{
    ClassInfo& fs = env.addClass(QStringLiteral("TFields"));
    fs.property(QStringLiteral("Count"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(PART(o)->ds()->recordSet().fieldCount()); });
    fs.property(
        QStringLiteral("Fields"), [c](Runtime& rt, ObjectBase* o, const Value* i, int) { return fieldAt(c, PART(o)->ds(), i[0], rt); }, {}, 1);
    fs.defaultIndexed(QStringLiteral("Fields"));
    fs.method(QStringLiteral("FieldByName"), 1, 1,
              [c](Runtime& rt, ObjectBase* o, Value* a, int) { return fieldByName(c, PART(o)->ds(), toStr(a[0], rt.fs), true); });
    fs.method(QStringLiteral("FindField"), 1, 1,
              [c](Runtime& rt, ObjectBase* o, Value* a, int) { return fieldByName(c, PART(o)->ds(), toStr(a[0], rt.fs), false); });

    ClassInfo& defs = env.addClass(QStringLiteral("TFieldDefs"));
    defs.property(QStringLiteral("Count"),
                  [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(int64_t(PART(o)->ds()->recordSet().fieldDefs().size())); });
    // Add(Name, DataType[, Size[, Required]]). Without a size, string fields get 20 and every
    // other kind 0: Add('Code', ftString) gives size 20, Add('N', ftInteger) gives 0.
    defs.method(QStringLiteral("Add"), 2, 4, [](Runtime& rt, ObjectBase* o, Value* a, int n) {
        const FieldKind kind = kindOfFieldType(toInt(a[1], rt.fs));
        const int size = n > 2 ? int(toInt(a[2], rt.fs)) : (kind == FieldKind::String ? 20 : 0);
        check(PART(o)->ds()->recordSet().addFieldDef(
            recordset::FieldDef::make(toStr(a[0], rt.fs), kind, size, n > 3 && toBool(a[3], rt.fs))));
        return Value();
    });
    defs.method(QStringLiteral("Clear"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        // Clearing replaces the definitions with an empty list; a refusal from the record set
        // raises.
        check(PART(o)->ds()->recordSet().setFieldDefs({}));
        return Value();
    });
}

// recordSet() runs first so beforeUse gets its turn and a gone record set raises its own error
// before the not-a-query check. syncSql then makes sure lines the script added to SQL reach the
// query before it is used.
Query& queryOf(ObjectBase* o)
{
    DataSetObject* ds = DS(o);
    ds->recordSet();
    Query* q = ds->query();
    if (!q)
        raise(QStringLiteral("EDatabaseError"), QStringLiteral("%1 is not a query").arg(ds->name));
    ds->syncSql();
    return *q;
}

void registerParameters(Environment& env)
{
    ClassInfo& p = env.addClass(QStringLiteral("TParameter"));
    // Each parameter access checks its owner through PART and resolves the query afresh, so no
    // Query pointer is kept in the parameter object.
    auto q = [](ObjectBase* o) -> Query& { return queryOf(PART(o)->ds()); };
    auto name = [](ObjectBase* o) { return static_cast<DataSetPart*>(o)->name; };
    p.property(QStringLiteral("Name"), [name](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(name(o)); });
    // Parameters are stored by name only; every read and write goes to the query's parameter of
    // that name.
    auto get = [q, name](Runtime&, ObjectBase* o, const Value*, int) { return fromVariant(q(o).param(name(o))); };
    p.property(QStringLiteral("Value"), get, [q, name](Runtime&, ObjectBase* o, const Value*, int, const Value& v) {
        q(o).setParam(name(o), toVariant(v));
    });
    p.property(QStringLiteral("AsString"), [q, name](Runtime& rt, ObjectBase* o, const Value*, int) {
        // Typed reads convert the stored value with the script's own rules, so a null parameter is
        // converted as a script null would be.
        return Value::string(varToStr(fromVariant(q(o).param(name(o))), rt.fs));
    }, [q, name](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { q(o).setParam(name(o), toStr(v, rt.fs)); });
    p.property(QStringLiteral("AsInteger"), [q, name](Runtime& rt, ObjectBase* o, const Value*, int) {
        return Value::integer(toInt(fromVariant(q(o).param(name(o))), rt.fs));
    }, [q, name](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { q(o).setParam(name(o), qlonglong(toInt(v, rt.fs))); });
    p.property(QStringLiteral("AsFloat"), [q, name](Runtime& rt, ObjectBase* o, const Value*, int) {
        return Value::real(toDouble(fromVariant(q(o).param(name(o))), rt.fs));
    }, [q, name](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { q(o).setParam(name(o), toDouble(v, rt.fs)); });
    p.property(QStringLiteral("AsBoolean"), [q, name](Runtime& rt, ObjectBase* o, const Value*, int) {
        return Value::boolean(toBool(fromVariant(q(o).param(name(o))), rt.fs));
    }, [q, name](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { q(o).setParam(name(o), toBool(v, rt.fs)); });
    p.property(QStringLiteral("AsDateTime"), [q, name](Runtime& rt, ObjectBase* o, const Value*, int) {
        return Value::date(toDate(fromVariant(q(o).param(name(o))), rt.fs));
    }, [q, name](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { q(o).setParam(name(o), toQDateTime(toDate(v, rt.fs))); });
    p.method(QStringLiteral("Clear"), 0, 0, [q, name](Runtime&, ObjectBase* o, Value*, int) {
        // Clearing stores an invalid QVariant, which reads back as null.
        q(o).setParam(name(o), QVariant());
        return Value();
    });

    ClassInfo& ps = env.addClass(QStringLiteral("TParameters"));
    const ClassInfo* paramCls = &p;
    // The new parameter object shares its TParameters object's reference to the data set and takes
    // the name as the query spells it.
    auto param = [paramCls](DataSetPart* owner, const QString& n) {
        auto* po = new DataSetPart(paramCls);
        po->owner = owner->owner;
        po->name = n;
        return Value::heap(VT::Object, po);
    };
    auto byName = [param](Runtime& rt, ObjectBase* o, Value* a, int, bool required) {
        DataSetPart* part = PART(o);
        Query& query = queryOf(part->ds());
        const QString wanted = toStr(a[0], rt.fs);
        // Names match case-insensitively; when several match, the first in the query's order wins.
        for (const QString& n : query.paramNames()) {
            if (n.compare(wanted, Qt::CaseInsensitive) == 0)
                return param(part, n);
        }
        if (!required)
            return Value::nil();
        // The message is localized through raiseError like other errors.
        raiseError(Error(VTEXT("No se encuentra el parámetro '%1'."), {wanted}));
    };
    ps.method(QStringLiteral("ParamByName"), 1, 1, [byName](Runtime& rt, ObjectBase* o, Value* a, int n) { return byName(rt, o, a, n, true); });
    ps.method(QStringLiteral("FindParam"), 1, 1, [byName](Runtime& rt, ObjectBase* o, Value* a, int n) { return byName(rt, o, a, n, false); });
    ps.property(QStringLiteral("Count"), [](Runtime&, ObjectBase* o, const Value*, int) {
        return Value::integer(queryOf(PART(o)->ds()).paramNames().size());
    });
    ps.property(
        QStringLiteral("Items"),
        [param](Runtime& rt, ObjectBase* o, const Value* i, int) {
            DataSetPart* part = PART(o);
            const QStringList names = queryOf(part->ds()).paramNames();
            // Positions follow paramNames(); out-of-range indexes raise EListError.
            const int64_t k = toInt(i[0], rt.fs);
            if (k < 0 || k >= names.size())
                raise(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(k));
            return param(part, names[int(k)]);
        },
        {}, 1);
    ps.defaultIndexed(QStringLiteral("Items"));
    ps.method(QStringLiteral("Clear"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        queryOf(PART(o)->ds()).clearParams();
        return Value();
    });
}

// Makes a new part object on each call, so two reads of ds.Fields give two different objects that
// share the same data set.
Value part(const ClassInfo* cls, ObjectBase* ds)
{
    auto* p = new DataSetPart(cls);
    p->owner = Value::heap(VT::Object, ds);
    return Value::heap(VT::Object, p);
}

void registerDataSet(Environment& env, const Classes& c)
{
    ClassInfo& d = env.addClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    // Every TDataSet member below reaches the record set through here, so SQL edits are pushed to
    // a query before each action.
    auto rs = [](ObjectBase* o) -> RecordSet& {
        DataSetObject* ds = DS(o);
        ds->syncSql();
        return ds->recordSet();
    };
    // Registers a no-argument method that runs one record set action and then raises a handler's
    // exception or the action's failure, in that order.
    auto action = [&d, rs](const char* name, Status (RecordSet::*fn)()) {
        d.method(QString::fromLatin1(name), 0, 0, [rs, fn](Runtime&, ObjectBase* o, Value*, int) {
            const Status s = (rs(o).*fn)();
            finish(DS(o), s);
            return Value();
        });
    };
    action("First", &RecordSet::first);
    action("Last", &RecordSet::last);
    action("Next", &RecordSet::next);
    action("Prior", &RecordSet::prior);
    action("Edit", &RecordSet::edit);
    action("Insert", &RecordSet::insert);
    action("Append", &RecordSet::append);
    action("Post", &RecordSet::post);
    action("Delete", &RecordSet::deleteRecord);
    action("CheckBrowseMode", &RecordSet::checkBrowseMode);
    // Open: a query runs its statement; any other record set must have been
    // filled by its owner already (an in-memory one opens on its field defs).
    auto open = [](ObjectBase* o) {
        DataSetObject* ds = DS(o);
        RecordSet& r = ds->recordSet();
        if (Query* q = ds->query()) {
            ds->syncSql();
            const Status s = q->open();
            finish(ds, s);
        } else if (!r.active()) {
            const Status s = r.createDataSet();
            finish(ds, s);
        }
    };
    d.method(QStringLiteral("Open"), 0, 0, [open](Runtime&, ObjectBase* o, Value*, int) {
        open(o);
        return Value();
    });
    d.method(QStringLiteral("Close"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) {
        // Close returns no status, but its handlers may have left an exception to raise.
        rs(o).close();
        raisePending(DS(o));
        return Value();
    });
    d.method(QStringLiteral("Refresh"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        // Refresh does nothing for a non-query record set.
        if (Query* q = DS(o)->query()) {
            DS(o)->syncSql();
            check(q->refresh());
        }
        return Value();
    });
    d.property(
        QStringLiteral("Active"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(rs(o).active()); },
        [open, rs](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            // Writing True opens as Open does; writing False only closes, without raising any
            // pending handler exception.
            if (toBool(v, rt.fs))
                open(o);
            else
                rs(o).close();
        });
    d.method(QStringLiteral("Cancel"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) {
        rs(o).cancel();
        raisePending(DS(o));
        return Value();
    });
    for (const EventSlot& e : kEvents) {
        // A pointer into the static table, which lives for the whole program, so each lambda can
        // keep it.
        const EventSlot* slot = &e;
        d.property(
            QString::fromLatin1(e.name),
            [slot](Runtime&, ObjectBase* o, const Value*, int) {
                // Returns the installed routine, or nil when none is set.
                return o->events.value(QString::fromLatin1(slot->name).toLower(), Value::nil());
            },
            [slot](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { installEvent(rt, DS(o), *slot, v); });
    }
    d.method(QStringLiteral("MoveBy"), 1, 1, [rs](Runtime& rt, ObjectBase* o, Value* a, int) {
        auto moved = rs(o).moveBy(int(toInt(a[0], rt.fs)));
        // A handler's exception is raised before any failure of the move itself.
        raisePending(DS(o));
        return Value::integer(value(std::move(moved), QStringLiteral("EDatabaseError")));
    });
    d.property(QStringLiteral("Eof"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(rs(o).eof()); });
    d.property(QStringLiteral("Bof"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(rs(o).bof()); });
    d.property(QStringLiteral("RecordCount"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(rs(o).recordCount()); });
    d.property(
        QStringLiteral("RecNo"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(rs(o).recNo()); },
        [rs](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            const Status s = rs(o).setRecNo(int(toInt(v, rt.fs)));
            finish(DS(o), s);
        });
    d.method(QStringLiteral("IsEmpty"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) { return Value::boolean(rs(o).isEmpty()); });
    // An ordinal matching TDataSetState, computed by stateOrdinal.
    d.property(QStringLiteral("State"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(stateOrdinal(rs(o).state())); });
    d.property(QStringLiteral("Modified"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(rs(o).modified()); });
    d.method(QStringLiteral("DisableControls"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) {
        rs(o).disableControls();
        return Value();
    });
    d.method(QStringLiteral("EnableControls"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) {
        rs(o).enableControls();
        return Value();
    });
    d.method(QStringLiteral("ControlsDisabled"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) { return Value::boolean(rs(o).controlsDisabled()); });
    d.property(QStringLiteral("FieldCount"), [rs](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(rs(o).fieldCount()); });
    d.property(QStringLiteral("Fields"), [c](Runtime&, ObjectBase* o, const Value*, int) { return part(c.fields, o); });
    d.property(QStringLiteral("FieldDefs"), [c](Runtime&, ObjectBase* o, const Value*, int) { return part(c.fieldDefs, o); });
    d.method(QStringLiteral("FieldByName"), 1, 1,
             [c](Runtime& rt, ObjectBase* o, Value* a, int) { return fieldByName(c, DS(o), toStr(a[0], rt.fs), true); });
    d.method(QStringLiteral("FindField"), 1, 1,
             [c](Runtime& rt, ObjectBase* o, Value* a, int) { return fieldByName(c, DS(o), toStr(a[0], rt.fs), false); });
    // ds['Nombre']: the field's value.
    d.property(
        QStringLiteral("FieldValues"),
        [c](Runtime& rt, ObjectBase* o, const Value* i, int) {
            // FieldValues['Name'] reads the field's value through fromVariant; unlike Value, a
            // Currency field comes back as a real.
            return fromVariant(static_cast<FieldObject*>(fieldByName(c, DS(o), toStr(i[0], rt.fs), true).as<ObjectBase>())->get().value());
        },
        [c](Runtime& rt, ObjectBase* o, const Value* i, int, const Value& v) {
            Value f = fieldByName(c, DS(o), toStr(i[0], rt.fs), true);
            // Writes go through TField's Value setter, found under its lowercase name, so text
            // follows the same field rules as Field.Value.
            const PropertyInfo* p = c.field->findProperty(QStringLiteral("value"));
            p->set(rt, f.as<ObjectBase>(), nullptr, 0, v);
        },
        1);
    d.defaultIndexed(QStringLiteral("FieldValues"));
    // Locate(KeyFields, KeyValues[, Options]).
    d.method(QStringLiteral("Locate"), 2, 3, [rs](Runtime& rt, ObjectBase* o, Value* a, int n) {
        recordset::LocateOptions opts;
        // [loCaseInsensitive, ...] arrives as a set, or as an array where the
        // argument's type is not known when the script is compiled.
        const Value& o3 = n > 2 ? a[2].deref() : Value();
        if (o3.t == VT::Set && o3.h) {
            // Bit 0 is loCaseInsensitive and bit 1 loPartialKey, their positions in TLocateOption.
            opts.caseInsensitive = o3.as<SetObj>()->bits.test(0);
            opts.partialKey = o3.as<SetObj>()->bits.test(1);
        } else if (o3.t == VT::Array && o3.h) {
            for (const Value& x : o3.as<ArrayObj>()->items) {
                const int64_t k = toInt(x, rt.fs);
                // Each element is read as an option ordinal, so [1] sets only partialKey and any
                // other number is ignored.
                opts.caseInsensitive = opts.caseInsensitive || k == 0;
                opts.partialKey = opts.partialKey || k == 1;
            }
        }
        auto found = rs(o).locate(toStr(a[0], rt.fs), locateValues(a[1]), opts);
        // A handler's exception is raised before any failure of the search itself.
        raisePending(DS(o));
        return Value::boolean(value(std::move(found), QStringLiteral("EDatabaseError")));
    });
    d.method(QStringLiteral("Lookup"), 3, 3, [rs](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QVariant v = rs(o).lookup(toStr(a[0], rt.fs), locateValues(a[1]), toStr(a[2], rt.fs));
        // A list comes back when several result fields were asked for, and it becomes a script
        // array; anything else is a single value.
        if (v.typeId() == QMetaType::QVariantList) {
            auto* arr = new ArrayObj;
            for (const QVariant& x : v.toList())
                arr->items.push_back(fromVariant(x));
            return Value::heap(VT::Array, arr);
        }
        return fromVariant(v);
    });
    // Bookmarks are plain integers here, which is why FreeBookmark has nothing to release.
    d.method(QStringLiteral("GetBookmark"), 0, 0, [rs](Runtime&, ObjectBase* o, Value*, int) { return Value::integer(rs(o).bookmark()); });
    d.method(QStringLiteral("GotoBookmark"), 1, 1, [rs](Runtime& rt, ObjectBase* o, Value* a, int) {
        const Status s = rs(o).gotoBookmark(toInt(a[0], rt.fs));
        finish(DS(o), s);
        return Value();
    });
    d.method(QStringLiteral("FreeBookmark"), 1, 1, [](Runtime&, ObjectBase*, Value*, int) { return Value(); });
    d.method(QStringLiteral("BookmarkValid"), 1, 1,
             [rs](Runtime& rt, ObjectBase* o, Value* a, int) { return Value::boolean(rs(o).bookmarkValid(toInt(a[0], rt.fs))); });
}

void registerClientDataSets(Environment& env)
{
    ClassInfo& cc = env.addClass(QStringLiteral("TCustomClientDataSet"), QStringLiteral("TDataSet"));
    // Create([Owner]): the object owns a new, empty record set. A live component passed as the
    // first argument adopts it; any other argument is ignored.
    cc.constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo* cls, Value* a, int n) {
        auto* ds = new DataSetObject(cls);
        Value v = Value::heap(VT::Object, ds);
        ds->set = new RecordSet;
        ds->ownsSet = true;
        if (n > 0 && a[0].deref().t == VT::Object && a[0].deref().h)
            if (auto* owner = dynamic_cast<ComponentObject*>(a[0].deref().as<ObjectBase>()); owner && !owner->freed)
                owner->adopt(v);
        return v;
    });
    cc.method(QStringLiteral("CreateDataSet"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        check(DS(o)->recordSet().createDataSet());
        return Value();
    });
    cc.method(QStringLiteral("EmptyDataSet"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        RecordSet& r = DS(o)->recordSet();
        // A pending edit or insert is cancelled first, then the first record is deleted until none
        // are left. A failed step raises and stops there, and the records already deleted stay
        // deleted.
        r.cancel();
        while (!r.isEmpty()) {
            check(r.first());
            check(r.deleteRecord());
        }
        return Value();
    });
    cc.property(QStringLiteral("ChangeCount"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(DS(o)->recordSet().changeCount()); });
    cc.method(QStringLiteral("MergeChangeLog"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        DS(o)->recordSet().mergeChangeLog();
        return Value();
    });
    cc.method(QStringLiteral("CancelUpdates"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        DS(o)->recordSet().cancelUpdates();
        return Value();
    });
    // ApplyUpdates(MaxErrors): through the owner's provider; returns the errors (0).
    cc.method(QStringLiteral("ApplyUpdates"), 0, 1, [](Runtime&, ObjectBase* o, Value*, int) {
        DataSetObject* ds = DS(o);
        ds->recordSet();
        if (!ds->applyUpdates)
            raiseError(Error(VTEXT("%1: el conjunto de datos no tiene proveedor."), {ds->name}));
        check(ds->applyUpdates());
        return Value::integer(0);
    });

    ClassInfo& cds = env.addClass(QStringLiteral("TClientDataSet"), QStringLiteral("TCustomClientDataSet"));
    cds.property(
        QStringLiteral("XMLData"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(DS(o)->recordSet().xmlData()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            DataSetObject* ds = DS(o);
            // After new XML data is loaded, the cached field objects are dropped so later lookups
            // build them afresh.
            check(ds->recordSet().setXmlData(toStr(v, rt.fs)));
            ds->fieldsByName.clear();
            ds->fieldsByIndex.clear();
        });
}

void registerQuery(Environment& env, const Classes& c, std::function<Database*()> database)
{
    ClassInfo& q = env.addClass(QStringLiteral("TADOQuery"), QStringLiteral("TDataSet"));
    // Create([Owner]): the database comes from the callback at creation time, and a missing
    // callback or closed database raises before any object is made.
    q.constructor(QStringLiteral("Create"), [database](Runtime&, const ClassInfo* cls, Value* a, int n) {
        Database* db = database ? database() : nullptr;
        if (!db)
            raiseError(Error(VTEXT("La base de datos no está abierta.")));
        auto* ds = new DataSetObject(cls);
        Value v = Value::heap(VT::Object, ds);
        const auto& scope = scriptServices().connectionScope;
        // connectionScope is optional; without it the query gets a null scope.
        ds->set = new Query(*db, scope ? scope() : nullptr);
        ds->ownsSet = true;
        if (n > 0 && a[0].deref().t == VT::Object && a[0].deref().h)
            if (auto* owner = dynamic_cast<ComponentObject*>(a[0].deref().as<ObjectBase>()); owner && !owner->freed)
                owner->adopt(v);
        return v;
    });
    // The string list is created once, on the first read, filled from the query and snapshotted on
    // both sides, so the next syncSql sees no change. Later reads return the same list, and
    // queryOf has already synced it.
    q.property(
        QStringLiteral("SQL"),
        [c](Runtime&, ObjectBase* o, const Value*, int) {
            DataSetObject* ds = DS(o);
            Query& query = queryOf(ds);
            if (!ds->sqlStrings.h) {
                ds->sqlStrings = Value::heap(VT::Object, new StringListObject(c.strings));
                auto* list = ds->sqlStrings.as<StringListObject>();
                list->setText(query.sql());
                ds->sqlListText = list->text();
                ds->sqlQueryText = query.sql();
            }
            return ds->sqlStrings;
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            // SQL := list: copies the lines.
            DataSetObject* ds = DS(o);
            Query& query = queryOf(ds);
            const Value& d = v.deref();
            // A string list is copied by its text; any other value is converted to a string, so
            // the caller's list object is never kept.
            auto* src = d.t == VT::Object && d.h ? dynamic_cast<StringListObject*>(d.as<ObjectBase>()) : nullptr;
            query.setSql(src ? src->text() : toStr(d, rt.fs));
            // An existing SQL list is refilled, and both snapshots are taken again, so syncSql
            // does not push the old lines back.
            if (ds->sqlStrings.h) {
                auto* list = ds->sqlStrings.as<StringListObject>();
                list->setText(query.sql());
                ds->sqlListText = list->text();
                ds->sqlQueryText = query.sql();
            }
        });
    auto params = [c](Runtime&, ObjectBase* o, const Value*, int) {
        // Raises for a non-query before making the parameter list.
        queryOf(o);
        return part(c.parameters, o);
    };
    q.property(QStringLiteral("Parameters"), params);
    q.property(QStringLiteral("Params"), params);
    q.method(QStringLiteral("ParamByName"), 1, 1, [c](Runtime& rt, ObjectBase* o, Value* a, int n) {
        queryOf(o);
        Value ps = part(c.parameters, o);
        // Delegates to TParameters.ParamByName, looked up by its lowercase name, so both paths
        // behave the same.
        return c.parameters->findMethod(QStringLiteral("parambyname"))->fn(rt, ps.as<ObjectBase>(), a, n);
    });
    // Rows affected.
    q.method(QStringLiteral("ExecSQL"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        // Returns the number of rows affected.
        return Value::integer(value(queryOf(o).execSQL(), QStringLiteral("EDatabaseError")));
    });
    q.method(QStringLiteral("Requery"), 0, 1, [](Runtime&, ObjectBase* o, Value*, int) {
        // Requery reopens the query; its optional argument is ignored, and handler exceptions are
        // not raised here.
        check(queryOf(o).open());
        return Value();
    });
    auto apply = [](Runtime&, ObjectBase* o, Value*, int) {
        DataSetObject* ds = DS(o);
        // A provider callback, when set, takes precedence over the query's own applyUpdates. The
        // result is always 0.
        if (ds->applyUpdates)
            check(ds->applyUpdates());
        else
            check(queryOf(o).applyUpdates());
        return Value::integer(0);
    };
    q.method(QStringLiteral("UpdateBatch"), 0, 1, apply);
    q.method(QStringLiteral("ApplyUpdates"), 0, 1, apply);
    q.method(QStringLiteral("CancelBatch"), 0, 1, [](Runtime&, ObjectBase* o, Value*, int) {
        DS(o)->recordSet().cancelUpdates();
        return Value();
    });
}

// Registers an enum type whose names are numbered from 0 in list order, plus one integer constant
// of that type for each name.
void addEnum(Environment& env, const QString& typeName, const QStringList& names)
{
    Type t;
    t.kind = TK::Enum;
    t.lo = 0;
    t.hi = names.size() - 1;
    t.enumNames = names;
    t.bits = 32;
    const Type* type = env.addType(typeName, t);
    for (int i = 0; i < names.size(); ++i)
        env.addConstant(names[i], Value::integer(i), type);
}

} // namespace

void registerDataSetClasses(Environment& env, std::function<Database*()> database)
{
    // Only the first four states are ever reported, through stateOrdinal.
    addEnum(env, QStringLiteral("TDataSetState"),
            {QStringLiteral("dsInactive"), QStringLiteral("dsBrowse"), QStringLiteral("dsEdit"), QStringLiteral("dsInsert"),
             QStringLiteral("dsSetKey"), QStringLiteral("dsCalcFields"), QStringLiteral("dsFilter"), QStringLiteral("dsNewValue"),
             QStringLiteral("dsOldValue"), QStringLiteral("dsCurValue"), QStringLiteral("dsBlockRead"),
             QStringLiteral("dsInternalCalc"), QStringLiteral("dsOpening")});
    addEnum(env, QStringLiteral("TLocateOption"), {QStringLiteral("loCaseInsensitive"), QStringLiteral("loPartialKey")});
    // The positions in this list are the codes kindOfFieldType reads, so the order must not
    // change.
    addEnum(env, QStringLiteral("TFieldType"),
            QStringLiteral("ftUnknown ftString ftSmallint ftInteger ftWord ftBoolean ftFloat ftCurrency ftBCD ftDate ftTime "
                           "ftDateTime ftBytes ftVarBytes ftAutoInc ftBlob ftMemo ftGraphic ftFmtMemo ftParadoxOle ftDBaseOle "
                           "ftTypedBinary ftCursor ftFixedChar ftWideString ftLargeint ftADT ftArray ftReference ftDataSet "
                           "ftOraBlob ftOraClob ftVariant ftInterface ftIDispatch ftGuid ftTimeStamp ftFMTBcd ftFixedWideChar "
                           "ftWideMemo")
                .split(QLatin1Char(' ')));

    // Created in dependency order; the lambdas keep the class pointers they need.
    Classes c;
    // TStringList must already be registered, since the SQL property creates its lists from this
    // class.
    c.strings = env.findClass(QStringLiteral("TStringList"));
    // Each find follows its registration, because the next registration copies c with the members
    // filled so far.
    registerField(env);
    c.field = env.findClass(QStringLiteral("TField"));
    registerParameters(env);
    c.parameter = env.findClass(QStringLiteral("TParameter"));
    c.parameters = env.findClass(QStringLiteral("TParameters"));
    registerFieldsAndDefs(env, c);
    c.fields = env.findClass(QStringLiteral("TFields"));
    c.fieldDefs = env.findClass(QStringLiteral("TFieldDefs"));
    registerDataSet(env, c);
    registerClientDataSets(env);
    registerQuery(env, c, std::move(database));

    // Fields, field lists and parameters belong to their data set; TDataSet itself is
    // abstract. Without these, TComponent.Create would be inherited.
    for (const char* name : {"TField", "TFields", "TFieldDefs", "TParameters", "TParameter", "TDataSet"})
        const_cast<ClassInfo*>(env.findClass(QString::fromLatin1(name)))
            ->constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo* cls, Value*, int) -> Value {
                // The error names the class the script tried to create.
                raise(QStringLiteral("EScriptError"), QStringLiteral("Cannot create an instance of %1").arg(cls->name));
            });
}

// Wraps a record set that the caller provides. ownsSet is not set here, unlike the Create
// constructors. An empty class name picks TADOQuery for a Query and TClientDataSet otherwise, and
// a null record set also gets TClientDataSet with an empty name.
Value wrapRecordSet(Environment& env, RecordSet* rs, const QString& className)
{
    QString cls = className;
    if (cls.isEmpty())
        cls = qobject_cast<Query*>(rs) ? QStringLiteral("TADOQuery") : QStringLiteral("TClientDataSet");
    auto* ds = new DataSetObject(env.findClass(cls));
    ds->set = rs;
    ds->name = rs ? rs->name() : QString();
    return Value::heap(VT::Object, ds);
}

} // namespace velmora::script
