/*
 * Wraps one named Qt SQL connection per Database, on SQLite or PostgreSQL as chosen by a parsed
 * connection string. Statements arrive in the Access dialect and are translated against a lazily
 * built schema cache. They run with case-insensitive named parameters whose values toStorage
 * converts, and fromStorage turns read values back into the kind a column declares. Transactions
 * nest by depth: the outer level is a real transaction and inner ones are savepoints. Each
 * Transaction object remembers its depth, so it can end only its own level. Schema changes,
 * rollbacks and search-index statements drop the schema cache.
 */
#include "data/database.h"

#include "data/database_schema.h"
#include "data/local_time.h"
#include "data/localization/shown_text.h"
#include "data/search_index.h"
#include "data/sql/backend_functions.h"
#include "data/sqlite_like.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>

#include <sqlite3.h>


namespace velmora {

using sql::Backend;
using sql::ColumnKind;

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// SQLite keeps a column's declared type only as text in its table's CREATE statement,
// and stores a text the same whatever length that type names. A text column made
// longer (what a schema step's ALTER COLUMN asks for) is therefore that text rewritten;
// any other change of type is refused, as SQLite itself refuses it.
Status widenSqliteTextColumn(QSqlDatabase& db, QString table, QString column, const QString& definition)
{
    // Quotes are stripped so the names match sqlite_master rows and can be escaped into the
    // pattern below.
    table.remove(QLatin1Char('"'));
    column.remove(QLatin1Char('"'));
    const auto refused = [&](const QString& why) {
        return Error(VTEXT("Error en la base de datos."), {},
                     QStringLiteral("ALTER COLUMN %1.%2: %3").arg(table, column, why));
    };
    QSqlQuery q(db);
    // NOCASE lets the table name match in any case, as SQLite resolves table names.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    if (!q.exec() || !q.next())
        return refused(QStringLiteral("no such table"));
    const QString create = q.value(0).toString();
    q.finish();
    // Capture 1 is the whole type text and capture 2 its length digits, which are absent for TEXT
    // or for a type with no length.
    const QString textType = QStringLiteral("((?:N?VARCHAR|N?CHAR|TEXT)\\s*(?:\\(\\s*(\\d+)\\s*\\))?)");
    const QRegularExpression newType(QStringLiteral("^\\s*") + textType, QRegularExpression::CaseInsensitiveOption);
    // Anchoring after "(" or "," matches the column as a definition inside the CREATE statement,
    // optionally quoted, followed by its current type.
    const QRegularExpression oldType(QStringLiteral("[(,]\\s*\"?%1\"?\\s+%2").arg(QRegularExpression::escape(column), textType),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch wanted = newType.match(definition);
    const QRegularExpressionMatch current = oldType.match(create);
    if (!wanted.hasMatch() || !current.hasMatch())
        return refused(QStringLiteral("SQLite changes only the length of a text column"));
    const bool unbounded = wanted.captured(2).isEmpty();
    // A shorter length is refused only when both sides have one. VARCHAR(50) to VARCHAR(30) is
    // refused, VARCHAR(50) to TEXT passes, and TEXT to VARCHAR(10) passes because the current type
    // has no length.
    if (!current.captured(2).isEmpty() && !unbounded && wanted.captured(2).toInt() < current.captured(2).toInt())
        return refused(QStringLiteral("a text column is never made shorter"));
    QString changed = create;
    // Only the type span inside the CREATE text is replaced; defaults, constraints and the other
    // columns stay as written.
    changed.replace(current.capturedStart(1), current.capturedLength(1), wanted.captured(1));
    int version = 0;
    // The current version is read first so it can be raised by exactly one after the update.
    if (q.exec(QStringLiteral("PRAGMA schema_version")) && q.next())
        version = q.value(0).toInt();
    q.finish();
    QSqlQuery update(db);
    // The update of sqlite_master is attempted only with writable_schema on; each later step runs
    // only if the previous one succeeded.
    bool ok = q.exec(QStringLiteral("PRAGMA writable_schema = ON"))
              && update.prepare(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    if (ok) {
        update.addBindValue(changed);
        update.addBindValue(table);
        ok = update.exec();
    }
    // A new schema version makes every connection read the changed statement again.
    ok = ok && q.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    const QString why = ok ? QString() : Database::errorText(update.lastError().isValid() ? update : q);
    (void)q.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    if (!ok)
        return refused(why);
    return Status::success();
}

// "key=value;key=value" with optional quotes around values, keys compared without case.
QHash<QString, QString> parsePairs(const QString& text)
{
    QHash<QString, QString> pairs;
    // Empty parts are skipped and parts without "=" are ignored; a repeated key keeps its last
    // value, since insert() replaces.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString key = part.left(eq).trimmed().toLower();
        QString value = part.mid(eq + 1).trimmed();
        // Quotes are stripped only when both ends carry the same quote, so Data Source="a.mdb"
        // gives a.mdb.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value[0]))
            value = value.mid(1, value.size() - 2);
        pairs.insert(key, value);
    }
    return pairs;
}

// Keys are tried in list order, and the first present key wins even when its value is empty.
QString firstOf(const QHash<QString, QString>& pairs, std::initializer_list<const char*> keys)
{
    for (const char* k : keys) {
        auto it = pairs.constFind(QString::fromLatin1(k));
        if (it != pairs.constEnd())
            return *it;
    }
    return QString();
}


} // namespace

// ---- ConnectionSettings --------------------------------------------------------------

Result<ConnectionSettings> ConnectionSettings::parse(const QString& connectionString, const QString& dataFolder)
{
    const auto pairs = parsePairs(connectionString);
    const QString provider = firstOf(pairs, {"provider", "driver"}).toLower();
    ConnectionSettings s;
    // Any provider containing "postgres", or exactly "qpsql" or "psql", selects PostgreSQL; every
    // other provider, and none, falls to the file branch.
    if (provider.contains(QStringLiteral("postgres")) || provider == QStringLiteral("qpsql")
        || provider == QStringLiteral("psql")) {
        s.backend = Backend::PostgreSQL;
        s.host = firstOf(pairs, {"server", "host", "data source"});
        if (s.host.isEmpty())
            s.host = QStringLiteral("localhost");
        const QString port = firstOf(pairs, {"port"});
        if (!port.isEmpty()) {
            bool ok = false;
            s.port = port.toInt(&ok);
            // Only 1 to 65535 is accepted; without a port key the struct's default is kept.
            if (!ok || s.port <= 0 || s.port > 65535)
                return Error(VTEXT("El puerto del servidor de datos no es válido: %1."), {port});
        }
        s.database = firstOf(pairs, {"database", "initial catalog", "dbname"});
        s.user = firstOf(pairs, {"uid", "user id", "user", "username"});
        s.password = firstOf(pairs, {"pwd", "password"});
        if (s.database.isEmpty())
            return Error(VTEXT("La cadena de conexión no indica la base de datos."));
        return s;
    }
    // Jet style (or a bare file name): the data file becomes an SQLite database.
    QString file = firstOf(pairs, {"data source", "dbq", "database", "file"});
    // A string with no "=" at all is itself the file name, so "company.mdb" opens that file.
    if (file.isEmpty() && !connectionString.contains(QLatin1Char('=')))
        file = connectionString.trimmed();
    if (file.isEmpty())
        return Error(VTEXT("La cadena de conexión no indica el archivo de datos."));
    // Backslashes become forward slashes so Windows paths from older connection strings resolve.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo fi(file);
    // A relative path is resolved against the data folder, or against the working directory when
    // there is none.
    if (fi.isRelative())
        fi = QFileInfo(QDir(dataFolder.isEmpty() ? QDir::currentPath() : dataFolder), file);
    s.backend = Backend::SQLite;
    s.file = QDir::cleanPath(fi.absoluteFilePath());
    return s;
}

ConnectionSettings ConnectionSettings::sqliteFile(const QString& path)
{
    ConnectionSettings s;
    s.backend = Backend::SQLite;
    s.file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return s;
}

QString ConnectionSettings::toConnectionString() const
{
    if (backend == Backend::SQLite)
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(file);
    // "PostgreSQL" lowercased contains "postgres", so parse() reads this string back as
    // PostgreSQL.
    return QStringLiteral("Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5")
        .arg(host).arg(port).arg(database, user, password);
}

// ---- Transaction ---------------------------------------------------------------------

Transaction::Transaction(Database* db, int depth, Status started)
    : m_db(started.ok() ? db : nullptr), m_depth(depth), m_started(std::move(started))
{
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_db(other.m_db), m_depth(other.m_depth), m_started(other.m_started)
{
    // The moved-from object no longer points at the database, so its destructor's rollback does
    // nothing.
    other.m_db = nullptr;
}

// An uncommitted level is rolled back when the object goes out of scope; after a commit, m_db is
// null and this does nothing.
Transaction::~Transaction() { rollback(); }

Status Transaction::commit()
{
    // A Transaction whose begin failed returns that same error.
    if (!m_started)
        return m_started;
    if (!m_db)
        return Error(VTEXT("La transacción ya había terminado."));
    // Only the innermost open level may commit. The outer Transaction holds depth 1 and an inner
    // one depth 2, so committing the outer while the inner is open finds 2 and is refused.
    if (m_db->m_depth != m_depth)
        return Error(VTEXT("Las transacciones anidadas deben terminar en orden."));
    Status s = m_db->commitLevel();
    if (!s) {
        // A failed commit still rolls back and ends this level, so the depth never stays raised.
        m_db->rollbackLevel();
        m_db = nullptr;
        return s;
    }
    m_db = nullptr;
    return Status::success();
}

void Transaction::rollback()
{
    // A Transaction that is not the innermost level touches nothing; it just forgets the database.
    if (m_db && m_db->m_depth == m_depth)
        m_db->rollbackLevel();
    m_db = nullptr;
}

// ---- Database ------------------------------------------------------------------------

Result<std::unique_ptr<Database>> Database::open(const ConnectionSettings& settings)
{
    // Qt registers connections by name process-wide, so the counter gives each Database a distinct
    // name.
    static QAtomicInt counter;
    std::unique_ptr<Database> db(new Database);
    db->m_settings = settings;
    db->m_name = QStringLiteral("velmora-%1").arg(counter.fetchAndAddRelaxed(1));

    if (settings.backend == Backend::SQLite) {
        // Checked first because opening a missing SQLite file would create an empty one.
        if (!QFileInfo::exists(settings.file))
            return Error(VTEXT("No se encuentra el archivo de datos %1."), {settings.file});
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_name);
        qdb.setDatabaseName(settings.file);
        // Two processes may share one company file: wait for the other's lock, don't fail.
        qdb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        // On any failure below, returning destroys `db`, whose destructor closes and
        // removes the connection after these locals are gone.
        if (!qdb.open())
            return Error(VTEXT("No se puede abrir la base de datos %1."), {settings.file}, qdb.lastError().text());
        QSqlQuery pragma(qdb);
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !pragma.next()
            || pragma.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
            const QString detail = pragma.lastError().text();
            return Error(VTEXT("No se puede abrir la base de datos %1."), {settings.file},
                         detail.isEmpty() ? QStringLiteral("journal_mode") : detail);
        }
        // These settings are applied without checking their results.
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        pragma.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        const QVariant h = qdb.driver()->handle();
        // The variant's type name is confirmed before its data is read as a sqlite3 pointer; the
        // extra SQL functions and LIKE are then installed on that handle.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
            if (handle) {
                sql::registerSqliteFunctions(handle);
                installUnicodeLike(handle);
            }
        }
    } else {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->m_name);
        qdb.setHostName(settings.host);
        qdb.setPort(settings.port);
        qdb.setDatabaseName(settings.database);
        qdb.setUserName(settings.user);
        qdb.setPassword(settings.password);
        qdb.setConnectOptions(QStringLiteral("connect_timeout=30"));
        if (!qdb.open())
            return Error(VTEXT("No se puede conectar con el servidor de datos %1."),
                         {settings.host + QLatin1Char('/') + settings.database}, qdb.lastError().text());
        QSqlQuery q(qdb);
        // The server's notices ("... already exists, skipping") are for its log; the
        // client library would print them on the user's terminal. Errors still arrive.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        q.exec(QStringLiteral("SET standard_conforming_strings TO on"));
        // The dialect's functions and types, made once per database. Several programs may
        // open the company at once: one at a time, inside one transaction.
        if (!qdb.transaction())
            return Error(VTEXT("No se puede preparar la base de datos %1."), {settings.database},
                         qdb.lastError().text());
        // The advisory lock on a fixed key lasts until this transaction ends, so concurrent
        // openers run the setup statements one after another.
        bool prepared = q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(5651854931)"));
        // Stops at the first statement that fails, so its error is the one reported.
        for (const QString& statement : sql::postgresSupportFunctions()) {
            if (!prepared)
                break;
            prepared = q.exec(statement);
        }
        if (!prepared) {
            const QString detail = Database::errorText(q);
            // Rolling back undoes any statements already run and releases the advisory lock.
            qdb.rollback();
            return Error(VTEXT("No se puede preparar la base de datos %1."), {settings.database}, detail);
        }
        if (!qdb.commit())
            return Error(VTEXT("No se puede preparar la base de datos %1."), {settings.database},
                         qdb.lastError().text());
    }
    return db;
}

Database::~Database()
{
    {
        // The scope makes this QSqlDatabase copy go away before removeDatabase(), which expects no
        // copy of the connection to remain in use.
        QSqlDatabase qdb = QSqlDatabase::database(m_name, false);
        if (qdb.isOpen()) {
            // Open levels are rolled back one at a time, innermost first, so a destroyed Database
            // never commits half-done work.
            while (m_depth > 0)
                rollbackLevel();
            qdb.close();
        }
    }
    // The schema cache was built from this connection and is dropped before the connection is
    // removed.
    m_schema.reset();
    QSqlDatabase::removeDatabase(m_name);
}

// false: returns the registered connection without trying to open it.
QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_name, false); }

const sql::SchemaInfo& Database::schema() const
{
    // Built on first use and kept until invalidateSchema() drops it.
    if (!m_schema)
        m_schema = std::make_unique<DatabaseSchema>(connection(), backend());
    return *m_schema;
}

void Database::invalidateSchema() { m_schema.reset(); }

sql::TranslatedStatement Database::translate(const QString& accessSql, const sql::TranslateOptions& options) const
{
    return sql::translateAccessSql(accessSql, backend(), &schema(), options);
}

QString Database::errorText(const QSqlQuery& query)
{
    const QSqlError e = query.lastError();
    // The server's own message is preferred; the driver's combined text is used only when that is
    // empty.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

QVariant Database::toStorage(const QVariant& value) const
{
    // Invalid and null values pass through unchanged and are bound as null.
    if (!value.isValid() || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans are stored as 1 and 0 on both backends.
        return value.toBool() ? 1 : 0;
    // Dates go as text on both servers: the PostgreSQL driver sends a QDateTime as UTC,
    // which the server turns into its own zone's wall-clock time, moving every date and
    // time by the local offset (a date at midnight would land on the day before).
    case QMetaType::QDate:
        // A date becomes its midnight in the same text format as a date-time.
        return value.toDate().startOfDay().toString(kDateTimeFormat);
    case QMetaType::QDateTime: {
        // Local wall-clock time, as the Windows edition stored it; no zone conversion.
        const QDateTime dt = value.toDateTime();
        // Date and time are kept as written; any zone or offset of the value is dropped.
        return QDateTime(dt.date(), dt.time()).toString(kDateTimeFormat);
    }
    case QMetaType::QTime:
        // A time alone is stored on the fixed base day shown, as a full date-time text.
        return QDateTime(QDate(1899, 12, 30), value.toTime()).toString(kDateTimeFormat);
    default:
        return value;
    }
}

QVariant Database::fromStorage(const QVariant& stored, ColumnKind kind)
{
    if (!stored.isValid() || stored.isNull()) {
        if (kind == ColumnKind::Boolean)
            return QVariant(false); // Jet's Yes/No is never null
        return stored;
    }
    switch (kind) {
    case ColumnKind::Boolean:
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString().trimmed().toLower();
            // Text "", "0" or "false", in any case and after trimming, reads as false; any other
            // text, such as "yes", reads as true.
            return QVariant(!(s.isEmpty() || s == u"0" || s == u"false"));
        }
        // Any non-zero number reads as true.
        return QVariant(stored.toLongLong() != 0);
    case ColumnKind::DateTime: {
        if (stored.typeId() == QMetaType::QDateTime)
            return stored;
        if (stored.typeId() == QMetaType::QDate)
            return QVariant(stored.toDate().startOfDay());
        const QString s = stored.toString().trimmed();
        // The program's own format is tried first; the ISO forms follow only when it fails.
        QDateTime dt = QDateTime::fromString(s, kDateTimeFormat);
        if (!dt.isValid() && s.size() == 19) {
            // Our own format naming a time the clocks skipped: Qt's ISO parsing would give
            // midnight of that day, so it is read as the time one hour later here.
            const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
            const QTime t = QTime::fromString(s.mid(11, 8), QStringLiteral("hh:mm:ss"));
            if (d.isValid() && t.isValid())
                dt = localWallClock(d, t);
        }
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) {
            // A bare date, or a time the clocks skipped.
            const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
            const QTime t = QTime::fromString(s.mid(11, 8), QStringLiteral("hh:mm:ss"));
            // A bare date reads as the start of that day; a time the clocks skipped goes through
            // localWallClock.
            if (d.isValid())
                dt = t.isValid() ? localWallClock(d, t) : d.startOfDay();
        }
        // Text that no format reads is returned as stored rather than as an invalid date.
        return dt.isValid() ? QVariant(dt) : stored;
    }
    case ColumnKind::Integer:
    case ColumnKind::Counter:
        // Texts and doubles are converted to a 64-bit integer; integer types pass unchanged.
        if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::Double)
            return QVariant(stored.toLongLong());
        return stored;
    case ColumnKind::Float:
    case ColumnKind::Currency:
        return QVariant(stored.toDouble());
    case ColumnKind::Text:
    case ColumnKind::Memo:
        if (stored.typeId() != QMetaType::QString)
            return QVariant(stored.toString());
        return stored;
    case ColumnKind::Binary:
        // A value that is already bytes is returned as is; anything else is converted to bytes.
        return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toByteArray());
    case ColumnKind::Unknown:
        break;
    }
    return stored;
}

Result<QSqlQuery> Database::run(const sql::TranslatedStatement& statement, const QVariantMap& params)
{
    QSqlDatabase qdb = connection();
    if (!qdb.isOpen())
        return Error(VTEXT("La base de datos no está abierta."));
    if (!statement.searchIndexTable.isEmpty()) {
        // A search-index statement is carried out by createSearchIndex rather than sent as SQL,
        // and an empty query is returned.
        if (Status s = createSearchIndex(*this, statement.searchIndexTable); !s)
            return s.error();
        invalidateSchema();
        return QSqlQuery(qdb);
    }
    if (!statement.dropsFromTable.isEmpty()) {
        // The index and the change go together: a refused change keeps the index.
        Transaction tx = transaction();
        if (Status s = dropSearchIndex(*this, statement.dropsFromTable); !s)
            return s.error();
        sql::TranslatedStatement rest = statement;
        // The recursive run sees no dropsFromTable, so it takes the plain path.
        rest.dropsFromTable.clear();
        Result<QSqlQuery> r = run(rest, params);
        if (!r)
            return r;
        if (Status s = tx.commit(); !s)
            return s.error();
        return r;
    }
    QSqlQuery q(qdb);
    // Forward-only on PostgreSQL streams rows one by one, and the next statement on the
    // same connection would discard the rest; callers read one result while running
    // another (a document, then its lines), so there the whole result is fetched.
    q.setForwardOnly(backend() == Backend::SQLite);
    // A map lookup that ignores case, as ADO matches parameter names.
    QHash<QString, QVariant> folded;
    // A leading ":" is stripped and the key case-folded, so ":ID" and "id" name the same
    // parameter; when two names fold alike, the one later in map order wins.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        QString k = it.key();
        if (k.startsWith(QLatin1Char(':')))
            k.remove(0, 1);
        folded.insert(k.toCaseFolded(), it.value());
    }
    if (backend() == Backend::SQLite && statement.isSchemaChange) {
        static const QRegularExpression alterColumn(QStringLiteral("^ALTER TABLE (\\S+) ALTER COLUMN (\\S+) (.+)$"),
                                                    QRegularExpression::CaseInsensitiveOption
                                                        | QRegularExpression::DotMatchesEverythingOption);
        // On SQLite an ALTER COLUMN is carried out by rewriting the stored CREATE text instead of
        // being executed.
        if (const QRegularExpressionMatch m = alterColumn.match(statement.sql.trimmed()); m.hasMatch()) {
            if (Status s = widenSqliteTextColumn(qdb, m.captured(1), m.captured(2), m.captured(3)); !s)
                return s.error();
            invalidateSchema();
            return q;
        }
    }
    if (statement.parameters.isEmpty()) {
        // A statement without parameters is executed directly, without preparing.
        if (!q.exec(statement.sql))
            return Error(VTEXT("Error en la base de datos."), {}, errorText(q) + QStringLiteral("\n") + statement.sql);
    } else {
        if (!q.prepare(statement.sql))
            return Error(VTEXT("Error en la base de datos."), {}, errorText(q) + QStringLiteral("\n") + statement.sql);
        // Values are bound by position in the order the translation lists the names, so a name
        // used twice is bound twice.
        for (int i = 0; i < statement.parameters.size(); ++i) {
            const QString name = statement.parameters[i];
            auto it = folded.constFind(name.toCaseFolded());
            if (it == folded.constEnd())
                return Error(VTEXT("Falta el valor del parámetro %1."), {name});
            q.bindValue(i, toStorage(*it));
        }
        if (!q.exec())
            return Error(VTEXT("Error en la base de datos."), {}, errorText(q) + QStringLiteral("\n") + statement.sql);
    }
    // A successful schema change drops the cache so the next translate reads the new tables.
    if (statement.isSchemaChange)
        invalidateSchema();
    return q;
}

Result<QSqlQuery> Database::select(const QString& accessSql, const QVariantMap& params)
{
    return run(translate(accessSql), params);
}

Result<int> Database::execute(const QString& accessSql, const QVariantMap& params, const sql::TranslateOptions& options)
{
    const sql::TranslatedStatement st = translate(accessSql, options);
    auto r = run(st, params);
    if (!r)
        return r.error();
    const int n = r->numRowsAffected();
    // A driver that cannot count affected rows reports -1, which is returned as 0.
    return n < 0 ? 0 : n;
}

Result<QVariant> Database::scalar(const QString& accessSql, const QVariantMap& params)
{
    auto r = select(accessSql, params);
    if (!r)
        return r.error();
    // No row gives an invalid QVariant, which callers such as qGetSWIFT test with isValid().
    if (!r->next())
        return QVariant();
    return r->value(0);
}

Transaction Database::transaction()
{
    // A Transaction is returned even when the begin fails; it carries the error and holds no
    // database, so its commit and rollback change nothing.
    Status s = beginLevel();
    return Transaction(this, m_depth, std::move(s));
}

Status Database::beginLevel()
{
    QSqlDatabase qdb = connection();
    QSqlQuery q(qdb);
    bool ok;
    if (m_depth == 0) {
        // IMMEDIATE takes the write lock now, so two writers queue on the busy timeout
        // instead of one failing at its first write after both have read.
        ok = backend() == Backend::SQLite ? q.exec(QStringLiteral("BEGIN IMMEDIATE")) : qdb.transaction();
    } else {
        // The savepoint is named after the depth before the increment: the second level opens
        // velmora_sp1, which commitLevel and rollbackLevel address as m_depth - 1.
        ok = q.exec(QStringLiteral("SAVEPOINT velmora_sp%1").arg(m_depth));
    }
    if (!ok)
        return Error(VTEXT("No se puede iniciar la transacción."), {},
                     q.lastError().isValid() ? errorText(q) : qdb.lastError().text());
    ++m_depth;
    return Status::success();
}

Status Database::commitLevel()
{
    QSqlDatabase qdb = connection();
    QSqlQuery q(qdb);
    bool ok;
    // Only the outermost level really commits; inner levels release their savepoint into the
    // enclosing one.
    if (m_depth == 1)
        ok = backend() == Backend::SQLite ? q.exec(QStringLiteral("COMMIT")) : qdb.commit();
    else
        ok = q.exec(QStringLiteral("RELEASE SAVEPOINT velmora_sp%1").arg(m_depth - 1));
    if (!ok)
        return Error(VTEXT("No se puede confirmar la transacción."), {},
                     q.lastError().isValid() ? errorText(q) : qdb.lastError().text());
    // On failure the depth is kept, so Transaction::commit can still roll the level back.
    --m_depth;
    return Status::success();
}

void Database::rollbackLevel()
{
    // With no open level this does nothing.
    if (m_depth <= 0)
        return;
    QSqlDatabase qdb = connection();
    QSqlQuery q(qdb);
    if (m_depth == 1) {
        if (backend() == Backend::SQLite)
            q.exec(QStringLiteral("ROLLBACK"));
        else
            qdb.rollback();
    } else {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_sp%1").arg(m_depth - 1));
        // Rolling back to a savepoint keeps it open, so it is released as well to end the level.
        q.exec(QStringLiteral("RELEASE SAVEPOINT velmora_sp%1").arg(m_depth - 1));
    }
    // The depth drops even if the statements above failed, since their results are not checked.
    --m_depth;
    // A rolled-back schema statement leaves the cache describing tables that are gone.
    invalidateSchema();
}

} // namespace velmora
