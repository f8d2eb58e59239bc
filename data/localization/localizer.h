#pragma once
// Translation of the program's Spanish texts. Table Idioma of idioma.mdb has the
// Spanish text in column Native and one column per language; the whole table is held
// in memory, since every caption of every window is looked up. Lookups ignore letter
// case, as the Access database did when it compared texts.

#include "data/localization/languages.h"
#include "data/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace velmora {

class Database;

// The captions of the standard message boxes, in the order the Spanish texts are
// kept: the titles, then the buttons.
enum class MessageCaption { Warning, Error, Information, Confirmation, Cancel, Help, Retry, Abort, OK, Yes, No };

// Every occurrence of `token` in `text` replaced by `newText`, case-sensitive (the
// tax and identifier labels of captions). An empty token replaces nothing.
QString qSR(const QString& text, const QString& token, const QString& newText);

class Localizer {
public:
    // Opens <path> (an SQLite file with table Idioma) and loads the table. A missing
    // file or table is an Error.
    static Result<std::unique_ptr<Localizer>> open(const QString& idiomaFile);
    // Loads from an open connection; the Localizer keeps `db` for error reports and
    // reload(). The data folder is where report-engine files are looked for.
    static Result<std::unique_ptr<Localizer>> fromDatabase(std::unique_ptr<Database> db, const QString& dataFolder);
    ~Localizer();

    // Reads the table again (after the settings window changed the language files).
    Status reload();

    // The translation of `text` into `language` (empty: the language in force). A
    // leading space and a trailing ":" are left out of the lookup, and not put back.
    // A text without a row comes back as it is; an empty translation is empty. A
    // language without its column is the database's own field error.
    Result<QString> qLocalize(const QString& text, const QString& language = {}) const;
    // qLocalize for showing: on any error the text stays Spanish.
    QString localizeOrKeep(const QString& text) const;

    // Makes `language` ("English", or "中文" as configuracion.Idioma keeps it) the
    // language in force: sLang, sID_IDIOMAS, the report-engine file, the locale and the
    // eleven message-box captions change together, or nothing changes. A name outside
    // the table of languages is an Error and changes nothing; so is a language whose
    // column idioma.mdb lacks (the database's field error).
    Status SetLocalize(const QString& language);

    // State after SetLocalize ("Español" / "ES" before the first call).
    const QString& sLang() const { return m_language.name; }
    const QString& sID_IDIOMAS() const { return m_language.code; }
    int locale() const { return m_language.locale; }
    QString reportEngineFile() const { return m_language.reportEngineFile(m_dataFolder); }
    // <data folder>/devexpress.ini: the translations of the GUI toolkit's own texts.
    QString guiTranslationsFile() const { return m_dataFolder + QStringLiteral("/devexpress.ini"); }
    QString caption(MessageCaption c) const { return m_captions[size_t(c)]; }

    // The Spanish captions of the message boxes, in MessageCaption order.
    static QStringList spanishCaptions();

    QString dataFolder() const { return m_dataFolder; }
    int rowCount() const { return int(m_rows.size()); }

private:
    Localizer() = default;
    Error columnError(const QString& language) const;

    std::unique_ptr<Database> m_db;
    QString m_dataFolder;
    QStringList m_columns;                  // language columns as spelled in the table
    QHash<QString, int> m_columnByName;     // case-folded column name -> index in m_columns
    static QString keepCase(const QString& key, const QString& translated);
    QList<QStringList> m_rows;              // values per row, in m_columns order
    QHash<QString, int> m_rowByNative;      // case-folded Native -> first row
    LanguageInfo m_language = languages().front();
    std::array<QString, 11> m_captions;
};

} // namespace velmora
