/*
 * Hashes passwords with OpenSSL's PBKDF2-HMAC-SHA256 and checks typed text against a stored value.
 * hashPassword draws a random 16-byte salt and writes prefix, iteration count, salt and 32-byte
 * hash separated by '$'. verifyPassword re-derives with the iteration count read from the stored
 * value, so values hashed with another count still verify.
 */
#include "data/services/password.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace velmora {

namespace {

constexpr int kIterations = 210000; // OWASP's figure for PBKDF2-HMAC-SHA256
constexpr int kHashBytes = 32;
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations)
{
    const QByteArray pw = plain.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return QByteArray();
    return out;
}

} // namespace

QString hashPassword(const QString& plain)
{
    QByteArray salt(16, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
    const QByteArray hash = derive(plain, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // A second field that is not a positive number, such as "0" or "x", means the value is clear
    // text.
    return parts.size() == 4 && parts[0] == kPrefix && parts[1].toInt() > 0;
}

PasswordCheck verifyPassword(const QString& stored, const QString& typed)
{
    PasswordCheck check;
    if (!isPasswordHash(stored)) {
        check.accepted = stored == typed;
        // An empty stored password accepts only empty input and is never replaced by a hash.
        check.replaceStored = check.accepted && !stored.isEmpty();
        return check;
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = derive(typed, salt, parts[1].toInt());
    // CRYPTO_memcmp needs equal lengths, so the sizes are compared first; the byte comparison then
    // takes the same time wherever the bytes differ.
    check.accepted = !actual.isEmpty() && actual.size() == expected.size()
        && CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
    return check;
}

} // namespace velmora
