// The start-up sequence without windows: first run, later runs, copies and password.

#include "app/core/startup_sequence.h"
#include "data/services/ini_file.h"
#include "data/services/password.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Stands in for the windowed part of start-up. It records each error, alert, password prompt,
// report folder and dictionary load so that the tests can inspect them afterwards.
struct RecordingHost final : StartupHost {
    void reportError(const Error& e) override { errors << e.message(); }
    void showAlert(const QString& caption, const QString& text) override { alerts << caption + QStringLiteral("|") + text; }
    // Tries each typed password in order and succeeds at the first one check accepts. An empty
    // list, or one where every entry is refused, returns false.
    bool askAccessPassword(const std::function<bool(const QString&)>& check) override
    {
        // Counted before any try, so a test can tell whether the sequence asked at all.
        ++asked;
        for (const QString& typed : typedPasswords)
            if (check(typed))
                return true;
        return false; // the user gave up and chose to leave
    }
    void installDefaultReports(const QString& folder) override { reportModels = folder; }
    void loadDictionaries(const QList<SpellDictionary>& d, bool load) override
    {
        dictionaries = d;
        loaded = load;
    }

    QStringList errors, alerts, typedPasswords;
    QString reportModels;
    QList<SpellDictionary> dictionaries;
    bool loaded = false;
    int asked = 0;
};

// Runs one whole start-up on construction in the given folder, with the given day as today. It
// keeps the data module and host for the checks, and ok holds the result of prepareMainWindow.
struct Start {
    DataModuleMain dm;
    RecordingHost host;
    bool ok = false;
    Start(const QString& dir, QDate today)
    {
        // A fixed day makes copy names and file dates predictable whatever the real clock says.
        StartupEnvironment env;
        env.currentDir = dir;
        env.today = today;
        StartupSequence s(dm, host, env);
        ok = s.prepareMainWindow();
    }
};

// The test's today; the numbered copy name checked below is this day written as day-month-year.
const QDate kToday(2016, 3, 7);

} // namespace

TEST(Startup, FirstRunMakesACompanyAndLaterRunsDoNotRepeatIt)
{
    QTemporaryDir dir;
    // An empty ribbon.ini made before the first start; the first run is expected to remove it.
    QFile ribbon(dir.filePath(QStringLiteral("ribbon.ini")));
    ASSERT_TRUE(ribbon.open(QIODevice::WriteOnly));
    ribbon.close();
    {
        // Each Start lives in its own block, so its data module is destroyed before the next start
        // opens the same folder.
        Start first(dir.path(), kToday);
        ASSERT_TRUE(first.ok) << first.host.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(first.dm.bFirstTime);
        // Compared in its cleaned form, with no trailing separator.
        EXPECT_EQ(first.dm.sPath, QDir::cleanPath(dir.path()));
        const Configuration& config = first.dm.QueryConfiguracion();
        EXPECT_EQ(config.text(QStringLiteral("Idioma")), QStringLiteral("Español"));
        EXPECT_EQ(config.text(QStringLiteral("CopiasRuta")), dir.filePath(QStringLiteral("Copias")));
        EXPECT_GT(config.integer(QStringLiteral("DBVersion")), 0);
        // Only the first run installs report models, from the language's default folder. The
        // second run leaves reportModels empty.
        EXPECT_EQ(first.host.reportModels, dir.filePath(QStringLiteral("INFORMES/Modelos/Español/default/")));
        EXPECT_FALSE(QFileInfo::exists(ribbon.fileName()));
        for (const char* f : {"cfg.ini", "DB.mdb", "idioma.mdb", "last.mdb"})
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(f)))) << f;
        EXPECT_EQ(IniFile::load(dir.filePath(QStringLiteral("cfg.ini"))).value(QStringLiteral("Directory"),
                                                                             QStringLiteral("Path")),
                  QDir::cleanPath(dir.path()));
        // The daily copy last.mdb carries the start's today, not the real clock.
        EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("last.mdb"))).lastModified(), kToday.startOfDay());
    }
    {
        Start second(dir.path(), kToday);
        ASSERT_TRUE(second.ok) << second.host.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(second.dm.bFirstTime);
        EXPECT_TRUE(second.host.reportModels.isEmpty());
    }
}

TEST(Startup, DailyAndNumberedCopies)
{
    QTemporaryDir dir;
    {
        Start first(dir.path(), kToday);
        ASSERT_TRUE(first.ok);
        // Numbered copies every 7 days, due from today.
        ASSERT_TRUE(first.dm.QueryConfiguracion().post(
            {{QStringLiteral("CopiasDias"), 7}, {QStringLiteral("CopiasFecha"), kToday.startOfDay()}}));
    }
    // last.mdb from yesterday is replaced and dated today.
    const QString last = dir.filePath(QStringLiteral("last.mdb"));
    {
        // Opening the file read-write lets its modification time be moved back one day, so
        // last.mdb looks like yesterday's copy.
        QFile f(last);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(kToday.addDays(-1).startOfDay(), QFileDevice::FileModificationTime);
    }
    {
        Start s(dir.path(), kToday);
        ASSERT_TRUE(s.ok) << s.host.errors.join(QLatin1Char('\n')).toStdString();
        // The stale last.mdb was replaced and stamped with today.
        EXPECT_EQ(QFileInfo(last).lastModified(), kToday.startOfDay());
        const QString numbered = dir.filePath(QStringLiteral("Copias/07-03-2016.mdb"));
        EXPECT_TRUE(QFileInfo::exists(numbered));
        // Exactly one alert, naming the numbered copy just made.
        EXPECT_EQ(s.host.alerts, QStringList{QStringLiteral("Copia de seguridad creada|") + numbered});
        // After a copy, CopiasFecha moves on by CopiasDias: today plus 7.
        EXPECT_EQ(s.dm.QueryConfiguracion().date(QStringLiteral("CopiasFecha")), kToday.addDays(7));
    }
    {
        // The same day again: nothing to copy.
        Start s(dir.path(), kToday);
        ASSERT_TRUE(s.ok);
        // Both copies already date from today, so this start raises no alert.
        EXPECT_TRUE(s.host.alerts.isEmpty());
    }
    {
        // CopiasDias = 0 turns the numbered copies off, whatever the date.
        Start s(dir.path(), kToday.addDays(30));
        // On day 30 CopiasFecha has passed, so this start may itself make a numbered copy before
        // CopiasDias is set to 0.
        ASSERT_TRUE(s.dm.QueryConfiguracion().post({{QStringLiteral("CopiasDias"), 0}}));
    }
    Start off(dir.path(), kToday.addDays(31));
    EXPECT_TRUE(off.host.alerts.isEmpty());
    // Two files: today's copy and the one made on day 30. The day-31 start adds none.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Copias"))).entryList(QDir::Files).size(), 2);
}

TEST(Startup, AFailingDailyCopyStopsThePreparation)
{
    QTemporaryDir dir;
    { Start first(dir.path(), kToday); ASSERT_TRUE(first.ok); }
    // last.mdb is a folder: the copy cannot be written.
    QFile::remove(dir.filePath(QStringLiteral("last.mdb")));
    // A folder with the copy's name cannot be replaced by a file, so the next day's daily copy
    // fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("last.mdb")));
    Start s(dir.path(), kToday.addDays(1));
    EXPECT_FALSE(s.ok);
    // Exactly one error, and its text starts with the copy-failure message.
    ASSERT_EQ(s.host.errors.size(), 1);
    EXPECT_TRUE(s.host.errors[0].startsWith(QStringLiteral("La copia de seguridad automática ha fallado.")));
}

TEST(Startup, AccessPasswordIsCheckedAgainstItsHash)
{
    QTemporaryDir dir;
    Start start(dir.path(), kToday);
    ASSERT_TRUE(start.ok);
    // A second sequence over the same data module, so askAccessPassword can be called directly
    // without preparing again.
    StartupEnvironment env{dir.path(), kToday, {}};
    StartupSequence seq(start.dm, start.host, env);

    // No password: nothing is asked.
    EXPECT_TRUE(seq.askAccessPassword());
    // With no stored Clave the host is never called.
    EXPECT_EQ(start.host.asked, 0);

    // A clear password left by an older database is accepted and replaced by its hash.
    ASSERT_TRUE(start.dm.QueryConfiguracion().post({{QStringLiteral("Clave"), QStringLiteral("Abc1")}}));
    // The host tries these in order and stops at the first one accepted.
    start.host.typedPasswords = {QStringLiteral("abc1"), QStringLiteral("Abc1")};
    EXPECT_TRUE(seq.askAccessPassword());
    const QString stored = start.dm.QueryConfiguracion().text(QStringLiteral("Clave"));
    // After acceptance the clear text stored in Clave has been replaced by a hash.
    EXPECT_TRUE(isPasswordHash(stored));

    // The hash opens with the same password and nothing else; giving up leaves the program.
    EXPECT_TRUE(seq.askAccessPassword());
    start.host.typedPasswords = {QStringLiteral("wrong")};
    // Only wrong is tried; once it is refused the host gives up and the call returns false.
    EXPECT_FALSE(seq.askAccessPassword());
}

TEST(Startup, MissingConnectionIsReportedAndStopsThePreparation)
{
    QTemporaryDir dir;
    IniFile cfg;
    // cfg.ini points at a PostgreSQL server on port 1 of the local machine, where the connection
    // is expected to fail.
    cfg.setValue(QStringLiteral("Directory"), QStringLiteral("Path"), dir.path());
    cfg.setValue(QStringLiteral("Server"), QStringLiteral("ConnectionString"),
                 QStringLiteral("Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=none"));
    ASSERT_TRUE(cfg.save(dir.filePath(QStringLiteral("cfg.ini"))));
    Start s(dir.path(), kToday);
    EXPECT_FALSE(s.ok);
    // One error only, and the data module is left unconnected.
    EXPECT_EQ(s.host.errors.size(), 1);
    EXPECT_FALSE(s.dm.connected());
}

TEST(Startup, AMissingOrEmptyDatabaseAfterTheFirstStartIsReportedAndNoCopyIsTouched)
{
    // One pass with DB.mdb deleted and one with it left as a zero-byte file. Each expects its own
    // message with the database path put in place of %1.
    const struct {
        bool removed; // the file gone, or left with no bytes
        const char* message;
    } cases[] = {{true, "No se encuentra el archivo de datos %1."}, {false, "La base de datos %1 está vacía."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed ? "removed" : "emptied");
        QTemporaryDir dir;
        {
            Start first(dir.path(), kToday);
            ASSERT_TRUE(first.ok) << first.host.errors.join(QLatin1Char('\n')).toStdString();
            // Numbered copies every day, due from today.
            ASSERT_TRUE(first.dm.QueryConfiguracion().post(
                {{QStringLiteral("CopiasDias"), 1}, {QStringLiteral("CopiasFecha"), kToday.startOfDay()}}));
        }
        { Start second(dir.path(), kToday); ASSERT_TRUE(second.ok); } // the numbered copy of today
        const QString db = dir.filePath(QStringLiteral("DB.mdb"));
        ASSERT_TRUE(QFile::remove(db));
        if (!c.removed) {
            QFile empty(db);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }

        // Every other file the start could write, with its bytes and date.
        const auto snapshot = [&] {
            QStringList files;
            QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // startsWith also skips any file whose path begins with the database path, not
                // only DB.mdb itself.
                if (path.startsWith(db))
                    continue;
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
                files << path + QLatin1Char(' ') + QFileInfo(path).lastModified().toString(Qt::ISODateWithMs)
                             + QLatin1Char(' ')
                             + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
            }
            files.sort();
            return files.join(QLatin1Char('\n')).toStdString();
        };
        const std::string before = snapshot();
        // Both copies must be in the snapshot, or comparing it later would prove nothing about
        // them.
        ASSERT_NE(before.find("/last.mdb "), std::string::npos) << before;
        ASSERT_NE(before.find("/Copias/07-03-2016.mdb "), std::string::npos) << before;

        // A later day: both copies would be due.
        Start again(dir.path(), kToday.addDays(2));
        EXPECT_FALSE(again.ok);
        EXPECT_FALSE(again.dm.connected());
        EXPECT_EQ(again.host.errors.join(QLatin1Char('\n')).toStdString(),
                  QString::fromUtf8(c.message).arg(db).toStdString());
        EXPECT_TRUE(again.host.alerts.isEmpty());
        // The start neither recreates a removed file nor deletes an emptied one.
        EXPECT_EQ(QFileInfo::exists(db), !c.removed);
        EXPECT_EQ(snapshot(), before);
    }
}
