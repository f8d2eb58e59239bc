/*
 * Builds a detached CMS SignedData over a byte string in steps: an empty partial structure, one
 * SHA-256 signer, the container's other certificates, then the content is streamed in and the
 * result DER-encoded. Every failure returns nothing, with a message carrying OpenSSL's queued
 * reasons.
 */
#include "signing/pdf/cms_signature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>

#include <memory>

namespace velmora::signing {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};

std::string failure(const char* what)
{
    const std::string reason = takeOpenSslErrors();
    // Reading the queue also clears it, so its reasons never carry over into a later message.
    return reason.empty() ? std::string(what) : std::string(what) + " (" + reason + ")";
}

} // namespace

std::optional<std::string> detachedCmsSignature(const SignerCertificate& signer, const std::string& content,
                                                std::string& error)
{
    // CMS_PARTIAL defers the signing so the signer can be added before CMS_final; CMS_BINARY keeps
    // the bytes unchanged instead of translating line endings.
    constexpr unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
    if (!cms) {
        error = failure("Cannot create the CMS signature");
        return std::nullopt;
    }
    if (!CMS_add1_signer(cms.get(), signer.certificate(), signer.key(), EVP_sha256(), flags)) {
        error = failure("The certificate's key cannot sign");
        return std::nullopt;
    }
    if (STACK_OF(X509)* chain = signer.chain()) {
        for (int i = 0; i < sk_X509_num(chain); ++i)
            CMS_add1_cert(cms.get(), sk_X509_value(chain, i));
    }
    std::unique_ptr<BIO, BioFree> data(BIO_new_mem_buf(content.data(), int(content.size())));
    if (!data || !CMS_final(cms.get(), data.get(), nullptr, flags)) {
        error = failure("Cannot compute the CMS signature");
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0) {
        error = failure("Cannot encode the CMS signature");
        return std::nullopt;
    }
    // The DER is copied out so OpenSSL's buffer can be freed right after.
    std::string result(reinterpret_cast<const char*>(der), size_t(length));
    OPENSSL_free(der);
    return result;
}

} // namespace velmora::signing
