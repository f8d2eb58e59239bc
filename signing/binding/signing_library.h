#pragma once
// Loads one of the signing libraries for the duration of one call, by absolute
// path from the program's library folders only (no search path is consulted).

#include "data/result.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::signing {

// The library file "lib<baseName>.so.1" (or "lib<baseName>.so") in the first of
// `dirs` that has one; empty when none has.
QString findSigningLibrary(const QString& baseName, const QStringList& dirs);

class ScopedSigningLibrary {
public:
    ScopedSigningLibrary(const QString& baseName, const QStringList& dirs);
    ~ScopedSigningLibrary(); // unloads
    ScopedSigningLibrary(const ScopedSigningLibrary&) = delete;
    ScopedSigningLibrary& operator=(const ScopedSigningLibrary&) = delete;

    bool loaded() const { return m_library && m_library->isLoaded(); }
    // The export `symbol`, or null when the library or the export is missing.
    template <class Function>
    Function resolve(const char* symbol) const
    {
        return loaded() ? reinterpret_cast<Function>(m_library->resolve(symbol)) : nullptr;
    }

private:
    std::unique_ptr<QLibrary> m_library;
};

// The scratch-copy rule of an in-place signature: when `fileIn` and `fileOut` are
// the same file, `fileIn` is copied over <scratch folder>/<scratchName> and the
// copy is read instead. Returns the path to read; fails when the copy cannot be
// made (signing a stale scratch file would replace the user's document with
// another one). A missing input is passed on for the library to report.
Result<QString> inputForSigning(const QString& fileIn, const QString& fileOut, const QString& scratchDir,
                                const QString& scratchName);

// A NUL-terminated UTF-16 view of `text` for the libraries' C interfaces.
inline const char16_t* utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

QString fromUtf16(const char16_t* text);

} // namespace velmora::signing
