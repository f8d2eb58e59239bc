// velmora-cli recurring DIR [--today YYYY-MM-DD]: the automatic invoices the program
// issues when it starts, without a window; for a company whose program is not started
// every day, run from cron. Prints the numbers issued, one per line.

#include "cli/command.h"
#include "cli/company.h"
#include "documents/automatic_invoices.h"

#include <QDate>
#include <QFileInfo>

namespace velmora::cli {
namespace {

const QString kUsage = QStringLiteral("usage: recurring DIR [--today YYYY-MM-DD]");

const CommandRegistration recurring{{
    QStringLiteral("recurring"), QStringLiteral("DIR [--today YYYY-MM-DD]"),
    [](const QStringList& args, const Io& io) {
        QStringList rest = args;
        QDate today = QDate::currentDate();
        if (const qsizetype at = rest.indexOf(QStringLiteral("--today")); at >= 0) {
            if (at + 1 >= rest.size())
                return io.fail(kUsage);
            today = QDate::fromString(rest[at + 1], QStringLiteral("yyyy-MM-dd"));
            if (!today.isValid())
                return io.fail(QStringLiteral("not a date: %1").arg(rest[at + 1]));
            rest.remove(at, 2);
        }
        if (rest.size() != 1)
            return io.fail(kUsage);
        DataModuleMain dm;
        if (Status s = openCompany(dm, rest[0]); !s)
            return io.fail(s.error().message());
        const QString idioma = dm.dataFile(QStringLiteral("idioma.mdb"));
        if (QFileInfo::exists(idioma))
            (void)dm.openTranslations(idioma);
        const auto report = documents::qAutomaticInvoices(*dm.connection(), today);
        for (const QString& number : report.issued)
            io.out << number << "\n";
        io.out.flush();
        if (report.failures.isEmpty())
            return 0;
        return io.fail(documents::issueFailuresError(report.failures, [&dm](const QString& t) {
                           return dm.qLocalize(t);
                       }).message([&dm](const QString& t) { return dm.qLocalize(t); }));
    }}};

} // namespace
} // namespace velmora::cli
