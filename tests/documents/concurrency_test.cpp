// Two users writing invoices of one series at the same moment: two processes run
// velmora-cli doc new 200 times each on one company. Every printed number is stored
// once, and the 400 numbers run from 00001 to 00400 without a gap. On SQLite the two
// queue on the file's write lock; on PostgreSQL the second insert of a number fails on
// the key and the session saves under the next one.

#include "tests/documents/cli_company.h"

#include <QDate>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>

using namespace velmora;
using velmora::test::runCli;

namespace {

constexpr int kPerProcess = 200;

void twoWritersKeepNumbersUniqueAndConsecutive(const QString& dir)
{
    // Each writer prints the number of every invoice it saved.
    QList<QProcess*> writers;
    const QString loop = QStringLiteral("for i in $(seq %1); do \"%2\" doc new \"%3\" sale --line '|Hora|1|%4|0|21' || exit 1; done")
                             .arg(kPerProcess)
                             .arg(QStringLiteral(VELMORA_CLI), dir);
    for (int w = 0; w < 2; ++w) {
        auto* p = new QProcess;
        p->start(QStringLiteral("bash"), {QStringLiteral("-c"), loop.arg(10 + w)});
        writers << p;
    }
    QStringList printed;
    for (QProcess* p : writers) {
        EXPECT_TRUE(p->waitForFinished(20 * 60 * 1000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        printed += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        delete p;
    }
    ASSERT_EQ(printed.size(), 2 * kPerProcess);
    const std::set<QString> distinct(printed.begin(), printed.end());
    EXPECT_EQ(distinct.size(), size_t(2 * kPerProcess)) << "a number was printed twice";

    const QString year = QString::number(QDate::currentDate().year() % 100).rightJustified(2, QLatin1Char('0'));
    const QStringList stored = runCli({QStringLiteral("sql"), dir,
                                       QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS ORDER BY ID_INGRESOS")})
                                   .split(QLatin1Char('\n'))
                                   .mid(1);
    ASSERT_EQ(stored.size(), 2 * kPerProcess);
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i], year + QStringLiteral("FA") + QString::number(i + 1).rightJustified(5, QLatin1Char('0')));
    for (const QString& n : printed)
        EXPECT_TRUE(stored.contains(n)) << n.toStdString() << " was printed but not stored";
    // Every invoice kept its own line and total.
    EXPECT_EQ(runCli({QStringLiteral("sql"), dir,
                      QStringLiteral("SELECT COUNT(*) AS N FROM INGRESOS_DATOS WHERE ID_INGRESOS IN (SELECT ID_INGRESOS FROM "
                                     "INGRESOS)")}),
              QStringLiteral("N\n%1").arg(2 * kPerProcess));
    EXPECT_EQ(runCli({QStringLiteral("sql"), dir,
                      QStringLiteral("SELECT COUNT(*) AS N FROM INGRESOS WHERE TOTAL = 12.1 OR TOTAL = 13.31")}),
              QStringLiteral("N\n%1").arg(2 * kPerProcess));
}

TEST(TwoWriters, InvoicesOfOneSeries)
{
    test::CliCompany company;
    VELMORA_REQUIRE_CLI_COMPANY(company);
    twoWritersKeepNumbersUniqueAndConsecutive(company.dir);
}

} // namespace
