#pragma once
// What scripts reach of the program's windows, installed once at start (the program
// and the tests of its windows call the same function): the dialogs of every script
// host, windows and controls as script objects, qGetImageCanvas and qGetPlainText.

namespace velmora {
class DataModuleMain;
}

namespace velmora::script::ui {

void installProgramScripting(DataModuleMain& dm);

} // namespace velmora::script::ui
