#include "forms/ui/list_scripting.h"

#include "data/services/class_registry.h"
#include "forms/ui/qdbform_list.h"
#include "script/convert.h"
#include "script/dataset_classes.h"
#include "script/environment.h"
#include "script/qscript.h"
#include "script/ui/widget_objects.h"

namespace velmora::forms {

void installListScripting()
{
    script::Environment& env = *script::TQScript::globalEnvironment();
    const script::ClassInfo* base = script::ui::registerWindowClass(env, &TQDBFormList::staticMetaObject);
    for (const QString& name : RegisteredClasses())
        if (name.contains(QLatin1String("TQDBFormList")))
            script::ui::registerWindowClass(env, name, base->name);

    // The focused row's value as text, written as scripts write values; empty when the
    // object is not a list window or its grid has no such column.
    script::scriptServices().currentValue = [](const script::Value& formList, const QString& field) {
        auto* list = qobject_cast<TQDBFormList*>(script::ui::widgetOf(formList));
        if (!list)
            return QString();
        const std::optional<QVariant> v = list->qGetCurrentValue(field);
        return v ? script::varToStr(script::fromVariant(*v), script::FormatSettings::spanish()) : QString();
    };
}

} // namespace velmora::forms
