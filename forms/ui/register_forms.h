#pragma once
// Registers the list windows, their editors and the product tools by class name, so
// that the ribbon, the user commands and scripts can open them (FindAnyClass /
// qGetClass).

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

void registerFormWindows(DataModuleMain& dm);

} // namespace velmora::forms
