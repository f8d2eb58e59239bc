#pragma once
// Registers the windows of collections under their class names, so that the main
// window's command "Impresión de recibos" opens TFormRecibos by name.

namespace velmora {
class DataModuleMain;
}

namespace velmora::banking::ui {

void registerBankingWindows(DataModuleMain& dm);

} // namespace velmora::banking::ui
