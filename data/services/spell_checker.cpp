/*
 * Loads hunspell dictionaries on a background thread and answers spelling questions under one
 * mutex. load() waits for any earlier loader and clears the current state. It then starts a thread
 * that builds the dictionaries and the user word list apart and swaps them in under the lock, so
 * check and suggest see either nothing or the whole new set. Completion is announced by the loaded
 * signal, queued to the object's thread. Words are converted to each dictionary's own encoding
 * before hunspell sees them.
 */
#include "data/services/spell_checker.h"

#include "data/services/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

namespace velmora {

struct SpellChecker::Loaded {
    QString language;
    std::unique_ptr<Hunspell> hunspell;
    QStringDecoder decode;
    QStringEncoder encode;
};

namespace {

// Hunspell works in the dictionary's own encoding (SET in the .aff file).
QByteArray affixEncoding(const QString& affixFile)
{
    // An unreadable file gives UTF-8, and a readable one without any SET line gives ISO-8859-1.
    QFile f(affixFile);
    if (!f.open(QIODevice::ReadOnly))
        return "UTF-8";
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith("SET "))
            return line.mid(4).trimmed();
    }
    return "ISO-8859-1";
}

// One word per line, read as UTF-8 and trimmed; blank lines are dropped, and a missing file gives
// an empty list.
QStringList readWordList(const QString& path)
{
    QStringList words;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return words;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString w = QString::fromUtf8(line).trimmed();
        if (!w.isEmpty())
            words << w;
    }
    return words;
}

} // namespace

SpellChecker::SpellChecker(QObject* parent) : QObject(parent) {}

// Joining here keeps the thread from outliving the object it writes to.
SpellChecker::~SpellChecker() { joinLoader(); }

void SpellChecker::joinLoader()
{
    if (m_loader.joinable())
        m_loader.join();
}

void SpellChecker::load(const QList<SpellDictionaryFiles>& dictionaries)
{
    joinLoader();
    unload();
    // The list is captured by value, so the caller may change or drop it once load returns.
    m_loader = std::thread([this, dictionaries] {
        std::vector<std::unique_ptr<Loaded>> made;
        QStringList userWords;
        QString userFile;
        for (const SpellDictionaryFiles& d : dictionaries) {
            // A user dictionary only sets the file and words; with several, the last one's file is
            // used and all their words are merged.
            if (d.userDictionary) {
                userFile = d.wordList;
                userWords << readWordList(d.wordList);
                continue;
            }
            // A language missing either file is skipped without error.
            if (!QFileInfo::exists(d.wordList) || !QFileInfo::exists(d.affixFile))
                continue;
            const QByteArray enc = affixEncoding(d.affixFile);
            auto l = std::make_unique<Loaded>();
            l->language = d.language;
            l->hunspell = std::make_unique<Hunspell>(QFile::encodeName(d.affixFile).constData(),
                                                     QFile::encodeName(d.wordList).constData());
            l->decode = QStringDecoder(enc.constData());
            l->encode = QStringEncoder(enc.constData());
            // An encoding name Qt does not know falls back to Latin-1.
            if (!l->decode.isValid() || !l->encode.isValid()) {
                l->decode = QStringDecoder(QStringDecoder::Latin1);
                l->encode = QStringEncoder(QStringEncoder::Latin1);
            }
            made.push_back(std::move(l));
        }
        QStringList languages;
        {
            std::lock_guard lock(m_mutex);
            m_dictionaries = std::move(made);
            m_userWords = userWords;
            m_userFile = userFile;
            for (const auto& d : m_dictionaries)
                languages << d->language;
        }
        // Queued, so the signal is emitted on the object's thread rather than the loader's.
        QMetaObject::invokeMethod(this, [this, languages] { Q_EMIT loaded(languages); }, Qt::QueuedConnection);
    });
}

void SpellChecker::unload()
{
    std::lock_guard lock(m_mutex);
    m_dictionaries.clear();
    m_userWords.clear();
}

void SpellChecker::waitUntilLoaded() { joinLoader(); }

bool SpellChecker::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return !m_dictionaries.empty();
}

QStringList SpellChecker::loadedLanguages() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const auto& d : m_dictionaries)
        out << d->language;
    return out;
}

bool SpellChecker::check(const QString& word) const
{
    std::lock_guard lock(m_mutex);
    if (m_dictionaries.empty() || word.trimmed().isEmpty())
        return true;
    // User words match here without regard to case, while addToUserDictionary compares them with
    // exact case.
    if (m_userWords.contains(word, Qt::CaseInsensitive))
        return true;
    for (const auto& d : m_dictionaries) {
        const QByteArray encoded = d->encode.encode(word);
        if (d->encode.hasError())
            continue; // a letter the dictionary's alphabet does not have
        if (d->hunspell->spell(std::string(encoded.constData(), size_t(encoded.size()))))
            return true;
    }
    return false;
}

QStringList SpellChecker::suggest(const QString& word) const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const auto& d : m_dictionaries) {
        const QByteArray encoded = d->encode.encode(word);
        for (const std::string& s : d->hunspell->suggest(std::string(encoded.constData(), size_t(encoded.size())))) {
            // Suggestions come back in the dictionary's encoding; one also given by an earlier
            // language is kept only once.
            const QString text = d->decode.decode(QByteArray::fromStdString(s));
            if (!out.contains(text))
                out << text;
        }
    }
    return out;
}

bool SpellChecker::addToUserDictionary(const QString& word)
{
    std::lock_guard lock(m_mutex);
    if (m_userFile.isEmpty() || word.trimmed().isEmpty())
        return false;
    if (!m_userWords.contains(word))
        m_userWords << word;
    // The file is reread and written back whole through writeFileAtomically, so words already in
    // the file are kept.
    QStringList all = readWordList(m_userFile);
    if (!all.contains(word))
        all << word;
    return writeFileAtomically(m_userFile, all.join(QLatin1Char('\n')).toUtf8() + '\n').ok();
}

} // namespace velmora
