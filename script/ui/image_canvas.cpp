/*
 * Gives scripts a Delphi-style TCanvas over a QLabel's picture, with TPen, TBrush and TFont
 * objects as views of its settings. canvasOf registers the classes on first use and wraps the
 * label. Each drawing method converts its arguments, then paint copies the label's pixmap (or a
 * new white one), sets up a painter from the canvas's pen, brush and font, draws, and puts the
 * result back on the label. The label is held through a QPointer, so once the widget is gone every
 * access raises an access-violation script error. Colors travel as TColor integers with red in the
 * low byte.
 */
#include "script/ui/image_canvas.h"

#include "script/classes.h"
#include "script/convert.h"
#include "script/environment.h"
#include "script/errors.h"
#include "script/runtime.h"
#include "script/types.h"
#include "script/ui/widget_objects.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace velmora::script::ui {

namespace {

// Drawing settings live here and persist between calls; the pixels themselves live only on the
// label.
struct CanvasObject : ObjectBase {
    // Becomes null when the label is destroyed. canvas() checks it before any use.
    QPointer<QLabel> picture;
    // The current pen position, moved by MoveTo, LineTo and TextOut.
    QPoint position;
    QColor penColor = Qt::black;
    int penWidth = 1;
    QColor brushColor = Qt::white;
    // When set, shapes are drawn unfilled, FillRect paints nothing and TextOut leaves the
    // background alone.
    bool brushClear = false;
    QFont font;
    QColor fontColor = Qt::black;
    using ObjectBase::ObjectBase;
};

// Pen, Brush and Font: views of their canvas's settings (they keep it alive, it does
// not keep them, so there is no cycle).
struct CanvasPartObject : ObjectBase {
    // Holds the owning canvas as an object value, which canvas() follows to reach the shared
    // settings.
    Value canvas;
    using ObjectBase::ObjectBase;
};

QColor colorOf(int64_t tcolor)
{
    // Only the low 24 bits count, ordered blue, green, red from high to low: 0x0000FF is red and
    // 0xFF0000 is blue.
    const auto c = uint32_t(tcolor) & 0xFFFFFFu;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of colorOf, with alpha dropped: QColor(0, 128, 255) gives 0xFF8000.
int64_t tcolorOf(const QColor& c) { return int64_t(c.red()) | (int64_t(c.green()) << 8) | (int64_t(c.blue()) << 16); }

CanvasObject& canvas(ObjectBase* o)
{
    // Accepts either a canvas or one of its parts, so the Pen, Brush and Font properties reach the
    // same settings through one accessor.
    auto* c = dynamic_cast<CanvasObject*>(o);
    if (!c) {
        auto* part = dynamic_cast<CanvasPartObject*>(o);
        c = part ? dynamic_cast<CanvasObject*>(part->canvas.as<ObjectBase>()) : nullptr;
    }
    if (!c || !c->picture)
        raise(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the picture of the canvas no longer exists"));
    return *c;
}

QPixmap pictureOf(QLabel& label)
{
    // A label with no pixmap yet gets a white one of its own size, at least 1x1, so the first
    // drawing on an empty label works.
    QPixmap pm = label.pixmap();
    if (pm.isNull()) {
        pm = QPixmap(label.size().expandedTo(QSize(1, 1)));
        pm.fill(Qt::white);
    }
    return pm;
}

template <class Draw>
void paint(ObjectBase* o, Draw draw)
{
    CanvasObject& c = canvas(o);
    QPixmap pm = pictureOf(*c.picture);
    {
        QPainter p(&pm);
        p.setPen(QPen(c.penColor, c.penWidth));
        // A clear brush leaves shapes unfilled; otherwise they are filled with the brush color.
        p.setBrush(c.brushClear ? QBrush(Qt::NoBrush) : QBrush(c.brushColor));
        p.setFont(c.font);
        draw(p, c);
    }
    c.picture->setPixmap(pm);
}

// Delphi's rectangles leave out their right and bottom edges.
QRect bounds(Runtime& rt, const Value* a)
{
    // The corners may come in any order: (10, 20, 0, 5) gives a rect from (0, 5) to (9, 19), which
    // is 10 by 15 pixels.
    const int x1 = int(toInt(a[0], rt.fs)), y1 = int(toInt(a[1], rt.fs));
    const int x2 = int(toInt(a[2], rt.fs)), y2 = int(toInt(a[3], rt.fs));
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

Value part(Runtime& rt, ObjectBase* o, const char* className)
{
    // A new part object is made on each property read. It points at the same canvas, so
    // Canvas.Pen.Color := x changes the canvas itself.
    auto* p = new CanvasPartObject(rt.env->findClass(QString::fromLatin1(className)));
    p->canvas = Value::heap(VT::Object, o);
    return Value::heap(VT::Object, p);
}

template <class Get, class Set>
void colorProperty(ClassInfo& c, Get get, Set set)
{
    // Color reads and writes both go through the canvas, converting between TColor integers and
    // QColor.
    c.property(
        QStringLiteral("Color"), [get](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(tcolorOf(get(canvas(o)))); },
        [set](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { set(canvas(o), colorOf(toInt(v, rt.fs))); });
}

} // namespace

void registerCanvasClasses(Environment& env)
{
    // Calling this again is harmless: canvasOf calls it for every image, and an existing TCanvas
    // class means the work is already done.
    if (env.findClass(QStringLiteral("TCanvas")))
        return;
    const std::pair<const char*, int64_t> colors[] = {
        {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000},  {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},   {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF}};
    // A color constant is added only when no global of that lower-case name exists yet, so an
    // existing global of that name is kept.
    for (const auto& [name, value] : colors)
        if (!env.findGlobal(QString::fromLatin1(name).toLower()))
            env.addConstant(QString::fromLatin1(name), Value::integer(value), &builtinTypes().integer);
    // Brush.Style reads back as these values: 1 for clear, 0 for solid.
    env.addConstant(QStringLiteral("bsSolid"), Value::integer(0), &builtinTypes().integer);
    env.addConstant(QStringLiteral("bsClear"), Value::integer(1), &builtinTypes().integer);

    ClassInfo& pen = env.addClass(QStringLiteral("TPen"), QStringLiteral("TPersistent"));
    colorProperty(pen, [](CanvasObject& c) { return c.penColor; }, [](CanvasObject& c, QColor v) { c.penColor = v; });
    pen.property(
        QStringLiteral("Width"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(canvas(o).penWidth); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { canvas(o).penWidth = int(std::max<int64_t>(1, toInt(v, rt.fs))); });

    ClassInfo& brush = env.addClass(QStringLiteral("TBrush"), QStringLiteral("TPersistent"));
    // Setting a brush color turns the clear style off again.
    colorProperty(brush, [](CanvasObject& c) { return c.brushColor; }, [](CanvasObject& c, QColor v) {
        c.brushColor = v;
        c.brushClear = false;
    });
    brush.property(
        QStringLiteral("Style"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(canvas(o).brushClear ? 1 : 0); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { canvas(o).brushClear = toInt(v, rt.fs) == 1; });

    ClassInfo& font = env.addClass(QStringLiteral("TFont"), QStringLiteral("TPersistent"));
    colorProperty(font, [](CanvasObject& c) { return c.fontColor; }, [](CanvasObject& c, QColor v) { c.fontColor = v; });
    font.property(
        QStringLiteral("Name"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::string(canvas(o).font.family()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) { canvas(o).font.setFamily(toStr(v, rt.fs)); });
    font.property(
        QStringLiteral("Size"), [](Runtime&, ObjectBase* o, const Value*, int) { return Value::integer(canvas(o).font.pointSize()); },
        [](Runtime& rt, ObjectBase* o, const Value*, int, const Value& v) {
            // The point size is clamped to at least 1.
            canvas(o).font.setPointSize(int(std::max<int64_t>(1, toInt(v, rt.fs))));
        });

    ClassInfo& c = env.addClass(QStringLiteral("TCanvas"), QStringLiteral("TPersistent"));
    // Scripts cannot create a canvas themselves; only canvasOf makes one, tied to a picture.
    c.constructor(QStringLiteral("Create"), [](Runtime&, const ClassInfo*, Value*, int) -> Value {
        raise(QStringLiteral("EScriptError"), QStringLiteral("A canvas comes from a picture: qGetImageCanvas"));
    });
    c.property(QStringLiteral("Pen"), [](Runtime& rt, ObjectBase* o, const Value*, int) { return part(rt, o, "TPen"); });
    c.property(QStringLiteral("Brush"), [](Runtime& rt, ObjectBase* o, const Value*, int) { return part(rt, o, "TBrush"); });
    c.property(QStringLiteral("Font"), [](Runtime& rt, ObjectBase* o, const Value*, int) { return part(rt, o, "TFont"); });
    c.property(
        QStringLiteral("Pixels"),
        [](Runtime& rt, ObjectBase* o, const Value* i, int) {
            CanvasObject& cv = canvas(o);
            // Reads from the current picture, or a blank white one when the label has none, and
            // returns -1 for a point outside it, such as Pixels[-1, 0].
            const QImage img = pictureOf(*cv.picture).toImage();
            const QPoint p(int(toInt(i[0], rt.fs)), int(toInt(i[1], rt.fs)));
            return Value::integer(img.valid(p) ? tcolorOf(img.pixelColor(p)) : -1);
        },
        [](Runtime& rt, ObjectBase* o, const Value* i, int, const Value& v) {
            const QPoint at(int(toInt(i[0], rt.fs)), int(toInt(i[1], rt.fs)));
            const QColor color = colorOf(toInt(v, rt.fs));
            // Writing a pixel draws a point with a pen of that color set on the painter only, so
            // the canvas's own pen is unchanged.
            paint(o, [&](QPainter& p, CanvasObject&) {
                p.setPen(color);
                p.drawPoint(at);
            });
        },
        2);
    c.property(QStringLiteral("Width"), [](Runtime&, ObjectBase* o, const Value*, int) {
        // Width and Height report the picture's size, which is the label's size (at least 1) while
        // it has no pixmap.
        return Value::integer(pictureOf(*canvas(o).picture).width());
    });
    c.property(QStringLiteral("Height"), [](Runtime&, ObjectBase* o, const Value*, int) {
        return Value::integer(pictureOf(*canvas(o).picture).height());
    });
    c.method(QStringLiteral("MoveTo"), 2, 2, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        canvas(o).position = QPoint(int(toInt(a[0], rt.fs)), int(toInt(a[1], rt.fs)));
        return Value();
    });
    c.method(QStringLiteral("LineTo"), 2, 2, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QPoint to(int(toInt(a[0], rt.fs)), int(toInt(a[1], rt.fs)));
        // Draws from the stored position and then moves it to the end point, so successive LineTo
        // calls draw a connected line.
        paint(o, [&](QPainter& p, CanvasObject& cv) {
            p.drawLine(cv.position, to);
            cv.position = to;
        });
        return Value();
    });
    c.method(QStringLiteral("Rectangle"), 4, 4, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QRect r = bounds(rt, a);
        paint(o, [&](QPainter& p, CanvasObject&) { p.drawRect(r); });
        return Value();
    });
    c.method(QStringLiteral("FillRect"), 4, 4, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QRect r = bounds(rt, a);
        // Fills with the brush alone and draws no outline.
        paint(o, [&](QPainter& p, CanvasObject& cv) { p.fillRect(r, cv.brushClear ? QBrush(Qt::NoBrush) : QBrush(cv.brushColor)); });
        return Value();
    });
    c.method(QStringLiteral("Ellipse"), 4, 4, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QRect r = bounds(rt, a);
        paint(o, [&](QPainter& p, CanvasObject&) { p.drawEllipse(r); });
        return Value();
    });
    c.method(QStringLiteral("TextOut"), 3, 3, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        const QPoint at(int(toInt(a[0], rt.fs)), int(toInt(a[1], rt.fs)));
        const QString text = toStr(a[2], rt.fs);
        paint(o, [&](QPainter& p, CanvasObject& cv) {
            // The text is placed with its top-left corner at (x, y), since the baseline is moved
            // down by the font's ascent. The box behind it is filled unless the brush is clear.
            const QFontMetrics m(cv.font);
            const QRect box(at, QSize(m.horizontalAdvance(text), m.height()));
            if (!cv.brushClear)
                p.fillRect(box, cv.brushColor);
            // The pen switches to the font color for the text only; the painter is discarded
            // afterwards.
            p.setPen(cv.fontColor);
            p.drawText(at + QPoint(0, m.ascent()), text);
            // The position moves to just past the text, on the same y: at (10, 5) with an advance
            // of 40, the box's right edge is 49 and the position becomes (50, 5).
            cv.position = QPoint(box.right() + 1, at.y());
        });
        return Value();
    });
    c.method(QStringLiteral("TextWidth"), 1, 1, [](Runtime& rt, ObjectBase* o, Value* a, int) {
        // Measures with the canvas font, without drawing.
        return Value::integer(QFontMetrics(canvas(o).font).horizontalAdvance(toStr(a[0], rt.fs)));
    });
    c.method(QStringLiteral("TextHeight"), 1, 1, [](Runtime&, ObjectBase* o, Value*, int) {
        return Value::integer(QFontMetrics(canvas(o).font).height());
    });
}

Value canvasOf(Environment& env, const Value& image)
{
    // Only labels carry a canvas; any other widget or value gives nil.
    auto* label = qobject_cast<QLabel*>(widgetOf(image));
    if (!label)
        return Value::nil();
    registerCanvasClasses(env);
    auto* c = new CanvasObject(env.findClass(QStringLiteral("TCanvas")));
    c->picture = label;
    // The canvas starts with the label's own font.
    c->font = label->font();
    return Value::heap(VT::Object, c);
}

} // namespace velmora::script::ui
