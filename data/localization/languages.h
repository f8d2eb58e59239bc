#pragma once
// The interface languages: the name kept in configuracion.Idioma, the name used from
// then on (also the column of table Idioma), the two-letter code of *_IDIOMAS tables,
// the report engine's translation file and the locale number of the GUI translations.

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

struct LanguageInfo {
    QString configName;  // "中文"
    QString name;        // "Chinese": sLang and the Idioma column
    QString code;        // "CN": sID_IDIOMAS
    int locale = 0;      // 2052
    // <data folder>/<name>.xml
    QString reportEngineFile(const QString& dataFolder) const { return dataFolder + QLatin1Char('/') + name + QStringLiteral(".xml"); }
};

const QList<LanguageInfo>& languages();

// By either name ("中文" or "Chinese"), exactly as written; nullopt for others.
std::optional<LanguageInfo> findLanguage(const QString& name);

} // namespace velmora
