#pragma once
// Opening windows by class name. A window made through the class registry carries its
// registered name, so qGetClass finds it again among the open MDI children instead of
// making a second one. The frame that holds the children answers through WindowHost,
// so the rule is the same for the program and for headless tests.

#include "data/result.h"

#include <QList>
#include <QObject>
#include <QString>

namespace velmora {

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // The open MDI children, first to last.
    virtual QList<QObject*> windows() const = 0;
    virtual void bringToFront(QObject* window) = 0;
    // Makes a new window an MDI child and shows it.
    virtual void adopt(QObject* window) = 0;
    // The owner of newly made windows.
    virtual QObject* owner() = 0;
};

// The name the window was registered under; for a window made otherwise, its C++
// class name without namespace.
QString windowClassName(const QObject* window);

// The text shown for a window that the program cannot open yet.
QString notAvailableText();

// Makes a window of a registered class, owned by `owner`, not shown. Error when no
// class is registered under `className`.
Result<QObject*> createWindow(const QString& className, QObject* owner);

// The newest open window of that class (searching from the last child to the first), or null.
QObject* findOpenWindow(const WindowHost& host, const QString& className);

// qGetClass: an open window of the class brought to front, else a new one made an MDI child.
Result<QObject*> qGetClass(WindowHost& host, const QString& className);

// True when an MDI child has exactly that caption (its windowTitle).
bool IsWindowOpened(const WindowHost& host, const QString& caption);

} // namespace velmora
