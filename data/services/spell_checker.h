#pragma once
// The spelling checker behind F7 and check-as-you-type: hunspell dictionaries (word
// list and affix file) of several languages plus the user's own word list. Loading a
// dictionary takes a moment, so load() returns at once and the dictionaries arrive in
// the background; a word is accepted when any loaded dictionary knows it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Hunspell;

namespace velmora {

struct SpellDictionaryFiles {
    QString language;   // "es_ES"
    QString wordList;   // .dic (the user dictionary: a plain word list, one word a line)
    QString affixFile;  // .aff; empty for the user dictionary
    bool userDictionary = false;
};

class SpellChecker : public QObject {
    Q_OBJECT
public:
    explicit SpellChecker(QObject* parent = nullptr);
    ~SpellChecker() override;

    // Starts loading in the background; a previous load is waited for and replaced.
    void load(const QList<SpellDictionaryFiles>& dictionaries);
    // Unloads every dictionary (configuracion.DesactivarDics).
    void unload();
    // Waits for the background load (tests, and before the first check of F7).
    void waitUntilLoaded();

    bool isLoaded() const;
    QStringList loadedLanguages() const;

    // True for a known word, and for any word while nothing is loaded.
    bool check(const QString& word) const;
    QStringList suggest(const QString& word) const;
    // Adds a word to the user dictionary file (created when missing) and to memory.
    bool addToUserDictionary(const QString& word);

Q_SIGNALS:
    void loaded(const QStringList& languages);

private:
    struct Loaded;
    void joinLoader();

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Loaded>> m_dictionaries; // guarded by m_mutex
    QStringList m_userWords;                               // guarded by m_mutex
    QString m_userFile;
    std::thread m_loader;
};

} // namespace velmora
