// velmora-cli mail-batch: the documents of a filter mailed as the mailing window does,
// one line per document.

#include "cli/command.h"
#include "cli/company.h"
#include "reports/batch/batch_mailing.h"

#include <QDate>

namespace velmora::cli {
namespace {

const QString kUsage = QStringLiteral("DIR FV|PV --from DATE --to DATE [--state pending|paid|all]");

// The formats are tried in order and the first valid date wins; "5/3/2030" fails the first two and
// becomes 5 March 2030 through d/M/yyyy, and text matching none gives an invalid date.
QDate parseDate(const QString& text)
{
    for (const char* f : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(text.trimmed(), QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// simplified() folds newlines and runs of spaces into single spaces, so a multi-line error stays
// on its document's single tab-separated line.
QString oneLine(const QString& text) { return text.simplified(); }

const CommandRegistration mailBatchCommand{{
    QStringLiteral("mail-batch"), kUsage,
    [](const QStringList& args, const Io& io) {
        // args[0] is the company folder and args[1] the document kind; the options follow from
        // index 2.
        if (args.size() < 2)
            return io.fail(QStringLiteral("usage: mail-batch ") + kUsage);
        const QString kind = args[1].toUpper();
        if (kind != u"FV" && kind != u"PV")
            return io.fail(QStringLiteral("unknown kind %1 (FV or PV)").arg(args[1]));
        reports::BatchFilter filter;
        filter.kind = reports::mailKindFromCode(kind);
        bool haveFrom = false, haveTo = false;
        // Each option takes the next argument as its value, so the loop advances i twice per
        // option.
        for (int i = 2; i < args.size(); ++i) {
            const QString& option = args[i];
            if (i + 1 >= args.size())
                return io.fail(QStringLiteral("%1 needs a value").arg(option));
            const QString& value = args[++i];
            if (option == u"--from" || option == u"--to") {
                const QDate d = parseDate(value);
                if (!d.isValid())
                    return io.fail(QStringLiteral("invalid date %1").arg(value));
                (option == u"--from" ? filter.from : filter.to) = d;
                (option == u"--from" ? haveFrom : haveTo) = true;
            } else if (option == u"--state") {
                if (value == u"pending")
                    filter.paid = reports::PaidFilter::Pending;
                else if (value == u"paid")
                    filter.paid = reports::PaidFilter::Paid;
                else if (value == u"all")
                    filter.paid = reports::PaidFilter::All;
                else
                    return io.fail(QStringLiteral("unknown state %1 (pending, paid or all)").arg(value));
            } else {
                return io.fail(QStringLiteral("unknown option %1").arg(option));
            }
        }
        // Both dates are required; --state is optional and leaves the filter's own default in
        // place when absent.
        if (!haveFrom || !haveTo)
            return io.fail(QStringLiteral("usage: mail-batch ") + kUsage);

        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0]); !s)
            return io.fail(oneLine(s.error().message()));
        reports::BatchMailing run(dm);
        if (Status s = run.start(filter); !s)
            return io.fail(oneLine(s.error().message()));
        // Each document's line as soon as it is done, so that a long run shows progress.
        int printed = 0;
        // printed marks how many outcomes have been written, so each outcome is printed once even
        // though the lambda is called after every step.
        const auto printDone = [&] {
            for (; printed < run.processedCount(); ++printed) {
                const reports::MailOutcome& o = run.outcomes()[printed];
                io.out << o.key << '\t' << o.address << '\t'
                       << (o.sent ? (o.signatureRefused ? QStringLiteral("sent unsigned") : QStringLiteral("sent"))
                                  : oneLine(o.error.message()))
                       << '\n';
                io.out.flush();
            }
        };
        // The call after the loop prints the outcomes of the last step, the one that returned
        // false.
        while (run.step())
            printDone();
        printDone();
        io.out.flush();
        // Every processed document not counted as sent is a failure; the exit passes 3 to io.fail,
        // unlike the other failures, which use its default.
        const int failed = run.processedCount() - run.sentCount();
        if (failed > 0)
            return io.fail(QStringLiteral("%1 of %2 documents not sent").arg(failed).arg(run.processedCount()), 3);
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
