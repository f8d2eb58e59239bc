#pragma once
// Registers the list windows and their editors by class name, so that the ribbon, the
// user commands and scripts can open them (FindAnyClass / qGetClass).

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

void registerFormWindows(DataModuleMain& dm);

} // namespace velmora::forms
