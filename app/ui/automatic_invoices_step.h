#pragma once
// The end of the main window's show step: the invoices of the scheduled templates that
// are due, issued once per start, with the count (or what failed) in a message box.

class QWidget;

namespace velmora {

class DataModuleMain;

void issueAutomaticInvoices(DataModuleMain& dm, QWidget* parent);

} // namespace velmora
