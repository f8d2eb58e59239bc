/*
 * Holds the fixed table of interface languages and looks one up by either of its names.
 */
#include "data/localization/languages.h"

namespace velmora {

const QList<LanguageInfo>& languages()
{
    // Built once on first call; Spanish comes first, and the Localizer takes the front entry as
    // its starting language.
    static const QList<LanguageInfo> list{
        {QStringLiteral("Español"), QStringLiteral("Español"), QStringLiteral("ES"), 1034},
        {QStringLiteral("English"), QStringLiteral("English"), QStringLiteral("EN"), 1033},
        {QStringLiteral("Català"), QStringLiteral("Català"), QStringLiteral("CA"), 1027},
        {QStringLiteral("Deutsch"), QStringLiteral("Deutsch"), QStringLiteral("DE"), 1031},
        {QStringLiteral("Français"), QStringLiteral("Français"), QStringLiteral("FR"), 1036},
        {QStringLiteral("中文"), QStringLiteral("Chinese"), QStringLiteral("CN"), 2052},
        {QStringLiteral("日本語"), QStringLiteral("Japanese"), QStringLiteral("JP"), 1041},
    };
    return list;
}

std::optional<LanguageInfo> findLanguage(const QString& name)
{
    // Case-sensitive; the first entry with either name matching wins.
    for (const LanguageInfo& l : languages())
        if (name == l.configName || name == l.name)
            return l;
    return std::nullopt;
}

} // namespace velmora
