// velmora-cli doc ...: documents written through the same session and document script
// as the document editor. Each command saves one document and prints its number.
//
//   doc new DIR KIND [--party ID] [--series S] [--date YYYY-MM-DD] [--discount P] [--re]
//           [--irpf P] [--no-vat] [--line "CODE|DESCRIPTION|QUANTITY|PRICE|DISCOUNT|VAT"]...
//   doc invoice-quote DIR QUOTE
//   doc correct DIR INVOICE [--reason TEXT]
//   doc copy DIR KIND KEY

#include "cli/command.h"
#include "cli/company.h"
#include "data/localization/shown_text.h"
#include "documents/document_script_file.h"
#include "documents/document_session.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <QDate>
#include <QFileInfo>

#include <optional>

using namespace velmora;
using namespace velmora::cli;
using namespace velmora::documents;

namespace {

// The option list shared by the registered usage text and the error line of doc new, so both
// always match.
const QString kNewUsage = QStringLiteral(
    "DIR KIND [--party ID] [--series S] [--date YYYY-MM-DD] [--discount P] [--re] [--irpf P] [--no-vat] "
    "[--line \"CODE|DESCRIPTION|QUANTITY|PRICE|DISCOUNT|VAT\"]...");

// The company of DIR opened as the program opens it for its document windows: the
// connection, the configuration, the translations, the data module's objects for the
// script, and f.fs put in place when the company has none.
class DocumentCompany {
public:
    // Opens the company with its configuration, then translations, lookup queries, script bindings
    // and the document script; the first failing step's error is returned, translations excepted.
    Status open(const QString& dir)
    {
        if (Status s = openCompany(m_dm, dir); !s)
            return s;
        // Translations are optional here: a missing idioma.mdb is skipped and a failed open is
        // ignored, and the remaining steps still run.
        const QString idioma = m_dm.dataFile(QStringLiteral("idioma.mdb"));
        if (QFileInfo::exists(idioma))
            (void)m_dm.openTranslations(idioma);
        if (Status s = m_dm.openLookupQueries(); !s)
            return s;
        script::registerDataModule(script::TQScript::globalEnvironment(), m_dm);
        // ensureDocumentScript installs the script only when the company has none; its error ends
        // the open.
        if (auto installed = ensureDocumentScript(m_dm.sPath); !installed)
            return installed.error();
        return {};
    }
    DataModuleMain& dm() { return m_dm; }
    // Error messages pass through the company's localizer before printing, so they appear in the
    // company's language when translations were opened.
    int fail(const Io& io, const Error& e) const
    {
        return io.fail(e.message([this](const QString& t) { return m_dm.qLocalize(t); }));
    }

private:
    DataModuleMain m_dm;
};

// Accepts a comma as the decimal mark: "12,5" becomes 12.5. Text holding both marks, such as
// "1.234,5", becomes "1.234.5" and is refused.
std::optional<double> number(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The value after an option, removed from `args` with it; nullopt when absent.
std::optional<QString> takeOption(QStringList& args, const QString& name, bool* missingValue)
{
    // Only the first occurrence is taken; calling again finds the next one, which is how every
    // --line is collected.
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    // An option as the last word has no value: the flag is set and the option removed so a loop
    // over it ends. The flag is only ever set, so one pointer serves several calls.
    if (at + 1 >= args.size()) {
        *missingValue = true;
        args.remove(at);
        return std::nullopt;
    }
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

Result<bool> exists(Database& db, const QString& table, const QString& key, const QString& value)
{
    // Table and key column are placed in the statement as text; only the value is bound, as :K.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + key +
                           QStringLiteral(" = :K"),
                       {{QStringLiteral("K"), value}});
    if (!n)
        return n.error();
    // A count above zero means the row exists; a failed query passes its error on.
    return n->toInt() > 0;
}

// One --line: the product code first (the script fills the line from it), then every
// field given; an empty field keeps what the fill or the defaults gave.
Status addLine(DocumentSession& session, Database& db, const QString& lineText)
{
    // Every --line must split into exactly six fields, empty ones included: "P1||2|||" is valid
    // and sets only the product and the quantity.
    const QStringList parts = lineText.split(QLatin1Char('|'));
    if (parts.size() != 6)
        return Error(VTEXT("Línea incorrecta: %1"), {lineText});
    // A new line is appended before any field is set and posted only after all of them; a failing
    // step returns with the line unposted.
    if (Status s = session.appendLine(); !s)
        return s;
    const QString code = parts[0].trimmed();
    // The product is looked up in PRODUCTOS first, so an unknown code gets its own message before
    // the session sees it.
    if (!code.isEmpty()) {
        auto known = exists(db, QStringLiteral("PRODUCTOS"), QStringLiteral("ID_PRODUCTOS"), code);
        if (!known)
            return known.error();
        if (!*known)
            return Error(VTEXT("No existe el producto %1."), {code});
        if (Status s = session.setLineValue(QStringLiteral("ID_PRODUCTOS"), code); !s)
            return s;
    }
    // Unlike the code and the numbers, the description is not trimmed and is set as written.
    if (!parts[1].isEmpty())
        if (Status s = session.setLineValue(QStringLiteral("Descripcion"), parts[1]); !s)
            return s;
    // Fields 2 to 5 map in order to these columns; each must parse with number(), and blank ones
    // are skipped.
    const char* const numeric[] = {"Cantidad", "Precio", "Descuento", "IVA"};
    for (int i = 0; i < 4; ++i) {
        const QString text = parts[2 + i].trimmed();
        if (text.isEmpty())
            continue;
        const std::optional<double> v = number(text);
        if (!v)
            return Error(VTEXT("Línea incorrecta: %1"), {lineText});
        if (Status s = session.setLineValue(QString::fromLatin1(numeric[i]), *v); !s)
            return s;
    }
    return session.postLine();
}

// What the editor does around Aceptar: "FormCloseQuery", then the save.
Result<QString> finish(DocumentSession& session)
{
    // formCloseQuery runs before the save, and an error from it stops the save.
    if (Status s = session.formCloseQuery(); !s)
        return s.error();
    auto saved = session.save();
    if (!saved)
        return saved.error();
    // The saved document's number is the command's result.
    return saved->number;
}

int printNumber(DocumentCompany& company, const Io& io, const Result<QString>& number)
{
    if (!number)
        return company.fail(io, number.error());
    io.out << *number << "\n";
    return 0;
}

int newDocument(const QStringList& argsIn, const Io& io)
{
    QStringList args = argsIn;
    const QString usage = QStringLiteral("usage: doc new ") + kNewUsage;
    bool missing = false;
    QStringList lines;
    // Each pass removes one --line with its value, so the loop keeps their order and ends when
    // none remain or the last one lacks a value.
    while (auto line = takeOption(args, QStringLiteral("--line"), &missing))
        lines << *line;
    const auto party = takeOption(args, QStringLiteral("--party"), &missing);
    const auto series = takeOption(args, QStringLiteral("--series"), &missing);
    const auto date = takeOption(args, QStringLiteral("--date"), &missing);
    const auto discount = takeOption(args, QStringLiteral("--discount"), &missing);
    const auto irpf = takeOption(args, QStringLiteral("--irpf"), &missing);
    const bool re = args.removeAll(QStringLiteral("--re")) > 0;
    const bool noVat = args.removeAll(QStringLiteral("--no-vat")) > 0;
    // After every option is removed, exactly DIR and KIND must remain; an unknown word or a
    // valueless option fails with the usage line.
    if (missing || args.size() != 2)
        return io.fail(usage);
    const std::optional<DocumentKind> kind = kindFromName(args[1]);
    if (!kind)
        return io.fail(usage);
    // An absent option yields an invalid date but a zero discount and IRPF, so the check below
    // fails only on a given value that does not parse.
    const QDate day = date ? QDate::fromString(*date, Qt::ISODate) : QDate();
    const std::optional<double> discountValue = discount ? number(*discount) : std::optional<double>(0);
    const std::optional<double> irpfValue = irpf ? number(*irpf) : std::optional<double>(0);
    if ((date && !day.isValid()) || !discountValue || !irpfValue)
        return io.fail(usage);

    DocumentCompany company;
    if (Status s = company.open(args[0]); !s)
        return company.fail(io, s.error());
    Database& db = *company.dm().connection();
    // The session works on the same data module the company opened, with the kind named by KIND.
    DocumentSession session(company.dm(), *kind);
    // The steps run inside a lambda so the first failure returns its error at once, and every
    // outcome is printed through printNumber with the company's localizer.
    Result<QString> result = [&]() -> Result<QString> {
        if (Status s = session.loadScript(); !s)
            return s.error();
        // A company with no document script is refused here, naming the file the script is
        // expected in.
        if (!session.hasScript())
            return Error(VTEXT("No se encuentra el archivo %1."), {company.dm().dataFile(kDocumentScriptFile)});
        // A new document is made and formShow run before any header value is set.
        if (Status s = session.newDocument(); !s)
            return s.error();
        if (Status s = session.formShow(); !s)
            return s.error();
        if (series) {
            // An empty series is accepted even when it is not in the company's list; any other
            // name must be one of session.series().
            if (!session.series().contains(*series) && !series->isEmpty())
                return Error(VTEXT("La serie %1 no es una de las series de la empresa."), {*series});
            if (Status s = session.setSeries(*series); !s)
                return s.error();
        }
        if (day.isValid())
            if (Status s = session.setHeaderValue(QStringLiteral("Fecha"), day.startOfDay()); !s)
                return s.error();
        // Table and key of the party come from the descriptor, so --party names a customer or a
        // supplier depending on KIND; the message names a supplier only for PROVEEDORES.
        if (party) {
            const DocumentDescriptor& d = session.descriptor();
            auto known = exists(db, d.partyTable, d.partyKey, *party);
            if (!known)
                return known.error();
            if (!*known)
                return Error(d.partyTable == QLatin1String("PROVEEDORES") ? VTEXT("No existe el proveedor %1.")
                                                                          : VTEXT("No existe el cliente %1."),
                             {*party});
            if (Status s = session.setHeaderValue(d.partyKey, *party); !s)
                return s.error();
        }
        if (discount)
            if (Status s = session.setHeaderValue(QStringLiteral("Descuento"), *discountValue); !s)
                return s.error();
        if (re)
            if (Status s = session.setHeaderValue(QStringLiteral("ConRE"), true); !s)
                return s.error();
        // --irpf sets both the ConIRPF flag and the rate; --re and --no-vat set only their flags.
        if (irpf) {
            if (Status s = session.setHeaderValue(QStringLiteral("ConIRPF"), true); !s)
                return s.error();
            if (Status s = session.setHeaderValue(QStringLiteral("IRPF"), *irpfValue); !s)
                return s.error();
        }
        if (noVat)
            if (Status s = session.setHeaderValue(QStringLiteral("SinIVA"), true); !s)
                return s.error();
        // Lines are added after every header value, in the order given on the command line.
        for (const QString& line : lines)
            if (Status s = addLine(session, db, line); !s)
                return s.error();
        return finish(session);
    }();
    return printNumber(company, io, result);
}

const CommandRegistration docNew{{QStringLiteral("doc new"), kNewUsage, newDocument}};

const CommandRegistration docInvoiceQuote{{
    QStringLiteral("doc invoice-quote"), QStringLiteral("DIR QUOTE"), [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: doc invoice-quote DIR QUOTE"));
        DocumentCompany company;
        if (Status s = company.open(args[0]); !s)
            return company.fail(io, s.error());
        // A quote is invoiced by one session call; this command takes no options.
        return printNumber(company, io, DocumentSession::invoiceQuote(company.dm(), args[1]));
    }}};

const CommandRegistration docCorrect{{
    QStringLiteral("doc correct"), QStringLiteral("DIR INVOICE [--reason TEXT]"),
    [](const QStringList& argsIn, const Io& io) {
        QStringList args = argsIn;
        bool missing = false;
        const auto reason = takeOption(args, QStringLiteral("--reason"), &missing);
        if (missing || args.size() != 2)
            return io.fail(QStringLiteral("usage: doc correct DIR INVOICE [--reason TEXT]"));
        DocumentCompany company;
        if (Status s = company.open(args[0]); !s)
            return company.fail(io, s.error());
        // A corrective invoice is always made as a sale: the session uses DocumentKind::Sale.
        DocumentSession session(company.dm(), DocumentKind::Sale);
        Result<QString> result = [&]() -> Result<QString> {
            if (Status s = session.loadScript(); !s)
                return s.error();
            if (Status s = session.newDocument(); !s)
                return s.error();
            // The new document is filled from INVOICE after newDocument; the reason is set after
            // that fill, so the fill cannot replace it.
            if (Status s = session.fillCorrectiveFrom(args[1]); !s)
                return s.error();
            if (reason)
                if (Status s = session.setHeaderValue(QStringLiteral("MotivoRectificacion"), *reason); !s)
                    return s.error();
            return finish(session);
        }();
        return printNumber(company, io, result);
    }}};

const CommandRegistration docCopy{{
    QStringLiteral("doc copy"), QStringLiteral("DIR KIND KEY"), [](const QStringList& args, const Io& io) {
        const QString usage = QStringLiteral("usage: doc copy DIR KIND KEY");
        if (args.size() != 3)
            return io.fail(usage);
        const std::optional<DocumentKind> kind = kindFromName(args[1]);
        if (!kind)
            return io.fail(usage);
        DocumentCompany company;
        if (Status s = company.open(args[0]); !s)
            return company.fail(io, s.error());
        DocumentSession session(company.dm(), *kind);
        Result<QString> result = [&]() -> Result<QString> {
            if (Status s = session.loadScript(); !s)
                return s.error();
            // Unlike doc new, no newDocument or formShow step runs: copyDocument follows the
            // script load directly, then the save.
            if (Status s = session.copyDocument(args[2]); !s)
                return s.error();
            return finish(session);
        }();
        return printNumber(company, io, result);
    }}};

} // namespace
