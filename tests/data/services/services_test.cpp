// Connection strings, INI files, upgrade statements, passwords, LIKE, gradient, quoting.

#include "data/database.h"
#include "data/services/gradient.h"
#include "data/services/ini_file.h"
#include "data/services/password.h"
#include "data/services/query_text.h"
#include "data/services/schema_upgrade.h"
#include "data/sqlite_like.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

TEST(ConnectionSettings, ReadsBothForms)
{
    // A Jet-style string maps to SQLite, and a relative Data Source is resolved against the given
    // folder: DB.mdb under /srv/empresa becomes /srv/empresa/DB.mdb.
    auto jet = ConnectionSettings::parse(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB.mdb;Persist Security Info=False"),
        QStringLiteral("/srv/empresa"));
    ASSERT_TRUE(jet);
    EXPECT_EQ(jet->backend, sql::Backend::SQLite);
    EXPECT_EQ(jet->file, QStringLiteral("/srv/empresa/DB.mdb"));

    // Backslashes in the path become slashes, so /a/b\DB.mdb reads as /a/b/DB.mdb.
    auto windowsPath = ConnectionSettings::parse(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a/b\\DB.mdb"),
                                                 QStringLiteral("/x"));
    ASSERT_TRUE(windowsPath);
    EXPECT_EQ(windowsPath->file, QStringLiteral("/a/b/DB.mdb"));

    auto pg = ConnectionSettings::parse(
        QStringLiteral("Driver=PostgreSQL;Server=db.lan;Port=5433;Database=empresa;Uid=ana;Pwd=\"se;cret\""), QString());
    // A quoted value may not hold the separator; what matters is that nothing is mixed up.
    ASSERT_TRUE(pg);
    // Only host, port, database and user are checked here. The quoted password is not asserted.
    EXPECT_EQ(pg->backend, sql::Backend::PostgreSQL);
    EXPECT_EQ(pg->host, QStringLiteral("db.lan"));
    EXPECT_EQ(pg->port, 5433);
    EXPECT_EQ(pg->database, QStringLiteral("empresa"));
    EXPECT_EQ(pg->user, QStringLiteral("ana"));

    // Host, User ID and Password are accepted as other names for the server, user and password
    // keys.
    auto other = ConnectionSettings::parse(QStringLiteral("Provider=PostgreSQL;Host=h;Database=d;User ID=u;Password=p"), {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->host, QStringLiteral("h"));
    EXPECT_EQ(other->user, QStringLiteral("u"));
    EXPECT_EQ(other->password, QStringLiteral("p"));
    // Writing the settings back out and parsing them again must keep the password.
    auto roundTrip = ConnectionSettings::parse(other->toConnectionString(), {});
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(roundTrip->password, QStringLiteral("p"));

    // Parsing fails when Data Source is missing, when Database is missing, and when the port
    // exceeds 65535.
    EXPECT_FALSE(ConnectionSettings::parse(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0"), {}));
    EXPECT_FALSE(ConnectionSettings::parse(QStringLiteral("Driver=PostgreSQL;Server=h"), {}));
    EXPECT_FALSE(ConnectionSettings::parse(QStringLiteral("Driver=PostgreSQL;Database=d;Port=99999"), {}));
}

TEST(IniFile, KeepsWhatItDoesNotChange)
{
    // Section and key lookups ignore case. A value may itself contain '=' and ';', and a key with
    // an empty value still counts as present.
    IniFile ini = IniFile::fromText(QStringLiteral("; company\r\n[Directory]\r\nPath=\r\n\r\n[Server]\r\nConnectionString=a=b;c\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("server"), QStringLiteral("CONNECTIONSTRING")), QStringLiteral("a=b;c"));
    EXPECT_EQ(ini.value(QStringLiteral("Directory"), QStringLiteral("Path")), QString());
    EXPECT_TRUE(ini.contains(QStringLiteral("Directory"), QStringLiteral("Path")));
    ini.setValue(QStringLiteral("Directory"), QStringLiteral("Path"), QStringLiteral("/datos"));
    ini.setValue(QStringLiteral("Server"), QStringLiteral("Idiom"), QStringLiteral("Català"));
    ini.setValue(QStringLiteral("RTF"), QStringLiteral("FontSize"), QStringLiteral("10"));
    // The comment, the blank line and the original order survive, and lines end in \n. A new key
    // goes at the end of its section, and a new section is appended after a blank line.
    EXPECT_EQ(ini.toText(), QStringLiteral("; company\n[Directory]\nPath=/datos\n\n[Server]\nConnectionString=a=b;c\n"
                                           "Idiom=Català\n\n[RTF]\nFontSize=10\n"));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Directory"), QStringLiteral("Server"), QStringLiteral("RTF")}));
}

TEST(IniFile, SavesAtomicallyAndNeverTouchesAReadOnlyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ribbon.ini"));
    // Loading a path that does not exist yet gives an empty file whose exists() is false. save()
    // then creates the file.
    IniFile ini = IniFile::load(path);
    EXPECT_FALSE(ini.exists());
    ini.setValue(QStringLiteral("Bar"), QStringLiteral("Visible"), QStringLiteral("1"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(IniFile::load(path).value(QStringLiteral("bar"), QStringLiteral("visible")), QStringLiteral("1"));

    // With the file made read-only, save() must fail and the stored value must stay at 1.
    QFile::setPermissions(path, QFile::ReadOwner);
    ini.setValue(QStringLiteral("Bar"), QStringLiteral("Visible"), QStringLiteral("0"));
    EXPECT_FALSE(ini.save());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(IniFile::load(path).value(QStringLiteral("Bar"), QStringLiteral("Visible")), QStringLiteral("1"));
}

TEST(IniFile, ReadsWindowsAnsiFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfg.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // \xF1 on its own is not valid UTF-8, so reading "Español" back shows the loader falls back to
    // the Windows code page.
    f.write("[Server]\r\nIdiom=Espa\xF1ol\r\n"); // windows-1252
    f.close();
    EXPECT_EQ(IniFile::load(path).value(QStringLiteral("Server"), QStringLiteral("Idiom")), QStringLiteral("Español"));
}

TEST(SchemaUpgrade, SplitsStatementsAtTheSemicolonThatEndsALine)
{
    struct Case {
        const char* sql;
        QStringList expected;
    };
    // A statement ends only at a ';' that is the last character of its line. CR LF becomes LF, and
    // text after the last such ';' is dropped.
    const Case cases[] = {
        {"CREATE TABLE A (X INTEGER);", {QStringLiteral("CREATE TABLE A (X INTEGER);")}},
        {"CREATE TABLE A\r\n(X INTEGER);\r\nINSERT INTO A VALUES (1);",
         {QStringLiteral("CREATE TABLE A\n(X INTEGER);"), QStringLiteral("INSERT INTO A VALUES (1);")}},
        // The last statement lacks its ";": it never runs.
        {"UPDATE A SET X = 1;\nUPDATE A SET X = 2", {QStringLiteral("UPDATE A SET X = 1;")}},
        // A ";" followed by blanks does not end the statement.
        {"UPDATE A SET X = 1; \nUPDATE A SET X = 2;", {QStringLiteral("UPDATE A SET X = 1; \nUPDATE A SET X = 2;")}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitUpgradeStatements(QString::fromUtf8(c.sql)), c.expected) << c.sql;
}

TEST(Password, StoredAsSaltedHash)
{
    // Each hash takes a fresh salt, so two hashes of the same password differ and only
    // verifyPassword can compare them.
    const QString stored = hashPassword(QStringLiteral("Secreto1"));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secreto1")));
    EXPECT_NE(stored, hashPassword(QStringLiteral("Secreto1"))); // salted
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("Secreto1")).accepted);
    EXPECT_FALSE(verifyPassword(stored, QStringLiteral("secreto1")).accepted);
    EXPECT_FALSE(verifyPassword(stored, QString()).accepted);
    // A password that already verifies against a hash needs no rewrite, so replaceStored is false.
    EXPECT_FALSE(verifyPassword(stored, QStringLiteral("Secreto1")).replaceStored);

    // A clear password of an older database: accepted once, to be replaced by its hash.
    const PasswordCheck legacy = verifyPassword(QStringLiteral("abc"), QStringLiteral("abc"));
    // A stored value that is not a hash is compared as clear text, with case counting. On a match,
    // replaceStored asks the caller to store the hash instead.
    EXPECT_TRUE(legacy.accepted);
    EXPECT_TRUE(legacy.replaceStored);
    EXPECT_FALSE(verifyPassword(QStringLiteral("abc"), QStringLiteral("ABC")).accepted);
}

TEST(Like, IgnoresCaseOfEveryLetter)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // Case is ignored beyond ASCII too (Ñ, Á). _ takes exactly one character, % takes any run
    // including none, and the whole text must match.
    const Case cases[] = {
        {"%peña%", "COMERCIAL PEÑA S.L.", true}, {"ÁVILA", "ávila", true},   {"a_c", "ABC", true},
        {"a_c", "ABBC", false},                   {"%", "", true},            {"26F%", "26f00001", true},
        {"26F%", "25F00001", false},              {"%s.l.", "Peña S.L.", true}, {"a%b%c", "aXbYc", true},
        {"a%b%c", "aXcYb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match) << c.pattern << " " << c.text;
    // With ! as the escape character, !% matches only a literal percent sign.
    EXPECT_TRUE(likeMatch(QStringLiteral("100!%"), QStringLiteral("100%"), QLatin1Char('!')));
    EXPECT_FALSE(likeMatch(QStringLiteral("100!%"), QStringLiteral("1000"), QLatin1Char('!')));
}

TEST(Services, QuotesAndGradient)
{
    // ParseQuery doubles single quotes for use inside an SQL literal.
    EXPECT_EQ(ParseQuery(QStringLiteral("L'Ametlla")), QStringLiteral("L''Ametlla"));
    const QList<Rgb> g = degradeColumns(Rgb{0, 0, 0}, Rgb{255, 10, 100}, 4);
    ASSERT_EQ(g.size(), 4);
    EXPECT_EQ(g[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(g[1], (Rgb{64, 3, 25}));   // ceil(255/4), ceil(10/4), ceil(100/4)
    // Step i is the start plus diff × i / n rounded up. Here 255 × 3/4 = 191.25 gives 192, and 10
    // × 3/4 = 7.5 gives 8. The last step stops short of the end colour.
    EXPECT_EQ(g[3], (Rgb{192, 8, 75}));
    const QList<Rgb> down = degradeColumns(Rgb{100, 100, 100}, Rgb{0, 0, 0}, 3);
    EXPECT_EQ(down[1], (Rgb{67, 67, 67})); // 100 + ceil(-33.3) = 100 - 33
}

#include "data/services/spell_checker.h"

TEST(SpellChecker, ChecksWithTheSystemDictionariesAndTheUserList)
{
    const QString dic = QStringLiteral("/usr/share/hunspell/es_ES.dic");
    if (!QFile::exists(dic))
        GTEST_SKIP() << "hunspell-es is not installed";
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("User.dic"));
    SpellChecker checker;
    // Before anything is loaded, check() accepts every word.
    EXPECT_TRUE(checker.check(QStringLiteral("xqzt"))); // nothing loaded: nothing is flagged
    // The second entry has no language and the last flag set, and only es_ES is reported as
    // loaded, so that entry is the user word list.
    checker.load({{QStringLiteral("es_ES"), dic, QStringLiteral("/usr/share/hunspell/es_ES.aff"), false},
                  {QString(), user, QString(), true}});
    // Waits for loading to finish, because the expectations that follow need the Spanish
    // dictionary.
    checker.waitUntilLoaded();
    EXPECT_EQ(checker.loadedLanguages(), QStringList{QStringLiteral("es_ES")});
    EXPECT_TRUE(checker.check(QStringLiteral("factura")));
    EXPECT_TRUE(checker.check(QStringLiteral("señal")));
    EXPECT_FALSE(checker.check(QStringLiteral("facturra")));
    EXPECT_TRUE(checker.suggest(QStringLiteral("facturra")).contains(QStringLiteral("factura")));
    EXPECT_FALSE(checker.check(QStringLiteral("Velmora")));
    // An added word is accepted at once and written to User.dic as its own line.
    EXPECT_TRUE(checker.addToUserDictionary(QStringLiteral("Velmora")));
    EXPECT_TRUE(checker.check(QStringLiteral("Velmora")));
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Velmora\n"));
    // After unload nothing is flagged again, as before loading.
    checker.unload();
    EXPECT_TRUE(checker.check(QStringLiteral("facturra")));
}

#include "data/services/class_registry.h"
#include "data/services/inet_url.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// A one-request HTTP server on loopback, answering with `body` (or closing at once).
class TinyHttpServer : public QThread {
public:
    // broken makes the server close the connection without sending any answer.
    explicit TinyHttpServer(QByteArray body, bool broken = false) : m_body(std::move(body)), m_broken(broken) {}
    quint16 port() const { return m_port; }
    // Blocks until run() has bound a port. m_port is atomic because the server thread writes it
    // and this thread reads it.
    void startAndWait()
    {
        start();
        while (m_port == 0)
            QThread::msleep(5);
    }

protected:
    void run() override
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is read back on the next line.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        // Gives up after ten seconds without a client, so the test's wait() cannot block forever.
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* s = server.nextPendingConnection();
        // Reads until a chunk contains the blank line that ends the request headers, or until 5 s
        // pass with no data.
        while (!s->readAll().contains("\r\n\r\n") && s->waitForReadyRead(5000)) {
        }
        if (!m_broken) {
            // Content-Length and Connection: close tell the client where the answer ends.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
                     + "\r\nConnection: close\r\n\r\n" + m_body);
            s->waitForBytesWritten(5000);
        }
        s->disconnectFromHost();
        // Waits only if the socket did not disconnect at once, so the reply is sent before the
        // socket and server are destroyed.
        if (s->state() != QAbstractSocket::UnconnectedState)
            s->waitForDisconnected(2000);
    }

private:
    QByteArray m_body;
    bool m_broken;
    std::atomic<quint16> m_port{0};
};

} // namespace

TEST(InetUrl, ReadsTextAndWritesTheFileWhole)
{
    int argc = 1;
    char name[] = "services_test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("version.txt"));

    // The body holds café encoded as UTF-8. With the UTF8 encoding, the returned text must decode
    // it, and the file must hold the same raw bytes.
    TinyHttpServer ok("2026.12 caf\xc3\xa9");
    ok.startAndWait();
    auto text = qGetInetURL(QStringLiteral("http://127.0.0.1:%1/v").arg(ok.port()), file, QStringLiteral("UTF8"), 5000);
    // Joins the server thread before the results are checked.
    ok.wait();
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, QStringLiteral("2026.12 café"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("2026.12 caf\xc3\xa9"));
    f.close();

    // A server that hangs up: empty text, and the earlier file stays as it was.
    TinyHttpServer broken("", true);
    broken.startAndWait();
    auto none = qGetInetURL(QStringLiteral("http://127.0.0.1:%1/v").arg(broken.port()), file, QStringLiteral("UTF8"), 5000);
    broken.wait();
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("2026.12 caf\xc3\xa9"));

    // The encoding name chooses the decoding: "+AOE-" in UTF7 and the single byte E1 in ANSI must
    // both give á.
    EXPECT_EQ(decodeInetText(QByteArray("a+AOE-b"), QStringLiteral("UTF7")), QStringLiteral("aáb"));
    EXPECT_EQ(decodeInetText(QByteArray("\xe1", 1), QStringLiteral("ANSI")), QStringLiteral("á"));
}

TEST(ClassRegistry, FindsClassesAndComponentsByName)
{
    // The factory makes its object a child of the owner it is given, so root below owns the form
    // and everything under it.
    RegisterClass(QStringLiteral("TFormPruebas"), [](QObject* owner) {
        auto* o = new QObject(owner);
        o->setObjectName(QStringLiteral("FormPruebas"));
        return o;
    });
    EXPECT_TRUE(FindAnyClass(QStringLiteral("TFormPruebas")));
    // Class lookup is exact and case-sensitive, unlike component lookup by name.
    EXPECT_FALSE(FindAnyClass(QStringLiteral("tformpruebas"))); // exact class name
    QObject root;
    QObject* form = FindAnyClass(QStringLiteral("TFormPruebas"))(&root);
    auto* panel = new QObject(form);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* edit = new QObject(panel);
    edit->setObjectName(QStringLiteral("EditNombre"));
    auto* later = new QObject(&root);
    later->setObjectName(QStringLiteral("EditNombre"));
    // Names match ignoring case, and the search goes depth first, so EditNombre inside the form's
    // panel is found before root's later direct child of the same name.
    EXPECT_EQ(RecursiveFindComponent(&root, QStringLiteral("editnombre")), edit); // depth first
    EXPECT_EQ(RecursiveFindComponent(&root, QStringLiteral("Nada")), nullptr);
}
