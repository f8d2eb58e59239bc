#pragma once
// The detached CMS (PKCS#7) SignedData a PDF signature dictionary carries in
// /Contents for the adbe.pkcs7.detached sub-filter.

#include "signing/common/pkcs12_loader.h"

#include <optional>
#include <string>

namespace velmora::signing {

// DER of a SignedData over `content` (not embedded), SHA-256, signed attributes
// with the message digest and signing time, the signer's certificate and the
// other certificates of its container. Nothing, with `error` set, on failure.
std::optional<std::string> detachedCmsSignature(const SignerCertificate& signer, const std::string& content,
                                                std::string& error);

} // namespace velmora::signing
