/*
 * Signs an XML file from end to end: one-time library setup, input checks, a libxml2 parse,
 * loading the PKCS#12 certificate, building an enveloped xmlsec template with three references
 * (the whole document, KeyInfo and SignedProperties), signing with RSA-SHA1 and writing the
 * serialised result atomically. signXmlFile is the entry point; it returns a failure text or
 * nothing. xmlsec messages accumulate per thread in t_xmlsecErrors through a callback that is
 * registered once. signXmlFile clears them at the start of each call, and withDetail appends them
 * to a step's own message. The new signature's Ids take a number not yet used in the document, and
 * they must be registered with libxml2 before signing so that the "#..." references resolve.
 */
#include "signing/xades/xades_signer.h"

#include "signing/common/atomic_file.h"
#include "signing/common/pkcs12_loader.h"
#include "signing/xades/xades_properties.h"

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/errors.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace velmora::signing {

namespace {

const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// xmlsec reports through one process-wide callback; each call collects the
// messages of its own thread.
thread_local std::string t_xmlsecErrors;

// Composes one message from xmlsec's text for the reason code, then the message, then the subject
// or the function in parentheses; several messages from one call are joined with "; ".
void collectXmlSecError(const char* /*file*/, int /*line*/, const char* func, const char* errorObject,
                        const char* errorSubject, int reason, const char* message)
{
    std::string text;
    // The reason table ends with a null message; an unknown reason leaves the text empty, so the
    // message stands alone.
    for (int i = 0; xmlSecErrorsGetMsg(static_cast<xmlSecSize>(i)) != nullptr; ++i) {
        if (xmlSecErrorsGetCode(static_cast<xmlSecSize>(i)) == reason) {
            text = xmlSecErrorsGetMsg(static_cast<xmlSecSize>(i));
            break;
        }
    }
    if (message && *message)
        text += text.empty() ? std::string(message) : std::string(": ") + message;
    // A subject of "unknown" says nothing, so the function name is shown in its place.
    if (errorSubject && *errorSubject && std::strcmp(errorSubject, "unknown") != 0)
        text += std::string(" (") + errorSubject + ")";
    else if (func)
        text += std::string(" (") + func + ")";
    (void)errorObject;
    if (!t_xmlsecErrors.empty())
        t_xmlsecErrors += "; ";
    t_xmlsecErrors += text;
}

bool initialize(std::string& error)
{
    // call_once runs the setup once per process even when threads call it concurrently; a failed
    // setup is not retried, so every later call gets the same message.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        xmlInitParser();
        ensureOpenSslProviders();
        if (xmlSecInit() < 0)
            return;
        // The callback is registered immediately after xmlSecInit, so failures in the later
        // initialisation steps are collected as well.
        xmlSecErrorsSetCallback(collectXmlSecError);
        if (xmlSecCheckVersion() != 1)
            return;
        if (xmlSecOpenSSLAppInit(nullptr) < 0 || xmlSecOpenSSLInit() < 0)
            return;
        ready = true;
    });
    if (!ready)
        error = "The XML security library could not be initialised";
    return ready;
}

// These deleters let unique_ptr free libxml2 and xmlsec objects on every early return.
struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct DsigCtxFree {
    void operator()(xmlSecDSigCtxPtr ctx) const { xmlSecDSigCtxDestroy(ctx); }
};
struct KeyFree {
    void operator()(xmlSecKeyPtr key) const { xmlSecKeyDestroy(key); }
};
struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
};

// The file is checked before parsing so that a missing file or a directory gets its own message
// rather than a parser error; ENOTDIR, meaning a path component is not a directory, is reported as
// not found.
std::optional<std::string> checkInputFile(const std::string& path)
{
    if (path.empty())
        return std::string("No input file was given");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "Input file not found: " + path;
        return "Cannot read input file " + path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode))
        return "Input path is not a file: " + path;
    return std::nullopt;
}

std::string parseErrorText(const std::string& path)
{
    // xmlGetLastError holds the thread's last libxml2 error; signXmlFile resets it before parsing,
    // so this is the parse's error even though NOERROR kept it off stderr.
    const xmlError* err = xmlGetLastError();
    std::string text = "Input file is not well-formed XML: " + path;
    if (err && err->message) {
        std::string message = err->message;
        // Trailing newlines and spaces are trimmed so the message fits inside the parentheses.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        text += " (line " + std::to_string(err->line) + ": " + message + ")";
    }
    return text;
}

// Walks the siblings and recurses into children, collecting the values of attributes spelled "Id",
// "ID" or "id"; the recursion depth follows the document's nesting depth.
void collectIds(xmlNodePtr node, std::set<std::string>& ids)
{
    for (xmlNodePtr cur = node; cur; cur = cur->next) {
        if (cur->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr attr = cur->properties; attr; attr = attr->next) {
            const char* name = reinterpret_cast<const char*>(attr->name);
            if (std::strcmp(name, "Id") == 0 || std::strcmp(name, "ID") == 0 || std::strcmp(name, "id") == 0) {
                // With inLine set to 1, the attribute's value is returned with entities
                // substituted, as a newly allocated string that XmlFree releases.
                std::unique_ptr<xmlChar, XmlFree> value(xmlNodeListGetString(cur->doc, attr->children, 1));
                if (value)
                    ids.insert(reinterpret_cast<const char*>(value.get()));
            }
        }
        collectIds(cur->children, ids);
    }
}

// The first signature of a document uses "Ref1" and "Certificate1". A document
// that is signed again already holds those Ids, and an XML document may not
// hold an Id twice (a verifier could not tell which KeyInfo "#Certificate1"
// means), so a later signature takes the next free number.
struct SignatureIds {
    XadesIds xades;
    // Id of ds:KeyInfo, referenced as "#CertificateN".
    std::string keyInfo;
    std::string signatureValue;
    std::string object;
    // Id of the ds:Reference whose URI points at SignedProperties.
    std::string signedPropertiesReference;
};

// Tries n = 1, 2, … and returns the first n for which none of the seven Ids is already used; a
// document that already holds "Signature1" gets suffix 2 for all seven. The loop ends because the
// document holds finitely many Ids.
SignatureIds freeSignatureIds(xmlDocPtr doc)
{
    std::set<std::string> used;
    collectIds(xmlDocGetRootElement(doc), used);
    for (int n = 1;; ++n) {
        const std::string suffix = std::to_string(n);
        SignatureIds ids;
        ids.xades.signature = "Signature" + suffix;
        ids.xades.signedProperties = "Signature" + suffix + "-SignedProperties";
        ids.xades.documentReference = "Ref" + suffix;
        ids.keyInfo = "Certificate" + suffix;
        ids.signatureValue = "Signature" + suffix + "-SignatureValue";
        ids.object = "Signature" + suffix + "-Object";
        ids.signedPropertiesReference = "Signature" + suffix + "-SignedPropertiesRef";
        const bool taken = used.count(ids.xades.signature) || used.count(ids.xades.signedProperties)
            || used.count(ids.xades.documentReference) || used.count(ids.keyInfo)
            || used.count(ids.signatureValue) || used.count(ids.object)
            || used.count(ids.signedPropertiesReference);
        if (!taken)
            return ids;
    }
}

// Registers the Id attribute of `node` so that "#id" references resolve to it.
bool registerId(xmlNodePtr node)
{
    // Only the "Id" spelling is looked up, which is the spelling the template and
    // addQualifyingProperties write.
    xmlAttrPtr attr = xmlHasProp(node, x("Id"));
    if (!attr)
        return false;
    std::unique_ptr<xmlChar, XmlFree> value(xmlNodeListGetString(node->doc, attr->children, 1));
    // xmlAddID returns null when the value is already registered in the document, so a duplicate
    // Id makes this return false.
    return value && xmlAddID(nullptr, node->doc, value.get(), attr) != nullptr;
}

// The signing key with the signer's certificate, so KeyInfo can carry both the
// certificate and the public key value.
std::unique_ptr<xmlSecKey, KeyFree> makeSigningKey(const SignerCertificate& certificate, std::string& error)
{
    std::unique_ptr<xmlSecKey, KeyFree> key(xmlSecKeyCreate());
    if (!key) {
        error = "Cannot create the signing key";
        return nullptr;
    }
    // xmlSecOpenSSLEvpKeyAdopt takes over one reference, and the certificate object keeps its own;
    // the extra reference is dropped again if the adoption fails.
    EVP_PKEY_up_ref(certificate.key());
    xmlSecKeyDataPtr value = xmlSecOpenSSLEvpKeyAdopt(certificate.key());
    if (!value) {
        EVP_PKEY_free(certificate.key());
        error = "The certificate's private key cannot be used for an XML signature";
        return nullptr;
    }
    if (xmlSecKeySetValue(key.get(), value) < 0) {
        // Once adopted, the EVP key belongs to the key data, so destroying the data here also
        // releases that reference.
        xmlSecKeyDataDestroy(value);
        error = "The certificate's private key cannot be used for an XML signature";
        return nullptr;
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    if (!x509) {
        error = "Cannot attach the certificate to the signing key";
        return nullptr;
    }
    // The key certificate identifies the key; the list is what X509Data writes.
    X509_up_ref(certificate.certificate());
    // One reference for each of the two adopt calls below, since each call takes over one.
    X509_up_ref(certificate.certificate());
    if (xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, certificate.certificate()) < 0
        || xmlSecOpenSSLKeyDataX509AdoptCert(x509, certificate.certificate()) < 0
        || xmlSecKeyAdoptData(key.get(), x509) < 0) {
        xmlSecKeyDataDestroy(x509);
        error = "Cannot attach the certificate to the signing key";
        return nullptr;
    }
    return key;
}

std::string withDetail(const std::string& text)
{
    // xmlsec detail is appended only when this call collected some.
    if (t_xmlsecErrors.empty())
        return text;
    return text + ": " + t_xmlsecErrors;
}

} // namespace

std::optional<std::string> signXmlFile(const std::string& certificateFile, const std::string& password,
                                       const std::string& inputFile, const std::string& outputFile)
{
    std::string error;
    if (!initialize(error))
        return error;
    // Both error channels are cleared, so every message reported comes from this call.
    t_xmlsecErrors.clear();
    xmlResetLastError();

    // 1. The document. No network access and no entity expansion from outside:
    //    an invoice is a self-contained document.
    if (auto failure = checkInputFile(inputFile))
        return failure;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadFile(inputFile.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return parseErrorText(inputFile);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root)
        return "Input file has no root element: " + inputFile;

    // 2. The certificate and its private key.
    const SignerCertificate certificate = SignerCertificate::load(certificateFile, password);
    if (!certificate.ok())
        return certificate.message();
    // Only RSA keys are accepted, because the template below names the RSA-SHA1 signature method.
    if (EVP_PKEY_get_base_id(certificate.key()) != EVP_PKEY_RSA)
        return "The certificate's key is not an RSA key; the invoice signature needs RSA: " + certificateFile;

    // 3-8. The signature template, enveloped as the last child of the root.
    const SignatureIds ids = freeSignatureIds(doc.get());
    // SignedInfo is canonicalised with inclusive C14N and signed with RSA-SHA1; the signature gets
    // the chosen Id and the "ds" prefix.
    xmlNodePtr signature = xmlSecTmplSignatureCreateNsPref(doc.get(), xmlSecTransformInclC14NId,
                                                           xmlSecTransformRsaSha1Id,
                                                           x(ids.xades.signature.c_str()), x("ds"));
    if (!signature)
        return withDetail("Cannot create the signature");
    // As the root's last child, the signature follows all the invoice content; the enveloped
    // transform below removes it again from the document digest.
    xmlAddChild(root, signature);

    xmlNodePtr documentRef = xmlSecTmplSignatureAddReference(
        signature, xmlSecTransformSha1Id, x(ids.xades.documentReference.c_str()), x(""), nullptr);
    if (!documentRef || !xmlSecTmplReferenceAddTransform(documentRef, xmlSecTransformEnvelopedId))
        return withDetail("Cannot create the document reference");
    const std::string keyInfoUri = "#" + ids.keyInfo;
    if (!xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr, x(keyInfoUri.c_str()), nullptr))
        return withDetail("Cannot create the certificate reference");
    const std::string propertiesUri = "#" + ids.xades.signedProperties;
    // The Type URI marks this reference as the one over XAdES SignedProperties.
    if (!xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id,
                                         x(ids.signedPropertiesReference.c_str()), x(propertiesUri.c_str()),
                                         x(kSignedPropertiesType)))
        return withDetail("Cannot create the signed properties reference");

    // SignatureValue gets its own Id when xmlsec's template contains the element.
    if (xmlNodePtr value = xmlSecFindChild(signature, xmlSecNodeSignatureValue, xmlSecDSigNs))
        xmlNewProp(value, x("Id"), x(ids.signatureValue.c_str()));

    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, x(ids.keyInfo.c_str()));
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // X509Data holds an empty X509Certificate and KeyInfo an empty KeyValue; xmlsec fills both
    // from the signing key while signing.
    if (!x509Data || !xmlSecTmplX509DataAddCertificate(x509Data) || !xmlSecTmplKeyInfoAddKeyValue(keyInfo))
        return withDetail("Cannot create the key information");

    xmlNodePtr object = xmlSecTmplSignatureAddObject(signature, x(ids.object.c_str()), nullptr, nullptr);
    if (!object)
        return withDetail("Cannot create the signature object");
    // Reusing the ds namespace already declared on the signature lets the properties' ds elements
    // share its prefix instead of declaring the namespace again.
    xmlNsPtr dsNs = xmlSearchNsByHref(doc.get(), signature, xmlSecDSigNs);
    xmlNodePtr signedProperties =
        addQualifyingProperties(object, dsNs, ids.xades, certificate.certificate(), currentUtcTime(), error);
    if (!signedProperties)
        return error;

    // "#..." URIs resolve through libxml2's ID table, and nodes that were only created get no
    // entry in it; the document reference uses the empty URI, so it needs no entry.
    if (!registerId(keyInfo) || !registerId(signedProperties))
        return "Cannot register the signature's Ids in the document";

    // 9. Digests and signature. KeyInfo is written before the references are
    //    digested, so "#Certificate1" covers it in its final form.
    std::unique_ptr<xmlSecKey, KeyFree> key = makeSigningKey(certificate, error);
    if (!key)
        return withDetail(error);
    std::unique_ptr<xmlSecDSigCtx, DsigCtxFree> dsig(xmlSecDSigCtxCreate(nullptr));
    if (!dsig)
        return withDetail("Cannot create the signature context");
    // From here the context owns the key, and xmlSecDSigCtxDestroy frees it along with the
    // context.
    dsig->signKey = key.release();
    // Only the document itself is ever referenced; never fetch anything.
    dsig->enabledReferenceUris = xmlSecTransformUriType(xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);
    // Computes the three reference digests and then the RSA signature over SignedInfo, filling the
    // DigestValue, SignatureValue, certificate and key value nodes.
    if (xmlSecDSigCtxSign(dsig.get(), signature) < 0)
        return withDetail("The document could not be signed");

    // 10. Saved unformatted: re-indenting would change the signed content.
    xmlChar* buffer = nullptr;
    int size = 0;
    // Keeps the encoding the input declared, and falls back to UTF-8 when none is declared.
    const char* encoding = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
    xmlDocDumpMemoryEnc(doc.get(), &buffer, &size, encoding);
    if (!buffer)
        return "Cannot serialise the signed document";
    const std::string data(reinterpret_cast<const char*>(buffer), size_t(size));
    xmlFree(buffer);
    // The writer's own reason is joined to the path; the output file is left untouched on failure.
    if (!writeFileAtomically(outputFile, data, error))
        return "Could not write output file " + outputFile + ": " + error;
    return std::nullopt;
}

} // namespace velmora::signing
