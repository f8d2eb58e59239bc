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

Status DataModuleMain::openTranslations(const QString& idiomaFile)
{
    auto opened = Localizer::open(idiomaFile);
    if (!opened)
        return opened.error();
    m_localizer = std::move(opened).value();
    return SetLocalize(sLang);
}

Status DataModuleMain::SetLocalize(const QString& language)
{
    if (!m_localizer)
        return Error(VTEXT("La tabla de traducciones no está abierta."));
    Status s = m_localizer->SetLocalize(language);
    sLang = m_localizer->sLang();
    sID_IDIOMAS = m_localizer->sID_IDIOMAS();
    return s;
}

QString DataModuleMain::qLocalize(const QString& text, const QString& language) const
{
    if (!m_localizer)
        return text;
    if (language.isEmpty())
        return m_localizer->localizeOrKeep(text);
    auto r = m_localizer->qLocalize(text, language);
    return r ? *r : text;
}

QString DataModuleMain::dataFile(const QString& name) const { return QDir(sPath).filePath(name); }

} // namespace velmora
