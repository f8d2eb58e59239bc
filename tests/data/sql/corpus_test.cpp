// Runs every statement of the program (corpus/program.sql) over a fixture company
// created through the translator (corpus/fixture.sql). On SQLite the checks written
// in the corpus must hold; with VELMORA_TEST_POSTGRES the same run on PostgreSQL
// must also give exactly the results SQLite gives.

#include "data/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace velmora;

namespace {

// One statement of program.sql plus the checks written in "-- " lines directly above it. rows is
// -1 when no row count is expected. first holds column=value pairs for the first row. line is
// where the SQL starts, used in messages.
struct Entry {
    QString area;
    QString sql;
    QVariantMap params;
    int rows = -1;
    QList<QPair<QString, QString>> first;
    QStringList columns;
    int line = 0;
};

// ok is false on failure, and error then holds the message and the translated SQL. rows hold
// normalized text.
struct Outcome {
    bool ok = false;
    QString error;
    QStringList columns;
    QList<QStringList> rows;
};

// Returns an empty string when the file cannot be opened, so a missing corpus yields no entries.
QString readFile(const QString& name)
{
    QFile f(QStringLiteral(VELMORA_TEST_DATA "/corpus/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Statements end with ";" at the end of a line, as upgrade steps do.
QStringList fixtureStatements()
{
    QStringList out;
    QString buffer;
    for (const QString& line : readFile(QStringLiteral("fixture.sql")).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("--")))
            continue;
        buffer += line;
        if (buffer.endsWith(QLatin1Char(';'))) {
            out << buffer;
            buffer.clear();
        } else {
            buffer += QLatin1Char('\n');
        }
    }
    return out;
}

// A blank line discards the pending entry, so the checks must sit directly above their statement.
// The first "-- " line that is not a known key becomes the area, and later ones are ignored.
QList<Entry> corpus()
{
    QList<Entry> out;
    Entry current;
    int lineNo = 0;
    for (QString line : readFile(QStringLiteral("program.sql")).split(QLatin1Char('\n'))) {
        ++lineNo;
        // The '\r' is chopped so that files with CRLF line ends parse the same way.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("-- "))) {
            const QString body = line.mid(3);
            if (body.startsWith(QLatin1String("rows: ")))
                current.rows = body.mid(6).toInt();
            else if (body.startsWith(QLatin1String("first: "))) {
                const QString kv = body.mid(7);
                const int eq = kv.indexOf(QLatin1Char('='));
                current.first.append({kv.left(eq), kv.mid(eq + 1)});
            } else if (body.startsWith(QLatin1String("columns: ")))
                current.columns = body.mid(9).split(QStringLiteral(", "));
            else if (body.startsWith(QLatin1String("params: "))) {
                // Parameters are separated by "; ", so a value cannot contain "; ". Values are
                // kept as strings.
                for (const QString& p : body.mid(8).split(QStringLiteral("; "))) {
                    const int eq = p.indexOf(QLatin1Char('='));
                    current.params.insert(p.left(eq), p.mid(eq + 1));
                }
            } else if (current.area.isEmpty())
                current.area = body;
            continue;
        }
        if (line.trimmed().isEmpty()) {
            current = Entry();
            continue;
        }
        if (current.sql.isEmpty())
            current.line = lineNo;
        current.sql += (current.sql.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        if (current.sql.endsWith(QLatin1Char(';'))) {
            current.sql.chop(1);
            out << current;
            current = Entry();
        }
    }
    return out;
}

// One text per value, the same for both backends' native types: dates as stored
// text, numbers without trailing zeros, Null marked.
QString normalized(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("<NULL>");
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return QString::number(d, 'g', 12);
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

// Translates the Access SQL, runs it with the entry's parameters, and collects every row as
// normalized text.
Outcome run(Database& db, const Entry& e)
{
    Outcome o;
    const sql::TranslatedStatement st = db.translate(e.sql);
    Result<QSqlQuery> q = db.run(st, e.params);
    if (!q) {
        o.error = q.error().message() + QStringLiteral("\n") + st.sql;
        return o;
    }
    o.ok = true;
    if (!st.returnsRows)
        return o;
    const QSqlRecord rec = q->record();
    for (int i = 0; i < rec.count(); ++i)
        o.columns << rec.fieldName(i);
    while (q->next()) {
        QStringList row;
        for (int i = 0; i < rec.count(); ++i)
            row << normalized(q->value(i));
        o.rows << row;
    }
    // Rows are sorted unless "ORDER BY" appears anywhere in the text, even in a subquery, so
    // engines that return rows in a different order still compare equal.
    if (!e.sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
        std::sort(o.rows.begin(), o.rows.end());
    return o;
}

// Opens the company: an SQLite file, or a fresh schema of the PostgreSQL test server.
class Company {
public:
    // Drops the private PostgreSQL schema with everything in it. Raising client_min_messages to
    // warning hides the notices that CASCADE prints.
    ~Company()
    {
        if (m_db && !m_pgSchema.isEmpty()) {
            QSqlQuery q(m_db->connection());
            q.exec(QStringLiteral("SET client_min_messages TO warning"));
            q.exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(m_pgSchema));
        }
    }

    // Returns an empty string on success, or else the first error. For SQLite it first creates an
    // empty DB.mdb in the temporary folder.
    QString open(bool postgres)
    {
        ConnectionSettings settings;
        if (postgres) {
            Result<ConnectionSettings> parsed =
                ConnectionSettings::parse(QString::fromUtf8(qgetenv("VELMORA_TEST_PG")), QString());
            if (!parsed)
                return parsed.error().message();
            settings = parsed.value();
        } else {
            const QString file = m_dir.filePath(QStringLiteral("DB.mdb"));
            QFile(file).open(QIODevice::WriteOnly);
            settings = ConnectionSettings::sqliteFile(file);
        }
        Result<std::unique_ptr<Database>> db = Database::open(settings);
        if (!db)
            return db.error().message();
        m_db = std::move(db.value());
        if (postgres) {
            // Parallel test runs share the server: each works in a schema of its own.
            m_pgSchema = QStringLiteral("vel_sql_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->bounded(1000000));
            QSqlQuery q(m_db->connection());
            if (!q.exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(m_pgSchema))
                || !q.exec(QStringLiteral("SET search_path TO \"%1\", public").arg(m_pgSchema)))
                return q.lastError().text();
            // Called after search_path changes and before any fixture statement, so schema lookups
            // are made under the new path.
            m_db->invalidateSchema();
        }
        // Stops at the first failing fixture statement and returns its error with the statement.
        for (const QString& statement : fixtureStatements()) {
            Result<int> r = m_db->execute(statement);
            if (!r)
                return r.error().message() + QStringLiteral("\n") + statement;
        }
        return {};
    }

    Database& db() { return *m_db; }

private:
    // Members are destroyed in reverse order, so m_db closes after the destructor body and before
    // m_dir removes the folder.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    QString m_pgSchema;
};

// Tabs between columns and newlines between rows give readable gtest diffs.
std::string text(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& r : rows)
        lines << r.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

// ASSERT_* here returns only from this helper, so the caller's loop goes on to the next entry. A
// NULL in the first row is compared as empty text.
void checkExpectations(const Entry& e, const Outcome& o)
{
    const std::string where = QStringLiteral("line %1 (%2): %3").arg(e.line).arg(e.area, e.sql).toStdString();
    ASSERT_TRUE(o.ok) << where << "\n" << o.error.toStdString();
    if (e.rows >= 0)
        EXPECT_EQ(o.rows.size(), e.rows) << where;
    if (!e.columns.isEmpty())
        EXPECT_EQ(o.columns.join(QStringLiteral(", ")).toStdString(), e.columns.join(QStringLiteral(", ")).toStdString())
            << where;
    for (const auto& [column, value] : e.first) {
        const int i = int(o.columns.indexOf(column));
        ASSERT_GE(i, 0) << where << "\nno column " << column.toStdString() << " in "
                        << o.columns.join(QStringLiteral(", ")).toStdString();
        ASSERT_FALSE(o.rows.isEmpty()) << where;
        const QString got = o.rows.first().at(i);
        EXPECT_EQ((got == QLatin1String("<NULL>") ? QString() : got).toStdString(), value.toStdString())
            << where << "\ncolumn " << column.toStdString();
    }
}

#ifndef VELMORA_TEST_POSTGRES

// At least 61 entries are required, so a missing or truncated corpus cannot pass with no checks
// run.
TEST(SqlCorpus, EveryStatementOfTheProgramRunsOnSQLite)
{
    Company company;
    const QString error = company.open(false);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QList<Entry> entries = corpus();
    ASSERT_GT(entries.size(), 60);
    for (const Entry& e : entries)
        checkExpectations(e, run(company.db(), e));
}

#else

// Each entry runs on both engines. PostgreSQL must meet the corpus checks, SQLite must succeed,
// and their normalized rows must be identical.
TEST(SqlCorpus, PostgreSQLGivesTheResultsOfSQLite)
{
    if (qgetenv("VELMORA_TEST_PG").isEmpty())
        GTEST_SKIP() << "VELMORA_TEST_PG is not set";
    Company lite, pg;
    QString error = lite.open(false);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    error = pg.open(true);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const Entry& e : corpus()) {
        const Outcome a = run(lite.db(), e);
        const Outcome b = run(pg.db(), e);
        const std::string where = QStringLiteral("line %1 (%2): %3").arg(e.line).arg(e.area, e.sql).toStdString();
        checkExpectations(e, b);
        ASSERT_TRUE(a.ok) << where << a.error.toStdString();
        // Columns named by an expression without alias are named differently by each
        // engine (Access itself calls them Expr1000); every other name must agree.
        ASSERT_EQ(a.columns.size(), b.columns.size()) << where;
        for (int i = 0; i < a.columns.size(); ++i) {
            if (!a.columns[i].contains(QLatin1Char('(')))
                EXPECT_EQ(b.columns[i].toStdString(), a.columns[i].toStdString()) << where;
        }
        EXPECT_EQ(text(b.rows), text(a.rows)) << where;
    }
}

#endif

} // namespace
