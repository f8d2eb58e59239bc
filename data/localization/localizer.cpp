/*
 * Loads table Idioma into memory and answers translations from it. fromDatabase seeds the captions
 * in Spanish and then calls reload. reload reads every row once, keeping each language column's
 * values and two case-folded indexes: column name to position, and Native text to first row.
 * qLocalize resolves the column first and then the row. SetLocalize builds all eleven captions
 * through qLocalize before it changes any state.
 */
#include "data/localization/localizer.h"

#include <algorithm>

#include "data/database.h"
#include "data/localization/shown_text.h"

#include <QFileInfo>
#include <QSqlRecord>

namespace velmora {

namespace {

// The one folding used both to build the indexes and to look them up, so both sides always agree.
QString folded(const QString& s) { return s.toCaseFolded(); }

} // namespace

QString qSR(const QString& text, const QString& token, const QString& newText)
{
    if (token.isEmpty())
        return text;
    QString out = text;
    return out.replace(token, newText, Qt::CaseSensitive);
}

QStringList Localizer::spanishCaptions()
{
    return {VTEXT("Atención"), VTEXT("Error"),    VTEXT("Información"), VTEXT("Confirmar"),
            VTEXT("Cancelar"), VTEXT("Ayuda"),    VTEXT("Reintentar"),  VTEXT("Abortar"),
            VTEXT("Aceptar"),  VTEXT("Sí"),       VTEXT("No")};
}

Result<std::unique_ptr<Localizer>> Localizer::open(const QString& idiomaFile)
{
    const QFileInfo info(idiomaFile);
    // The data folder is the folder holding the file.
    Result<std::unique_ptr<Database>> db = Database::open(ConnectionSettings::sqliteFile(info.absoluteFilePath()));
    if (!db)
        return db.error();
    return fromDatabase(std::move(db.value()), info.absolutePath());
}

Result<std::unique_ptr<Localizer>> Localizer::fromDatabase(std::unique_ptr<Database> db, const QString& dataFolder)
{
    std::unique_ptr<Localizer> l(new Localizer());
    l->m_db = std::move(db);
    l->m_dataFolder = dataFolder;
    const QStringList spanish = spanishCaptions();
    // Until SetLocalize succeeds, caption() returns these Spanish texts.
    for (int i = 0; i < spanish.size(); ++i)
        l->m_captions[size_t(i)] = spanish[i];
    Status loaded = l->reload();
    if (!loaded)
        return loaded.error();
    return l;
}

Localizer::~Localizer() = default;

Status Localizer::reload()
{
    Result<QSqlQuery> q = m_db->select(QStringLiteral("SELECT * FROM Idioma"));
    if (!q)
        return q.error();
    // Native is kept apart; every other field becomes a language column, and sourceIndex maps its
    // position to the record's field.
    const QSqlRecord record = q->record();
    int native = -1;
    QStringList columns;
    QList<int> sourceIndex;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        if (name.compare(QStringLiteral("Native"), Qt::CaseInsensitive) == 0)
            native = i;
        else {
            columns.append(name);
            sourceIndex.append(i);
        }
    }
    if (native < 0)
        return Error(VTEXT("La tabla %1 no tiene el campo %2."), {QStringLiteral("Idioma"), QStringLiteral("Native")});

    QList<QStringList> rows;
    QHash<QString, int> byNative;
    while (q->next()) {
        QStringList values;
        values.reserve(sourceIndex.size());
        for (int i : sourceIndex)
            values.append(q->value(i).toString());
        const QString key = folded(q->value(native).toString());
        // The first row wins, as a search of the table would find it first.
        if (!byNative.contains(key))
            byNative.insert(key, int(rows.size()));
        rows.append(values);
    }
    // With two columns folding alike, insert keeps the later one.
    QHash<QString, int> byColumn;
    for (int i = 0; i < columns.size(); ++i)
        byColumn.insert(folded(columns[i]), i);

    // State is replaced only here, so an early error leaves the previous table in use.
    m_columns = columns;
    m_columnByName = byColumn;
    m_rows = rows;
    m_rowByNative = byNative;
    return Status::success();
}

Error Localizer::columnError(const QString& language) const
{
    // The database's own words for the missing column, as a query of it would report.
    if (!language.contains(QLatin1Char(']'))) {
        // WHERE 1 = 0 reads no rows; the query only makes the database check the column, and its
        // failure is returned. If the query succeeds, the fixed message follows.
        Result<QSqlQuery> q = m_db->select(QStringLiteral("SELECT [%1] FROM Idioma WHERE 1 = 0").arg(language));
        if (!q)
            return q.error();
    }
    return Error(VTEXT("La tabla %1 no tiene el campo %2."), {QStringLiteral("Idioma"), language});
}

Result<QString> Localizer::qLocalize(const QString& text, const QString& language) const
{
    const QString lang = !language.isEmpty() ? language : !sLang().isEmpty() ? sLang() : QStringLiteral("Español");
    QString key = text;
    // Only one space and one colon go: " Nombre:" is looked up as "Nombre".
    if (key.startsWith(QLatin1Char(' ')))
        key.remove(0, 1);
    if (key.endsWith(QLatin1Char(':')))
        key.chop(1);

    // The column is checked first, so an unknown language is an error even for a text without a
    // row.
    const auto column = m_columnByName.constFind(folded(lang));
    if (column == m_columnByName.constEnd())
        return columnError(lang);
    const auto row = m_rowByNative.constFind(folded(key));
    // The original text, space and colon included.
    if (row == m_rowByNative.constEnd())
        return text;
    return keepCase(key, m_rows[*row][*column]);
}

QString Localizer::keepCase(const QString& key, const QString& translated)
{
    // The lookup ignores case, so the caption "Provincia" finds the noun written
    // "provincia": a capital that starts the caller's text starts the answer too. The
    // rest of the answer is the row's own (scripts have always got "Name" for "NOMBRE").
    auto firstLetter = [](const QString& s) {
        // Position of the first letter, or the size when there is none.
        return std::find_if(s.cbegin(), s.cend(), [](QChar c) { return c.isLetter(); }) - s.cbegin();
    };
    const qsizetype k = firstLetter(key);
    const qsizetype t = firstLetter(translated);
    // Example: key "Provincia" with translation "province" gives "Province"; key "provincia"
    // leaves it as it is.
    if (k >= key.size() || t >= translated.size() || !key.at(k).isUpper() || !translated.at(t).isLower())
        return translated;
    QString out = translated;
    out[t] = out.at(t).toUpper();
    return out;
}

QString Localizer::localizeOrKeep(const QString& text) const
{
    Result<QString> t = qLocalize(text);
    return t ? t.value() : text;
}

Status Localizer::SetLocalize(const QString& language)
{
    const std::optional<LanguageInfo> info = findLanguage(language);
    if (!info)
        return Error(VTEXT("El idioma %1 no está disponible."), {language});
    // Built aside and stored only after all eleven lookups succeed.
    std::array<QString, 11> captions;
    const QStringList spanish = spanishCaptions();
    for (int i = 0; i < spanish.size(); ++i) {
        // Looked up by the column name even when configName was given.
        Result<QString> t = qLocalize(spanish[i], info->name);
        if (!t)
            return t.error();
        captions[size_t(i)] = t.value();
    }
    m_language = *info;
    m_captions = captions;
    return Status::success();
}

} // namespace velmora
