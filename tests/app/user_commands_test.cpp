// User commands of COMANDOS: the kind of command, the table a table-window command
// makes on first use, the report made from blank.fr3, and the 60-second schedule.

#include "app/core/user_commands.h"
#include "data/schema/builtin_steps.h"
#include "data/services/schema_upgrade.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace velmora;

namespace {

class UserCommands : public ::testing::Test {
protected:
    // Brings the test database to the built-in schema, which provides the COMANDOS and CAMPOS
    // tables used below.
    void SetUp() override { ASSERT_OK(applyUpgradeRows(db(), builtinVersionSteps())); }
    Database& db() { return *company.db; }
    // The name is bound to both Nombre and Etiqueta. cron is the interval in minutes, and 0 means
    // the schedule never runs the command.
    void addCommand(int id, const QString& name, const QString& script, int cron)
    {
        ASSERT_OK(db().execute(QStringLiteral("INSERT INTO COMANDOS (ID_COMANDOS, Nombre, Etiqueta, Script, Cron) "
                                              "VALUES (:id, :n, :n, :s, :c)"),
                               {{QStringLiteral("id"), id}, {QStringLiteral("n"), name},
                                {QStringLiteral("s"), script}, {QStringLiteral("c"), cron}}));
    }
    test::SqliteFixture company;
};

} // namespace

TEST(UserCommandKinds, DecidedInOrderByTheScriptText)
{
    // A script carrying both .fr3 and .zdb is a table window. Text with none of the known endings,
    // or empty text, is None.
    const struct {
        const char* script;
        UserCommandKind kind;
    } cases[] = {
        {"ALMACEN.zdb", UserCommandKind::TableWindow},
        {"resumen.fr3", UserCommandKind::Report},
        {"movil.tet", UserCommandKind::Tethering},
        {"raro.fr3.zdb", UserCommandKind::TableWindow},
        {"notas.txt", UserCommandKind::None},
        {"", UserCommandKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userCommandKind(QString::fromUtf8(c.script)), c.kind) << c.script;
}

TEST_F(UserCommands, TableWindowCreatesItsTableOnceAndRefusesNamesThatAreNotIdentifiers)
{
    // The table name is the script name without .zdb, and the key is ID_ followed by that name.
    auto table = userCommandTable(QStringLiteral("ALMACEN.zdb"));
    ASSERT_OK(table);
    EXPECT_EQ(table->key, QStringLiteral("ID_ALMACEN"));
    // Returns true when it made the table and false when the table was already there.
    auto first = ensureUserTable(db(), *table);
    ASSERT_OK(first);
    EXPECT_TRUE(*first);
    auto second = ensureUserTable(db(), *table);
    ASSERT_OK(second);
    EXPECT_FALSE(*second);
    // Making the table also adds one CAMPOS row describing its text key labelled Id. The count is
    // still 1 after the second call.
    auto rows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAMPOS WHERE Tabla = 'ALMACEN' AND Campo = 'ID_ALMACEN' "
                                           "AND Tipo = 'Texto' AND Etiqueta = 'Id.'"));
    ASSERT_OK(rows);
    EXPECT_EQ(rows->toInt(), 1);
    // The table really exists: a row can be inserted by its key.
    ASSERT_OK(db().execute(QStringLiteral("INSERT INTO ALMACEN (ID_ALMACEN) VALUES ('000001')")));

    // Names with a space, SQL text, a leading digit or nothing before .zdb are all refused.
    for (const char* bad : {"A B.zdb", "X]; DROP TABLE CLIENTES; --.zdb", "1ABC.zdb", ".zdb"})
        EXPECT_FALSE(userCommandTable(QString::fromUtf8(bad)).ok()) << bad;
}

TEST_F(UserCommands, ReportIsMadeFromBlankWithAModelCopyAndParametersAreFound)
{
    const QString folder = company.dir.path();
    // A minimal blank.fr3 in the company folder is the template the report is made from.
    QFile blank(folder + QStringLiteral("/blank.fr3"));
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write("<report/>");
    blank.close();
    UserCommandRow command;
    command.name = QStringLiteral("Resumen");
    command.script = QStringLiteral("resumen.fr3");

    // The first run copies blank into INFORMES under the script's name, plus a model copy named
    // base, command name and .fr3 in the language's folder. The plan points at the model copy.
    auto plan = prepareUserReport(folder, command, QStringLiteral("Español"));
    ASSERT_OK(plan);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/INFORMES/resumen.fr3")));
    // "Informes" is the INFORMES folder just made: one folder whatever the spelling.
    EXPECT_EQ(plan->reportFile, folder + QStringLiteral("/INFORMES/Modelos/Español/resumen.Resumen.fr3"));
    EXPECT_TRUE(QFile::exists(plan->reportFile));
    EXPECT_TRUE(plan->parameterFile.isEmpty());

    // Second run: the report exists and its parameter file sends it to the form.
    QFile parameters(folder + QStringLiteral("/INFORMES/resumen.txt"));
    ASSERT_TRUE(parameters.open(QIODevice::WriteOnly));
    // An empty resumen.txt next to the report is enough for it to be found.
    parameters.close();
    plan = prepareUserReport(folder, command, QStringLiteral("Español"));
    ASSERT_OK(plan);
    EXPECT_EQ(plan->reportFile, folder + QStringLiteral("/INFORMES/resumen.fr3"));
    EXPECT_EQ(plan->parameterFile, folder + QStringLiteral("/INFORMES/resumen.txt"));

    // A script path that climbs out of the folder with .. is refused.
    command.script = QStringLiteral("../fuera.fr3");
    EXPECT_FALSE(prepareUserReport(folder, command, QStringLiteral("Español")).ok());
}

TEST_F(UserCommands, ScheduleRebasesOnTheFirstTickRunsWhenDueAndRetriesFailures)
{
    // Runs every 15 minutes, every 5 minutes, and never.
    addCommand(1, QStringLiteral("Cada15"), QStringLiteral("a.fr3"), 15);
    addCommand(2, QStringLiteral("Falla"), QStringLiteral("b.fr3"), 5);
    addCommand(3, QStringLiteral("Nunca"), QStringLiteral("c.fr3"), 0);
    // A CronDate long past must not make anything run right after a start.
    ASSERT_OK(db().execute(QStringLiteral("UPDATE COMANDOS SET CronDate = #2001-01-01#")));

    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0));
    QDateTime clock = start;
    UserCommandSchedule schedule;
    // The schedule reads this clock, which the loop below moves forward one minute per tick.
    schedule.setClock([&] { return clock; });
    QStringList ran;
    auto runner = [&](const UserCommandRow& c) -> Status {
        ran << c.name;
        if (c.name == QStringLiteral("Falla"))
            return Error(QStringLiteral("falla"));
        return {};
    };

    for (int minute = 1; minute <= 32; ++minute) {
        clock = start.addSecs(minute * 60);
        ASSERT_OK(schedule.tick(db(), clock, runner));
    }
    // First tick at minute 1 re-bases: Cada15 runs at 16 and 31; Falla is due from
    // minute 6 and, failing, is tried at every tick after that.
    EXPECT_EQ(ran.count(QStringLiteral("Cada15")), 2);
    // Falla becomes due at minute 6 and runs at every tick from 6 to 32, which is 27 runs. Cada15
    // runs at 1 + 15 = 16 and 31; its next run, at 46, is past the last tick.
    EXPECT_EQ(ran.count(QStringLiteral("Falla")), 32 - 6 + 1);
    EXPECT_FALSE(ran.contains(QStringLiteral("Nunca")));
    // Only Falla's failure is kept.
    EXPECT_EQ(schedule.lastErrors().size(), 1);
}
