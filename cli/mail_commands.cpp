// velmora-cli mail: one message through the company's SMTP settings, without a window.

#include "cli/command.h"
#include "cli/company.h"
#include "mail/smtp_session.h"

namespace velmora::cli {
namespace {

// Serves both as the usage text in the command listing and as the tail of both "usage: mail"
// failures.
const QString kUsage = QStringLiteral("DIR --to ADDRESSES --subject TEXT --body TEXT [--attach FILE]...");

const CommandRegistration mailCommand{{
    QStringLiteral("mail"), kUsage,
    [](const QStringList& args, const Io& io) {
        // DIR must be the first argument; if the first argument starts with "--", the folder was
        // left out.
        if (args.isEmpty() || args[0].startsWith(QLatin1String("--")))
            return io.fail(QStringLiteral("usage: mail ") + kUsage);
        QString to, subject, body;
        bool haveTo = false, haveSubject = false, haveBody = false;
        QStringList attachments;
        // Options are read in pairs after DIR. Each option takes the next argument as its value,
        // even one that starts with "--". For "mail D --to a --subject s --body b", i is 1, 3 and
        // 5, and the values come from 2, 4 and 6.
        for (int i = 1; i < args.size(); ++i) {
            const QString& option = args[i];
            // A last option with nothing after it, such as a trailing "--attach", fails here.
            if (i + 1 >= args.size())
                return io.fail(QStringLiteral("%1 needs a value").arg(option));
            const QString& value = args[++i];
            // A repeated --to, --subject or --body keeps its last value; only --attach collects
            // every value.
            if (option == u"--to") {
                to = value;
                haveTo = true;
            } else if (option == u"--subject") {
                subject = value;
                haveSubject = true;
            } else if (option == u"--body") {
                body = value;
                haveBody = true;
            } else if (option == u"--attach") {
                attachments << value;
            } else {
                return io.fail(QStringLiteral("unknown option %1").arg(option));
            }
        }
        // Flags are used instead of emptiness checks, so an empty subject or body passed as ""
        // counts as given.
        if (!haveTo || !haveSubject || !haveBody)
            return io.fail(QStringLiteral("usage: mail ") + kUsage);

        // The company is opened only after all arguments have been checked.
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0]); !s)
            return io.fail(s.error().message());
        Result<mail::SmtpSettings> settings = mail::smtpSettings(dm.QueryConfiguracion());
        if (!settings)
            return io.fail(settings.error().message());
        // The message starts from what the settings provide; the command-line fields then replace
        // those parts.
        mail::OutgoingMail message = mail::OutgoingMail::fromSettings(*settings);
        message.to = to;
        message.subject = subject;
        message.body = body;
        message.attachments = attachments;
        if (Status sent = mail::sendMail(*settings, message); !sent)
            return io.fail(sent.error().message());
        io.out << "sent\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
