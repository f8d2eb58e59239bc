#pragma once
// FindAnyClass: window classes registered under their exact class name ("TFormClientes"),
// so that commands, user scripts and the ribbon can open a window by name. The GUI
// registers its classes at start; the core only keeps the table.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

using ClassFactory = std::function<QObject*(QObject* owner)>;

void RegisterClass(const QString& className, ClassFactory factory);
// The factory registered under exactly that name (case-sensitive), or an empty function.
ClassFactory FindAnyClass(const QString& className);
QStringList RegisteredClasses();

// RecursiveFindComponent: the first object named `name` among those owned by `owner`,
// depth first (each owned object's own children searched before the next sibling);
// null when there is none. Names compare without case, as component names do.
QObject* RecursiveFindComponent(const QObject* owner, const QString& name);

} // namespace velmora
