#pragma once
// List windows as scripts see them: TQDBFormList and every list window class the
// program registers, as TForm descendants whose components are the window's own
// (qFindComponent), and qGetCurrentValue over a list window's focused row. Installed
// once at start; each list adds itself to its script under its window name.

namespace velmora::forms {

void installListScripting();

} // namespace velmora::forms
