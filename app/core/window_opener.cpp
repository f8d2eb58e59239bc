/*
 * Opens windows by their registered class name and finds them again through a dynamic property
 * that is set when they are made. createWindow asks the class registry for a factory and tags the
 * new window with the name. qGetClass first searches the host's open children with findOpenWindow,
 * which compares windowClassName. Only when none matches does it make a window and hand it to the
 * host.
 */
#include "app/core/window_opener.h"

#include "data/localization/shown_text.h"
#include "data/services/class_registry.h"

#include <QVariant>

namespace velmora {

namespace {

// Holds the registered name; windows made without createWindow lack this property.
const char* const kClassProperty = "velmoraClass";

} // namespace

QString windowClassName(const QObject* window)
{
    if (!window)
        return {};
    const QVariant registered = window->property(kClassProperty);
    if (registered.isValid())
        return registered.toString();
    // For example, velmora::ui::FormArticulos gives FormArticulos.
    QString name = QString::fromLatin1(window->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

QString notAvailableText() { return VTEXT("Esta función no está disponible todavía."); }

Result<QObject*> createWindow(const QString& className, QObject* owner)
{
    const ClassFactory factory = FindAnyClass(className);
    QObject* window = factory ? factory(owner) : nullptr;
    if (!window) {
        Error e(notAvailableText());
        e.detail = className;
        return e;
    }
    // With this tag, findOpenWindow matches by the registered name even when that name differs
    // from the C++ class name.
    window->setProperty(kClassProperty, className);
    return window;
}

QObject* findOpenWindow(const WindowHost& host, const QString& className)
{
    const QList<QObject*> open = host.windows();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (windowClassName(*it) == className)
            return *it;
    return nullptr;
}

Result<QObject*> qGetClass(WindowHost& host, const QString& className)
{
    if (QObject* open = findOpenWindow(host, className)) {
        host.bringToFront(open);
        return open;
    }
    auto made = createWindow(className, host.owner());
    if (!made)
        return made;
    host.adopt(*made);
    return made;
}

// Compares the windowTitle property with the exact, case-sensitive text.
bool IsWindowOpened(const WindowHost& host, const QString& caption)
{
    for (QObject* w : host.windows())
        if (w->property("windowTitle").toString() == caption)
            return true;
    return false;
}

} // namespace velmora
