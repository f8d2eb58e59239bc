#include "app/core/startup_sequence.h"

#include "data/localization/shown_text.h"
#include "data/services/backup.h"
#include "data/services/company_files.h"
#include "data/services/ini_file.h"
#include "data/services/password.h"
#include "data/services/schema_upgrade.h"
#include "documents/document_script_file.h"
#include "reports/report_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

const QString kBackupFailed = VTEXT("La copia de seguridad automática ha fallado.");

} // namespace

StartupSequence::StartupSequence(DataModuleMain& dm, StartupHost& host, StartupEnvironment env)
    : m_dm(dm), m_host(host), m_env(std::move(env))
{
    if (m_env.currentDir.isEmpty())
        m_env.currentDir = QDir::currentPath();
}

bool StartupSequence::step(const Status& s)
{
    if (!s)
        m_host.reportError(s.error());
    return s.ok();
}

Status StartupSequence::readCfgIni()
{
    const QString cfgPath = QDir(m_env.currentDir).filePath(QStringLiteral("cfg.ini"));
    if (!QFileInfo::exists(cfgPath)) {
        // A fresh machine: the program makes its own embedded company here.
        if (Status s = writeDefaultCfgIni(m_env.currentDir); !s)
            return s;
    }
    m_cfg = IniFile::load(cfgPath);
    const IniFile& cfg = m_cfg;
    m_dm.sPath = cfg.value(QStringLiteral("Directory"), QStringLiteral("Path"));
    m_dm.sPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (m_dm.sPath.size() > 1 && m_dm.sPath.endsWith(QLatin1Char('/')))
        m_dm.sPath.chop(1);
    if (m_dm.sPath.isEmpty()) {
        // Written back once the company's file is there (recordDataFolder), so that a
        // first start that fails before is still a first start next time.
        m_dm.sPath = QDir::cleanPath(QFileInfo(m_env.currentDir).absoluteFilePath());
        m_dm.bFirstTime = true;
    }
    m_connectionString = cfg.value(QStringLiteral("Server"), QStringLiteral("ConnectionString"));
    m_idiom = cfg.value(QStringLiteral("Server"), QStringLiteral("Idiom"), QStringLiteral("Español"));
    m_look = cfg.value(QStringLiteral("Server"), QStringLiteral("Look"));
    return Status::success();
}

Status StartupSequence::recordDataFolder()
{
    m_cfg.setValue(QStringLiteral("Directory"), QStringLiteral("Path"), m_dm.sPath);
    return m_cfg.save();
}

Status StartupSequence::firstRun()
{
    Configuration& config = m_dm.QueryConfiguracion();
    QVariantMap changes{{QStringLiteral("Idioma"), m_idiom.isEmpty() ? QStringLiteral("Español") : m_idiom}};
    if (!m_look.isEmpty()) {
        changes.insert(QStringLiteral("Apariencia"), m_look);
        m_host.applySkin(m_look);
    }
    (void)m_dm.SetLocalize(changes.value(QStringLiteral("Idioma")).toString());
    changes.insert(QStringLiteral("CopiasRuta"), m_dm.dataFile(QStringLiteral("Copias")));
    if (Status s = config.post(changes); !s)
        return s;
    // The shipped report models of every language, and the defaults of the language in
    // force as the active templates. A company without them still starts; a report
    // command then says the report does not exist and installs nothing.
    if (auto installed = reports::installShippedModelsForAllLanguages(m_dm.sPath, false); !installed)
        m_host.reportError(installed.error());
    reports::SetDefaultsReports(
        m_dm.sPath, reports::resolvePath(m_dm.sPath, QStringLiteral("Informes/Modelos/%1/default")
                                                         .arg(config.text(QStringLiteral("Idioma")))));
    m_host.installDefaultReports(
        QDir(m_dm.sPath).filePath(QStringLiteral("INFORMES/Modelos/%1/default/").arg(config.text(QStringLiteral("Idioma")))));
    QFile::remove(m_dm.dataFile(QStringLiteral("ribbon.ini")));
    return Status::success();
}

bool StartupSequence::prepareMainWindow()
{
    m_dm.closeConnection();
    m_dm.sSoftware = DataModuleMain::kSoftware;
    m_dm.sVersion = DataModuleMain::kVersion;
    m_dm.sSQLEmail = DataModuleMain::kSQLEmail;

    if (!step(readCfgIni()))
        return false;
    // Only the first start makes the company's file; its tables come from the schema
    // upgrade below. Later, a missing file is a folder not mounted or a file moved: the
    // connection fails and is reported, and no copy is made from an empty stand-in.
    if (auto cs = ConnectionSettings::parse(m_connectionString, m_dm.sPath);
        m_dm.bFirstTime && cs && cs->backend == sql::Backend::SQLite && !QFileInfo::exists(cs->file)) {
        if (!step(ensureDatabaseFile(cs->file)))
            return false;
    }
    if (m_dm.bFirstTime && !step(recordDataFolder()))
        return false;
    if (!step(m_dm.openConnection(m_connectionString)))
        return false;
    Database& db = *m_dm.connection();
    // The same holds for a database without a single table (a file emptied, a server
    // database made anew): the upgrade would turn it into a new company, whose daily
    // copy would then replace the last good one.
    if (!m_dm.bFirstTime && db.schema().tables().isEmpty()) {
        const ConnectionSettings& cs = db.settings();
        Error empty(VTEXT("La base de datos %1 está vacía."),
                    {cs.backend == sql::Backend::SQLite ? cs.file : cs.host + QLatin1Char('/') + cs.database});
        m_dm.closeConnection();
        return step(empty);
    }
    {
        auto upgraded = qUpdateDatabase(db, m_env.versionFile);
        if (!upgraded) {
            m_host.reportError(upgraded.error());
            return false;
        }
    }
    if (!step(m_dm.QueryConfiguracion().open(db)))
        return false;
    // The document script of a company that has none (a new one, or one made before the
    // program shipped it); a company's own f.fs is never replaced. Without it the
    // documents keep no totals, but the program still starts.
    if (auto installed = documents::ensureDocumentScript(m_dm.sPath); !installed)
        m_host.reportError(installed.error());
    if (!step(m_dm.openLookupQueries()))
        return false;
    if (!step(ensureIdiomaFile(m_dm.sPath)))
        return false;
    if (!step(m_dm.openTranslations(m_dm.dataFile(QStringLiteral("idioma.mdb")))))
        return false;
    Configuration& config = m_dm.QueryConfiguracion();
    m_host.applySkin(config.text(QStringLiteral("Apariencia")));
    m_host.applyMainConfig();

    if (m_dm.bFirstTime) {
        if (!step(firstRun()))
            return false;
    } else {
        (void)m_dm.SetLocalize(config.text(QStringLiteral("Idioma")));
    }

    if (!makeStartupCopies())
        return false;

    m_host.loadDictionaries(findDictionaries(m_dm.sPath), !config.flag(QStringLiteral("DesactivarDics")));
    m_host.applyMainConfig();
    return true;
}

bool StartupSequence::makeStartupCopies()
{
    Database& db = *m_dm.connection();
    Configuration& config = m_dm.QueryConfiguracion();
    const auto failed = [this](const Error& cause) {
        Error e(kBackupFailed);
        e.detail = cause.message([this](const QString& text) { return m_dm.qLocalize(text); });
        m_host.reportError(e);
    };
    // Daily safety copy.
    const QString last = m_dm.dataFile(QStringLiteral("last.mdb"));
    auto daily = makeDailyCopy(db, m_dm.sPath, m_env.today);
    if (!daily) {
        failed(daily.error());
        return false;
    }
    if (*daily)
        m_written << last;

    // Numbered backup every CopiasDias days.
    const int days = config.integer(QStringLiteral("CopiasDias"));
    const QDate due = config.date(QStringLiteral("CopiasFecha"));
    if (days > 0 && (!due.isValid() || m_env.today >= due)) {
        QString folder = config.text(QStringLiteral("CopiasRuta"));
        if (folder.isEmpty())
            folder = m_dm.dataFile(QStringLiteral("Copias"));
        // The same guard as the daily copy's, for a day whose last.mdb was already made.
        Status source = checkCopySource(db, last);
        auto made = source ? makeNumberedBackup(db, folder, m_env.today) : Result<QString>(source.error());
        if (made) {
            m_written << *made;
            m_host.showAlert(m_dm.qLocalize(VTEXT("Copia de seguridad creada")), *made);
        } else {
            failed(made.error());
        }
        // Advanced either way: a failing copy is retried after the interval, not at every start.
        step(config.post({{QStringLiteral("CopiasFecha"), m_env.today.addDays(days).startOfDay()}}));
    }

    return true;
}

bool StartupSequence::askAccessPassword()
{
    if (!m_dm.connected())
        return true;
    Configuration& config = m_dm.QueryConfiguracion();
    const QString stored = config.text(QStringLiteral("Clave"));
    if (stored.isEmpty())
        return true;
    return m_host.askAccessPassword([&config, this](const QString& typed) {
        const QString current = config.text(QStringLiteral("Clave"));
        const PasswordCheck check = verifyPassword(current, typed);
        if (check.replaceStored)
            step(config.post({{QStringLiteral("Clave"), hashPassword(typed)}}));
        return check.accepted;
    });
}

void StartupSequence::remindNotes()
{
    if (const QString file = notesFile(); !file.isEmpty())
        m_host.showNotes(file);
}

QString StartupSequence::notesFile() const
{
    if (m_dm.sPath.isEmpty())
        return {};
    const QString path = m_dm.dataFile(QStringLiteral("qnotas.rtf"));
    return QFileInfo::exists(path) ? path : QString();
}

QList<SpellDictionary> StartupSequence::findDictionaries(const QString& dataFolder)
{
    struct Entry { const char* code; int locale; };
    static const Entry entries[] = {
        {"es_ES", 3082}, {"en_US", 1033}, {"ca_ES", 1027}, {"de_DE", 1031}, {"fr_FR", 1036}};
    QList<SpellDictionary> found;
    const QDir data(dataFolder);
    const QDir system(QStringLiteral("/usr/share/hunspell"));
    for (const Entry& e : entries) {
        const QString code = QString::fromLatin1(e.code);
        for (const QDir& dir : {data, system}) {
            const QString dic = dir.filePath(code + QStringLiteral(".dic"));
            const QString aff = dir.filePath(code + QStringLiteral(".aff"));
            if (QFileInfo::exists(dic) && QFileInfo::exists(aff)) {
                found << SpellDictionary{code, e.locale, dic, aff, false};
                break;
            }
        }
    }
    const QString user = data.filePath(QStringLiteral("User.dic"));
    if (QFileInfo::exists(user))
        found << SpellDictionary{QString(), 0, user, QString(), true};
    return found;
}

} // namespace velmora
