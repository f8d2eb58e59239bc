/*
 * Keeps a process-wide table from class name to factory, created on first use and guarded by one
 * mutex so that registration and lookup may come from any thread. Also searches an object tree by
 * name.
 */
#include "data/services/class_registry.h"

#include <QHash>
#include <QMutex>

namespace velmora {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, ClassFactory> factories;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void RegisterClass(const QString& className, ClassFactory factory)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Registering a name again replaces its earlier factory.
    r.factories.insert(className, std::move(factory));
}

ClassFactory FindAnyClass(const QString& className)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.factories.value(className);
}

QStringList RegisteredClasses()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names = r.factories.keys();
    // Sorted because QHash gives its keys in no fixed order.
    names.sort();
    return names;
}

QObject* RecursiveFindComponent(const QObject* owner, const QString& name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    for (QObject* child : owner->children()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
        if (QObject* found = RecursiveFindComponent(child, name))
            return found;
    }
    return nullptr;
}

} // namespace velmora
