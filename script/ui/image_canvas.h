#pragma once
// TCanvas: the drawing surface of a picture control (TImage.Canvas and
// qGetImageCanvas). Every drawing call paints into the control's picture (a white one
// of the control's size when it has none yet) and shows the result at once. Pen,
// Brush and Font are the canvas's own settings; colours are TColor values
// ($00BBGGRR, clRed...).

#include "script/value.h"

namespace velmora::script {
class Environment;
}

namespace velmora::script::ui {

// TCanvas, TPen, TBrush, TFont, the colour constants (clBlack ... clWhite) and the
// brush styles (bsSolid, bsClear).
void registerCanvasClasses(Environment& env);

// The canvas of a picture control's script object; nil for anything that is not one.
Value canvasOf(Environment& env, const Value& image);

} // namespace velmora::script::ui
