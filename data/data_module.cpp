/*
 * Implements the service object. Opening a connection parses the connection string against sPath
 * and opens the Database. It then makes one recordset::Query per row of the shared-query table,
 * named and given its SQL, and links provinces to countries as master and detail. Closing undoes
 * this in reverse, deleting the queries before the connection. Localization goes through an owned
 * Localizer, whose language fields are copied back into sLang and sID_IDIOMAS after each change.
 */
#include "data/data_module.h"

#include "data/localization/shown_text.h"

#include <QDir>

namespace {

// The shared queries and their statements; those without one are scratch queries
// for scripts and reports.
struct SharedQuery {
    const char* name;
    const char* sql;
};

// Each row becomes one Query in openConnection(), in table order, and an empty statement leaves
// that query without SQL. The statements use the Access dialect (string +, IIF).
const SharedQuery kSharedQueries[] = {
    {"QueryClientes", "SELECT *, Nombre + ' (' + ID_CLIENTES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') + ')' "
                      "As NombreCompleto FROM CLIENTES ORDER BY Nombre"},
    {"QueryProveedores", "SELECT *, Nombre + ' (' + ID_PROVEEDORES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') "
                         "+ ')' As NombreCompleto FROM PROVEEDORES ORDER BY Nombre"},
    {"QueryProductos", "SELECT * FROM PRODUCTOS"},
    {"QueryFormasPago", "SELECT * FROM FORMAS_PAGO"},
    {"QueryComerciales", "SELECT * FROM COMERCIALES ORDER BY Nombre"},
    {"QueryFamilias", "SELECT * FROM FAMILIAS"},
    {"QueryPaises", "SELECT * FROM PAISES ORDER BY Nombre"},
    {"QueryProvincias", "SELECT * FROM PROVINCIAS WHERE ID_PAISES = :ID_PAISES ORDER BY Nombre"},
    {"QueryBancos", "SELECT * FROM BANCOS"},
    {"QueryCalendario", "SELECT * FROM CALENDARIO"},
    {"QueryTipo", "SELECT * FROM DOCUMENTOS_TIPOS"},
    {"QueryOrigen", "SELECT * FROM DOCUMENTOS_ENLACES"},
    {"QueryDestino", "SELECT * FROM DOCUMENTOS_ENLACES"},
    {"QueryUsuario", "SELECT * FROM USUARIOS INNER JOIN GRUPOS_DATOS ON GRUPOS_DATOS.ID_GRUPOS = USUARIOS.ID_GRUPOS "
                     "WHERE NIF = :N AND Clave = :C"},
    {"Query", ""},
    {"ADOQueryFromMaster", "SELECT * FROM INGRESOS"},
    {"QR1", ""}, {"QR2", ""}, {"QR3", ""}, {"QR4", ""}, {"QR5", ""}, {"QR6", ""}, {"QR7", ""}, {"QR8", ""},
};

// QueryPaises opens before QueryProvincias, its master, whose statement reads :ID_PAISES.
const char* const kLookupOrder[] = {"QueryClientes", "QueryProductos", "QueryProveedores", "QueryFormasPago",
                                    "QueryPaises", "QueryProvincias", "QueryBancos"};

} // namespace

namespace velmora {

DataModuleMain::DataModuleMain(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModuleMain"));
}

DataModuleMain::~DataModuleMain() { closeConnection(); }

Status DataModuleMain::openConnection(const QString& connectionString)
{
    // Any earlier connection and its queries are released first, so a reopen never leaves queries
    // bound to a dropped Database.
    closeConnection();
    auto settings = ConnectionSettings::parse(connectionString, sPath);
    if (!settings)
        return settings.error();
    auto db = Database::open(*settings);
    if (!db)
        return db.error();
    // m_db is set only after both parsing and opening succeed; on failure it stays null and no
    // queries exist.
    m_db = std::move(db).value();
    for (const SharedQuery& sq : kSharedQueries) {
        auto* q = new recordset::Query(*m_db, this);
        q->setObjectName(QString::fromLatin1(sq.name));
        q->setSql(QString::fromUtf8(sq.sql));
        m_queries << q;
    }
    // query() cannot return null here because both names were created just above.
    query(QStringLiteral("QueryProvincias"))->setMaster(query(QStringLiteral("QueryPaises")));
    query(QStringLiteral("ADOQueryFromMaster"))->setUpdateTable(QStringLiteral("INGRESOS"));
    Q_EMIT connectionChanged(true);
    return Status::success();
}

void DataModuleMain::closeConnection()
{
    if (!m_db)
        return;
    m_configuration.close();
    // The configuration record is closed first, while the connection is still alive.
    qDeleteAll(m_queries); // they hold the connection: gone before it
    m_queries.clear();
    m_db.reset();
    Q_EMIT connectionChanged(false);
}

Status DataModuleMain::ExecuteQuery(const QString& sql)
{
    if (!m_db)
        return Error(VTEXT("La base de datos no está abierta."));
    auto r = m_db->execute(sql);
    if (!r)
        return r.error();
    return Status::success();
}

Status DataModuleMain::openTranslations(const QString& idiomaFile)
{
    auto opened = Localizer::open(idiomaFile);
    if (!opened)
        return opened.error();
    m_localizer = std::move(opened).value();
    // Reapplies the current sLang to the newly opened table, so the fields reflect what it
    // actually knows.
    return SetLocalize(sLang);
}

Status DataModuleMain::SetLocalize(const QString& language)
{
    if (!m_localizer)
        return Error(VTEXT("La tabla de traducciones no está abierta."));
    const QString before = sLang;
    Status s = m_localizer->SetLocalize(language);
    // The fields are read back from the Localizer rather than taken from the argument, so an
    // unknown name leaves sLang as it was and no signal is emitted.
    sLang = m_localizer->sLang();
    sID_IDIOMAS = m_localizer->sID_IDIOMAS();
    if (sLang != before)
        Q_EMIT languageChanged(sLang);
    return s;
}

QString DataModuleMain::qLocalize(const QString& text, const QString& language) const
{
    if (!m_localizer)
        return text;
    if (language.isEmpty())
        return m_localizer->localizeOrKeep(text);
    auto r = m_localizer->qLocalize(text, language);
    // A failed lookup in a named language falls back to the untranslated text.
    return r ? *r : text;
}

recordset::Query* DataModuleMain::query(const QString& name) const
{
    for (recordset::Query* q : m_queries)
        if (q->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return q;
    return nullptr;
}

Status DataModuleMain::openLookupQueries()
{
    for (const char* name : kLookupOrder) {
        // query() is used unchecked, so this must run after openConnection() succeeded. The first
        // query that fails to open stops the rest and its Status is returned.
        if (Status s = query(QString::fromLatin1(name))->open(); !s)
            return s;
    }
    return Status::success();
}

recordset::Query* DataModuleMain::SetQuery(recordset::Query*& q, const QString& sql, recordset::RecordSet* master,
                                           QObject* owner)
{
    // Without a connection, the caller's pointer is left untouched.
    if (!m_db)
        return nullptr;
    return recordset::SetQuery(*m_db, q, sql, master, owner);
}

QString DataModuleMain::dataFile(const QString& name) const { return QDir(sPath).filePath(name); }

} // namespace velmora
