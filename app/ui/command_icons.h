#pragma once
// The pictures of the commands: the program's own icons (resources/app/icons) and, for
// user commands, the <Nombre>.ico beside the database.

#include "app/core/command_table.h"

#include <QIcon>

namespace velmora {

// Registers the program's compiled-in resources (icons, looks, logo) once.
void ensureProgramResources();

QIcon commandIcon(const CommandDef& command);
// An icon of the program's set by name ("clientes"); a generic one when there is none.
QIcon programIcon(const QString& name);

} // namespace velmora
