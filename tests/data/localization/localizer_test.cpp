/*
 * Tests Localizer on a temporary idioma.mdb written as an SQLite file. The fixture creates an
 * Idioma table whose Native column holds the Spanish key and whose other columns hold each
 * language except Japanese, then opens a Localizer on it. The tests cover how qLocalize normalises
 * the text and language it is given, and the error for a missing language column. They also cover
 * how SetLocalize switches language code, locale, report file and captions together or not at all,
 * the fixed language table, qSR, and opening a missing file.
 */
#include "data/database.h"
#include "data/localization/localizer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The texts include accented and Chinese characters, so literals are read as UTF-8.
QString q(const char* s) { return QString::fromUtf8(s); }

// An idioma.mdb whose table lacks the Japanese column.
class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("idioma.mdb"));
        // Creates the empty file before opening it as an SQLite database, in the same way the
        // scratch helper does.
        QFile(m_file).open(QIODevice::WriteOnly);
        {
            // The Database lives only in this block, so it is destroyed before Localizer::open
            // reads the same file.
            Result<std::unique_ptr<Database>> db = Database::open(ConnectionSettings::sqliteFile(m_file));
            ASSERT_TRUE(db.ok()) << qPrintable(db.error().message());
            Database& d = *db.value();
            // Square brackets quote the names with non-ASCII letters. No Japanese column is made,
            // which the error and SetLocalize tests rely on.
            ASSERT_TRUE(d.execute(q("CREATE TABLE Idioma (Native VARCHAR(255), [Español] VARCHAR(255), "
                                    "English VARCHAR(255), [Català] VARCHAR(255), Deutsch VARCHAR(255), "
                                    "[Français] VARCHAR(255), Chinese VARCHAR(255))")).ok());
            // The lowercase "nombre" row repeats a key to show that the first row wins. "Vacío"
            // has an empty English translation, and lowercase "provincia" tests how a leading
            // capital is carried over.
            const char* rows[][7] = {
                {"Nombre", "Nombre", "Name", "Nom", "Name", "Nom", "名称"},
                {"Aceptar", "Aceptar", "OK", "D'acord", "OK", "OK", "确定"},
                {"Total", "Total", "Total", "Total", "Summe", "Total", "合计"},
                {"Borrar", "Eliminar", "Delete", "Esborra", "Löschen", "Supprimer", "删除"},
                {"Vacío", "Vacío", "", "Buit", "Leer", "Vide", "空"},
                {"Atención", "Atención", "Warning", "Atenció", "Warnung", "Attention", "注意"},
                {"Sí", "Sí", "Yes", "Sí", "Ja", "Oui", "是"},
                {"nombre", "nombre", "second row", "", "", "", ""},
                {"provincia", "provincia", "province", "província", "Provinz", "province", "省"},
            };
            for (const auto& r : rows) {
                QVariantMap p;
                for (int i = 0; i < 7; ++i)
                    p.insert(QStringLiteral("P%1").arg(i), q(r[i]));
                Result<int> ins = d.execute(q("INSERT INTO Idioma (Native, [Español], English, [Català], Deutsch, "
                                              "[Français], Chinese) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6)"),
                                            p);
                ASSERT_TRUE(ins.ok()) << qPrintable(ins.error().message());
            }
        }
        Result<std::unique_ptr<Localizer>> l = Localizer::open(m_file);
        ASSERT_TRUE(l.ok()) << qPrintable(l.error().message());
        m_loc = std::move(l.value());
    }

    // An empty language asks for the language in force. A failed lookup fails the EXPECT and also
    // returns a marker no case expects, so the caller's comparison fails too.
    QString tr(const char* text, const char* language = "") const
    {
        Result<QString> r = m_loc->qLocalize(q(text), q(language));
        EXPECT_TRUE(r.ok()) << text;
        return r.ok() ? r.value() : QStringLiteral("<error>");
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<Localizer> m_loc;
};

} // namespace

TEST_F(LocalizerTest, LooksUpWithoutLeadingSpaceAndColonIgnoringCase)
{
    struct Case {
        const char* text;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"Nombre", "English", "Name"},
        {"Nombre:", "English", "Name"},      // the colon is not put back
        {" Aceptar", "English", "OK"},
        {" Nombre:", "Deutsch", "Name"},
        {"NOMBRE", "English", "Name"},       // case ignored; the first row wins
        {"Total:", "Deutsch", "Summe"},
        {"Vacío", "English", ""},            // an empty translation is empty
        {"Sin traducir", "English", "Sin traducir"},
        {"Sin traducir:", "English", "Sin traducir:"}, // no row: the text as it came
        {"  Nombre", "English", "  Nombre"}, // only one space is taken off
        {"Borrar", "Español", "Eliminar"},   // Spanish may be corrected too
        {"Nombre", "english", "Name"},       // column names ignore case, as fields do
        {"Nombre", "", "Nombre"},            // the language in force: Español
        {"Provincia", "Español", "Provincia"}, // a capital that starts the text starts the answer
        {"Provincia", "English", "Province"},
        {"provincia", "English", "province"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tr(c.text, c.language), q(c.expected)) << c.text << " / " << c.language;
}

TEST_F(LocalizerTest, MissingLanguageColumnIsTheDatabaseFieldError)
{
    Result<QString> r = m_loc->qLocalize(q("Nombre"), q("Japanese"));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message().contains(QStringLiteral("Japanese"))) << qPrintable(r.error().message());
    EXPECT_FALSE(m_loc->qLocalize(q("Sin traducir"), q("Klingon")).ok());
    // After the failed lookups the language is still Español, so the key comes back as its Español
    // value.
    EXPECT_EQ(m_loc->localizeOrKeep(q("Nombre")), q("Nombre"));
}

TEST_F(LocalizerTest, SetLocalizeSwitchesEverythingOrNothing)
{
    EXPECT_EQ(m_loc->sLang(), q("Español"));
    EXPECT_EQ(m_loc->sID_IDIOMAS(), q("ES"));
    EXPECT_EQ(m_loc->caption(MessageCaption::Warning), q("Atención"));

    // The language is chosen by its native name. The Chinese column, the code, locale 2052 and a
    // report file named after the language in the mdb's folder all follow from it.
    ASSERT_TRUE(m_loc->SetLocalize(q("中文")).ok());
    EXPECT_EQ(m_loc->sLang(), q("Chinese"));
    EXPECT_EQ(m_loc->sID_IDIOMAS(), q("CN"));
    EXPECT_EQ(m_loc->locale(), 2052);
    EXPECT_EQ(m_loc->reportEngineFile(), m_dir.path() + q("/Chinese.xml"));
    EXPECT_EQ(m_loc->caption(MessageCaption::Warning), q("注意"));
    EXPECT_EQ(m_loc->caption(MessageCaption::OK), q("确定"));
    // A caption without a row keeps its Spanish default rather than becoming empty.
    EXPECT_EQ(m_loc->caption(MessageCaption::Retry), q("Reintentar")); // no row: stays Spanish
    EXPECT_EQ(m_loc->localizeOrKeep(q("Nombre:")), q("名称"));

    // An unknown name, and a known language whose column idioma.mdb lacks, change nothing.
    EXPECT_FALSE(m_loc->SetLocalize(q("Klingon")).ok());
    // Japanese is in the language table but its column is missing, so this call fails too, and the
    // Chinese state must survive both failed calls.
    EXPECT_FALSE(m_loc->SetLocalize(q("日本語")).ok());
    EXPECT_EQ(m_loc->sLang(), q("Chinese"));
    EXPECT_EQ(m_loc->sID_IDIOMAS(), q("CN"));
    EXPECT_EQ(m_loc->caption(MessageCaption::Yes), q("是"));

    ASSERT_TRUE(m_loc->SetLocalize(q("English")).ok());
    EXPECT_EQ(m_loc->sID_IDIOMAS(), q("EN"));
    EXPECT_EQ(m_loc->locale(), 1033);
    EXPECT_EQ(m_loc->caption(MessageCaption::Yes), q("Yes"));
}

TEST(LanguageTable, CodesLocalesAndNames)
{
    // The order of languages() is fixed: index i pairs codes[i] with locales[i].
    ASSERT_EQ(languages().size(), 7);
    const char* codes[] = {"ES", "EN", "CA", "DE", "FR", "CN", "JP"};
    const int locales[] = {1034, 1033, 1027, 1031, 1036, 2052, 1041};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(languages()[i].code, QString::fromUtf8(codes[i]));
        EXPECT_EQ(languages()[i].locale, locales[i]);
    }
    EXPECT_EQ(findLanguage(QString::fromUtf8("日本語"))->name, QStringLiteral("Japanese"));
    // findLanguage matches names case-sensitively, unlike the column lookup in qLocalize.
    EXPECT_FALSE(findLanguage(QStringLiteral("english")).has_value());
    EXPECT_EQ(Localizer::spanishCaptions().size(), 11);
}

TEST(qSR, CaseSensitiveReplaceOfEveryOccurrence)
{
    EXPECT_EQ(qSR(q("IVA % y Total IVA"), q("IVA"), q("IGIC")), q("IGIC % y Total IGIC"));
    EXPECT_EQ(qSR(q("iva"), q("IVA"), q("IGIC")), q("iva"));
    // Replacing with an empty string deletes the match.
    EXPECT_EQ(qSR(q("Lote"), q("Lote"), QString()), QString());
    // An empty search text leaves the input as it is.
    EXPECT_EQ(qSR(q("abc"), QString(), q("x")), q("abc"));
}

TEST(LocalizerOpen, MissingFileIsAnErrorAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("idioma.mdb"));
    EXPECT_FALSE(Localizer::open(file).ok());
    // A failed open must not leave an empty idioma.mdb behind.
    EXPECT_FALSE(QFile::exists(file));
}
