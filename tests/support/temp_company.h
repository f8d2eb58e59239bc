#pragma once
// Test fixtures shared by the storage tests: a throw-away folder, an SQLite company
// database in it, and the PostgreSQL server of VELMORA_TEST_PG in a schema of its own.

#include "data/database.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace velmora::test {

// An empty SQLite database file in a temporary folder, opened.
struct SqliteFixture {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    SqliteFixture();
};

// The PostgreSQL test server, in a fresh schema dropped at the end; `db` is null when
// VELMORA_TEST_PG is not set (the test then skips).
struct PostgresFixture {
    std::unique_ptr<Database> db;
    QString schemaName;
    PostgresFixture();
    ~PostgresFixture();
};

// One of the two fixtures above, by the backend name a parameterised test runs with
// ("sqlite" or "postgres"). `open` gives its database, or null when the PostgreSQL
// server is not set (the test then skips) or the SQLite file could not be made.
struct EitherBackend {
    std::unique_ptr<SqliteFixture> sqlite;
    std::unique_ptr<PostgresFixture> postgres;
    Database* open(const std::string& backend);
};

} // namespace velmora::test
