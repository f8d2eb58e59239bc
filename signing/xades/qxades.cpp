// The C boundary of libqXades: UTF-16 in, a result code and a thread-local error
// text out, and no exception ever leaves.

#include "signing/xades/qxades.h"

#include "signing/common/utf16.h"
#include "signing/xades/xades_signer.h"

#include <exception>
#include <string>

namespace {

// Per-thread failure text read through QSignXMLLastError; the pointer it returns stays valid until
// the next QSignXML call on the same thread.
thread_local std::u16string t_lastError;

} // namespace

extern "C" QXADES_EXPORT int32_t QSignXML(const char16_t* certificateFile, const char16_t* password,
                                          const char16_t* inputFile, const char16_t* outputFile)
{
    using namespace velmora::signing;
    try {
        // Cleared first so a success leaves an empty error text.
        t_lastError.clear();
        // signXmlFile returns no value on success and the failure text otherwise.
        const auto failure = signXmlFile(utf8FromUtf16(certificateFile), utf8FromUtf16(password),
                                         utf8FromUtf16(inputFile), utf8FromUtf16(outputFile));
        if (!failure)
            return QXADES_OK;
        t_lastError = utf16FromUtf8(*failure);
    } catch (const std::exception& e) {
        t_lastError = utf16FromUtf8(std::string("Unexpected error while signing: ") + e.what());
    } catch (...) {
        // A non-standard exception gives a fixed text, since there is no message to read.
        t_lastError = u"Unexpected error while signing";
    }
    return QXADES_FAILED;
}

extern "C" QXADES_EXPORT const char16_t* QSignXMLLastError(void)
{
    return t_lastError.c_str();
}

extern "C" QXADES_EXPORT const char* QXadesVersion(void)
{
    return QXADES_VERSION;
}
