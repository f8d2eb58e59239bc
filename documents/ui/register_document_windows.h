#pragma once
// Registers the document lists and editors by class name, so that the ribbon, the
// user commands and scripts open them, and installs the record picker of the
// document script (qPickRecord): a modal picker over the list of the table asked for.

namespace velmora {
class DataModuleMain;
}

namespace velmora::documents::ui {

void registerDocumentWindows(DataModuleMain& dm);

} // namespace velmora::documents::ui
