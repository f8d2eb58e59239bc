/*
 * Builds the XAdES qualifying properties of a signature inside a ds:Object with libxml2, taking
 * the signing certificate's SHA-1 digest, issuer name and decimal serial number from OpenSSL and
 * adding the policy identifier, the claimed role and the data-object format. The helpers in the
 * anonymous namespace wrap libxml2 child creation and OpenSSL encoding. addQualifyingProperties
 * reads the certificate data that can fail before it touches the tree, so a failure leaves the
 * object unchanged. The SignedProperties element it returns is the one the signer registers and
 * references. currentUtcTime supplies the SigningTime text.
 */
#include "signing/xades/xades_properties.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <ctime>
#include <vector>

namespace velmora::signing {

namespace {

// libxml2 takes xmlChar text as UTF-8 bytes; the cast only changes the pointer type, not the
// bytes.
const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// xmlNewTextChild escapes its content, so names with "&" or "<" survive.
xmlNodePtr addText(xmlNodePtr parent, xmlNsPtr ns, const char* name, const std::string& text)
{
    return xmlNewTextChild(parent, ns, x(name), x(text.c_str()));
}

xmlNodePtr addElement(xmlNodePtr parent, xmlNsPtr ns, const char* name)
{
    // A null content gives an empty element that later calls fill with children.
    return xmlNewChild(parent, ns, x(name), nullptr);
}

void addDigest(xmlNodePtr parent, xmlNsPtr dsNs, const std::string& base64Value)
{
    xmlNodePtr method = addElement(parent, dsNs, "DigestMethod");
    // Both digests written through this helper, the certificate's and the policy's, are declared
    // SHA-1, matching certificateSha1 and the SHA-1 policy hash constant.
    xmlNewProp(method, x("Algorithm"), x("http://www.w3.org/2000/09/xmldsig#sha1"));
    addText(parent, dsNs, "DigestValue", base64Value);
}

std::string base64(const unsigned char* data, size_t size)
{
    // Every 3 input bytes become 4 characters, rounded up, plus one byte for the NUL that
    // EVP_EncodeBlock writes; a 20-byte SHA-1 gives 4 * 7 + 1 = 29 bytes and a 28-character
    // result.
    std::vector<unsigned char> out(4 * ((size + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), data, int(size));
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(n));
}

bool certificateSha1(X509* certificate, std::string& digest)
{
    unsigned char* der = nullptr;
    // With a null `der`, i2d_X509 allocates the DER buffer itself; it is freed below whether or
    // not the digest succeeds.
    const int length = i2d_X509(certificate, &der);
    if (length <= 0)
        return false;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    const bool ok = EVP_Digest(der, size_t(length), md, &mdLength, EVP_sha1(), nullptr) == 1;
    OPENSSL_free(der);
    if (ok)
        digest = base64(md, mdLength);
    return ok;
}

// RFC 2253 form with non-ASCII characters kept as UTF-8 rather than escaped.
std::string issuerName(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, X509_get_issuer_name(certificate), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The memory BIO's data is not NUL-terminated, so the returned length bounds the copy; a zero
    // or negative length yields an empty name.
    std::string name(data, size_t(length > 0 ? length : 0));
    BIO_free(bio);
    return name;
}

std::string serialNumber(X509* certificate)
{
    // Going through a bignum lets the serial print in decimal at any length; an empty result is
    // treated as a failure by the caller.
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
    if (!bn)
        return {};
    char* text = BN_bn2dec(bn);
    std::string serial = text ? text : "";
    OPENSSL_free(text);
    BN_free(bn);
    return serial;
}

} // namespace

std::string currentUtcTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[32];
    // The trailing Z is correct only because the broken-down time comes from gmtime_r.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

xmlNodePtr addQualifyingProperties(xmlNodePtr object, xmlNsPtr dsNs, const XadesIds& ids, X509* certificate,
                                   const std::string& signingTime, std::string& error)
{
    std::string certDigest;
    if (!certificateSha1(certificate, certDigest)) {
        error = "Cannot encode the signer's certificate";
        return nullptr;
    }
    const std::string serial = serialNumber(certificate);
    if (serial.empty()) {
        error = "Cannot read the serial number of the signer's certificate";
        return nullptr;
    }

    // The element is created without a namespace, and the etsi namespace is then declared on it,
    // so all the etsi children below inherit that single declaration.
    xmlNodePtr qualifying = xmlNewDocNode(object->doc, nullptr, x("QualifyingProperties"), nullptr);
    xmlAddChild(object, qualifying);
    xmlNsPtr etsi = xmlNewNs(qualifying, x(kXadesNamespace), x(kXadesPrefix));
    xmlSetNs(qualifying, etsi);
    // Target points back at the ds:Signature Id, e.g. "#Signature1".
    xmlNewProp(qualifying, x("Target"), x(("#" + ids.signature).c_str()));

    xmlNodePtr signedProperties = addElement(qualifying, etsi, "SignedProperties");
    xmlNewProp(signedProperties, x("Id"), x(ids.signedProperties.c_str()));

    xmlNodePtr signatureProperties = addElement(signedProperties, etsi, "SignedSignatureProperties");
    addText(signatureProperties, etsi, "SigningTime", signingTime);

    xmlNodePtr cert = addElement(addElement(signatureProperties, etsi, "SigningCertificate"), etsi, "Cert");
    addDigest(addElement(cert, etsi, "CertDigest"), dsNs, certDigest);
    xmlNodePtr issuerSerial = addElement(cert, etsi, "IssuerSerial");
    // IssuerSerial's children belong to the XML-DSig namespace passed in as dsNs, while their
    // wrappers belong to etsi.
    addText(issuerSerial, dsNs, "X509IssuerName", issuerName(certificate));
    addText(issuerSerial, dsNs, "X509SerialNumber", serial);

    xmlNodePtr policyId = addElement(addElement(signatureProperties, etsi, "SignaturePolicyIdentifier"), etsi,
                                     "SignaturePolicyId");
    xmlNodePtr sigPolicyId = addElement(policyId, etsi, "SigPolicyId");
    addText(sigPolicyId, etsi, "Identifier", kFacturaePolicyIdentifier);
    addText(sigPolicyId, etsi, "Description", kFacturaePolicyDescription);
    addDigest(addElement(policyId, etsi, "SigPolicyHash"), dsNs, kFacturaePolicyHash);

    xmlNodePtr roles = addElement(addElement(signatureProperties, etsi, "SignerRole"), etsi, "ClaimedRoles");
    addText(roles, etsi, "ClaimedRole", "emisor");

    xmlNodePtr format = addElement(addElement(signedProperties, etsi, "SignedDataObjectProperties"), etsi,
                                   "DataObjectFormat");
    // ObjectReference names the Id of the reference over the invoice, e.g. "#Ref1", tying this
    // format description to that reference.
    xmlNewProp(format, x("ObjectReference"), x(("#" + ids.documentReference).c_str()));
    addText(format, etsi, "Description", "Factura electrónica");
    addText(format, etsi, "MimeType", "text/xml");

    return signedProperties;
}

} // namespace velmora::signing
