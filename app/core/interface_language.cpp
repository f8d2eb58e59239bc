/*
 * Keeps the process's default QLocale and Qt's own translation catalogue in step with the data
 * module's language. The language is applied at construction and again on every languageChanged
 * signal. At most one translator of this object is installed at a time; it is removed before a new
 * one loads, and on destruction.
 */
#include "app/core/interface_language.h"

#include "data/data_module.h"
#include "data/localization/languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

InterfaceLanguage::InterfaceLanguage(DataModuleMain& dm, QObject* parent) : QObject(parent)
{
    apply(dm.sLang);
    connect(&dm, &DataModuleMain::languageChanged, this, &InterfaceLanguage::apply);
}

InterfaceLanguage::~InterfaceLanguage()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
}

QLocale InterfaceLanguage::localeFor(const QString& language)
{
    // Unknown languages, and known ones missing from the table below, fall back to the C locale.
    const std::optional<LanguageInfo> info = findLanguage(language);
    if (!info)
        return QLocale::c();
    // English is written the British way: day before month, as the Spanish users of
    // the program read dates.
    static const std::pair<const char*, QLocale> locales[] = {
        {"ES", QLocale(QLocale::Spanish, QLocale::Spain)},   {"EN", QLocale(QLocale::English, QLocale::UnitedKingdom)},
        {"CA", QLocale(QLocale::Catalan, QLocale::Spain)},   {"DE", QLocale(QLocale::German, QLocale::Germany)},
        {"FR", QLocale(QLocale::French, QLocale::France)},   {"CN", QLocale(QLocale::Chinese, QLocale::China)},
        {"JP", QLocale(QLocale::Japanese, QLocale::Japan)},
    };
    for (const auto& [code, locale] : locales)
        if (info->code == QLatin1String(code))
            return locale;
    return QLocale::c();
}

QString InterfaceLanguage::qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

void InterfaceLanguage::apply(const QString& language)
{
    // An unknown language leaves the current locale and translator untouched.
    if (!findLanguage(language))
        return;
    const QLocale locale = localeFor(language);
    QLocale::setDefault(locale);
    // The previous catalogue is removed and deleted before loading, so translators never pile up
    // across language changes.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    // Qt speaks English by itself; the other languages need their catalogue (package
    // qt6-translations-l10n). Without it Qt's own texts stay in English.
    if (locale.language() == QLocale::English)
        return;
    // Parented to this object. load() tries files such as qt_de_DE.qm, then qt_de.qm, in Qt's
    // translations folder.
    auto* translator = new QTranslator(this);
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), qtTranslationsFolder())
        && QCoreApplication::installTranslator(translator)) {
        m_translator = translator;
        return;
    }
    qWarning("Qt's translations for %s are not installed (%s)", qPrintable(locale.name()),
             qPrintable(qtTranslationsFolder()));
    // On a failed load or install the translator is dropped, m_translator stays null, and Qt's
    // texts remain in English.
    delete translator;
}

} // namespace velmora
