#pragma once
// Registers the window classes the main window opens by name: its accessories
// (calculator, calendar, web browser), the list windows and their editors, and the
// report windows behind every preview. Commands and scripts then open them by name.

namespace velmora {

class DataModuleMain;

void registerAccessoryWindows(DataModuleMain& dm);

} // namespace velmora
