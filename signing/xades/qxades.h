#pragma once
// Public interface of libqXades: signs an electronic invoice XML file with an
// enveloped XAdES-EPES signature (XAdES 1.3.2, Facturae 3.1 signature policy)
// made with the private key of a PKCS#12 certificate file.
//
// Every string is a NUL-terminated UTF-16 string. Nothing is thrown across this
// boundary; a failure is a non-zero result whose text QSignXMLLastError() gives.

#include <stdint.h>

#if defined(QXADES_BUILDING)
#define QXADES_EXPORT __attribute__((visibility("default")))
#else
#define QXADES_EXPORT
#endif

#define QXADES_VERSION "1.0.0"

// Results of QSignXML.
#define QXADES_OK 0
#define QXADES_FAILED 1

#ifdef __cplusplus
extern "C" {
#endif

// Signs `inputFile` and writes the signed document to `outputFile`. The output is
// written only when signing succeeds, and atomically (a sibling temporary file
// renamed over it), so input and output may name the same file.
QXADES_EXPORT int32_t QSignXML(const char16_t* certificateFile, const char16_t* password,
                               const char16_t* inputFile, const char16_t* outputFile);

// The reason of the last failed QSignXML call on the calling thread (English, as
// the XML-security and crypto layers word it), or an empty string after a success.
// The pointer stays valid until the next QSignXML call on the same thread.
QXADES_EXPORT const char16_t* QSignXMLLastError(void);

// The library's version, "major.minor.patch".
QXADES_EXPORT const char* QXadesVersion(void);

typedef int32_t (*QSignXMLFunction)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef const char16_t* (*QSignXMLLastErrorFunction)(void);

#ifdef __cplusplus
}
#endif
