// velmora-cli commands that work on a company data folder: making one, running
// statements, keys and document numbers, translations, upgrade and copies.

#include "app/core/database_maintenance.h"
#include "app/core/startup_sequence.h"
#include "cli/command.h"
#include "cli/company.h"
#include "data/banking/swift.h"
#include "data/numbering/invoicing_id.h"
#include "data/numbering/next_database_id.h"
#include "data/numbering/serie.h"
#include "data/schema/builtin_steps.h"
#include "agenda/calendar_store.h"
#include "agenda/demo_appointments.h"
#include "documents/demo_documents.h"
#include "data/services/backup.h"
#include "data/services/company_files.h"
#include "data/services/ini_file.h"
#include "data/services/schema_upgrade.h"
#include "documents/document_script_file.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace velmora::cli {
namespace {

// A value on one tab-separated line: NULL as empty; tabs, line breaks and
// backslashes escaped so that every row stays one line.
QString cell(const QVariant& v)
{
    // An invalid QVariant and a null one both print as an empty cell, so NULL and an empty string
    // look the same in the output.
    if (!v.isValid() || v.isNull())
        return QString();
    QString s;
    // Dates, blobs and doubles get fixed forms so the output does not depend on QVariant's default
    // text; every other type uses toString().
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        break;
    case QMetaType::QDate:
        s = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QByteArray:
        // Binary columns print as lowercase hex, two characters per byte, which keeps them on one
        // line and free of tabs.
        s = QString::fromLatin1(v.toByteArray().toHex());
        break;
    case QMetaType::Double:
        // Fifteen significant digits print 0.1 as 0.1 rather than the longer form a 17-digit
        // conversion gives, and 1234567.5 stays exact.
        s = QString::number(v.toDouble(), 'g', 15);
        break;
    default:
        s = v.toString();
    }
    // Backslashes are doubled first; done after the other replacements they would also double the
    // backslash each escape adds. A literal backslash followed by t becomes three characters,
    // distinct from an escaped tab's two.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

// Prints the error's message as the one failure line and returns Io::fail's exit code.
int failWith(const Io& io, const Error& e) { return io.fail(e.message()); }

// Prints a successful result alone on its line and returns 0; a failed one goes to standard error
// through failWith.
int printResult(const Io& io, const Result<QString>& r)
{
    if (!r)
        return failWith(io, r.error());
    io.out << *r << "\n";
    return 0;
}

const CommandRegistration init{{
    QStringLiteral("init"), QStringLiteral("DIR [--demo] [--connection STRING]"),
    [](const QStringList& args, const Io& io) {
        // Options are removed from a copy so that, once they are gone, exactly the folder remains;
        // --demo may appear anywhere and any number of times.
        QStringList rest = args;
        const bool demo = rest.removeAll(QStringLiteral("--demo")) > 0;
        QString connection;
        // Only the first --connection is taken; a second one would stay in rest and fail the
        // one-argument check below.
        const qsizetype at = rest.indexOf(QStringLiteral("--connection"));
        if (at >= 0) {
            // --connection as the last word has no value and is refused rather than read past the
            // end.
            if (at + 1 >= rest.size())
                return io.fail(QStringLiteral("usage: init DIR [--demo] [--connection STRING]"));
            connection = rest[at + 1];
            rest.remove(at, 2);
        }
        if (rest.size() != 1)
            return io.fail(QStringLiteral("usage: init DIR [--demo] [--connection STRING]"));
        // The folder is made absolute and cleaned before use, so the printed path and the
        // start-up's currentDir are the same full path.
        const QString dir = QDir::cleanPath(QFileInfo(rest[0]).absoluteFilePath());
        // An existing cfg.ini means a company is already here; init refuses before creating or
        // writing anything.
        if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("cfg.ini"))))
            return io.fail(QStringLiteral("%1 already holds a company (cfg.ini exists)").arg(dir));
        if (!QDir().mkpath(dir))
            return io.fail(QStringLiteral("cannot create the folder %1").arg(dir));
        if (!connection.isEmpty()) {
            // A company on a server: the folder keeps cfg.ini, translations and files;
            // the tables are made on the server by the same first start.
            if (auto cs = ConnectionSettings::parse(connection, dir); !cs)
                return failWith(io, cs.error());
            // The default cfg.ini is written first and then loaded again, so only its
            // ConnectionString changes and the other settings keep their defaults.
            if (Status s = writeDefaultCfgIni(dir); !s)
                return failWith(io, s.error());
            IniFile cfg = IniFile::load(QDir(dir).filePath(QStringLiteral("cfg.ini")));
            cfg.setValue(QStringLiteral("Server"), QStringLiteral("ConnectionString"), connection);
            if (Status s = cfg.save(); !s)
                return failWith(io, s.error());
        }
        // The same start as the program's first one, without windows.
        DataModuleMain dm;
        // The headless host collects errors instead of showing them; start-up counts as failed
        // when prepareMainWindow returns false or any error was reported.
        HeadlessHost host;
        StartupEnvironment env;
        env.currentDir = dir;
        StartupSequence startup(dm, host, env);
        if (!startup.prepareMainWindow() || !host.errors.isEmpty())
            return failWith(io, host.errors.value(0, Error(QStringLiteral("start-up failed"))));
        if (demo) {
            // Written as a user writes them: through the document session and script.
            script::registerDataModule(script::TQScript::globalEnvironment(), dm);
            if (Status s = documents::insertDemoData(dm); !s)
                return failWith(io, s.error());
            // The calendar store shares the data module's connection, and the appointments are
            // dated from today.
            agenda::CalendarStore calendar(*dm.connection());
            if (Status s = agenda::insertDemoAppointments(calendar, QDate::currentDate()); !s)
                return failWith(io, s.error());
            // The start's copies were taken before the demo data: taken again, the last
            // copy and the day's backup hold what the company holds.
            for (const QString& copy : startup.writtenCopies())
                if (Status s = copyDatabase(*dm.connection(), copy); !s)
                    return failWith(io, s.error());
        }
        // On success the only output is the company folder's absolute path.
        io.out << dir << "\n";
        return 0;
    }}};

const CommandRegistration sqlCommand{{
    QStringLiteral("sql"), QStringLiteral("DIR STATEMENT"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: sql DIR STATEMENT"));
        DataModuleMain dm;
        // The configuration record is not opened: a raw statement needs only the connection.
        if (Status s = openCompany(dm, args[0], false); !s)
            return failWith(io, s.error());
        Database& db = *dm.connection();
        // The statement goes through the database's translation before running; any named
        // parameter it ends up with is refused, since the command line gives no way to bind
        // values.
        const sql::TranslatedStatement st = db.translate(args[1]);
        if (!st.parameters.isEmpty())
            return io.fail(QStringLiteral("the statement has parameters: %1").arg(st.parameters.join(QStringLiteral(", "))));
        auto q = db.run(st);
        if (!q)
            return failWith(io, q.error());
        if (!q->isSelect()) {
            // numRowsAffected is -1 when the driver cannot tell; qMax turns that into 0 so the
            // line is always a count.
            io.out << qMax(0, q->numRowsAffected()) << "\n";
            return 0;
        }
        // The record is read once before the loop; its field names make the header and its count
        // bounds every row, so each row has as many cells as the header.
        const QSqlRecord rec = q->record();
        QStringList header;
        for (int i = 0; i < rec.count(); ++i)
            header << rec.fieldName(i);
        io.out << header.join(QLatin1Char('\t')) << "\n";
        while (q->next()) {
            QStringList row;
            for (int i = 0; i < rec.count(); ++i)
                row << cell(q->value(i));
            io.out << row.join(QLatin1Char('\t')) << "\n";
        }
        return 0;
    }}};

const CommandRegistration nextId{{
    QStringLiteral("next-id"), QStringLiteral("DIR TABLE FIELD [PATTERN]"),
    [](const QStringList& args, const Io& io) {
        if (args.size() < 3 || args.size() > 4)
            return io.fail(QStringLiteral("usage: next-id DIR TABLE FIELD [PATTERN]"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0], false); !s)
            return failWith(io, s.error());
        // args.value(3) is an empty string when no pattern is given.
        return printResult(io, qGetNextDataBaseId(*dm.connection(), args[1], args[2], args.value(3)));
    }}};

const CommandRegistration invoicingId{{
    QStringLiteral("invoicing-id"), QStringLiteral("DIR TABLE FIELD SERIES"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 4)
            return io.fail(QStringLiteral("usage: invoicing-id DIR TABLE FIELD SERIES"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0], false); !s)
            return failWith(io, s.error());
        return printResult(io, GetInvoicingID(*dm.connection(), args[1], args[2], args[3]));
    }}};

const CommandRegistration serie{{
    QStringLiteral("serie"), QStringLiteral("DIR KEY"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: serie DIR KEY"));
        DataModuleMain dm;
        // Opened with its configuration record, because the series is read from
        // QueryConfiguracion.
        if (Status s = openCompany(dm, args[0]); !s)
            return failWith(io, s.error());
        io.out << GetSerie(dm.QueryConfiguracion(), args[1]) << "\n";
        return 0;
    }}};

const CommandRegistration bankSwift{{
    QStringLiteral("bank swift"), QStringLiteral("DIR ACCOUNT"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 2)
            return io.fail(QStringLiteral("usage: bank swift DIR ACCOUNT"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0], false); !s)
            return failWith(io, s.error());
        return printResult(io, qGetSWIFT(*dm.connection(), args[1]));
    }}};

const CommandRegistration localize{{
    QStringLiteral("localize"), QStringLiteral("DIR TEXT [LANGUAGE]"),
    [](const QStringList& args, const Io& io) {
        if (args.size() < 2 || args.size() > 3)
            return io.fail(QStringLiteral("usage: localize DIR TEXT [LANGUAGE]"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0]); !s)
            return failWith(io, s.error());
        // Translations come from idioma.mdb among the company's data files; unlike export and doc,
        // a missing or failing file is an error here.
        if (Status s = dm.openTranslations(dm.dataFile(QStringLiteral("idioma.mdb"))); !s)
            return failWith(io, s.error());
        (void)dm.SetLocalize(dm.QueryConfiguracion().text(QStringLiteral("Idioma")));
        // With no LANGUAGE argument, qLocalize receives an empty string as the language.
        auto r = dm.localizer()->qLocalize(args[1], args.value(2));
        return printResult(io, r);
    }}};

const CommandRegistration upgrade{{
    QStringLiteral("upgrade"), QStringLiteral("DIR"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1)
            return io.fail(QStringLiteral("usage: upgrade DIR"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0], false); !s)
            return failWith(io, s.error());
        // The schema is upgraded first; only then is the document script installed when the
        // company lacks one, and the printed value is the version reached.
        auto r = qUpdateDatabase(*dm.connection());
        if (!r)
            return failWith(io, r.error());
        // As the program's start does: the document script when the company has none.
        if (auto installed = documents::ensureDocumentScript(dm.sPath); !installed)
            return failWith(io, installed.error());
        io.out << r->toVersion << "\n";
        return 0;
    }}};

const CommandRegistration backup{{
    QStringLiteral("backup"), QStringLiteral("DIR [FILE]"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1 && args.size() != 2)
            return io.fail(QStringLiteral("usage: backup DIR [FILE]"));
        DataModuleMain dm;
        if (Status s = openCompany(dm, args[0]); !s)
            return failWith(io, s.error());
        // With FILE: "Crear copia de seguridad" into that file.
        if (args.size() == 2)
            return printResult(io, DatabaseMaintenance(dm).createBackup(args[1]));
        HeadlessHost host;
        // Without FILE, the start-up copies are taken through a StartupSequence whose environment
        // holds the folder exactly as given on the command line.
        StartupSequence startup(dm, host, StartupEnvironment{args[0]});
        const bool ok = startup.makeStartupCopies();
        // As in init, an error reported to the host counts as failure even when makeStartupCopies
        // returned true.
        if (!ok || !host.errors.isEmpty())
            return failWith(io, host.errors.value(0, Error(QStringLiteral("backup failed"))));
        // Every file written is printed on one line, separated by tabs.
        io.out << startup.writtenCopies().join(QLatin1Char('\t')) << "\n";
        return 0;
    }}};

// Used by the build: the files the program ships beside itself (share/velmora).
const CommandRegistration writeResources{{
    QStringLiteral("write-resources"), QStringLiteral("DIR"),
    [](const QStringList& args, const Io& io) {
        if (args.size() != 1)
            return io.fail(QStringLiteral("usage: write-resources DIR"));
        // No company is opened here: the folder is created if needed and the two files are written
        // into it.
        if (!QDir().mkpath(args[0]))
            return io.fail(QStringLiteral("cannot create the folder %1").arg(args[0]));
        const QDir dir(args[0]);
        if (Status s = writeVersionFile(dir.filePath(QStringLiteral("Version.mdb"))); !s)
            return failWith(io, s.error());
        if (Status s = writeIdiomaFile(dir.filePath(QStringLiteral("idioma.mdb"))); !s)
            return failWith(io, s.error());
        io.out << dir.absolutePath() << "\n";
        return 0;
    }}};

} // namespace
} // namespace velmora::cli
