/*
 * Gives the document script two functions and lets the program read and set what they leave
 * behind. qRefusePost stores its message as a dynamic property on the record set, and postRefusal
 * reads it back. qPickRecord calls the picker held in one function-local static, which the windows
 * install with setRecordPicker. The Tag of the script global named query is read and written
 * through the environment's global table.
 */
#include "documents/script_functions.h"

#include "script/dataset_classes.h"
#include "script/environment.h"
#include "script/errors.h"
#include "script/runtime.h"

namespace velmora::documents {

namespace {

// The name of the dynamic property on the record set object that holds the refusal message.
const char* const kRefusalProperty = "velmoraPostRefusal";

RecordPicker& picker()
{
    // A single picker for the whole program, created on first use; an empty function means none is
    // installed.
    static RecordPicker p;
    return p;
}

} // namespace

QString postRefusal(const recordset::RecordSet& set) { return set.property(kRefusalProperty).toString(); }

void setPostRefusal(recordset::RecordSet& set, const QString& message)
{
    // An empty message stores an invalid QVariant, so postRefusal gives an empty string again.
    set.setProperty(kRefusalProperty, message.isEmpty() ? QVariant() : QVariant(message));
}

void setRecordPicker(RecordPicker p) { picker() = std::move(p); }

std::optional<QString> pickRecord(const QString& table)
{
    if (!picker())
        return std::nullopt;
    return picker()(table);
}

int generalQueryTag(const script::Environment& env)
{
    const script::GlobalEntry* entry = env.findGlobal(QStringLiteral("query"));
    const script::DataSetObject* query = entry ? script::dataSetObject(entry->value) : nullptr;
    // A missing global, or a value that is not a data set, gives 0; setGeneralQueryTag likewise
    // does nothing in those cases.
    return query ? int(query->tag) : 0;
}

void setGeneralQueryTag(script::Environment& env, int tag)
{
    script::GlobalEntry* entry = env.findGlobal(QStringLiteral("query"));
    if (script::DataSetObject* query = entry ? script::dataSetObject(entry->value) : nullptr)
        query->tag = tag;
}

void registerDocumentFunctions(script::Environment& env)
{
    using script::Runtime;
    using script::Value;
    // Finding qRefusePost under its lowercase name marks the environment as already registered, so
    // both functions are added at most once.
    if (env.findFunction(QStringLiteral("qrefusepost")))
        return;
    (void)env.addFunction(QStringLiteral("procedure qRefusePost(pDS: TDataSet; sMessage: string)"),
                          [](Runtime&, Value* a, int) {
                              script::DataSetObject* ds = script::dataSetObject(a[0]);
                              // A nil data set raises EAccessViolation in the script.
                              if (!ds)
                                  script::raise(QStringLiteral("EAccessViolation"),
                                                QStringLiteral("qRefusePost: the data set is nil"));
                              setPostRefusal(ds->recordSet(), a[1].str());
                              return Value();
                          });
    (void)env.addFunction(QStringLiteral("function qPickRecord(sTable: string): string"), [](Runtime&, Value* a, int) {
        // A cancelled pick and a missing picker both reach the script as an empty string.
        return Value::string(pickRecord(a[0].str()).value_or(QString()));
    });
}

void registerDocumentFunctions(const std::shared_ptr<script::Environment>& env)
{
    if (env)
        registerDocumentFunctions(*env);
}

} // namespace velmora::documents
