#pragma once
// Registers the batch windows under the names the main window's commands open:
// TFormImprimirN / TFormImprimir and TFormEnviarN / TFormEnviar.

namespace velmora {
class DataModuleMain;
}

namespace velmora::reports::ui {

void registerBatchWindows(DataModuleMain& dm);

} // namespace velmora::reports::ui
