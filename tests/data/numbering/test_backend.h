#pragma once
// Opens a scratch database for storage tests: an SQLite file in a temporary folder,
// or the PostgreSQL server named by VELMORA_TEST_PG (executables built with
// VELMORA_TEST_POSTGRES). Tables get a name unique to the process, since other test
// programs share the PostgreSQL database, and are dropped again at the end.

#include "data/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {

inline bool usePostgres()
{
#ifdef VELMORA_TEST_POSTGRES
    return true;
#else
    return false;
#endif
}

class ScratchDatabase {
public:
    // Empty Error text when the backend is not available (the test then skips).
    Status open()
    {
        ConnectionSettings settings;
        if (usePostgres()) {
            const QByteArray cs = qgetenv("VELMORA_TEST_PG");
            if (cs.isEmpty())
                return Error(QString());
            Result<ConnectionSettings> parsed = ConnectionSettings::parse(QString::fromUtf8(cs), QString());
            if (!parsed)
                return parsed.error();
            settings = parsed.value();
        } else {
            if (!m_dir.isValid())
                return Error(QStringLiteral("no temporary folder"));
            const QString file = m_dir.filePath(QStringLiteral("DB.mdb"));
            QFile(file).open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
            settings = ConnectionSettings::sqliteFile(file);
        }
        Result<std::unique_ptr<Database>> db = Database::open(settings);
        if (!db)
            return db.error();
        m_db = std::move(db.value());
        return Status::success();
    }

    ~ScratchDatabase()
    {
        if (!m_db)
            return;
        for (const QString& t : m_tables)
            (void)m_db->execute(QStringLiteral("DROP TABLE [%1]").arg(t));
    }

    Database& db() { return *m_db; }

    // A table name that no other process uses: <stem>_<pid>_<n>.
    QString table(const QString& stem)
    {
        static int counter = 0;
        const QString name =
            QStringLiteral("%1_%2_%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(++counter);
        m_tables.append(name);
        return name;
    }

    // Creates `name` with the text key ID_<name> and optional extra column definitions.
    Status createKeyTable(const QString& name, const QString& extraColumns = {})
    {
        Result<int> r = m_db->execute(QStringLiteral("CREATE TABLE [%1] ([ID_%1] VARCHAR(32)%2, PRIMARY KEY ([ID_%1]))")
                                          .arg(name, extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns));
        if (!r)
            return r.error();
        return Status::success();
    }

    Status insertKeys(const QString& table, const QStringList& keys)
    {
        Transaction tx = m_db->transaction();
        for (const QString& k : keys) {
            Result<int> r = m_db->execute(QStringLiteral("INSERT INTO [%1] ([ID_%1]) VALUES (:K)").arg(table),
                                          {{QStringLiteral("K"), k}});
            if (!r)
                return r.error();
        }
        return tx.commit();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    QStringList m_tables;
};

// In a fixture's SetUp: skips when PostgreSQL is not configured, fails on other errors.
#define VELMORA_OPEN_SCRATCH(scratch)                                                   \
    do {                                                                                \
        ::velmora::Status opened_ = (scratch).open();                                   \
        if (!opened_.ok() && opened_.error().text.isEmpty())                            \
            GTEST_SKIP() << "VELMORA_TEST_PG is not set";                               \
        ASSERT_TRUE(opened_.ok()) << qPrintable(opened_.error().message());             \
    } while (0)

} // namespace velmora::testing
