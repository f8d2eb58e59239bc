/*
 * Works out from the current user whether the agenda is limited to one user's entries, and which
 * user id a saved entry is stamped with.
 */
#include "agenda/agenda_user.h"

#include "data/data_module.h"
#include "forms/record_list_controller.h"

namespace velmora::agenda {

Result<QString> agendaOwner(DataModuleMain& dm)
{
    const forms::CurrentUser user = forms::currentUser(dm);
    // If restricted() is false or there is no connection, the result is empty, which means no
    // restriction.
    if (!user.restricted() || !dm.connected())
        return QString();
    auto rows = dm.connection()->scalar(
        QStringLiteral("SELECT COUNT(*) FROM GRUPOS_DATOS WHERE ID_GRUPOS = :G AND Objeto = 'ActionListAgenda' "
                       "AND SinSolapar = true"),
        {{QStringLiteral("G"), user.group}});
    if (!rows)
        return rows.error();
    // Any matching rights row for the group limits the agenda to the user's own id.
    return rows->toInt() > 0 ? user.id : QString();
}

QString agendaUserId(const DataModuleMain& dm)
{
    const forms::CurrentUser user = forms::currentUser(dm);
    return user.available ? user.id : QString();
}

} // namespace velmora::agenda
