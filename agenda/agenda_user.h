#pragma once
// The agenda and the current user (the data module's user query, open only when a
// user script opened it). A user outside group "01" whose group has the rights row
// "ActionListAgenda" with SinSolapar sees only the entries marked with his IdUsuario;
// every entry saved while a user is known is marked with that user.

#include "data/result.h"

#include <QString>

namespace velmora {
class DataModuleMain;
}

namespace velmora::agenda {

// The IdUsuario the agenda is restricted to, or empty for every entry.
Result<QString> agendaOwner(DataModuleMain& dm);

// The IdUsuario a saved entry takes; empty when no user is known (the entry keeps
// what it had).
QString agendaUserId(const DataModuleMain& dm);

} // namespace velmora::agenda
