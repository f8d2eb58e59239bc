/*
 * Loads a signer's private key, certificate and chain from a PKCS#12 file with OpenSSL and
 * classifies each failure as a CertificateFailure with a readable message. load checks the path
 * with stat, reads the whole file, decodes the container, verifies its MAC with the password,
 * parses it, and checks that the key matches the certificate. SignerCertificate owns the three
 * OpenSSL objects, frees them in its destructor and hands them over on move. The providers are
 * loaded once before any decode, and OpenSSL's error queue is cleared or drained so that messages
 * come only from the current load.
 */
#include "signing/common/pkcs12_loader.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace velmora::signing {

void ensureOpenSslProviders()
{
    // call_once makes concurrent first calls wait for a single load of the providers.
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading any provider explicitly turns off the implicit default one,
        // so both are loaded. A missing legacy module only matters for RC2 files,
        // whose decryption then fails with OpenSSL's own message.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

std::string takeOpenSslErrors()
{
    // Drains the whole queue, oldest entry first, joining the entries with "; ". The result is
    // empty when nothing was queued.
    std::string text;
    unsigned long code;
    while ((code = ERR_get_error()) != 0) {
        char buffer[256];
        // Longer messages are truncated to the buffer, which is always NUL-terminated.
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

SignerCertificate::~SignerCertificate()
{
    EVP_PKEY_free(m_key);
    X509_free(m_certificate);
    sk_X509_pop_free(m_chain, X509_free);
}

// The moved-from object is left with null pointers, so its destructor frees nothing.
SignerCertificate::SignerCertificate(SignerCertificate&& other) noexcept
    : m_failure(other.m_failure), m_message(std::move(other.m_message)),
      m_key(std::exchange(other.m_key, nullptr)),
      m_certificate(std::exchange(other.m_certificate, nullptr)),
      m_chain(std::exchange(other.m_chain, nullptr))
{
}

SignerCertificate& SignerCertificate::operator=(SignerCertificate&& other) noexcept
{
    // The other object frees what this one held.
    std::swap(m_failure, other.m_failure);
    std::swap(m_message, other.m_message);
    std::swap(m_key, other.m_key);
    std::swap(m_certificate, other.m_certificate);
    std::swap(m_chain, other.m_chain);
    return *this;
}

SignerCertificate SignerCertificate::failed(CertificateFailure failure, std::string message)
{
    // A failed result holds no key, certificate or chain; only the failure and the message are
    // set.
    SignerCertificate result;
    result.m_failure = failure;
    result.m_message = std::move(message);
    return result;
}

SignerCertificate SignerCertificate::load(const std::string& path, const std::string& password)
{
    ensureOpenSslProviders();
    // Clearing the queue here means takeOpenSslErrors reports only errors raised by this load.
    ERR_clear_error();

    if (path.empty())
        return failed(CertificateFailure::NotFound, "No certificate file was given");
    struct stat info {};
    // Only ENOENT and ENOTDIR mean NotFound; a permission error or any other stat failure is
    // Unreadable.
    if (::stat(path.c_str(), &info) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return failed(CertificateFailure::NotFound, "Certificate file not found: " + path);
        return failed(CertificateFailure::Unreadable,
                      "Cannot read certificate file " + path + ": " + std::strerror(err));
    }
    // A directory or device at the path is refused before any read.
    if (!S_ISREG(info.st_mode))
        return failed(CertificateFailure::Unreadable, "Certificate path is not a file: " + path);

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failed(CertificateFailure::Unreadable,
                      "Cannot read certificate file " + path + ": " + std::strerror(errno));
    // The whole file is read into memory. An empty file fails to decode and, having no first byte,
    // is reported as UnknownFormat.
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    const unsigned char* cursor = bytes;
    // d2i advances `cursor`, so `bytes` is kept to inspect the first byte when decoding fails.
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, long(content.size()));
    if (!p12) {
        const std::string reason = takeOpenSslErrors();
        // A DER SEQUENCE that does not decode is a damaged container; anything else
        // (PEM text, a bare certificate in text form, an unrelated file) is another format.
        if (!content.empty() && bytes[0] == 0x30)
            return failed(CertificateFailure::Invalid,
                          "Certificate file is not a valid PKCS#12 container: " + path
                              + (reason.empty() ? std::string() : " (" + reason + ")"));
        return failed(CertificateFailure::UnknownFormat,
                      "Unknown certificate format (a PKCS#12 .pfx/.p12 file is expected): " + path);
    }

    // Windows writes containers without a password as protected by an empty one,
    // OpenSSL as having none: with an empty password both readings are tried.
    const char* pass = password.c_str();
    // A container without a MAC skips verification, and the password is then checked only by
    // PKCS12_parse.
    if (PKCS12_mac_present(p12)) {
        if (!PKCS12_verify_mac(p12, pass, -1)) {
            // For example, with an empty password and a MAC computed over no password, the check
            // with "" fails, the check with null succeeds, and null is then passed on to parse.
            if (password.empty() && PKCS12_verify_mac(p12, nullptr, 0)) {
                pass = nullptr;
            } else {
                // This leaves nothing from the failed MAC checks in the queue.
                ERR_clear_error();
                PKCS12_free(p12);
                return failed(CertificateFailure::WrongPassword,
                              "Incorrect password for certificate file " + path);
            }
        }
    }

    SignerCertificate result;
    // The parse allocates straight into result's members, so every later failure return frees them
    // through result's destructor.
    if (!PKCS12_parse(p12, pass, &result.m_key, &result.m_certificate, &result.m_chain)) {
        const std::string reason = takeOpenSslErrors();
        PKCS12_free(p12);
        return failed(CertificateFailure::Invalid,
                      "Cannot decode certificate file " + path
                          + (reason.empty() ? std::string() : " (" + reason + ")"));
    }
    PKCS12_free(p12);

    // This happens, for instance, with a container that holds only certificates.
    if (!result.m_key)
        return failed(CertificateFailure::NoPrivateKey, "No private key found in certificate file " + path);
    if (!result.m_certificate)
        return failed(CertificateFailure::Invalid,
                      "Certificate file " + path + " holds no certificate for its private key");
    // Only a return of 1 means the key matches; 0 and negative errors are both treated as a
    // mismatch.
    if (X509_check_private_key(result.m_certificate, result.m_key) != 1) {
        ERR_clear_error();
        return failed(CertificateFailure::Invalid,
                      "The private key in " + path + " does not belong to its certificate");
    }
    return result;
}

} // namespace velmora::signing
