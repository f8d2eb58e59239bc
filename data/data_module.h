#pragma once
// DataModuleMain: the program-wide service object, created first and destroyed last.
// It owns the company's one connection, the open configuration record, the busy
// indicator and the run-time fields every window reads (sPath, sLang...). Windows and
// scripts reach the database only through it.

#include "data/database.h"
#include "data/localization/localizer.h"
#include "data/recordset/query.h"
#include "data/result.h"
#include "data/services/busy_indicator.h"
#include "data/services/configuration.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace velmora {

class DataModuleMain : public QObject {
    Q_OBJECT
public:
    static inline const QString kSoftware = QStringLiteral("Velmora");
    static inline const QString kVersion = QStringLiteral("2016 vol 2");
    static inline const QString kSQLEmail = QStringLiteral(
        "SELECT Nombre AS N, Email AS E FROM CLIENTES UNION ALL SELECT Nombre AS N, Email AS E FROM PROVEEDORES");

    explicit DataModuleMain(QObject* parent = nullptr);
    ~DataModuleMain() override;

    // Public fields, by the names windows, scripts and reports know them.
    QString sPath;
    QString sSoftware = kSoftware;
    QString sVersion = kVersion;
    QString sLang = QStringLiteral("Español");
    QString sID_IDIOMAS = QStringLiteral("ES");
    QString sSQLEmail = kSQLEmail;
    bool bFirstTime = false;
    QVariant vScriptResult;

    // The connection. Null until openConnection() succeeds.
    Database* connection() const { return m_db.get(); }
    bool connected() const { return m_db != nullptr; }
    Status openConnection(const QString& connectionString);
    void closeConnection();

    Configuration& QueryConfiguracion() { return m_configuration; }

    // The shared queries by component name ("QueryClientes", "QR1", "Query"...), made
    // when the connection opens; null before that or for an unknown name.
    recordset::Query* query(const QString& name) const;
    QList<recordset::Query*> queries() const { return m_queries; }
    // Opens the lookup lists every window shares: customers, products, suppliers,
    // payment methods, countries, provinces (following the focused country), banks.
    Status openLookupQueries();
    BusyIndicator& busy() { return m_busy; }

    // The translation table (idioma.mdb) and the language in force.
    Status openTranslations(const QString& idiomaFile);
    Localizer* localizer() const { return m_localizer.get(); }
    // Makes `language` the one in force; a name the program does not know changes nothing.
    Status SetLocalize(const QString& language);
    // The text in the language in force (or `language`); Spanish when there is no row.
    QString qLocalize(const QString& text, const QString& language = {}) const;

    // ExecuteQuery: a statement without rows on the shared connection.
    Status ExecuteQuery(const QString& sql);
    // SetQuery: a query of `owner` on the shared connection (made when `query` is null).
    recordset::Query* SetQuery(recordset::Query*& query, const QString& sql, recordset::RecordSet* master,
                               QObject* owner);

    // A file beside the database: sPath + "/" + name.
    QString dataFile(const QString& name) const;

Q_SIGNALS:
    void connectionChanged(bool open);
    // sLang changed (SetLocalize): the new interface language.
    void languageChanged(const QString& language);

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Localizer> m_localizer;
    QList<recordset::Query*> m_queries;
    Configuration m_configuration;
    BusyIndicator m_busy;
};

} // namespace velmora
