#pragma once
// The access password (configuracion.Clave) is kept as a salted PBKDF2-SHA256 hash,
// never as typed: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". A value
// that is not in that form is a clear password left by an older database; it is
// accepted once, compared exactly, and the caller then stores its hash instead.

#include <QString>

namespace velmora {

QString hashPassword(const QString& plain);
bool isPasswordHash(const QString& stored);

struct PasswordCheck {
    bool accepted = false;
    bool replaceStored = false; // the stored value was clear text: store hashPassword(typed)
};

// Exact, case-sensitive comparison, in constant time for hashes.
PasswordCheck verifyPassword(const QString& stored, const QString& typed);

} // namespace velmora
