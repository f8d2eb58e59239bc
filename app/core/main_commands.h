#pragma once
// The decisions behind the main window's small commands: whom "Enviar un correo
// electrónico..." writes to, what "Buzón de sugerencias" sends, what "Copiar" copies,
// the user commands of COMANDOS as ribbon commands, and the addresses of the maker.

#include "app/core/command_table.h"
#include "data/result.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmora {

class Database;

// What the main window needs of an active list window. The list windows implement it;
// a child that does not is simply "no list".
class ListWindowAccess {
public:
    virtual ~ListWindowAccess() = default;
    virtual bool dataOpen() const = 0;
    virtual int rowCount() const = 0;
    virtual bool hasColumn(const QString& column) const = 0;
    // The value of `column` in the focused row.
    virtual QVariant focusedValue(const QString& column) const = 0;
    // The focused cell of the grid as the grid shows it.
    virtual QString focusedCellText() const = 0;
    // The e-mail address of the focused row: its Email column; lists whose rows carry
    // no address of their own (documents) give their party's.
    virtual QString focusedEmail() const
    {
        return hasColumn(QStringLiteral("Email")) ? focusedValue(QStringLiteral("Email")).toString().trimmed() : QString();
    }
};

struct MailRequest {
    QString to;
    QString subject;
    QString body;
    bool operator==(const MailRequest&) const = default;
};

// CrearAlarma: a reminder for the agenda, passed on unchanged to the agenda's own
// reminder operation. Named fields, so the callers and the agenda never disagree on
// the order of seven texts.
struct AlarmRequest {
    QString table;    // the table the record belongs to
    QString key;      // the record's key
    QString body;
    QString location;
    QString subject;
    QDateTime date;
    QString field;    // the linked party ("C" + customer, "P" + supplier, "A" + agent)
};

// "Enviar un correo electrónico...": to the address of the focused row of the active
// list (a document's party's), else to the text "Email" (the mail window lets the user
// write the address over it; the desktop mail client gets no recipient).
MailRequest newMailRequest(const ListWindowAccess* activeList, const QString& subject, const QString& body);

// "Buzón de sugerencias": "<Nombre> - <Email> - <software> <version>", empty body.
MailRequest suggestionMailRequest(const QString& infoAddress, const QString& companyName, const QString& companyEmail,
                                  const QString& software, const QString& version);

// "Copiar": the focused cell's text when the active list has open data with rows.
std::optional<QString> copyText(const ListWindowAccess* activeList);

// "Ayuda (F1)": <data folder>/Ayuda.pdf; an Error naming the file when it is not
// there, so that F1 is never silent.
Result<QString> helpFile(const QString& dataFolder);

// The maker's addresses, read from the [Internet] section of cfg.ini in the data folder.
// An empty address switches its feature off (no version check, no support page).
struct MakerAddresses {
    QString versionFile;   // VersionURL: text file, line 1 version, line 2 caption, line 3 text
    QString newsPage;      // NewsURL
    QString remoteSupport; // SupportURL
    QString infoMail;      // InfoMail
    QString homePage;      // HomePage: the web browser's start page (empty: the built-in one)

    static MakerAddresses load(const QString& dataFolder);
};

// The user commands of COMANDOS as ribbon commands (icon <data folder>/<Nombre>.ico).
// A row whose Nombre is not an identifier cannot name a button and is left out; its
// name is added to `refused`.
Result<QList<CommandDef>> loadUserCommands(Database& db, const QString& dataFolder, QStringList* refused = nullptr);

// New-version notice. The local copy of the version file is refreshed when it is
// missing or older than three days.
bool versionCopyDue(const QString& localCopy, const QDateTime& now);
struct VersionNotice {
    QString caption;
    QString text;
};
// The notice when line 1 of the file names another version than `current`.
std::optional<VersionNotice> readVersionNotice(const QString& fileText, const QString& current);

// A word of `text` at or after `from` that `known` rejects: start and length, or nullopt.
// Words are runs of letters (apostrophes inside count); words with digits are skipped.
std::optional<std::pair<int, int>> nextMisspelled(const QString& text, int from,
                                                  const std::function<bool(const QString&)>& known);

} // namespace velmora
