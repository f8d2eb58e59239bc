// velmora-cli sepa: the direct-debit file of some sales invoices, written with the
// company's settings as the SEPA page of the receipts window would write it.

#include "banking/sepa_invoices.h"
#include "banking/sepa_remittance.h"
#include "cli/command.h"
#include "cli/company.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::cli {
namespace {

using namespace velmora::banking;

// Serves both as the text in the command listing and as the tail of the "usage: sepa" failure.
const QString kUsage = QStringLiteral(
    "DIR --out FILE --scheme CORE|COR1|B2B|Norma58 --seq OOFF|FRST|RCUR|FNAL --date YYYY-MM-DD ID_INGRESOS...");

const CommandRegistration sepa{{
    QStringLiteral("sepa"), kUsage,
    [](const QStringList& args, const Io& io) {
        QString dir, out, scheme, seq, date;
        QStringList numbers;
        // The first bare argument is DIR, and every later one is an invoice id kept in the given
        // order. Options may be mixed in anywhere, and a repeated option keeps its last value.
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            QString* option = a == QStringLiteral("--out")      ? &out
                            : a == QStringLiteral("--scheme") ? &scheme
                            : a == QStringLiteral("--seq")    ? &seq
                            : a == QStringLiteral("--date")   ? &date
                                                              : nullptr;
            if (option) {
                if (i + 1 >= args.size())
                    return io.fail(QStringLiteral("%1 needs a value").arg(a));
                *option = args[++i];
            } else if (a.startsWith(QStringLiteral("--"))) {
                return io.fail(QStringLiteral("unknown option %1").arg(a));
            } else if (dir.isEmpty()) {
                dir = a;
            } else {
                numbers << a;
            }
        }
        // No id is required here, so an empty list still reaches writeRemittance.
        if (dir.isEmpty() || out.isEmpty() || scheme.isEmpty() || seq.isEmpty() || date.isEmpty())
            return io.fail(QStringLiteral("usage: sepa ") + kUsage);
        // The scheme, sequence type and date are all checked before the company is opened, so bad
        // input fails without touching its data.
        const std::optional<SepaScheme> chosenScheme = schemeFromName(scheme);
        if (!chosenScheme)
            return io.fail(QStringLiteral("unknown scheme %1 (CORE, COR1, B2B or Norma58)").arg(scheme));
        const std::optional<SepaSequenceType> sequence = sequenceTypeFromCode(seq);
        if (!sequence)
            return io.fail(QStringLiteral("unknown sequence type %1 (OOFF, FRST, RCUR or FNAL)").arg(seq));
        // The date must match yyyy-MM-dd exactly; a day that does not exist in the calendar gives
        // an invalid date and fails.
        const QDate presentation = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        if (!presentation.isValid())
            return io.fail(QStringLiteral("invalid date %1 (YYYY-MM-DD)").arg(date));

        DataModuleMain dm;
        if (Status s = openCompany(dm, dir); !s)
            return io.fail(s.error().message());
        Database& db = *dm.connection();
        // The request is built from the company configuration and the presentation date. The
        // sequence type, the scheme and the filter derived from the scheme then replace whatever
        // the configuration supplied.
        Result<SepaRequest> request = sepaRequestFromConfiguration(db, dm.QueryConfiguracion(), presentation);
        if (!request)
            return io.fail(request.error().message());
        request->sequenceType = *sequence;
        request->scheme = *chosenScheme;
        request->filterEntry = filterEntryFor(*chosenScheme);
        // The output path is made absolute against the current directory and cleaned, so
        // "out/../r.xml" becomes the r.xml beside out. That same path is written and printed.
        const QString path = QDir::cleanPath(QFileInfo(out).absoluteFilePath());
        Result<SepaFileSummary> written = writeRemittance(db, *request, numbers, path);
        if (!written)
            return io.fail(written.error().message());
        io.out << path << "\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
