/*
 * Signs a PDF as an incremental update: the file is read and loaded, the certificate loaded, a
 * signature field found or created, and the update written to memory with placeholders for
 * /ByteRange and /Contents. embedSignature then replaces both in place with values of the same
 * length, so no offset moves, and only then are the bytes written to the output file. Every
 * failure, including PoDoFo exceptions, becomes a SignResult code with a detail text. The
 * placeholder sizes are fixed before writing, because the written update cannot grow afterwards.
 */
#include "signing/pdf/pdf_signer.h"

#include "signing/common/atomic_file.h"
#include "signing/common/pkcs12_loader.h"
#include "signing/pdf/cms_signature.h"
#include "signing/pdf/sign_result.h"

#include <podofo/podofo.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include <sys/stat.h>

using namespace PoDoFo;

namespace velmora::signing {

namespace {

PdfSignOutcome outcome(int code, std::string detail = {})
{
    return PdfSignOutcome{code, std::move(detail)};
}

// Unreadable has no code of its own and reports CertificateInvalid; the return after the switch
// covers values outside the enum.
int codeFor(CertificateFailure failure)
{
    switch (failure) {
    case CertificateFailure::None: return SignedSuccessfully;
    case CertificateFailure::NotFound: return CertificateNotFound;
    case CertificateFailure::Unreadable: return CertificateInvalid;
    case CertificateFailure::UnknownFormat: return CertificateFormatUnknown;
    case CertificateFailure::Invalid: return CertificateInvalid;
    case CertificateFailure::WrongPassword: return CertificatePasswordIncorrect;
    case CertificateFailure::NoPrivateKey: return NoPrivateKey;
    }
    return CertificateInvalid;
}

// Joins PoDoFo's text for the error code with each non-empty callstack note, as "message: note:
// note".
std::string pdfErrorText(const PdfError& error)
{
    std::string text = PdfError::ErrorMessage(error.GetError()) ? PdfError::ErrorMessage(error.GetError()) : "";
    const TDequeErrorInfo& callstack = error.GetCallstack();
    for (const PdfErrorInfo& info : callstack) {
        if (!info.GetInformation().empty())
            text += ": " + info.GetInformation();
    }
    return text;
}

PdfString pdfText(const std::string& utf8)
{
    return PdfString(reinterpret_cast<const pdf_utf8*>(utf8.c_str()));
}

PdfObject* resolve(PdfDocument& document, PdfObject* object)
{
    if (object && object->IsReference())
        return document.GetObjects()->GetObject(object->GetReference());
    return object;
}

// A top-level field of the form whose name is `name`; only top-level fields have
// their partial name as their full name.
PdfObject* findTopLevelField(PdfMemDocument& document, PdfAcroForm* form, const std::string& name)
{
    // Entries that are not dictionaries, or whose /T is missing or not a string, are skipped; the
    // first match wins.
    PdfObject* fields = resolve(document, form->GetObject()->GetDictionary().GetKey(PdfName("Fields")));
    if (!fields || !fields->IsArray())
        return nullptr;
    for (PdfObject& entry : fields->GetArray()) {
        PdfObject* field = resolve(document, &entry);
        if (!field || !field->IsDictionary())
            continue;
        const PdfObject* title = field->GetDictionary().GetKey(PdfName("T"));
        if (title && title->IsString() && title->GetString().GetStringUtf8() == name)
            return field;
    }
    return nullptr;
}

// Uses the widget's /P reference when there is one; otherwise scans each page's /Annots for a
// reference to the widget, and returns null if no page lists it.
PdfPage* pageOfWidget(PdfMemDocument& document, PdfObject* widget)
{
    if (const PdfObject* page = widget->GetDictionary().GetKey(PdfName("P")); page && page->IsReference())
        return document.GetPagesTree()->GetPage(page->GetReference());
    for (int i = 0; i < document.GetPageCount(); ++i) {
        PdfPage* page = document.GetPage(i);
        PdfObject* annots = resolve(document, page->GetObject()->GetDictionary().GetKey(PdfName("Annots")));
        if (!annots || !annots->IsArray())
            continue;
        for (const PdfObject& annot : annots->GetArray()) {
            if (annot.IsReference() && annot.GetReference() == widget->Reference())
                return page;
        }
    }
    return nullptr;
}

std::string readWholeFile(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    if (!ok)
        return {};
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = !in.bad();
    return content;
}

void quietPoDoFo()
{
    // call_once switches the output off once per process, even when threads sign at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        PdfError::EnableDebug(false);
        PdfError::EnableLogging(false);
    });
}

// The text written as /Contents until the signature is known: the hexadecimal
// room for `size` bytes, filled with a pattern that cannot occur by chance.
std::string contentsPlaceholder(size_t size)
{
    static const std::string pattern = "VelmoraSignaturePlaceholder";
    std::string text = "<";
    // Each signature byte takes two hexadecimal digits, hence 2 * size characters between the
    // angle brackets.
    for (size_t i = 0; i < 2 * size; ++i)
        text += pattern[i % pattern.size()];
    text += ">";
    return text;
}

// 37 characters wide, enough for three ten-digit offsets; the real range is padded to this width.
const std::string kByteRangePlaceholder = "[ 0 1234567890 1234567890 1234567890]";

// Fills /ByteRange and /Contents of the signature dictionary in the written
// update: the signature covers every byte of the file except the /Contents
// string itself. Only the appended part (from `updateStart`) is searched, so an
// earlier signature of the document is never touched.
bool embedSignature(std::string& bytes, size_t updateStart, const std::string& placeholder,
                    const SignerCertificate& signer, std::string& error)
{
    const size_t contentsStart = bytes.find(placeholder, updateStart);
    const size_t rangeStart = bytes.find(kByteRangePlaceholder, updateStart);
    // The /Contents placeholder must occur exactly once in the update; a second occurrence would
    // leave it unclear which string to fill.
    if (contentsStart == std::string::npos || rangeStart == std::string::npos
        || bytes.find(placeholder, contentsStart + 1) != std::string::npos) {
        error = "the signature placeholder was not found in the written update";
        return false;
    }
    const size_t contentsEnd = contentsStart + placeholder.size();
    // The range lists the bytes before /Contents and the bytes after it: with /Contents at 1000, a
    // placeholder of 8002 bytes and a file of 12000 bytes it reads [0 1000 9002 2998].
    std::string range = "[0 " + std::to_string(contentsStart) + " " + std::to_string(contentsEnd) + " "
        + std::to_string(bytes.size() - contentsEnd) + "]";
    if (range.size() > kByteRangePlaceholder.size()) {
        error = "the document is too large for the byte range";
        return false;
    }
    // Spaces before the closing bracket bring the range to the placeholder's width, so every
    // offset just computed stays valid.
    range.insert(range.size() - 1, kByteRangePlaceholder.size() - range.size(), ' ');
    bytes.replace(rangeStart, range.size(), range);

    // The range is written before the covered bytes are taken, since it lies outside /Contents and
    // is part of what is signed.
    const std::string covered = bytes.substr(0, contentsStart) + bytes.substr(contentsEnd);
    const auto cms = detachedCmsSignature(signer, covered, error);
    if (!cms)
        return false;
    const size_t room = placeholder.size() - 2;
    if (cms->size() * 2 > room) {
        error = "the signature does not fit its reserved space";
        return false;
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string hex = "<";
    for (unsigned char c : *cms) {
        hex += digits[c >> 4];
        hex += digits[c & 0x0F];
    }
    // Zero padding fills the rest, so the replacement is exactly placeholder.size() bytes: one
    // bracket, room digits, one bracket.
    hex.append(room - 2 * cms->size(), '0');
    hex += ">";
    bytes.replace(contentsStart, hex.size(), hex);
    return true;
}

} // namespace

PdfSignOutcome signPdfFile(const PdfSignRequest& request)
{
    quietPoDoFo();

    // The input document.
    struct stat info {};
    // An empty path, a missing file or a missing folder on the path counts as not found, with the
    // path as detail; any other stat error is reported as unreadable.
    if (request.inputFile.empty() || ::stat(request.inputFile.c_str(), &info) != 0) {
        if (request.inputFile.empty() || errno == ENOENT || errno == ENOTDIR)
            return outcome(InputNotFound, request.inputFile);
        return outcome(InputUnreadable, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode))
        return outcome(InputUnreadable, "not a file");
    bool readOk = false;
    // The original bytes are kept because embedSignature searches the written update only past
    // original.size().
    const std::string original = readWholeFile(request.inputFile, readOk);
    if (!readOk)
        return outcome(InputUnreadable, std::strerror(errno));

    PdfMemDocument document;
    try {
        // The true argument loads the document for an incremental update, which WriteUpdate below
        // relies on.
        document.LoadFromBuffer(original.data(), long(original.size()), true);
    } catch (const PdfError& e) {
        if (e.GetError() == ePdfError_InvalidPassword)
            return outcome(InputPasswordIncorrect, pdfErrorText(e));
        return outcome(InputUnreadable, pdfErrorText(e));
    }
    // The new invisible widget goes on the first page, so a document without pages cannot be
    // signed.
    if (document.GetPageCount() < 1)
        return outcome(SignatureNotApplied, "the document has no page to hold the signature field");

    // The signer.
    const SignerCertificate signer = SignerCertificate::load(request.certificateFile, request.password);
    if (!signer.ok())
        return outcome(codeFor(signer.failure()), signer.message());

    // A field name with a period would name a child of another field.
    if (request.fieldName.find('.') != std::string::npos)
        return outcome(FieldNotFound, "a field name cannot contain a period");

    // Room for the signature: its size does not depend on the data signed; the
    // margin covers encoding differences of the signing time.
    std::string error;
    // The probe also checks, before the document is changed, that the key can sign at all.
    const auto probe = detachedCmsSignature(signer, std::string(), error);
    if (!probe)
        return outcome(SignatureNotApplied, error);
    // The margin is 1024 bytes: for a probe of 2000 bytes the placeholder holds 2 * 3024 hex
    // digits plus its two brackets.
    const std::string placeholder = contentsPlaceholder(probe->size() + 1024);

    try {
        PdfAcroForm* form = document.GetAcroForm(true, ePdfAcroFormDefaultAppearance_None);
        if (!form)
            return outcome(SignatureNotApplied, "cannot create the form of the document");

        // Declared before field so it is destroyed after it, since field is built on its raw
        // pointer.
        std::unique_ptr<PdfAnnotation> existingWidget;
        std::unique_ptr<PdfSignatureField> field;
        std::string name = request.fieldName;
        // An empty name never matches an existing field; a name that matches nothing gives a new
        // field of that name.
        PdfObject* existing = name.empty() ? nullptr : findTopLevelField(document, form, name);
        if (existing) {
            const PdfObject* type = existing->GetDictionary().GetKey(PdfName("FT"));
            if (!type || !type->IsName() || type->GetName() != PdfName("Sig"))
                return outcome(FieldNotFound, "field '" + name + "' is not a signature field");
            // /V would be the dictionary of an earlier signature; /Kids means the field and its
            // widgets are separate dictionaries, which the single-widget path below cannot take.
            if (existing->GetDictionary().HasKey(PdfName("V")))
                return outcome(FieldNotFound, "field '" + name + "' is already signed");
            if (existing->GetDictionary().HasKey(PdfName("Kids")))
                return outcome(FieldNotFound, "field '" + name + "' has several widgets");
            PdfPage* page = pageOfWidget(document, existing);
            if (!page)
                return outcome(FieldNotFound, "field '" + name + "' is on no page");
            // The field dictionary doubles as its widget annotation here, since it has no /Kids.
            existingWidget = std::make_unique<PdfAnnotation>(existing, page);
            field = std::make_unique<PdfSignatureField>(existingWidget.get());
        } else {
            for (int n = 1; name.empty(); ++n) {
                const std::string candidate = "Signature" + std::to_string(n);
                if (!findTopLevelField(document, form, candidate))
                    name = candidate;
            }
            // An invisible signature: a zero-sized widget on the first page.
            PdfAnnotation* widget =
                document.GetPage(0)->CreateAnnotation(ePdfAnnotation_Widget, PdfRect(0, 0, 0, 0));
            // The Invisible and Hidden flags together with the zero rectangle keep the signature
            // from being drawn.
            widget->SetFlags(EPdfAnnotationFlags(ePdfAnnotationFlags_Invisible | ePdfAnnotationFlags_Hidden));
            field = std::make_unique<PdfSignatureField>(widget, form, &document);
            field->SetFieldName(pdfText(name));
        }
        field->EnsureSignatureObject();

        PdfDictionary& formDictionary = form->GetObject()->GetDictionary();
        // SigFlags 3 sets SignaturesExist and AppendOnly, telling readers that the document holds
        // signatures and should change only by incremental updates.
        formDictionary.AddKey(PdfName("SigFlags"), PdfObject(pdf_int64(3)));
        if (form->GetNeedAppearances())
            form->SetNeedAppearances(false);

        if (!request.reason.empty())
            field->SetSignatureReason(pdfText(request.reason));
        if (!request.location.empty())
            field->SetSignatureLocation(pdfText(request.location));
        if (!request.contactInfo.empty())
            field->GetSignatureObject()->GetDictionary().AddKey(PdfName("ContactInfo"),
                                                                pdfText(request.contactInfo));
        field->SetSignatureDate(PdfDate());
        // The field writes "<" + data + ">" as /Contents.
        const std::string hexRoom = placeholder.substr(1, placeholder.size() - 2);
        // The hex characters go in as raw data, so the written /Contents is byte for byte the
        // placeholder that embedSignature searches for.
        field->SetSignature(PdfData(hexRoom.data(), hexRoom.size()));

        PdfRefCountedBuffer buffer;
        PdfOutputDevice device(&buffer);
        document.WriteUpdate(&device, true);
        // Only device.GetLength() bytes were written; the buffer itself may be larger.
        std::string bytes(buffer.GetBuffer(), device.GetLength());

        if (!embedSignature(bytes, original.size(), placeholder, signer, error))
            return outcome(SignatureNotApplied, error);
        // Nothing reaches the output until the signature is in place, so any earlier failure
        // leaves the output file untouched.
        if (!writeFileAtomically(request.outputFile, bytes, error))
            return outcome(OutputNotWritable, error);
    } catch (const PdfError& e) {
        // Only PoDoFo errors are caught here; other exceptions reach the caller.
        return outcome(SignatureNotApplied, pdfErrorText(e));
    }
    return outcome(SignedSuccessfully);
}

} // namespace velmora::signing
