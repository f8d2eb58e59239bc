/*
 * Turns the main window's small commands into plain values: the mail requests, the text to copy,
 * the help file's path, the maker's addresses from cfg.ini, the user commands read from COMANDOS
 * and the new-version notice. nextMisspelled walks a text word by word and leaves the judgement of
 * each word to the caller's `known`. None of these functions keeps state; each reads only its
 * arguments, the database or files in the data folder.
 */
#include "app/core/main_commands.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/services/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

namespace velmora {

MailRequest newMailRequest(const ListWindowAccess* activeList, const QString& subject, const QString& body)
{
    // The brace order is to, subject, body, so the recipient starts as the text "Email" and is
    // replaced only when the focused row gives a non-blank address.
    MailRequest r{QStringLiteral("Email"), subject, body};
    // A list without open data or rows has no focused row to ask, so focusedEmail is only called
    // once these checks pass.
    if (activeList && activeList->dataOpen() && activeList->rowCount() > 0)
        if (const QString to = activeList->focusedEmail(); !to.isEmpty())
            r.to = to;
    return r;
}

MailRequest suggestionMailRequest(const QString& infoAddress, const QString& companyName, const QString& companyEmail,
                                  const QString& software, const QString& version)
{
    return {infoAddress, QStringLiteral("%1 - %2 - %3 %4").arg(companyName, companyEmail, software, version), {}};
}

std::optional<QString> copyText(const ListWindowAccess* activeList)
{
    if (!activeList || !activeList->dataOpen() || activeList->rowCount() < 1)
        return std::nullopt;
    return activeList->focusedCellText();
}

Result<QString> helpFile(const QString& dataFolder)
{
    const QString name = QStringLiteral("Ayuda.pdf");
    const QString file = dataFolder.isEmpty() ? name : QDir(dataFolder).filePath(name);
    // With no data folder the file is never looked up, and the error names the bare "Ayuda.pdf".
    if (dataFolder.isEmpty() || !QFileInfo(file).isFile())
        return Error(VTEXT("No se encuentra el archivo %1."), {QDir::toNativeSeparators(file)});
    return file;
}

MakerAddresses MakerAddresses::load(const QString& dataFolder)
{
    MakerAddresses a;
    // Without a data folder every address stays empty, which switches off each feature that needs
    // one.
    if (dataFolder.isEmpty())
        return a;
    const IniFile cfg = IniFile::load(QDir(dataFolder).filePath(QStringLiteral("cfg.ini")));
    const QString s = QStringLiteral("Internet");
    a.versionFile = cfg.value(s, QStringLiteral("VersionURL")).trimmed();
    a.newsPage = cfg.value(s, QStringLiteral("NewsURL")).trimmed();
    a.remoteSupport = cfg.value(s, QStringLiteral("SupportURL")).trimmed();
    a.infoMail = cfg.value(s, QStringLiteral("InfoMail")).trimmed();
    a.homePage = cfg.value(s, QStringLiteral("HomePage")).trimmed();
    return a;
}

Result<QList<CommandDef>> loadUserCommands(Database& db, const QString& dataFolder, QStringList* refused)
{
    auto rows = db.select(QStringLiteral("SELECT * FROM COMANDOS"));
    if (!rows)
        return rows.error();
    // "Informe_1" passes; "1Informe", "Mi informe" and an empty name are refused. A missing Nombre
    // column also gives an empty name, so every row is then refused.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QList<CommandDef> out;
    QSqlQuery& q = *rows;
    const QSqlRecord rec = q.record();
    const int nameCol = rec.indexOf(QStringLiteral("Nombre"));
    const int captionCol = rec.indexOf(QStringLiteral("Etiqueta"));
    while (q.next()) {
        const QString name = nameCol >= 0 ? q.value(nameCol).toString().trimmed() : QString();
        if (!identifier.match(name).hasMatch()) {
            if (refused)
                *refused << name;
            continue;
        }
        CommandDef c;
        c.name = name;
        c.caption = captionCol >= 0 ? q.value(captionCol).toString() : QString();
        // A blank Etiqueta falls back to the name, so no button goes without a caption.
        if (c.caption.isEmpty())
            c.caption = name;
        c.kind = CommandKind::UserCommand;
        c.icon = QDir(dataFolder).filePath(name + QStringLiteral(".ico"));
        out << c;
    }
    return out;
}

bool versionCopyDue(const QString& localCopy, const QDateTime& now)
{
    const QFileInfo info(localCopy);
    // Example: a copy last modified at noon on the 1st becomes due after noon on the 4th.
    return !info.exists() || info.lastModified().addDays(3) < now;
}

std::optional<VersionNotice> readVersionNotice(const QString& fileText, const QString& current)
{
    QStringList lines = fileText.split(QLatin1Char('\n'));
    for (QString& l : lines)
        l = l.trimmed();
    // A file whose first line is empty says nothing (an error page or an empty reply).
    if (lines.isEmpty() || lines[0].isEmpty() || lines[0] == current)
        return std::nullopt;
    // value() gives an empty string for a missing line, so a one-line file still yields a notice,
    // with empty caption and text.
    return VersionNotice{lines.value(1), lines.value(2)};
}

std::optional<std::pair<int, int>> nextMisspelled(const QString& text, int from,
                                                  const std::function<bool(const QString&)>& known)
{
    const int n = int(text.size());
    int i = std::max(0, from);
    // Start at a word boundary: a position inside a word moves to the next word.
    while (i > 0 && i < n && text[i - 1].isLetterOrNumber())
        ++i;
    while (i < n) {
        while (i < n && !text[i].isLetterOrNumber())
            ++i;
        const int start = i;
        bool digits = false;
        while (i < n) {
            const QChar c = text[i];
            if (c.isLetterOrNumber()) {
                digits = digits || c.isDigit();
                ++i;
            } else if ((c == u'\'' || c == u'’') && i + 1 < n && text[i + 1].isLetter() && i > start) {
                ++i;
            } else {
                break;
            }
        }
        // The run of separators at the end of the text gives an empty run here, which ends the
        // search with nullopt.
        if (i > start && !digits && !known(text.mid(start, i - start)))
            return std::make_pair(start, i - start);
    }
    return std::nullopt;
}

} // namespace velmora
