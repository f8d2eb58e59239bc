#pragma once
// The dialogs of the main window's database commands ("Crear copia de seguridad",
// "Restaurar copia de seguridad", "Compactar y reparar la base de datos"); what they
// do is DatabaseMaintenance's.

namespace velmora {

class DataModuleMain;
class MainWindow;

void installDatabaseMaintenanceCommands(MainWindow& window, DataModuleMain& dm);

} // namespace velmora
