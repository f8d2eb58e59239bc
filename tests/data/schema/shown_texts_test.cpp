// Every text the program shows must have a row in the translation table. Texts are
// found where they are written: VTEXT("...") in the sources (outside tests/ and build
// folders) and qLocalize('...') in the shipped scripts. tools/idioma-missing prints the
// same list for a developer to fill in.

#include "data/schema/builtin_steps.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace velmora;

namespace {

QString cUnescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar e = s.at(++i);
            out += e == QLatin1Char('n') ? QChar(u'\n') : e == QLatin1Char('t') ? QChar(u'\t')
                 : e == QLatin1Char('r') ? QChar(u'\r') : e;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

// qLocalize's key: one leading space and one trailing colon dropped.
QString lookupKey(QString text)
{
    // Only one of each is removed. For example, " Total:" becomes "Total", and "  Total::" becomes
    // " Total:".
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// text -> "file:line" of its first use
QMap<QString, QString> shownTexts(const QString& root)
{
    // Captures every adjacent string literal inside VTEXT(...), so "Hello " "world" written over
    // two lines joins into one text. A literal cannot span a raw line break.
    static const QRegularExpression vtext(QStringLiteral(R"re(\bVTEXT\s*\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\))re"));
    static const QRegularExpression cLiteral(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // In scripts, quoted pieces joined with + are captured together, and '' inside a piece is a
    // doubled quote. The match ignores case, so qlocalize counts too.
    static const QRegularExpression localize(QStringLiteral(R"re(\bqLocalize\s*\(\s*((?:'(?:[^'\n]|'')*'\s*(?:\+\s*)?)+))re"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pasLiteral(QStringLiteral(R"re('((?:[^'\n]|'')*)')re"));

    QMap<QString, QString> found;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.fs")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // rel is the path below root, so root/src/a.cpp gives src/a.cpp, and top is its first
        // folder. A file placed directly in root gets its own file name as top.
        const QString rel = path.mid(root.size() + 1);
        const QString top = rel.section(QLatin1Char('/'), 0, 0);
        // Skips tests, every folder whose name starts with build, and hidden folders such as .git.
        if (top == QStringLiteral("tests") || top.startsWith(QStringLiteral("build")) || top.startsWith(QLatin1Char('.')))
            continue;
        const bool script = rel.endsWith(QStringLiteral(".fs"));
        // Scripts count only under resources. A .fs file anywhere else is ignored.
        if (script && top != QStringLiteral("resources"))
            continue;
        QFile f(path);
        // A file that cannot be opened is passed over without failing the test.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        auto calls = (script ? localize : vtext).globalMatch(source);
        while (calls.hasNext()) {
            const auto call = calls.next();
            QString text;
            auto parts = (script ? pasLiteral : cLiteral).globalMatch(call.captured(1));
            while (parts.hasNext()) {
                const QString part = parts.next().captured(1);
                text += script ? QString(part).replace(QStringLiteral("''"), QStringLiteral("'")) : cUnescape(part);
            }
            // The line number is one plus the count of newlines before the call starts.
            const int line = int(source.left(call.capturedStart()).count(QLatin1Char('\n'))) + 1;
            // Only the first location of each text is kept. QDirIterator's order decides which
            // file counts as first.
            if (!found.contains(text))
                found.insert(text, rel + QLatin1Char(':') + QString::number(line));
        }
    }
    return found;
}

} // namespace

TEST(ShownTexts, EveryShownTextHasATranslationRow)
{
    auto rows = builtinIdiomaRows();
    ASSERT_TRUE(rows.ok()) << rows.error().message().toStdString();
    QSet<QString> keys;
    for (const IdiomaRow& r : *rows)
        keys.insert(r.native.toCaseFolded());

    const QMap<QString, QString> texts = shownTexts(QStringLiteral(VELMORA_SOURCE_DIR));
    ASSERT_FALSE(texts.isEmpty()) << "the scan found no VTEXT at all";
    // Matches a word character that is not a digit or underscore, that is, a letter. Texts with no
    // letter, such as "..." or "%1:", need no row.
    static const QRegularExpression letter(QStringLiteral("[^\\W\\d_]"));
    QStringList missing;
    QSet<QString> reported;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString key = lookupKey(it.key());
        // Keys are compared case-folded, so a row "Total" covers "TOTAL". The reported set keeps a
        // key from being listed twice when several texts reduce to it, for example through case or
        // the leading space or colon.
        if (!key.contains(letter) || keys.contains(key.toCaseFolded()) || reported.contains(key.toCaseFolded()))
            continue;
        reported.insert(key.toCaseFolded());
        missing << it.value() + QStringLiteral("\t") + key;
    }
    // Sorting by "file:line" keeps the failure message stable and grouped by file.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "Texts shown without a row in resources/idioma/idioma.tsv "
                                      "(tools/idioma-missing --tsv prints rows to fill in):\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}
