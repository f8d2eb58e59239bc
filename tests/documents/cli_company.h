#pragma once
// A company made by velmora-cli init for the tests that run velmora-cli processes on
// it: an SQLite company in a temporary folder or, built with
// VELMORA_DOCUMENTS_TEST_POSTGRES, a database of its own on the VELMORA_TEST_PG server
// (each process connects to it afresh), dropped at the end.

#include "data/database.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace velmora::test {

// velmora-cli with `args`; its standard output, trimmed. A failing exit fails the test.
QString runCli(const QStringList& args);

struct CliCompany {
    CliCompany();
    ~CliCompany();
    CliCompany(const CliCompany&) = delete;
    CliCompany& operator=(const CliCompany&) = delete;

    // A connection of the test's own to the company.
    std::unique_ptr<Database> open() const;

    QTemporaryDir tmp;
    QString dir;           // the company's data folder
    QString connection;    // its connection string
    QString skipReason;    // no server to test on
    bool ok = false;

private:
    QString m_database;    // the server database made for the test
    ConnectionSettings m_admin;
};

#define VELMORA_REQUIRE_CLI_COMPANY(c)                                \
    do {                                                              \
        if (!(c).skipReason.isEmpty())                                \
            GTEST_SKIP() << (c).skipReason.toStdString();             \
        ASSERT_TRUE((c).ok) << "the test company could not be made";  \
    } while (0)

} // namespace velmora::test
