#include "data/data_module.h"

#include "data/localization/shown_text.h"

#include <QDir>

namespace velmora {

DataModuleMain::DataModuleMain(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModuleMain"));
}

DataModuleMain::~DataModuleMain() { closeConnection(); }

Status DataModuleMain::openConnection(const QString& connectionString)
{
    closeConnection();
    auto settings = ConnectionSettings::parse(connectionString, sPath);
    if (!settings)
        return settings.error();
    auto db = Database::open(*settings);
    if (!db)
        return db.error();
    m_db = std::move(db).value();
    Q_EMIT connectionChanged(true);
    return Status::success();
}

void DataModuleMain::closeConnection()
{
    if (!m_db)
        return;
    m_configuration.close();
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

QString DataModuleMain::dataFile(const QString& name) const { return QDir(sPath).filePath(name); }

} // namespace velmora
