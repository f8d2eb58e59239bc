#pragma once
// Public interface of libqPDF: applies a digital signature (an incremental update
// with a detached CMS signature, SHA-256) to a PDF file with the private key of a
// PKCS#12 certificate file, recording reason, location and contact information.
//
// Every string is a NUL-terminated UTF-16 string. Nothing is thrown across this
// boundary and the library never opens a window: the outcome of the last call is
// read with QSignFileLastResult() / QSignFileLastReport() and shown by the caller.

#include <stdint.h>

#if defined(QPDF_BUILDING)
#define QPDF_EXPORT __attribute__((visibility("default")))
#else
#define QPDF_EXPORT
#endif

#define QPDF_VERSION "1.0.0"

#ifdef __cplusplus
extern "C" {
#endif

// Signs `inputFile` into `outputFile` (which may be the same file: the output is
// written beside it and renamed over it). An existing unsigned signature field
// named `fieldName` is used; when there is none, a new invisible field of that
// name is added (an empty name picks a free one). Always returns 0.
QPDF_EXPORT int32_t QSignFile(const char16_t* certificateFile, const char16_t* password,
                              const char16_t* inputFile, const char16_t* outputFile,
                              const char16_t* fieldName, const char16_t* reason,
                              const char16_t* location, const char16_t* contactInfo);

// The result code of the last QSignFile call on the calling thread:
//  1 The file was signed successfully      7 Incorrect certificate password
//  2 Input PDF not found                   8 Unknown certificate format
//  3 Input PDF cannot be read              9 No private key found in certificate file
//  4 Input PDF password incorrect         10 Could not write output file
//  5 Certificate file not found           11 Could not apply signature
//  6 Certificate file is invalid          12 Signature fieldname not found
// 0 before any call.
QPDF_EXPORT int32_t QSignFileLastResult(void);

// The report of the last call on the calling thread, for the user:
// SignFile result = <code> "<text>". Valid until the next call on the same thread.
QPDF_EXPORT const char16_t* QSignFileLastReport(void);

// The underlying reason of the last call's failure (OpenSSL's or PoDoFo's words,
// a file system error), for logs and support; empty after a success.
QPDF_EXPORT const char16_t* QSignFileLastDetail(void);

// The library's version, "major.minor.patch".
QPDF_EXPORT const char* QPDFVersion(void);

typedef int32_t (*QSignFileFunction)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef int32_t (*QSignFileLastResultFunction)(void);
typedef const char16_t* (*QSignFileLastReportFunction)(void);
typedef const char16_t* (*QSignFileLastDetailFunction)(void);

#ifdef __cplusplus
}
#endif
