// The C boundary of libqPDF: UTF-16 in, the result and its report kept per thread
// for the caller to show. No exception leaves and no window is opened here.

#include "signing/pdf/qpdf.h"

#include "signing/common/utf16.h"
#include "signing/pdf/pdf_signer.h"
#include "signing/pdf/sign_result.h"

#include <exception>
#include <string>

namespace {

// Per-thread state read by the three getters; 0 and empty strings until the first QSignFile call
// on the thread.
thread_local int32_t t_lastResult = 0;
thread_local std::u16string t_lastReport;
thread_local std::u16string t_lastDetail;

} // namespace

extern "C" QPDF_EXPORT int32_t QSignFile(const char16_t* certificateFile, const char16_t* password,
                                         const char16_t* inputFile, const char16_t* outputFile,
                                         const char16_t* fieldName, const char16_t* reason,
                                         const char16_t* location, const char16_t* contactInfo)
{
    using namespace velmora::signing;
    // The fallback code if an exception escapes before the signer returns; a non-standard
    // exception leaves the detail empty.
    int code = SignatureNotApplied;
    std::string detail;
    try {
        PdfSignRequest request;
        request.certificateFile = utf8FromUtf16(certificateFile);
        request.password = utf8FromUtf16(password);
        request.inputFile = utf8FromUtf16(inputFile);
        request.outputFile = utf8FromUtf16(outputFile);
        request.fieldName = utf8FromUtf16(fieldName);
        request.reason = utf8FromUtf16(reason);
        request.location = utf8FromUtf16(location);
        request.contactInfo = utf8FromUtf16(contactInfo);
        PdfSignOutcome outcome = signPdfFile(request);
        code = outcome.code;
        detail = std::move(outcome.detail);
    } catch (const std::exception& e) {
        code = SignatureNotApplied;
        detail = e.what();
    } catch (...) {
        code = SignatureNotApplied;
    }
    // The result is stored before the texts, so it stands even when converting them fails.
    t_lastResult = code;
    // A second try block: failing to build the report or the detail clears both instead of letting
    // an exception leave the C function.
    try {
        t_lastReport = utf16FromUtf8(signResultReport(code));
        t_lastDetail = utf16FromUtf8(detail);
    } catch (...) {
        t_lastReport.clear();
        t_lastDetail.clear();
    }
    // The outcome goes only through the thread-local state, never the return value.
    return 0;
}

extern "C" QPDF_EXPORT int32_t QSignFileLastResult(void)
{
    return t_lastResult;
}

extern "C" QPDF_EXPORT const char16_t* QSignFileLastReport(void)
{
    // The pointer belongs to the thread's own string and stays valid until the next QSignFile call
    // on that thread.
    return t_lastReport.c_str();
}

extern "C" QPDF_EXPORT const char16_t* QSignFileLastDetail(void)
{
    return t_lastDetail.c_str();
}

extern "C" QPDF_EXPORT const char* QPDFVersion(void)
{
    return QPDF_VERSION;
}
