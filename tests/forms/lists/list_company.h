#pragma once
// A company for the list tests: the data module connected to a fresh SQLite file in a
// temporary folder (or, with `postgres`, to the VELMORA_TEST_PG server in a schema of
// its own), the program's schema applied, the configuration and lookup lists open.
// `ok` is false (and `skipReason` says why) when the server is not configured.

#include "data/data_module.h"

#include <QTemporaryDir>

#include <memory>

namespace velmora::test {

struct ListCompany {
    explicit ListCompany(bool postgres = false, bool demo = false);
    ~ListCompany();

    Database& db() { return *dm.connection(); }
    // Runs a statement, failing the test when it fails.
    void exec(const QString& sql, const QVariantMap& params = {});
    int count(const QString& sql, const QVariantMap& params = {});

    QTemporaryDir dir;
    DataModuleMain dm;
    bool ok = false;
    QString skipReason;
    QString pgSchema;
};

} // namespace velmora::test
