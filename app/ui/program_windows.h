#pragma once
// Registers the window classes of the main window's accessories (calculator, calendar,
// web browser) under their class names, so commands and scripts open them by name.

namespace velmora {

class DataModuleMain;

void registerAccessoryWindows(DataModuleMain& dm);

} // namespace velmora
