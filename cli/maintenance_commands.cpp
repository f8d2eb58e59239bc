// velmora-cli compact DIR / restore DIR FILE: the main window's "Compactar y reparar la
// base de datos" and "Restaurar copia de seguridad" without a window (restore answers
// its confirmation with yes). The backup copy to a chosen file is `backup DIR FILE`.

#include "app/core/database_maintenance.h"
#include "cli/command.h"
#include "cli/company.h"

namespace velmora::cli {
namespace {

int failWith(const Io& io, const DataModuleMain& dm, const Error& e)
{
    return io.fail(e.message([&dm](const QString& t) { return dm.qLocalize(t); }));
}

const CommandRegistration compact{{
    QStringLiteral("compact"), QStringLiteral("DIR"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1)
            return io.fail(QStringLiteral("usage: compact DIR"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0]); !s)
            return failWith(io, dm, s.error());
        DatabaseMaintenance maintenance(dm);
        if (Status s = maintenance.compact(0); !s)
            return failWith(io, dm, s.error());
        io.out << maintenance.databaseFile() << "\n";
        return 0;
    }}};

const CommandRegistration restore{{
    QStringLiteral("restore"), QStringLiteral("DIR FILE"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: restore DIR FILE"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0]); !s)
            return failWith(io, dm, s.error());
        DatabaseMaintenance maintenance(dm);
        if (Status s = maintenance.restoreBackup(args[1]); !s)
            return failWith(io, dm, s.error());
        io.out << maintenance.databaseFile() << "\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
