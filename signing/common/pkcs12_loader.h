#pragma once
// Reads the signer's certificate and private key from a PKCS#12 container.
// Both signing libraries use it, so a certificate that signs an invoice XML also
// signs its PDF and fails in both with the same reason.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace velmora::signing {

enum class CertificateFailure {
    None,
    NotFound,       // no file at the path (or an empty path)
    Unreadable,     // the file exists but cannot be read (a folder, no permission)
    UnknownFormat,  // the content is not a PKCS#12 container at all
    Invalid,        // a PKCS#12 container that is damaged or cannot be decoded
    WrongPassword,  // the container's integrity check fails with this password
    NoPrivateKey,   // the container holds no private key
};

class SignerCertificate {
public:
    SignerCertificate() = default;
    ~SignerCertificate();
    SignerCertificate(const SignerCertificate&) = delete;
    SignerCertificate& operator=(const SignerCertificate&) = delete;
    SignerCertificate(SignerCertificate&& other) noexcept;
    SignerCertificate& operator=(SignerCertificate&& other) noexcept;

    bool ok() const { return m_failure == CertificateFailure::None; }
    CertificateFailure failure() const { return m_failure; }
    // English text for the user, naming the file and, where there is one, OpenSSL's reason.
    const std::string& message() const { return m_message; }

    EVP_PKEY* key() const { return m_key; }
    X509* certificate() const { return m_certificate; }
    // The other certificates of the container (issuers), possibly null.
    STACK_OF(X509)* chain() const { return m_chain; }

    static SignerCertificate load(const std::string& path, const std::string& password);

private:
    static SignerCertificate failed(CertificateFailure failure, std::string message);

    CertificateFailure m_failure = CertificateFailure::None;
    std::string m_message;
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
    STACK_OF(X509)* m_chain = nullptr;
};

// Loads OpenSSL's default and legacy providers once per process. The legacy one
// decrypts the RC2-40 containers that Windows' certificate export still writes.
void ensureOpenSslProviders();

// The queued OpenSSL error texts, oldest first, joined by "; "; clears the queue.
std::string takeOpenSslErrors();

} // namespace velmora::signing
