#pragma once
// The program's windows and their controls as scripts see them. A window is an
// object of its own class ("TQDBFormListClientes", a TForm descendant); its
// components are the objects it owns, found by name at any depth (buttons, labels,
// edits and actions as TControl descendants, pictures as TImage, record sets as
// TClientDataSet or TADOQuery), so FindComponent and qFindComponent reach them.
//
// A script object follows its widget through a QPointer: a window closed while a
// script still holds it leaves a script error, never a dangling pointer; freeing the
// script object never destroys the widget.

#include "script/classes.h"

#include <QPointer>

namespace velmora::script {
class Environment;
}

namespace velmora::script::ui {

struct WidgetObject : ComponentObject {
    QPointer<QObject> target;
    Environment* env = nullptr;
    using ComponentObject::ComponentObject;

    // The widget, or a script error when it is gone.
    QObject& get() const;
    ComponentObject* find(const QString& name) const override;
    // The wrapper of an owned object, made once and kept among the components.
    Value component(QObject* object) const;
};

// TControl and its kinds (TButton, TCheckBox, TEdit, TLabel, TImage, TAction); the
// window classes are registered by registerWindowClass.
void registerWidgetClasses(Environment& env);

// `className` as a window class whose objects are windows of the program: a
// descendant of `parentName` (a window class registered here, or TForm).
const ClassInfo* registerWindowClass(Environment& env, const QString& className,
                                     const QString& parentName = QStringLiteral("TForm"));

// The window class of a C++ window class (its metaObject): registered on the way,
// with the program's classes above it as its ancestors, below TForm.
const ClassInfo* registerWindowClass(Environment& env, const QMetaObject* windowClass);

// The script object of a window or control: its own class when one is registered
// under its C++ class name (registered on the way for a window whose base is), else
// the class of its kind. Null gives nil.
Value wrapWidget(Environment& env, QObject* object);

// The widget behind a script object; null for anything else or a widget gone.
QObject* widgetOf(const Value& value);

} // namespace velmora::script::ui
