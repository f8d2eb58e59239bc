#pragma once
// The splash window: the logo alone, borderless, on top, centred, drawn with its
// alpha channel so only the logo's own pixels are seen.

#include <QWidget>

namespace velmora {

QWidget* createSplash();

} // namespace velmora
