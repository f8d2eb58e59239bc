/*
 * Reads and writes CALENDARIO rows as Appointment values. The table's real column names are read
 * from the schema once and cached until refreshColumns. Each write binds only columns that exist,
 * and columns outside the standard list travel in Appointment::custom. Each read goes through
 * read, which maps columns by name and gives defaults for missing or NULL values. When an owner is
 * set, the range, full and reminder queries are limited to that IdUsuario, and loadRange bounds
 * its scan with a cached longest duration that insert and update keep up to date.
 */
#include "agenda/calendar_store.h"

#include "data/database.h"
#include "data/localization/shown_text.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>

#include <algorithm>

namespace velmora::agenda {

namespace {

const QString kTable = QStringLiteral("CALENDARIO");
const QString kKey = QStringLiteral("ID_CALENDARIO");

// Sentinel and empty values are written as NULL: kNoColor, index -1, id 0, an invalid date and
// empty text.
QVariant nullableInt(int v, int none) { return v == none ? QVariant() : QVariant(v); }
QVariant nullableId(qint64 v) { return v == 0 ? QVariant() : QVariant(v); }
QVariant nullableDate(const QDateTime& t) { return t.isValid() ? QVariant(t) : QVariant(); }
QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The table's columns among `all`, each as "[name]" with a parameter of its own.
struct BoundColumns {
    QStringList names;
    QStringList params;
    QVariantMap bound;
};
BoundColumns boundColumns(const QStringList& columns, const QVariantMap& all)
{
    BoundColumns out;
    for (const QString& c : columns) {
        // Columns missing from the value map are skipped, so values for columns the table lacks
        // are never bound.
        auto it = all.constFind(c);
        if (it == all.constEnd())
            continue;
        // Parameters are numbered in output order and names bracketed, so Comienzo and Fin become
        // [Comienzo], [Fin] bound as :P0, :P1.
        const QString p = QStringLiteral("P%1").arg(out.params.size());
        out.names << QStringLiteral("[") + c + QStringLiteral("]");
        out.params << QLatin1Char(':') + p;
        out.bound.insert(p, *it);
    }
    return out;
}

} // namespace

// The columns Appointment maps to its own fields; every other CALENDARIO column except the key
// counts as custom, compared without case.
const QStringList& standardColumns()
{
    static const QStringList columns{
        QStringLiteral("Comienzo"),         QStringLiteral("Fin"),              QStringLiteral("Asunto"),
        QStringLiteral("Ubicacion"),        QStringLiteral("Mensaje"),          QStringLiteral("Estado"),
        QStringLiteral("Color"),            QStringLiteral("Tipo"),             QStringLiteral("Opciones"),
        QStringLiteral("ParentID"),         QStringLiteral("RecurrenciaIndex"), QStringLiteral("RecurrenciaInfo"),
        QStringLiteral("AvisoFecha"),       QStringLiteral("AvisoMinutos"),     QStringLiteral("AvisosRecursos"),
        QStringLiteral("ID_RECURSOS"),      QStringLiteral("ActualComienzo"),   QStringLiteral("ActualFin"),
        QStringLiteral("TareaCompletadaCampo"), QStringLiteral("TareaIndiceCampo"), QStringLiteral("TareaEnlacesCampo"),
        QStringLiteral("TareaEstadoCampo"), QStringLiteral("Tabla"),            QStringLiteral("Clave"),
        QStringLiteral("Campo"),            QStringLiteral("SyncID"),           QStringLiteral("LastModificationTime"),
        QStringLiteral("IdUsuario")};
    return columns;
}

CalendarStore::CalendarStore(Database& db) : m_db(db) {}

Status CalendarStore::refreshColumns()
{
    // Drops the cached schema, table name and longest duration, then reloads, so later changes to
    // the table are seen.
    m_db.invalidateSchema();
    m_table.clear();
    m_longestSecs = -1;
    return ensureColumns();
}

Status CalendarStore::ensureColumns()
{
    // The table name doubles as the loaded flag: an empty name means the columns have not been
    // read yet.
    if (!m_table.isEmpty())
        return {};
    const QString table = m_db.schema().tableName(kTable);
    // An empty name from the schema is reported as a missing table.
    if (table.isEmpty())
        return Error(VTEXT("No existe la tabla %1."), {kTable});
    m_columns.clear();
    m_custom.clear();
    for (const sql::ColumnInfo& c : m_db.schema().columns(table)) {
        // The key is left out, so inserts and updates never write ID_CALENDARIO.
        if (c.name.compare(kKey, Qt::CaseInsensitive) == 0)
            continue;
        m_columns << c.name;
        bool standard = false;
        for (const QString& s : standardColumns())
            standard = standard || s.compare(c.name, Qt::CaseInsensitive) == 0;
        if (!standard)
            m_custom << c.name;
    }
    m_table = table;
    return {};
}

QString CalendarStore::ownerClause(QVariantMap& params, const QString& prefix) const
{
    // No owner gives an empty clause and no restriction; otherwise the owner is bound as a
    // parameter. loadAll passes " WHERE " because its statement has no condition, while the others
    // append to one already present.
    if (m_owner.isEmpty())
        return {};
    params.insert(QStringLiteral("VELMORA_OWNER"), m_owner);
    return prefix + QStringLiteral("IdUsuario = :VELMORA_OWNER");
}

Result<QList<Appointment>> CalendarStore::read(const QString& where, const QVariantMap& params)
{
    if (Status s = ensureColumns(); !s)
        return s.error();
    // where is appended as given, so it must begin with a blank.
    auto q = m_db.select(QStringLiteral("SELECT * FROM CALENDARIO") + where, params);
    if (!q)
        return q.error();
    QList<Appointment> out;
    const QSqlRecord rec = q->record();
    // Column positions and kinds once per statement.
    const auto columns = m_db.schema().columns(m_table);
    auto kindOf = [&](const QString& name) {
        for (const auto& c : columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return c.kind;
        return sql::ColumnKind::Unknown;
    };
    // A column the result lacks has index -1, and each reader below then returns the field's
    // default.
    auto indexOf = [&](const char* name) { return rec.indexOf(QString::fromLatin1(name)); };
    const int iId = indexOf("ID_CALENDARIO"), iStart = indexOf("Comienzo"), iFinish = indexOf("Fin"),
              iSubject = indexOf("Asunto"), iLocation = indexOf("Ubicacion"), iMessage = indexOf("Mensaje"),
              iState = indexOf("Estado"), iColor = indexOf("Color"), iType = indexOf("Tipo"),
              iOptions = indexOf("Opciones"), iParent = indexOf("ParentID"), iRecIndex = indexOf("RecurrenciaIndex"),
              iRecInfo = indexOf("RecurrenciaInfo"), iRemDate = indexOf("AvisoFecha"),
              iRemMinutes = indexOf("AvisoMinutos"), iRemRes = indexOf("AvisosRecursos"),
              iResource = indexOf("ID_RECURSOS"), iActStart = indexOf("ActualComienzo"), iActFinish = indexOf("ActualFin"),
              iTaskComplete = indexOf("TareaCompletadaCampo"), iTaskIndex = indexOf("TareaIndiceCampo"),
              iTaskLinks = indexOf("TareaEnlacesCampo"), iTaskStatus = indexOf("TareaEstadoCampo"),
              iTabla = indexOf("Tabla"), iClave = indexOf("Clave"), iCampo = indexOf("Campo"), iSync = indexOf("SyncID"),
              iModified = indexOf("LastModificationTime"), iUser = indexOf("IdUsuario");
    // Custom columns are located once per statement; one absent from the result gets index -1 and
    // is left out of custom.
    QList<QPair<int, QString>> custom;
    QList<sql::ColumnKind> customKinds;
    for (const QString& c : m_custom) {
        custom.append({rec.indexOf(c), c});
        customKinds << kindOf(c);
    }
    auto date = [&](int i) {
        return i < 0 ? QDateTime() : Database::fromStorage(q->value(i), sql::ColumnKind::DateTime).toDateTime();
    };
    // NULL and missing columns alike give the default passed, so a NULL Color gives kNoColor and a
    // missing AvisoMinutos gives 15.
    auto integer = [&](int i, int none) {
        if (i < 0)
            return none;
        const QVariant v = q->value(i);
        return v.isNull() ? none : v.toInt();
    };
    auto str = [&](int i) { return i < 0 ? QString() : q->value(i).toString(); };
    while (q->next()) {
        Appointment a;
        a.id = q->value(iId).toLongLong();
        a.start = date(iStart);
        a.finish = date(iFinish);
        a.subject = str(iSubject);
        a.location = str(iLocation);
        a.message = str(iMessage);
        a.state = integer(iState, int(ShowAs::Busy));
        a.color = integer(iColor, kNoColor);
        // Tipo values out of range are clamped into 0..3, so 7 reads as Exception and -1 as
        // Normal.
        a.type = EventType(std::clamp(integer(iType, 0), 0, 3));
        a.options = integer(iOptions, option::Enabled);
        // A NULL ParentID converts to 0, the no-parent value.
        a.parentId = iParent < 0 ? 0 : q->value(iParent).toLongLong();
        a.recurrenceIndex = integer(iRecIndex, -1);
        a.recurrenceInfo = str(iRecInfo);
        a.reminderDate = date(iRemDate);
        a.reminderMinutes = integer(iRemMinutes, 15);
        a.reminderResources = str(iRemRes);
        a.resourceId = integer(iResource, 1);
        a.actualStart = date(iActStart);
        a.actualFinish = date(iActFinish);
        a.taskComplete = integer(iTaskComplete, 0);
        a.taskIndex = integer(iTaskIndex, 0);
        a.taskLinks = str(iTaskLinks);
        a.taskStatus = integer(iTaskStatus, 0);
        a.tabla = str(iTabla);
        a.clave = str(iClave);
        a.campo = str(iCampo);
        a.syncId = str(iSync);
        a.lastModificationTime = date(iModified);
        a.idUsuario = str(iUser);
        for (int c = 0; c < custom.size(); ++c)
            if (custom[c].first >= 0)
                a.custom.insert(custom[c].second, Database::fromStorage(q->value(custom[c].first), customKinds[c]));
        // A missing finish, or one before the start, is set to the start, so durations are never
        // negative.
        if (!a.finish.isValid() || a.finish < a.start)
            a.finish = a.start;
        if (a.type == EventType::Occurrence)  // never stored by us; read as a plain appointment
            a.type = EventType::Normal;
        out.append(std::move(a));
    }
    return out;
}

Result<QList<Appointment>> CalendarStore::loadRange(const QDateTime& from, const QDateTime& to)
{
    // The longest non-pattern duration is queried only while the cache is -1 and afterwards only
    // grows through insert and update.
    if (m_longestSecs < 0) {
        QVariantMap p;
        auto longest = m_db.scalar(QStringLiteral("SELECT MAX(DateDiff('s', Comienzo, Fin)) FROM CALENDARIO WHERE Tipo <> 1")
                                       + ownerClause(p),
                                   p);
        if (!longest)
            return longest.error();
        m_longestSecs = std::max<qint64>(0, longest->toLongLong());
    }
    // The index on Comienzo bounds the read: nothing that overlaps `from` starts more
    // than the longest appointment before it.
    QVariantMap params{{QStringLiteral("LO"), from.addSecs(-m_longestSecs - 1)},
                       {QStringLiteral("HI"), to},
                       {QStringLiteral("FROM_"), from}};
    const QString owner = ownerClause(params);
    // Rows that start in [LO, HI) and either end after from or start at or after it; the latter
    // keeps zero-length entries at from. With a 3-hour longest duration and from at 10:00, LO is
    // 06:59:59, so 07:30-10:30 is read and 07:00-09:00 is not.
    auto plain = read(QStringLiteral(" WHERE Comienzo >= :LO AND Comienzo < :HI AND (Fin > :FROM_ OR Comienzo >= :FROM_)"
                                     " AND Tipo <> 1") + owner + QStringLiteral(" ORDER BY Comienzo"),
                      params);
    if (!plain)
        return plain;
    // Patterns are filtered by start alone, since a series begun long before from may still have
    // occurrences in the range; they are returned unexpanded.
    QVariantMap pp{{QStringLiteral("HI"), to}};
    auto patterns = read(QStringLiteral(" WHERE Tipo = 1 AND Comienzo < :HI") + ownerClause(pp), pp);
    if (!patterns)
        return patterns;
    QList<Appointment> out = std::move(*plain);
    // Exceptions are read in full only when some pattern is present, those already among the plain
    // rows are not added twice, and patterns come last.
    if (!patterns->isEmpty()) {
        QVariantMap ep;
        auto exceptions = read(QStringLiteral(" WHERE Tipo = 3") + ownerClause(ep), ep);
        if (!exceptions)
            return exceptions;
        QSet<qint64> shown;
        for (const Appointment& a : out)
            shown.insert(a.id);
        for (Appointment& e : *exceptions)
            if (!shown.contains(e.id))
                out.append(std::move(e));
        out.append(*patterns);
    }
    return out;
}

Result<QList<Appointment>> CalendarStore::loadAll()
{
    QVariantMap p;
    return read(ownerClause(p, QStringLiteral(" WHERE ")) + QStringLiteral(" ORDER BY ID_CALENDARIO"), p);
}

Result<std::optional<Appointment>> CalendarStore::find(qint64 id)
{
    QVariantMap p{{QStringLiteral("ID"), id}};
    auto rows = read(QStringLiteral(" WHERE ID_CALENDARIO = :ID"), p);
    if (!rows)
        return rows.error();
    // A missing row is a successful empty optional, not an error; callers turn it into their own
    // message.
    if (rows->isEmpty())
        return std::optional<Appointment>();
    return std::optional<Appointment>(rows->first());
}

Result<QList<Appointment>> CalendarStore::exceptionsOf(qint64 patternId)
{
    return read(QStringLiteral(" WHERE Tipo = 3 AND ParentID = :P"), {{QStringLiteral("P"), patternId}});
}

Result<QList<Appointment>> CalendarStore::dueReminderRows(const QDateTime& now)
{
    QVariantMap p{{QStringLiteral("NOW_"), now}};
    // Every row whose reminder time has come, however long overdue.
    return read(QStringLiteral(" WHERE AvisoFecha IS NOT NULL AND AvisoFecha <= :NOW_") + ownerClause(p), p);
}

Result<std::optional<QDateTime>> CalendarStore::nextReminderAfter(const QDateTime& now)
{
    QVariantMap p{{QStringLiteral("NOW_"), now}};
    auto next = m_db.scalar(QStringLiteral("SELECT MIN(AvisoFecha) FROM CALENDARIO WHERE AvisoFecha > :NOW_") + ownerClause(p), p);
    if (!next)
        return next.error();
    // MIN over no rows gives NULL, which converts to an invalid date and so to nullopt.
    const QDateTime t = Database::fromStorage(*next, sql::ColumnKind::DateTime).toDateTime();
    return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
}

QVariantMap CalendarStore::values(const Appointment& a) const
{
    // Tipo is never written as 2: an Occurrence is stored as an Exception.
    QVariantMap v{
        {QStringLiteral("Comienzo"), nullableDate(a.start)},
        {QStringLiteral("Fin"), nullableDate(a.finish)},
        {QStringLiteral("Asunto"), text(a.subject)},
        {QStringLiteral("Ubicacion"), text(a.location)},
        {QStringLiteral("Mensaje"), text(a.message)},
        {QStringLiteral("Estado"), a.state},
        {QStringLiteral("Color"), nullableInt(a.color, kNoColor)},
        {QStringLiteral("Tipo"), int(a.type == EventType::Occurrence ? EventType::Exception : a.type)},
        {QStringLiteral("Opciones"), a.options},
        {QStringLiteral("ParentID"), nullableId(a.parentId)},
        {QStringLiteral("RecurrenciaIndex"), nullableInt(a.recurrenceIndex, -1)},
        {QStringLiteral("RecurrenciaInfo"), text(a.recurrenceInfo)},
        {QStringLiteral("AvisoFecha"), nullableDate(a.reminderDate)},
        {QStringLiteral("AvisoMinutos"), a.reminderMinutes},
        {QStringLiteral("AvisosRecursos"), text(a.reminderResources)},
        {QStringLiteral("ID_RECURSOS"), a.resourceId},
        {QStringLiteral("ActualComienzo"), nullableDate(a.actualStart)},
        {QStringLiteral("ActualFin"), nullableDate(a.actualFinish)},
        {QStringLiteral("TareaCompletadaCampo"), a.taskComplete},
        {QStringLiteral("TareaIndiceCampo"), a.taskIndex},
        {QStringLiteral("TareaEnlacesCampo"), text(a.taskLinks)},
        {QStringLiteral("TareaEstadoCampo"), a.taskStatus},
        {QStringLiteral("Tabla"), text(a.tabla)},
        {QStringLiteral("Clave"), text(a.clave)},
        {QStringLiteral("Campo"), text(a.campo)},
        {QStringLiteral("SyncID"), text(a.syncId)},
        {QStringLiteral("LastModificationTime"), nullableDate(a.lastModificationTime)},
        {QStringLiteral("IdUsuario"), text(a.idUsuario)},
    };
    // Custom values are written under the table's spelling of the column name; keys that match no
    // custom column are dropped.
    for (auto it = a.custom.constBegin(); it != a.custom.constEnd(); ++it)
        for (const QString& c : m_custom)
            if (c.compare(it.key(), Qt::CaseInsensitive) == 0)
                v.insert(c, it.value());
    return v;
}

Status CalendarStore::insert(Appointment& a)
{
    if (Status s = ensureColumns(); !s)
        return s;
    const BoundColumns cols = boundColumns(m_columns, values(a));
    const QString sql = QStringLiteral("INSERT INTO CALENDARIO (") + cols.names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + cols.params.join(QStringLiteral(", ")) + QStringLiteral(")");
    auto q = m_db.run(m_db.translate(sql), cols.bound);
    if (!q)
        return q.error();
    QVariant id;
    // The new key comes from the driver on SQLite and from lastval(), the session's last sequence
    // value, on other backends.
    if (m_db.backend() == sql::Backend::SQLite) {
        id = q->lastInsertId();
    } else {
        QSqlQuery last(m_db.connection());
        if (last.exec(QStringLiteral("SELECT lastval()")) && last.next())
            id = last.value(0);
    }
    // When no key can be read, an error is returned and a.id stays 0.
    if (!id.isValid() || id.isNull())
        return Error(VTEXT("Error en la base de datos."), {}, QStringLiteral("CALENDARIO: no key"));
    a.id = id.toLongLong();
    // Patterns stay out of the longest duration because loadRange reads them separately; the
    // cached value only grows, so shortening an appointment leaves it as it was.
    if (a.type != EventType::Pattern && m_longestSecs >= 0)
        m_longestSecs = std::max(m_longestSecs, a.durationSecs());
    return {};
}

Status CalendarStore::update(const Appointment& a)
{
    if (Status s = ensureColumns(); !s)
        return s;
    const BoundColumns cols = boundColumns(m_columns, values(a));
    QStringList sets;
    for (int i = 0; i < cols.names.size(); ++i)
        sets << cols.names[i] + QStringLiteral(" = ") + cols.params[i];
    QVariantMap bound = cols.bound;
    // The id parameter's name cannot clash with the numbered column parameters.
    bound.insert(QStringLiteral("VELMORA_ID"), a.id);
    auto done = m_db.execute(QStringLiteral("UPDATE CALENDARIO SET ") + sets.join(QStringLiteral(", "))
                                 + QStringLiteral(" WHERE ID_CALENDARIO = :VELMORA_ID"),
                             bound);
    if (!done)
        return done.error();
    // No affected row means the row was deleted in the meantime.
    if (*done != 1)
        return Error(VTEXT("El registro ha sido eliminado."));
    if (a.type != EventType::Pattern && m_longestSecs >= 0)
        m_longestSecs = std::max(m_longestSecs, a.durationSecs());
    return {};
}

Status CalendarStore::remove(qint64 id)
{
    // The row's exceptions go first, then the row, in one transaction; a normal appointment or an
    // exception has no children, so only the row is deleted.
    Transaction t = m_db.transaction();
    const QVariantMap p{{QStringLiteral("ID"), id}};
    if (auto r = m_db.execute(QStringLiteral("DELETE FROM CALENDARIO WHERE Tipo = 3 AND ParentID = :ID"), p); !r)
        return r.error();
    if (auto r = m_db.execute(QStringLiteral("DELETE FROM CALENDARIO WHERE ID_CALENDARIO = :ID"), p); !r)
        return r.error();
    return t.commit();
}

} // namespace velmora::agenda
