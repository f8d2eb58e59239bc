/*
 * Wraps the Qt objects of the program's windows as script objects and registers the script classes
 * they belong to. registerWidgetClasses builds TControl, its kinds and TImage once per
 * environment, while window classes are registered on demand by walking a widget's QMetaObject
 * chain. Every member reaches its widget through W(), which turns a non-widget object or a
 * destroyed widget into a script error. Owned objects are wrapped lazily through
 * WidgetObject::component, which reuses a wrapper kept among the components before making a new
 * one. The widgetClasses set is shared by all environments and marks the classes that already
 * carry the widget members.
 */
#include "script/ui/widget_objects.h"

#include "data/recordset/record_set.h"
#include "data/services/class_registry.h"
#include "script/convert.h"
#include "script/dataset_classes.h"
#include "script/environment.h"
#include "script/errors.h"
#include "script/runtime.h"
#include "script/ui/image_canvas.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

namespace velmora::script::ui {

namespace {

// Classes whose objects are WidgetObjects, in any environment.
QSet<const ClassInfo*>& widgetClasses()
{
    // Shared by every environment; entries are only ever added.
    static QSet<const ClassInfo*> classes;
    return classes;
}

// Raises EScriptError for any object that is not a WidgetObject; get() then raises
// EAccessViolation once the wrapper is freed or its widget is destroyed.
QObject& W(ObjectBase* o)
{
    auto* w = dynamic_cast<WidgetObject*>(o);
    if (!w)
        raise(QStringLiteral("EScriptError"), QStringLiteral("%1 is not a control of the program").arg(o->className()));
    return w->get();
}

// Null for a QAction or another non-widget QObject. Geometry, focus, close and repaint treat that
// as a no-op, and geometry reads give 0.
QWidget* widget(ObjectBase* o) { return qobject_cast<QWidget*>(&W(o)); }

// Only properties declared in the meta-object count; dynamic properties are not found here.
bool hasProperty(const QObject& o, const char* name) { return o.metaObject()->indexOfProperty(name) >= 0; }

// The property a caption lives in: a window's title, a button's or label's text, a
// group's title.
const char* captionProperty(QObject& o)
{
    auto* w = qobject_cast<QWidget*>(&o);
    // Windows and dialogs always use windowTitle, even when they also declare a text property.
    if (w && (w->isWindow() || qobject_cast<QDialog*>(w)))
        return "windowTitle";
    // For example, QPushButton and QLabel give text, QGroupBox gives title, and anything else
    // falls back to windowTitle.
    if (hasProperty(o, "text"))
        return "text";
    if (hasProperty(o, "title"))
        return "title";
    return "windowTitle";
}

const char* textProperty(QObject& o)
{
    // The first declared match wins: QLineEdit gives text, QPlainTextEdit gives plainText,
    // QComboBox gives currentText, and anything else uses its caption property.
    for (const char* name : {"text", "plainText", "currentText"})
        if (hasProperty(o, name))
            return name;
    return captionProperty(o);
}

// The named objects a window owns, at any depth (Qt's own helpers left out).
QList<QObject*> namedComponents(QObject& root)
{
    QList<QObject*> out;
    // findChildren searches recursively, so grandchildren count too; its order fixes the indexes
    // that Components uses.
    for (QObject* o : root.findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            out << o;
    }
    return out;
}

void addTextProperty(ClassInfo& c, const char* scriptName, const char* (*property)(QObject&))
{
    // The Qt property is chosen on every access through property(w), so one script property maps
    // to different Qt properties for different widget kinds.
    c.property(
        QString::fromLatin1(scriptName),
        [property](Runtime&, ObjectBase* o, const Value*, int) {
            QObject& w = W(o);
            return Value::string(w.property(property(w)).toString());
        },
        [property](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            QObject& w = W(o);
            w.setProperty(property(w), toStr(v, rt.fs));
        });
}

void addBoolProperty(ClassInfo& c, const char* scriptName, const char* property)
{
    c.property(
        QString::fromLatin1(scriptName),
        [property](Runtime&, ObjectBase* o, const Value*, int) { return Value::boolean(W(o).property(property).toBool()); },
        [property](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            // On an object without that declared property, Qt's setProperty adds a dynamic
            // property, so the value is stored but does not affect the widget.
            W(o).setProperty(property, toBool(v, rt.fs));
        });
}

// What every widget class has: the TComponent members over the window's objects, and
// the common TControl properties and methods.
void addWidgetMembers(ClassInfo& c)
{
    // Every Create raises, so scripts only get these objects by wrapping widgets that already
    // exist.
    c.constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo* cls, Value*, int) -> Value {
        raise(QStringLiteral("EScriptError"), QStringLiteral("Cannot create an instance of %1").arg(cls->name));
    });
    c.property(
        QStringLiteral("Name"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(W(o).objectName()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            // The Qt objectName and the wrapper's name are set together so the two stay in step;
            // the static_cast holds because W() has already checked for a WidgetObject.
            W(o).setObjectName(toStr(v, rt.fs));
            static_cast<ComponentObject*>(o)->name = toStr(v, rt.fs);
        });
    addTextProperty(c, "Caption", captionProperty);
    addTextProperty(c, "Text", textProperty);
    addBoolProperty(c, "Enabled", "enabled");
    c.property(
        QStringLiteral("Visible"),
        [](Runtime&, ObjectBase* o, const Value*, int) {
            // Reads the widget's own hidden flag rather than isVisible, so the answer does not
            // depend on whether its parents are shown.
            if (QWidget* w = widget(o))
                return Value::boolean(!w->isHidden());
            return Value::boolean(W(o).property("visible").toBool());
        },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { W(o).setProperty("visible", toBool(v, rt.fs)); });
    addBoolProperty(c, "Checked", "checked");
    c.property(
        QStringLiteral("Hint"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(W(o).property("toolTip").toString()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { W(o).setProperty("toolTip", toStr(v, rt.fs)); });
    // An unset tag reads as 0, because an invalid QVariant converts to 0.
    c.property(
        QStringLiteral("Tag"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(W(o).property("tag").toLongLong()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { W(o).setProperty("tag", qlonglong(toInt(v, rt.fs))); });
    // Each getter and setter pair reads the current geometry and changes one field; objects that
    // are not widgets read 0 and ignore writes.
    const auto geometry = [&c](const char* name, auto get, auto set) {
        c.property(
            QString::fromLatin1(name),
            [get](Runtime&, ObjectBase* o, const Value*, int) {
                QWidget* w = widget(o);
                return Value::integer(w ? get(w->geometry()) : 0);
            },
            [set](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
                if (QWidget* w = widget(o)) {
                    QRect r = w->geometry();
                    set(r, int(toInt(v, rt.fs)));
                    w->setGeometry(r);
                }
            });
    };
    // moveLeft keeps the width while setWidth keeps the left edge. Starting from (10,20,100,30),
    // Left:=50 gives (50,20,100,30) and Width:=80 gives (10,20,80,30).
    geometry("Left", [](const QRect& r) { return r.x(); }, [](QRect& r, int v) { r.moveLeft(v); });
    geometry("Top", [](const QRect& r) { return r.y(); }, [](QRect& r, int v) { r.moveTop(v); });
    geometry("Width", [](const QRect& r) { return r.width(); }, [](QRect& r, int v) { r.setWidth(v); });
    geometry("Height", [](const QRect& r) { return r.height(); }, [](QRect& r, int v) { r.setHeight(v); });

    // Walks the whole object tree on every read.
    c.property(QStringLiteral("ComponentCount"), [](Runtime&, ObjectBase* o, const Value*, int) {
        return Value::integer(namedComponents(W(o)).size());
    });
    c.property(
        QStringLiteral("Components"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) {
            const QList<QObject*> all = namedComponents(W(o));
            const int64_t k = toInt(i[0], rt.fs);
            // The index is 0-based and checked against the list built just now; with 3 components,
            // index 3 raises EListError.
            if (k < 0 || k >= all.size())
                raise(QStringLiteral("EListError"), QStringLiteral("List index out of bounds (%1)").arg(k));
            // component() returns a kept wrapper when there is one, so repeated reads give the
            // same script object.
            return static_cast<WidgetObject*>(o)->component(all[qsizetype(k)]);
        },
        {}, 1);

    c.method(QStringLiteral("SetFocus"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        if (QWidget* w = widget(o))
            w->setFocus();
        return Value();
    });
    c.method(QStringLiteral("Show"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        W(o).setProperty("visible", true);
        return Value();
    });
    c.method(QStringLiteral("Hide"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        W(o).setProperty("visible", false);
        return Value();
    });
    c.method(QStringLiteral("Click"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        QObject& w = W(o);
        // A button emits its signals as if clicked by a user and an action is triggered; other
        // objects are left untouched.
        if (auto* b = qobject_cast<QAbstractButton*>(&w))
            b->click();
        else if (auto* a = qobject_cast<QAction*>(&w))
            a->trigger();
        return Value();
    });
    c.method(QStringLiteral("Close"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        if (QWidget* w = widget(o))
            w->close();
        return Value();
    });
    c.method(QStringLiteral("Repaint"), 0, 0, [](Runtime&, ObjectBase* o, Value*, int) {
        // Paints immediately instead of scheduling an update.
        if (QWidget* w = widget(o))
            w->repaint();
        return Value();
    });
}

QString plainClassName(const QMetaObject* mo)
{
    QString name = QString::fromLatin1(mo->className());
    // "velmora::ui::TFormPreview" gives "TFormPreview".
    const int sep = name.lastIndexOf(QLatin1String("::"));
    return sep >= 0 ? name.mid(sep + 2) : name;
}

// The program's own window classes are named T + capital ("TQDBFormList", "TFormPreview").
bool isProgramClassName(const QString& name) { return name.size() > 1 && name[0] == QLatin1Char('T') && name[1].isUpper(); }

// The window class of `mo`: registered, or registered now under the nearest
// registered (or program) class above it.
const ClassInfo* windowClassOf(Environment& env, const QMetaObject* mo)
{
    // The recursion ends past QObject, which has no superclass.
    if (!mo)
        return nullptr;
    const QString name = plainClassName(mo);
    // Only a class marked as a widget class counts; a non-widget class of the same name falls
    // through.
    if (const ClassInfo* c = env.findClass(name); c && widgetClasses().contains(c))
        return c;
    // Ancestors are resolved first so a new class can hang under the nearest registered one.
    const ClassInfo* parent = windowClassOf(env, mo->superClass());
    // Qt's own classes pass their parent's answer up. For TFormPreview : QDialog : QWidget :
    // QObject, the Qt levels give null and TFormPreview is registered under TForm.
    if (!isProgramClassName(name) || env.findClass(name))
        return parent;
    return registerWindowClass(env, name, parent ? parent->name : QStringLiteral("TForm"));
}

QString kindClassName(QObject* o)
{
    // A label counts as a picture when its name starts with "Image" in any case or when it holds a
    // pixmap.
    if (auto* label = qobject_cast<QLabel*>(o))
        return label->objectName().startsWith(QLatin1String("Image"), Qt::CaseInsensitive) || !label->pixmap().isNull()
                   ? QStringLiteral("TImage")
                   : QStringLiteral("TLabel");
    // QCheckBox is tested before QAbstractButton because it is one.
    if (qobject_cast<QCheckBox*>(o))
        return QStringLiteral("TCheckBox");
    if (qobject_cast<QAbstractButton*>(o))
        return QStringLiteral("TButton");
    if (qobject_cast<QLineEdit*>(o))
        return QStringLiteral("TEdit");
    if (qobject_cast<QAction*>(o))
        return QStringLiteral("TAction");
    return QStringLiteral("TControl");
}

} // namespace

QObject& WidgetObject::get() const
{
    if (freed || !target)
        raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: %1 no longer exists").arg(name));
    return *target;
}

Value WidgetObject::component(QObject* object) const
{
    // Linear search over kept wrappers, skipping freed ones; record sets match through their
    // DataSetObject.
    for (const Value& v : components) {
        auto* o = v.as<ObjectBase>();
        if (auto* w = dynamic_cast<WidgetObject*>(o); w && !w->freed && w->target == object)
            return v;
        if (auto* d = dynamic_cast<DataSetObject*>(o); d && !d->freed && d->set.data() == object)
            return v;
    }
    Value v;
    if (auto* set = qobject_cast<recordset::RecordSet*>(object))
        v = wrapRecordSet(*env, set);
    else
        v = wrapWidget(*env, object);
    // Only ComponentObject wrappers are named and adopted. The const_cast lets this const lookup
    // fill the cache.
    if (auto* c = dynamic_cast<ComponentObject*>(v.as<ObjectBase>())) {
        c->name = object->objectName();
        const_cast<WidgetObject*>(this)->adopt(v);
    }
    return v;
}

ComponentObject* WidgetObject::find(const QString& n) const
{
    // Raises through get() when the window is gone; returns null when no object has that name.
    QObject* found = RecursiveFindComponent(&get(), n);
    if (!found)
        return nullptr;
    return dynamic_cast<ComponentObject*>(component(found).as<ObjectBase>());
}

void registerWidgetClasses(Environment& env)
{
    // Having TControl already means the environment is done, so repeated calls are harmless.
    if (env.findClass(QStringLiteral("TControl")))
        return;
    ClassInfo& control = env.addClass(QStringLiteral("TControl"), QStringLiteral("TComponent"));
    addWidgetMembers(control);
    widgetClasses().insert(&control);
    // These kinds add no members of their own and inherit TControl's.
    for (const char* kind : {"TButton", "TCheckBox", "TEdit", "TLabel", "TAction"})
        widgetClasses().insert(&env.addClass(QString::fromLatin1(kind), QStringLiteral("TControl")));
    ClassInfo& image = env.addClass(QStringLiteral("TImage"), QStringLiteral("TControl"));
    widgetClasses().insert(&image);
    // Canvas classes are registered before TImage gets its read-only Canvas property.
    registerCanvasClasses(env);
    image.property(QStringLiteral("Canvas"), [](Runtime& rt, ObjectBase* o, const Value*, int) {
        return canvasOf(*rt.env, Value::heap(VT::Object, o));
    });
}

const ClassInfo* registerWindowClass(Environment& env, const QString& className, const QString& parentName)
{
    // An existing class is returned as it is, even when it is not a widget class.
    if (const ClassInfo* existing = env.findClass(className))
        return existing;
    ClassInfo& c = env.addClass(className, parentName);
    // TFormX under TForm gets the members here; a TFormY registered under TFormX inherits them
    // instead.
    if (!widgetClasses().contains(c.parent))
        addWidgetMembers(c); // below a window class the members are inherited
    widgetClasses().insert(&c);
    return &c;
}

const ClassInfo* registerWindowClass(Environment& env, const QMetaObject* windowClass)
{
    // Makes sure TControl and the kinds exist before the class chain is resolved.
    registerWidgetClasses(env);
    return windowClassOf(env, windowClass);
}

Value wrapWidget(Environment& env, QObject* object)
{
    if (!object)
        return Value::nil();
    registerWidgetClasses(env);
    const ClassInfo* cls = nullptr;
    // Only widgets are matched to window classes. A plain QPushButton walks QPushButton,
    // QAbstractButton, QWidget and QObject, finds none of them, and becomes TButton.
    if (object->isWidgetType())
        cls = windowClassOf(env, object->metaObject());
    if (!cls)
        cls = env.findClass(kindClassName(object));
    // A new wrapper is made on each call; reuse happens in WidgetObject::component.
    auto* w = new WidgetObject(cls);
    w->target = object;
    w->env = &env;
    w->name = object->objectName();
    return Value::heap(VT::Object, w);
}

QObject* widgetOf(const Value& value)
{
    const Value& d = value.deref();
    // Non-object values and null handles give null.
    if (d.t != VT::Object || !d.h)
        return nullptr;
    auto* w = dynamic_cast<WidgetObject*>(d.as<ObjectBase>());
    // A freed wrapper and a destroyed widget, whose QPointer has become null, both give null.
    return w && !w->freed ? w->target.data() : nullptr;
}

} // namespace velmora::script::ui
