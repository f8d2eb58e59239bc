// velmora-cli commands that sign files through the program's signing bindings,
// so the libraries are found and loaded exactly as the program loads them.

#include "cli/command.h"
#include "signing/binding/pdf_signature.h"
#include "signing/binding/xml_signature.h"

namespace velmora::cli {
namespace {

using signing::SigningEnvironment;

// Names the library and lists the searched folders joined by ", ", so the user can see where it
// was looked for.
QString missingLibrary(const QString& name, const SigningEnvironment& env)
{
    return QStringLiteral("%1 library not found in %2").arg(name, env.libraryDirs.join(QStringLiteral(", ")));
}

const CommandRegistration signXml{{
    QStringLiteral("sign-xml"), QStringLiteral("CERT PASSWORD IN OUT"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 4)
            return io.fail(QStringLiteral("usage: sign-xml CERT PASSWORD IN OUT"));
        // Only the certificate and password are set; everything else in the environment, including
        // the library folders, keeps its default.
        SigningEnvironment env;
        env.settings.certificateFile = args[0];
        env.settings.password = args[1];
        // There are two kinds of failure. An error result is reported with its message; a missing
        // signing library exits with code 3 so scripts can tell it apart.
        const Result<signing::SigningOutcome> result = signing::XMLSignature(args[2], args[3], env);
        if (!result)
            return io.fail(result.error().message());
        if (*result == signing::SigningOutcome::LibraryMissing)
            return io.fail(missingLibrary(QStringLiteral("qXades"), env), 3);
        io.out << args[3] << "\n";
        return 0;
    }}};

const CommandRegistration signPdf{{
    QStringLiteral("sign-pdf"), QStringLiteral("CERT PASSWORD IN OUT [FIELD REASON LOCATION CONTACT]"),
    [](const QStringList& args, const Io& io) {
        // Four arguments are required and up to four more are accepted. args.value gives an empty
        // string for a missing one, so five arguments set only the field name and leave reason,
        // location and contact empty.
        if (args.size() < 4 || args.size() > 8)
            return io.fail(QStringLiteral("usage: sign-pdf CERT PASSWORD IN OUT [FIELD REASON LOCATION CONTACT]"));
        SigningEnvironment env;
        env.settings.certificateFile = args[0];
        env.settings.password = args[1];
        env.settings.fieldName = args.value(4);
        env.settings.reason = args.value(5);
        env.settings.location = args.value(6);
        env.settings.contactInfo = args.value(7);
        const Result<signing::PdfSignatureReport> report = signing::PDFSignature(args[2], args[3], env);
        if (!report)
            return io.fail(report.error().message());
        if (!report->libraryLoaded)
            return io.fail(missingLibrary(QStringLiteral("qPDF"), env), 3);
        // Report codes 0 and 1 both count as success and print the report text; any higher code
        // fails with that same text.
        if (report->code > 1)
            return io.fail(report->text);
        io.out << report->text << "\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
