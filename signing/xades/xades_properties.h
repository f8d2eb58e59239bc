#pragma once
// The XAdES-EPES qualifying properties of an invoice signature under the
// Facturae 3.1 policy.

#include <libxml/tree.h>
#include <openssl/x509.h>

#include <string>

namespace velmora::signing {

struct XadesIds {
    std::string signature;        // Id of ds:Signature, the properties' Target
    std::string signedProperties; // Id of etsi:SignedProperties
    std::string documentReference; // Id of the reference over the invoice ("Ref1")
};

inline constexpr const char* kXadesNamespace = "http://uri.etsi.org/01903/v1.3.2#";
inline constexpr const char* kXadesPrefix = "etsi";
inline constexpr const char* kSignedPropertiesType = "http://uri.etsi.org/01903#SignedProperties";
inline constexpr const char* kFacturaePolicyIdentifier =
    "http://www.facturae.es/politica_de_firma_formato_facturae/politica_de_firma_formato_facturae_v3_1.pdf";
inline constexpr const char* kFacturaePolicyDescription = "Política de Firma FacturaE v3.1";
// SHA-1 of the policy document, Base64.
inline constexpr const char* kFacturaePolicyHash = "Ohixl6upD6av8N7pEvDABhEL6hM=";

// Appends etsi:QualifyingProperties to `object` (a ds:Object). `dsNs` is the
// XML-DSig namespace already declared on the signature. Returns the
// etsi:SignedProperties element, or null with `error` set.
xmlNodePtr addQualifyingProperties(xmlNodePtr object, xmlNsPtr dsNs, const XadesIds& ids, X509* certificate,
                                   const std::string& signingTime, std::string& error);

// Now in UTC as xsd:dateTime, "2024-05-31T09:15:00Z".
std::string currentUtcTime();

} // namespace velmora::signing
