#pragma once
// A company for the document tests: the data module connected to a fresh SQLite file
// in a temporary folder (or, built with VELMORA_DOCUMENTS_TEST_POSTGRES, to the
// VELMORA_TEST_PG server in a schema of its own), the program's schema and seed data,
// the configuration open, the shipped f.fs in the folder and a script environment of
// its own with the data module registered in it. Optionally the demo documents.

#include "data/data_module.h"
#include "documents/document_session.h"

#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velmora::script {
class Environment;
}

namespace velmora::test {

inline const QDate kDocumentsToday(2024, 6, 15);

struct DocumentCompany {
    enum class Demo { None, Direct, ThroughSessions };
    explicit DocumentCompany(Demo demo = Demo::None);
    ~DocumentCompany();

    Database& db() { return *dm.connection(); }
    // A session of `kind` with the script loaded and today fixed.
    std::unique_ptr<documents::DocumentSession> session(documents::DocumentKind kind);
    void exec(const QString& sql, const QVariantMap& params = {});
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    // Stored money as whole cents.
    qint64 cents(const QString& sql, const QVariantMap& params = {});
    // Configuration column written to the table and to memory.
    void configure(const QString& column, const QVariant& value);

    QTemporaryDir dir;
    DataModuleMain dm;
    std::shared_ptr<script::Environment> env;
    bool ok = false;
    QString skipReason;
    QString pgSchema;
};

// Skips the test when the company has no server, fails it when it could not be made.
#define VELMORA_REQUIRE_COMPANY(c)                                   \
    do {                                                             \
        if (!(c).skipReason.isEmpty())                               \
            GTEST_SKIP() << (c).skipReason.toStdString();            \
        ASSERT_TRUE((c).ok) << "the test company could not be made"; \
    } while (0)

} // namespace velmora::test
