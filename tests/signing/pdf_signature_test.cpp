// libqPDF through the program's binding: signed files are judged by pdfsig
// (poppler) and qpdf; failures give the fixed codes and report texts.

#include "signing/binding/pdf_signature.h"
#include "signing/pdf/sign_result.h"
#include "signing_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::signing;
using namespace velmora::signing::test;

namespace {

// Non-ASCII reason and location texts check that the signature dictionary carries them intact.
SigningEnvironment pdfEnvironment(const QString& certificate, const QString& password = kPassword)
{
    SigningEnvironment env = environment(certificate, password);
    env.settings.fieldName = QStringLiteral("FirmaCampo");
    env.settings.reason = QStringLiteral("Factura emitida por Muñoz & Ibáñez");
    env.settings.location = QStringLiteral("Logroño, España");
    env.settings.contactInfo = QStringLiteral("facturas@example.es");
    return env;
}

// pdfsig exits 0 even when a digest does not match: its words are what count.
void expectAllSignaturesValid(const QString& file, int expectedCount)
{
    // Counts the valid-signature lines, so a file with fewer valid signatures than expected fails
    // even though pdfsig exits 0.
    const ToolRun run = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), file});
    EXPECT_EQ(run.output.count(QStringLiteral("Signature is Valid.")), expectedCount) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Total document signed"))) << run.output.toStdString();
    // Any occurrence of "Invalid" fails the check, whatever the count.
    EXPECT_FALSE(run.output.contains(QStringLiteral("Invalid"))) << run.output.toStdString();
}

void expectQpdfCheckPasses(const QString& file)
{
    // qpdf --check exits 0 only when it finds no structural errors.
    const ToolRun run = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// The signature dictionaries of the file (/Type /Sig), as qpdf decodes them.
QList<QJsonObject> signatureDictionaries(const QString& file)
{
    // The second element of the "qpdf" array holds the objects; a shorter array gives no
    // signatures. Each object's "value" is kept when its /Type is /Sig.
    const ToolRun run = runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), file});
    const QJsonObject root = QJsonDocument::fromJson(run.output.toUtf8()).object();
    const QJsonArray qpdf = root.value(QStringLiteral("qpdf")).toArray();
    const QJsonObject objects = qpdf.size() > 1 ? qpdf.at(1).toObject() : QJsonObject();
    QList<QJsonObject> result;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject().value(QStringLiteral("value")).toObject();
        if (value.value(QStringLiteral("/Type")).toString() == QStringLiteral("/Sig"))
            result << value;
    }
    return result;
}

QString pdfText(const QJsonValue& v)
{
    // qpdf's JSON marks decoded text strings with a "u:" prefix, which is stripped here; other
    // strings are returned unchanged.
    QString s = v.toString();
    return s.startsWith(QStringLiteral("u:")) ? s.mid(2) : s;
}

// Builds a widget annotation dictionary for an AcroForm field of the given name and type (a text
// field with "/Tx"); `extra` is appended inside the dictionary.
QByteArray signatureField(const char* name, const char* type = "/Sig", const char* extra = "")
{
    return QByteArray("<< /FT ") + type + " /T (" + name + ") /Type /Annot /Subtype /Widget"
        " /Rect [400 50 560 110] /P 3 0 R /F 4" + extra + " >>";
}

class PdfSignatureTest : public ::testing::Test {
protected:
    // Test names of parameterized tests contain '/', replaced so the name can be a folder; the
    // running counter keeps every test instance in its own folder.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(QStringLiteral("pdf_%1_%2").arg(QString::fromUtf8(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'))).arg(++s_counter));
    }
    QString path(const QString& name) const { return QDir(m_dir).filePath(name); }
    QString m_dir;
    static inline int s_counter = 0;
};

} // namespace

// The parameter picks the certificate: true for the legacy container, false for the modern one.
class PdfSignatureByCertificate : public PdfSignatureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PdfSignatureByCertificate, SignedFileIsValidWithReasonLocationAndContact)
{
    const QString in = path(QStringLiteral("in.pdf"));
    const QString out = path(QStringLiteral("out.pdf"));
    const QByteArray original = minimalPdf();
    writeFile(in, original);

    const Result<PdfSignatureReport> report =
        PDFSignature(in, out, pdfEnvironment(GetParam() ? certificates().legacy : certificates().modern));
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report->libraryLoaded);
    EXPECT_EQ(report->code, 1);
    EXPECT_EQ(report->text, QStringLiteral("SignFile result = 1 \"The file was signed successfully\""));
    // A successful signature produces nothing to show the user.
    EXPECT_FALSE(report->shouldShow());

    // An incremental update: the original bytes are untouched at the front.
    EXPECT_TRUE(readFile(out).startsWith(original));
    // The input file is left unchanged when the output is a different file.
    EXPECT_EQ(readFile(in), original);
    expectAllSignaturesValid(out, 1);
    expectQpdfCheckPasses(out);
    const ToolRun pdfsig = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), out});
    EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signature Field Name: FirmaCampo"))) << pdfsig.output.toStdString();
    EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("SHA-256"))) << pdfsig.output.toStdString();

    const QList<QJsonObject> sigs = signatureDictionaries(out);
    ASSERT_EQ(sigs.size(), 1);
    // The signature must be a detached PKCS #7 one.
    EXPECT_EQ(sigs[0].value(QStringLiteral("/SubFilter")).toString(), QStringLiteral("/adbe.pkcs7.detached"));
    EXPECT_EQ(pdfText(sigs[0].value(QStringLiteral("/Reason"))), QStringLiteral("Factura emitida por Muñoz & Ibáñez"));
    EXPECT_EQ(pdfText(sigs[0].value(QStringLiteral("/Location"))), QStringLiteral("Logroño, España"));
    EXPECT_EQ(pdfText(sigs[0].value(QStringLiteral("/ContactInfo"))), QStringLiteral("facturas@example.es"));
}

INSTANTIATE_TEST_SUITE_P(Containers, PdfSignatureByCertificate, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LegacyRc2" : "Modern"; });

TEST_F(PdfSignatureTest, SigningInPlaceReadsTheScratchCopyAndReplacesTheFile)
{
    const QString file = path(QStringLiteral("invoice.pdf"));
    const QByteArray original = minimalPdf();
    writeFile(file, original);
    const QString dataFolder = scratchFolder(QStringLiteral("pdf_data_folder"));
    SigningEnvironment env = pdfEnvironment(certificates().modern);
    // The scratch copy goes into this folder and not next to the document.
    env.scratchDir = dataFolder;

    const Result<PdfSignatureReport> report = PDFSignature(file, file, env);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->code, 1) << report->text.toStdString();
    // Signing in place reads from the copy "temp.pdf.t" in the scratch folder, which holds the
    // original bytes.
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("/temp.pdf.t")), original);
    EXPECT_TRUE(readFile(file).startsWith(original));
    EXPECT_GT(readFile(file).size(), original.size());
    expectAllSignaturesValid(file, 1);
    // The document's folder holds only the signed file afterwards.
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

// An existing empty signature field of that name is the one signed; a second
// signature in another field keeps the first one valid.
TEST_F(PdfSignatureTest, ExistingFieldIsUsedAndALaterSignatureKeepsTheFirstValid)
{
    const QString in = path(QStringLiteral("form.pdf"));
    writeFile(in, minimalPdf({signatureField("FirmaCampo")}));
    // The field already in the form is signed; the output's form must still have exactly one
    // field.
    ASSERT_EQ(PDFSignature(in, path(QStringLiteral("once.pdf")), pdfEnvironment(certificates().modern))->code, 1);

    const ToolRun once = runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), path(QStringLiteral("once.pdf"))});
    const QJsonArray fields = QJsonDocument::fromJson(once.output.toUtf8()).object()
                                  .value(QStringLiteral("acroform")).toObject().value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(fields.size(), 1) << "no second field was added";
    EXPECT_EQ(fields.at(0).toObject().value(QStringLiteral("fullname")).toString(), QStringLiteral("FirmaCampo"));

    // The same field again: it is signed already.
    const Result<PdfSignatureReport> again =
        PDFSignature(path(QStringLiteral("once.pdf")), path(QStringLiteral("again.pdf")), pdfEnvironment(certificates().modern));
    // Code 12 refuses a field that already holds a signature, and no output is written.
    EXPECT_EQ(again->code, 12);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("again.pdf"))));

    SigningEnvironment second = pdfEnvironment(certificates().legacy);
    second.settings.fieldName = QStringLiteral("Revisado");
    // A second signature in a new field, made with the legacy certificate, must leave both
    // signatures valid.
    ASSERT_EQ(PDFSignature(path(QStringLiteral("once.pdf")), path(QStringLiteral("twice.pdf")), second)->code, 1);
    const ToolRun pdfsig = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), path(QStringLiteral("twice.pdf"))});
    EXPECT_EQ(pdfsig.output.count(QStringLiteral("Signature is Valid.")), 2) << pdfsig.output.toStdString();
    expectQpdfCheckPasses(path(QStringLiteral("twice.pdf")));
}

TEST_F(PdfSignatureTest, EmptyFieldNameAddsAFreshField)
{
    writeFile(path(QStringLiteral("in.pdf")), minimalPdf({signatureField("Signature1")}));
    SigningEnvironment env = pdfEnvironment(certificates().modern);
    // With no field name given, a new field is added, named after the ones already there:
    // "Signature1" exists, so the new one is "Signature2".
    env.settings.fieldName.clear();
    ASSERT_EQ(PDFSignature(path(QStringLiteral("in.pdf")), path(QStringLiteral("out.pdf")), env)->code, 1);
    const ToolRun pdfsig = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), path(QStringLiteral("out.pdf"))});
    EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signature Field Name: Signature2"))) << pdfsig.output.toStdString();
    EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signature is Valid."))) << pdfsig.output.toStdString();
}

struct PdfFailureCase {
    const char* name;
    int code;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const PdfFailureCase& c, std::ostream* os) { *os << c.name; }

class PdfSignatureFailure : public PdfSignatureTest, public ::testing::WithParamInterface<PdfFailureCase> {};

TEST_P(PdfSignatureFailure, ReportsItsCodeAndLeavesNoOutput)
{
    const PdfFailureCase c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    QString in = path(QStringLiteral("in.pdf"));
    QString out = path(QStringLiteral("out.pdf"));
    SigningEnvironment env = pdfEnvironment(certificates().modern);
    QByteArray pdf = minimalPdf();

    // Each case changes one thing from a working setup; a cleared pdf means the test body writes
    // no input (missing) or qpdf has already written an encrypted one.
    if (name == QStringLiteral("InputMissing")) {
        pdf.clear();
    } else if (name == QStringLiteral("InputNotPdf")) {
        pdf = "<?xml version=\"1.0\"?><factura/>";
    } else if (name == QStringLiteral("InputEncrypted")) {
        writeFile(path(QStringLiteral("plain.pdf")), pdf);
        const ToolRun enc = runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("usuario"),
                                                             QStringLiteral("propietario"), QStringLiteral("256"),
                                                             QStringLiteral("--"), path(QStringLiteral("plain.pdf")), in});
        ASSERT_EQ(enc.exitCode, 0) << enc.output.toStdString();
        pdf.clear();
    } else if (name == QStringLiteral("CertificateMissing")) {
        env.settings.certificateFile = certificates().dir + QStringLiteral("/missing.p12");
    } else if (name == QStringLiteral("CertificateDamaged")) {
        env.settings.certificateFile = certificates().damaged;
    } else if (name == QStringLiteral("WrongPassword")) {
        env.settings.password = QStringLiteral("wrong");
    } else if (name == QStringLiteral("CertificateNotAContainer")) {
        env.settings.certificateFile = certificates().pem;
    } else if (name == QStringLiteral("CertificateWithoutKey")) {
        env.settings.certificateFile = certificates().noKey;
    } else if (name == QStringLiteral("OutputFolderMissing")) {
        out = path(QStringLiteral("missing-folder/out.pdf"));
    } else if (name == QStringLiteral("FieldIsNotASignature")) {
        pdf = minimalPdf({signatureField("FirmaCampo", "/Tx")});
    } else if (name == QStringLiteral("FieldNameWithPeriod")) {
        env.settings.fieldName = QStringLiteral("Firma.Campo");
    }
    if (!pdf.isEmpty())
        writeFile(in, pdf);
    // Read before signing so the input can be compared afterwards, also when it does not exist.
    const QByteArray before = readFile(in);

    const Result<PdfSignatureReport> report = PDFSignature(in, out, env);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->code, c.code);
    // The report text must be the fixed text for the code.
    EXPECT_EQ(report->text, QString::fromStdString(signResultReport(c.code)));
    EXPECT_TRUE(report->shouldShow());
    // Every failure leaves no output file and the input unchanged.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(readFile(in), before);
}

// A field of the wrong type and a field name containing a period both give code 12.
INSTANTIATE_TEST_SUITE_P(Codes, PdfSignatureFailure,
                         ::testing::Values(PdfFailureCase{"InputMissing", 2}, PdfFailureCase{"InputNotPdf", 3},
                                           PdfFailureCase{"InputEncrypted", 4}, PdfFailureCase{"CertificateMissing", 5},
                                           PdfFailureCase{"CertificateDamaged", 6}, PdfFailureCase{"WrongPassword", 7},
                                           PdfFailureCase{"CertificateNotAContainer", 8},
                                           PdfFailureCase{"CertificateWithoutKey", 9},
                                           PdfFailureCase{"OutputFolderMissing", 10},
                                           PdfFailureCase{"FieldIsNotASignature", 12},
                                           PdfFailureCase{"FieldNameWithPeriod", 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// Signing in place with a wrong password leaves the document as it was.
TEST_F(PdfSignatureTest, WrongPasswordInPlaceLeavesThePdfUnsigned)
{
    const QString file = path(QStringLiteral("invoice.pdf"));
    writeFile(file, minimalPdf());
    SigningEnvironment env = pdfEnvironment(certificates().modern, QStringLiteral("wrong"));
    // The scratch copy goes into the test's own folder; the document must still match the unsigned
    // bytes.
    env.scratchDir = m_dir;
    const Result<PdfSignatureReport> report = PDFSignature(file, file, env);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->text, QStringLiteral("SignFile result = 7 \"Incorrect certificate password\""));
    EXPECT_EQ(readFile(file), minimalPdf());
}

TEST(PdfSignatureReportText, FollowsTheFixedFormIncludingUnknownCodes)
{
    EXPECT_EQ(signResultReport(2), "SignFile result = 2 \"Input PDF not found\"");
    EXPECT_EQ(signResultReport(12), "SignFile result = 12 \"Signature fieldname not found\"");
    // A code without a fixed text, such as 13 or 0, keeps the same form with an empty quoted text.
    EXPECT_EQ(signResultReport(13), "SignFile result = 13 \"\"");
    EXPECT_EQ(signResultReport(0), "SignFile result = 0 \"\"");
}

TEST_F(PdfSignatureTest, MissingLibraryLeavesThePdfUnsignedAndShowsNothing)
{
    writeFile(path(QStringLiteral("in.pdf")), minimalPdf());
    SigningEnvironment env = pdfEnvironment(certificates().modern);
    // An empty folder holds no signing library, so loading fails.
    env.libraryDirs = {scratchFolder(QStringLiteral("pdf_no_library"))};
    const Result<PdfSignatureReport> report = PDFSignature(path(QStringLiteral("in.pdf")), path(QStringLiteral("out.pdf")), env);
    ASSERT_TRUE(report.ok());
    EXPECT_FALSE(report->libraryLoaded);
    // A missing library is reported with nothing to show the user and no output file.
    EXPECT_FALSE(report->shouldShow());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pdf"))));
}
