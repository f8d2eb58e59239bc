// Opening windows by class name, the looks (.skinres), and the decisions behind the
// main window's small commands: mail, copy, version notice, spelling walk, calculator.

#include "app/core/calculator_engine.h"
#include "app/core/main_commands.h"
#include "app/core/skin_file.h"
#include "app/core/window_opener.h"
#include "data/services/class_registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// Covers four areas: the window opener against a fake host, the .skinres look parser and loader,
// the pure decision functions behind the main window's small commands, and the calculator engine.
// FakeHost keeps adopted windows in a list and remembers the last one brought to front, so
// qGetClass can be shown to create a window once and then reuse it. findOpenWindow matches windows
// on their velmoraClass property. FakeList stands in for a list window with an open flag, a row
// count and the focused row's values, so the mail and copy decisions need no widgets. The
// remaining tests feed text, files or key sequences and compare the results.
class FakeHost : public WindowHost {
public:
    // Owner handed to factories; the first test checks that created windows take it as parent.
    QObject root;
    QList<QObject*> open;
    // Last window passed to bringToFront or adopt; it starts null so a test can tell whether
    // either ran.
    QObject* front = nullptr;
    QList<QObject*> windows() const override { return open; }
    void bringToFront(QObject* w) override { front = w; }
    void adopt(QObject* w) override
    {
        open << w;
        front = w;
    }
    QObject* owner() override { return &root; }
};

// Counts factory calls so the first test can prove that a second qGetClass reuses the window
// instead of building another.
int g_made = 0;

} // namespace

TEST(WindowOpener, SecondOpenBringsTheFirstWindowToFront)
{
    RegisterClass(QStringLiteral("TQDBFormListPruebaA"), [](QObject* owner) -> QObject* {
        ++g_made;
        return new QObject(owner);
    });
    FakeHost host;
    // Reset here so the count covers only the two qGetClass calls below.
    g_made = 0;
    auto first = qGetClass(host, QStringLiteral("TQDBFormListPruebaA"));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ((*first)->parent(), &host.root);
    auto other = qGetClass(host, QStringLiteral("TQDBFormListPruebaA"));
    ASSERT_TRUE(other.ok());
    // The second open gives back the same pointer and the factory ran once: the existing window is
    // brought to front, not rebuilt.
    EXPECT_EQ(*other, *first);
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(host.open.size(), 1);
    EXPECT_EQ(host.front, *first);
    EXPECT_EQ(windowClassName(*first), QStringLiteral("TQDBFormListPruebaA"));
}

TEST(WindowOpener, FindsTheNewestWindowOfTheClassAndCaptionsExactly)
{
    FakeHost host;
    QObject a, b, c;
    a.setProperty("velmoraClass", QStringLiteral("TFormX"));
    b.setProperty("velmoraClass", QStringLiteral("TFormY"));
    c.setProperty("velmoraClass", QStringLiteral("TFormX"));
    a.setProperty("windowTitle", QStringLiteral("Agenda y avisos"));
    host.open = {&a, &b, &c};
    // a and c share TFormX; c, the later entry in windows(), is returned, so the newest window of
    // the class wins.
    EXPECT_EQ(findOpenWindow(host, QStringLiteral("TFormX")), &c);
    EXPECT_EQ(findOpenWindow(host, QStringLiteral("tformx")), nullptr); // class names are exact
    // The whole caption is compared: "Agenda" is a prefix of "Agenda y avisos" and does not match.
    EXPECT_TRUE(IsWindowOpened(host, QStringLiteral("Agenda y avisos")));
    EXPECT_FALSE(IsWindowOpened(host, QStringLiteral("Agenda")));
    // Without a registered name, the C++ class name without its namespace.
    QObject plain;
    EXPECT_EQ(windowClassName(&plain), QStringLiteral("QObject"));
}

TEST(WindowOpener, UnregisteredClassIsAnErrorNotACrash)
{
    FakeHost host;
    auto r = qGetClass(host, QStringLiteral("TQDBFormListNoRegistrada"));
    ASSERT_FALSE(r.ok());
    // An unregistered name comes back as an error value carrying a user-facing text, and the host
    // adopts nothing.
    EXPECT_EQ(r.error().text, QStringLiteral("Esta función no está disponible todavía."));
    EXPECT_TRUE(host.open.isEmpty());
    // A factory that gives nothing is treated the same.
    RegisterClass(QStringLiteral("TFormVacia"), [](QObject*) -> QObject* { return nullptr; });
    EXPECT_FALSE(createWindow(QStringLiteral("TFormVacia"), nullptr).ok());
}

// ---- looks -------------------------------------------------------------------

TEST(SkinFile, ParsesStylePaletteRibbonAndStyleSheet)
{
    QPalette base;
    base.setColor(QPalette::Link, QColor(0x11, 0x22, 0x33));
    // The text mixes a comment line, a blank line, differently cased keys (Text against window,
    // accent) and a StyleSheet section whose lines, even one shaped like a section header, are
    // kept verbatim.
    auto skin = parseSkin(QStringLiteral("; comment\n[Skin]\nName=Oscuro\nStyle=Fusion\n\n[Palette]\nwindow=#202020\n"
                                         "Text=#EEE\n[Palette:Disabled]\nText=#80808080\n[Ribbon]\naccent=#3d7bd9\n"
                                         "[StyleSheet]\nQToolTip { color: red; }\n[not a section] = kept\n"),
                          base, QStringLiteral("archivo"));
    ASSERT_TRUE(skin.ok()) << skin.error().message().toStdString();
    EXPECT_EQ(skin->name, QStringLiteral("Oscuro"));
    EXPECT_EQ(skin->style, QStringLiteral("Fusion"));
    EXPECT_TRUE(skin->hasPalette);
    EXPECT_EQ(skin->palette.color(QPalette::Active, QPalette::Window), QColor(0x20, 0x20, 0x20));
    // One value under [Palette] fills every colour group: the Inactive Text colour equals the one
    // written for Text.
    EXPECT_EQ(skin->palette.color(QPalette::Inactive, QPalette::Text), QColor(0xee, 0xee, 0xee));
    // [Palette:Disabled] overrides only the Disabled group, and the eight-digit #AARRGGBB value
    // keeps its alpha.
    EXPECT_EQ(skin->palette.color(QPalette::Disabled, QPalette::Text), QColor::fromString(QStringLiteral("#80808080")));
    EXPECT_EQ(skin->palette.color(QPalette::Link), QColor(0x11, 0x22, 0x33)); // not named: from the base
    // Ribbon keys match regardless of case, so "accent" in the file answers "Accent"; a key the
    // file lacks returns the fallback passed in.
    EXPECT_EQ(skin->ribbonColor(QStringLiteral("Accent"), Qt::black), QColor(0x3d, 0x7b, 0xd9));
    EXPECT_EQ(skin->ribbonColor(QStringLiteral("TabBar"), Qt::black), QColor(Qt::black));
    // The style sheet lines are joined by newlines without a trailing one.
    EXPECT_EQ(skin->styleSheet, QStringLiteral("QToolTip { color: red; }\n[not a section] = kept"));
}

TEST(SkinFile, ErrorsNameTheLine)
{
    // Each case pairs a skin text with the 1-based line its error must report.
    struct Case { const char* text; int line; };
    const Case cases[] = {
        {"[Palette]\nWindow=red\n", 2},              // named colours are not accepted
        {"[Palette]\nWindow=#12345\n", 2},
        {"[Skin]\nName=x\n[Palette]\nVentana=#fff\n", 4}, // unknown role
        {"[Palette:Hover]\nText=#fff\n", 2},         // unknown colour group
        {"[Ribbon]\nFondo=#fff\n", 2},
        {"[Colores]\nText=#fff\n", 2},
        {"[Skin]\nsin igual\n", 2},
    };
    for (const Case& c : cases) {
        auto r = parseSkin(QString::fromUtf8(c.text), QPalette());
        ASSERT_FALSE(r.ok()) << c.text;
        // Lines count from 1 at the first line of the text; in the Ventana case the error is on 4,
        // after the [Skin] section parsed without complaint.
        EXPECT_EQ(r.error().line, c.line) << c.text;
    }
}

TEST(SkinFile, DataFolderFirstThenTheProgramsLooksAndNothingOutsideThem)
{
    QTemporaryDir dir;
    // A missing look gives an empty path from findSkinFile and a failed result from loadSkin.
    EXPECT_TRUE(findSkinFile(dir.path(), QStringLiteral("NoExiste")).isEmpty());
    EXPECT_FALSE(loadSkin(dir.path(), QStringLiteral("NoExiste"), QPalette()).ok());
    // Names are file names, never paths.
    EXPECT_TRUE(findSkinFile(dir.path(), QStringLiteral("../etc/passwd")).isEmpty());
    EXPECT_TRUE(findSkinFile(dir.path(), QString()).isEmpty());
    QFile f(dir.filePath(QStringLiteral("Mio.skinres")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Skin]\nStyle=Fusion\n[Palette]\nWindow=#010203\n");
    f.close();
    // The file is found in the data folder as the name plus .skinres; with no Name key in [Skin],
    // the look is named after the file.
    auto mine = loadSkin(dir.path(), QStringLiteral("Mio"), QPalette());
    ASSERT_TRUE(mine.ok());
    EXPECT_EQ(mine->name, QStringLiteral("Mio"));
    // The one-argument color() reads the current group, Active by default, which [Palette] sets.
    EXPECT_EQ(mine->palette.color(QPalette::Window), QColor(1, 2, 3));
}

// ---- small commands ------------------------------------------------------------

namespace {

// Each override answers from a plain field, so a test sets open, rows, the focused row's columns
// and the focused cell's text directly.
struct FakeList : ListWindowAccess {
    bool open = true;
    int rows = 2;
    QVariantMap focused;
    QString cell;
    bool dataOpen() const override { return open; }
    int rowCount() const override { return rows; }
    // A column exists only if the focused row map holds it, so the countries list below has no
    // Email column.
    bool hasColumn(const QString& c) const override { return focused.contains(c); }
    QVariant focusedValue(const QString& c) const override { return focused.value(c); }
    QString focusedCellText() const override { return cell; }
};

} // namespace

TEST(MainCommands, MailGoesToTheFocusedRowsEmailOrToTheWordEmail)
{
    FakeList customers;
    customers.focused = {{QStringLiteral("Email"), QStringLiteral("lucia@example.org")}};
    // With open data, rows and an Email column, the focused row's address becomes the recipient,
    // and subject and body pass through unchanged.
    const MailRequest m = newMailRequest(&customers, QStringLiteral("Asunto"), QStringLiteral("Cuerpo"));
    EXPECT_EQ(m, (MailRequest{QStringLiteral("lucia@example.org"), QStringLiteral("Asunto"), QStringLiteral("Cuerpo")}));
    FakeList countries;
    countries.focused = {{QStringLiteral("Nombre"), QStringLiteral("España")}};
    // When no address can be taken (no Email column, no list, or zero rows), the recipient is the
    // literal word Email.
    EXPECT_EQ(newMailRequest(&countries, {}, {}).to, QStringLiteral("Email"));
    EXPECT_EQ(newMailRequest(nullptr, {}, {}).to, QStringLiteral("Email"));
    customers.rows = 0;
    EXPECT_EQ(newMailRequest(&customers, {}, {}).to, QStringLiteral("Email"));

    const MailRequest s = suggestionMailRequest(QStringLiteral("info@velmora.example"), QStringLiteral("Tajo S.L."),
                                                QStringLiteral("a@b.es"), QStringLiteral("Velmora"),
                                                QStringLiteral("2016 vol 2"));
    // The subject joins company, mail and program with " - " and puts a space before the version;
    // the first argument does not appear in it.
    EXPECT_EQ(s.subject, QStringLiteral("Tajo S.L. - a@b.es - Velmora 2016 vol 2"));
    EXPECT_TRUE(s.body.isEmpty());
}

TEST(MainCommands, CopyNeedsOpenDataWithRows)
{
    FakeList l;
    l.cell = QStringLiteral("B12345678");
    // Copy gives the focused cell's text only while data is open with at least one row; zero rows,
    // closed data or a null list give no value.
    EXPECT_EQ(copyText(&l), std::optional<QString>(QStringLiteral("B12345678")));
    l.rows = 0;
    EXPECT_FALSE(copyText(&l).has_value());
    l.rows = 3;
    l.open = false;
    EXPECT_FALSE(copyText(&l).has_value());
    EXPECT_FALSE(copyText(nullptr).has_value());
}

TEST(MainCommands, VersionNoticeOnlyForAnotherVersion)
{
    // A notice whose first line equals the running version is dropped, as are empty text and text
    // whose first line is blank.
    EXPECT_FALSE(readVersionNotice(QStringLiteral("2016 vol 2\r\nNueva\r\nTexto\r\n"), QStringLiteral("2016 vol 2")));
    EXPECT_FALSE(readVersionNotice(QString(), QStringLiteral("2016 vol 2")));
    EXPECT_FALSE(readVersionNotice(QStringLiteral("\n<html>"), QStringLiteral("2016 vol 2")));
    // Lines split on CRLF: first the version, then the caption, then the text.
    auto n = readVersionNotice(QStringLiteral("2017 vol 1\r\nNueva versión\r\nYa puede descargarla.\r\n"),
                               QStringLiteral("2016 vol 2"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->caption, QStringLiteral("Nueva versión"));
    EXPECT_EQ(n->text, QStringLiteral("Ya puede descargarla."));

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("velmora.txt"));
    // With no local copy, a new one is due at once.
    EXPECT_TRUE(versionCopyDue(local, QDateTime::currentDateTime()));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A copy written now is not due two days later but is due four days later, so the limit lies
    // between the two.
    EXPECT_FALSE(versionCopyDue(local, QDateTime::currentDateTime().addDays(2)));
    EXPECT_TRUE(versionCopyDue(local, QDateTime::currentDateTime().addDays(4)));
}

TEST(MainCommands, MakerAddressesComeFromTheInternetSection)
{
    QTemporaryDir dir;
    // An empty folder has no cfg.ini and gives empty addresses rather than an error.
    EXPECT_TRUE(MakerAddresses::load(dir.path()).versionFile.isEmpty());
    QFile f(dir.filePath(QStringLiteral("cfg.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Keys come from [Internet] and values are trimmed, so the spaces around VersionURL are
    // dropped; a key that is absent, such as the remote support one, leaves its field empty.
    f.write("[Directory]\nPath=x\n[Internet]\nVersionURL= https://example.org/v.txt \nInfoMail=info@example.org\n");
    f.close();
    const MakerAddresses a = MakerAddresses::load(dir.path());
    EXPECT_EQ(a.versionFile, QStringLiteral("https://example.org/v.txt"));
    EXPECT_EQ(a.infoMail, QStringLiteral("info@example.org"));
    EXPECT_TRUE(a.remoteSupport.isEmpty());
}

TEST(MainCommands, SpellingWalkFindsUnknownWordsInOrder)
{
    // The dictionary ignores case and holds l'aigua, so an apostrophe joins a word and "El" at the
    // start counts as known.
    const auto known = [](const QString& w) {
        return QStringList{QStringLiteral("el"), QStringLiteral("cliente"), QStringLiteral("paga"),
                           QStringLiteral("l'aigua")}
            .contains(w, Qt::CaseInsensitive);
    };
    const QString text = QStringLiteral("El clinete paga 12 euros, l'aigua 3x y ñandú.");
    QStringList found;
    int from = 0;
    // Each result is a start and a length; tokens with digits, such as 12 and 3x, are never
    // reported, while words with accents or ñ are.
    while (auto m = nextMisspelled(text, from, known)) {
        found << text.mid(m->first, m->second);
        // Continuing right after the word found moves the walk forward, and it stops when no
        // unknown word is left.
        from = m->first + m->second;
    }
    EXPECT_EQ(found, (QStringList{QStringLiteral("clinete"), QStringLiteral("euros"), QStringLiteral("y"),
                                  QStringLiteral("ñandú")}));
    // Starting inside a word goes on from the next one.
    auto m = nextMisspelled(text, 5, known);
    ASSERT_TRUE(m);
    EXPECT_EQ(text.mid(m->first, m->second), QStringLiteral("euros"));
}

TEST(Calculator, KeySequences)
{
    struct Case { const char* keys; const char* display; };
    const Case cases[] = {
        {"2+3*4=", "20"},        // immediate execution, like a desk calculator
        {"12.5+0.25=", "12.75"},
        {"7/2=", "3.5"},
        {"5-8=", "-3"},
        {"2+3==", "8"},          // "=" again repeats the last operation
        {"200+10%", "20"},       // percent of the first operand
        {"200+10%=", "220"},
        {"0.1+0.2=", "0.3"},
        {"1..5", "1.5"},         // a second point is ignored
        {"5/0=", "Error"},
        {"5/0=C7", "7"},
        {"007", "7"},
    };
    // A fresh engine per case, so no operand or pending operation carries between sequences.
    for (const Case& c : cases) {
        CalculatorEngine e;
        e.type(QString::fromLatin1(c.keys));
        EXPECT_EQ(e.display(), QString::fromLatin1(c.display)) << c.keys;
    }
    // The constructor argument sets the decimal separator, so ',' is typed and shown instead of
    // '.'.
    CalculatorEngine e(u',');
    e.type(QStringLiteral("3,5*2"));
    // +/- negates the 2 on display before =, giving 3.5 × -2 = -7.
    e.press(QStringLiteral("+/-"));
    e.press(QStringLiteral("="));
    EXPECT_EQ(e.display(), QStringLiteral("-7"));
    // The square root of -7 puts the engine in its error state; C clears it.
    e.press(QStringLiteral("sqrt"));
    EXPECT_TRUE(e.hasError());
    e.press(QStringLiteral("C"));
    e.type(QStringLiteral("123"));
    e.press(QStringLiteral("Back"));
    // Back removes the last typed digit: 123 becomes 12.
    EXPECT_EQ(e.display(), QStringLiteral("12"));
    e.press(QStringLiteral("1/x"));
    // 1/12 is shown with the comma and fifteen significant digits.
    EXPECT_EQ(e.display(), QStringLiteral("0,0833333333333333"));
}
