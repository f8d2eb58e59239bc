// velmora-cli agenda export / import: the company's appointments written as an
// iCalendar file, and the events of another calendar program's file added to them.

#include "agenda/calendar_store.h"
#include "agenda/icalendar.h"
#include "cli/command.h"
#include "cli/company.h"

#include <QDateTime>

namespace velmora::cli {
namespace {

const CommandRegistration exportCommand{{
    QStringLiteral("agenda export"), QStringLiteral("DIR FILE.ics"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: agenda export DIR FILE.ics"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0], false); !s)
            return io.fail(s.error().message());
        agenda::CalendarStore store(*dm.connection());
        if (Status s = agenda::exportICalendarFile(store, args[1]); !s)
            return io.fail(s.error().message());
        io.out << args[1] << "\n";
        return 0;
    }}};

const CommandRegistration importCommand{{
    QStringLiteral("agenda import"), QStringLiteral("DIR FILE.ics"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: agenda import DIR FILE.ics"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0], false); !s)
            return io.fail(s.error().message());
        agenda::CalendarStore store(*dm.connection());
        auto imported = agenda::importICalendarFile(store, args[1], QDateTime::currentDateTime());
        if (!imported)
            return io.fail(imported.error().message());
        // Rows added (series, appointments and changed occurrences).
        io.out << imported->added << "\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
