// libqXades through the program's binding: the signed files are judged by
// xmlsec1 and by the XML-DSig, XAdES 1.3.2 and Facturae schemas.

#include "signing/binding/xml_signature.h"
#include "signing_test_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace velmora;
using namespace velmora::signing;
using namespace velmora::signing::test;

namespace {

// Namespace URIs used to find elements regardless of the prefix a document uses; kEtsi is the
// XAdES 1.3.2 namespace.
const QString kDs = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kEtsi = QStringLiteral("http://uri.etsi.org/01903/v1.3.2#");

// The path is built from the compile-time test data folder. The tampering test asserts that this
// invoice holds an InvoiceTotal of 121.00.
QString invoiceFixture() { return QStringLiteral(VELMORA_TEST_DATA "/data/facturae_3_2_2.xml"); }

// xmlsec1 knows no schema, so the Id attributes the references point at are named.
ToolRun xmlsecVerify(const QString& file, const QString& signatureId = {})
{
    // The PEM certificate is the only trust anchor. Id is declared as an ID attribute on
    // Signature, KeyInfo and XAdES SignedProperties, so URIs such as "#Certificate1" resolve.
    QStringList args{QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), certificates().certPem,
                     QStringLiteral("--id-attr:Id"), QStringLiteral("Signature"),
                     QStringLiteral("--id-attr:Id"), QStringLiteral("KeyInfo"),
                     QStringLiteral("--id-attr:Id"), kEtsi + QStringLiteral(":SignedProperties")};
    // When a file holds several signatures, --node-id picks the one with this Id; without it,
    // xmlsec1's default choice applies.
    if (!signatureId.isEmpty())
        args << QStringLiteral("--node-id") << signatureId;
    // The file is appended as the last argument, after all options.
    return runTool(QStringLiteral("xmlsec1"), args << file);
}

// The schema folder: the XAdES and Facturae schemas beside the XML-DSig schema
// whose serial number is a string (real serials exceed what libxml2 reads as an
// integer), plus a schema that brings both signature namespaces together.
QString schemaFolder()
{
    // The static caches the result: the folder is built on the first call and returned as is
    // afterwards. When the standards folder is absent it stays empty, every call returns empty,
    // and callers skip their schema checks.
    static QString folder;
    if (!folder.isEmpty() || standardsDir().isEmpty())
        return folder;
    // The copies sit side by side so the relative schemaLocation values in signature.xsd resolve.
    // The string-serial XML-DSig schema is copied under the name signature.xsd imports.
    folder = scratchFolder(QStringLiteral("schemas"));
    const QDir std(standardsDir());
    QFile::copy(std.filePath(QStringLiteral("xades/XAdES01903v132-201601.xsd")),
                folder + QStringLiteral("/XAdES01903v132-201601.xsd"));
    QFile::copy(std.filePath(QStringLiteral("facturae/offline/Facturaev3_2_2.xsd")),
                folder + QStringLiteral("/Facturaev3_2_2.xsd"));
    QFile::copy(std.filePath(QStringLiteral("facturae/offline/xmldsig-core-schema.oca-serial-as-string.xsd")),
                folder + QStringLiteral("/xmldsig-core-schema.xsd"));
    // A wrapper schema in its own namespace only imports both signature namespaces. One xmllint
    // run can then check a standalone Signature against XML-DSig and XAdES together.
    writeFile(folder + QStringLiteral("/signature.xsd"),
              "<?xml version=\"1.0\"?>\n"
              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:velmora:tests\">\n"
              "  <xs:import namespace=\"http://www.w3.org/2000/09/xmldsig#\" schemaLocation=\"xmldsig-core-schema.xsd\"/>\n"
              "  <xs:import namespace=\"http://uri.etsi.org/01903/v1.3.2#\" schemaLocation=\"XAdES01903v132-201601.xsd\"/>\n"
              "</xs:schema>\n");
    return folder;
}

ToolRun xmllintSchema(const QString& schema, const QString& file)
{
    // --nonet stops xmllint from fetching anything over the network, so only the local schema
    // copies count. --noout suppresses echoing the document, leaving only diagnostics; exit code 0
    // means valid.
    return runTool(QStringLiteral("xmllint"),
                   {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
}

QList<QDomElement> elements(const QDomNode& root, const QString& ns, const QString& name)
{
    QList<QDomElement> list;
    // elementsByTagNameNS exists on QDomDocument and QDomElement but not on QDomNode, so the node
    // is tried as an element and then as a document. The search covers all descendants, not only
    // children.
    const QDomNodeList nodes = root.toElement().isNull() ? root.toDocument().elementsByTagNameNS(ns, name)
                                                         : root.toElement().elementsByTagNameNS(ns, name);
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes.at(i).toElement();
    return list;
}

QDomElement first(const QDomNode& root, const QString& ns, const QString& name)
{
    const QList<QDomElement> list = elements(root, ns, name);
    // A missing element gives a null QDomElement, whose attribute() and text() are empty, so
    // chained lookups end as value mismatches rather than crashes.
    return list.isEmpty() ? QDomElement() : list.first();
}

QDomDocument parse(const QString& path)
{
    QDomDocument doc;
    // true turns on namespace processing, which namespaceURI, localName and the NS lookups need; a
    // parse failure leaves an empty document.
    doc.setContent(readFile(path), true);
    return doc;
}

// Each Signature element, extracted to its own file, validated against XML-DSig + XAdES.
void expectSignaturesValidateAgainstXades(const QString& signedFile)
{
    // GTEST_SKIP inside a helper returns from the helper only; the calling test is marked skipped
    // but keeps running.
    if (schemaFolder().isEmpty())
        GTEST_SKIP() << "reference schemas not available";
    const QDomDocument doc = parse(signedFile);
    const QList<QDomElement> signatures = elements(doc, kDs, QStringLiteral("Signature"));
    ASSERT_FALSE(signatures.isEmpty());
    for (int i = 0; i < signatures.size(); ++i) {
        QDomDocument alone;
        // Each signature is deep-copied into a document of its own, so it becomes the root element
        // that the wrapper schema validates.
        alone.appendChild(alone.importNode(signatures[i], true));
        // Files are named after the signed file, for example signed.xml.signature1.xml and
        // signed.xml.signature2.xml.
        const QString file = signedFile + QStringLiteral(".signature%1.xml").arg(i + 1);
        // An indent of -1 writes no formatting whitespace, so no text nodes are added inside the
        // signature.
        writeFile(file, alone.toByteArray(-1));
        const ToolRun run = xmllintSchema(schemaFolder() + QStringLiteral("/signature.xsd"), file);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}

class XmlSignatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised names such as "SignedFacturaeInvoiceVerifiesAndValidates/Modern" contain
        // '/', which is replaced. The counter is appended, giving for example
        // "xml_SignedFacturaeInvoiceVerifiesAndValidates_Modern_1", so every test starts in a new
        // folder even when a name repeats.
        m_dir = scratchFolder(QStringLiteral("xml_%1_%2").arg(QString::fromUtf8(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'))).arg(++s_counter));
    }
    QString path(const QString& name) const { return QDir(m_dir).filePath(name); }
    QString m_dir;
    // One counter is shared by every test fixture in the program.
    static inline int s_counter = 0;
};

} // namespace

// The signed invoice: every element the signature policy and the program fix,
// checked field by field, then judged by the outside verifiers.
class XmlSignatureByCertificate : public XmlSignatureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(XmlSignatureByCertificate, SignedFacturaeInvoiceVerifiesAndValidates)
{
    // false selects the modern container and true the legacy one, matching the instantiation's
    // name generator.
    const bool legacy = GetParam();
    const QString cert = legacy ? certificates().legacy : certificates().modern;
    if (legacy) {
        // The fixture really is the old RC2-40 form the legacy provider is needed for.
        const ToolRun info = runTool(QStringLiteral("openssl"),
                                     {QStringLiteral("pkcs12"), QStringLiteral("-in"), cert, QStringLiteral("-info"),
                                      QStringLiteral("-noout"), QStringLiteral("-legacy"), QStringLiteral("-passin"),
                                      QStringLiteral("pass:") + kPassword});
        // If the openssl output lacks the RC2 marker the test stops, since the legacy case would
        // otherwise test the modern form again.
        ASSERT_TRUE(info.output.contains(QStringLiteral("40BitRC2"))) << info.output.toStdString();
    }
    const QString out = path(QStringLiteral("signed.xml"));
    // The written SigningTime must fall between one second before the call and one second after it
    // returns.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const Result<SigningOutcome> result = XMLSignature(invoiceFixture(), out, environment(cert));
    ASSERT_TRUE(result.ok()) << result.error().message().toStdString();
    ASSERT_EQ(*result, SigningOutcome::Signed);

    const QDomDocument doc = parse(out);
    const QDomElement root = doc.documentElement();
    // The signature is expected to be enveloped as the last child element of the invoice root.
    const QDomElement signature = root.lastChildElement();
    ASSERT_EQ(signature.namespaceURI(), kDs);
    ASSERT_EQ(signature.localName(), QStringLiteral("Signature"));
    EXPECT_EQ(signature.prefix(), QStringLiteral("ds"));

    const QDomElement signedInfo = first(signature, kDs, QStringLiteral("SignedInfo"));
    EXPECT_EQ(first(signedInfo, kDs, QStringLiteral("CanonicalizationMethod")).attribute(QStringLiteral("Algorithm")),
              QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    EXPECT_EQ(first(signedInfo, kDs, QStringLiteral("SignatureMethod")).attribute(QStringLiteral("Algorithm")),
              QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    const QList<QDomElement> refs = elements(signedInfo, kDs, QStringLiteral("Reference"));
    // The three references come in this order: the whole document, KeyInfo by its Id, and the
    // SignedProperties by type.
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(refs[0].attribute(QStringLiteral("Id")), QStringLiteral("Ref1"));
    // hasAttribute is checked separately because attribute() is empty both for an absent URI and
    // for an empty one, and only the empty URI means the whole document.
    EXPECT_TRUE(refs[0].hasAttribute(QStringLiteral("URI")));
    EXPECT_EQ(refs[0].attribute(QStringLiteral("URI")), QString());
    const QList<QDomElement> transforms = elements(refs[0], kDs, QStringLiteral("Transform"));
    ASSERT_EQ(transforms.size(), 1);
    EXPECT_EQ(transforms[0].attribute(QStringLiteral("Algorithm")),
              QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    EXPECT_EQ(refs[1].attribute(QStringLiteral("URI")), QStringLiteral("#Certificate1"));
    EXPECT_EQ(refs[2].attribute(QStringLiteral("Type")), QStringLiteral("http://uri.etsi.org/01903#SignedProperties"));
    for (const QDomElement& ref : refs)
        EXPECT_EQ(first(ref, kDs, QStringLiteral("DigestMethod")).attribute(QStringLiteral("Algorithm")),
                  QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1"));

    const QDomElement keyInfo = first(signature, kDs, QStringLiteral("KeyInfo"));
    EXPECT_EQ(keyInfo.attribute(QStringLiteral("Id")), QStringLiteral("Certificate1"));
    // The base64 text may be wrapped over several lines; newlines are removed before decoding, and
    // the bytes are compared with the DER from openssl.
    const QByteArray certBase64 =
        first(keyInfo, kDs, QStringLiteral("X509Certificate")).text().toLatin1().replace('\n', "");
    EXPECT_EQ(QByteArray::fromBase64(certBase64), certificates().certDer);
    EXPECT_FALSE(first(keyInfo, kDs, QStringLiteral("RSAKeyValue")).isNull());

    const QDomElement qualifying = first(signature, kEtsi, QStringLiteral("QualifyingProperties"));
    EXPECT_EQ(qualifying.prefix(), QStringLiteral("etsi"));
    const QDomElement signedProperties = first(qualifying, kEtsi, QStringLiteral("SignedProperties"));
    // The third reference must name this SignedProperties by its Id, prefixed with '#'.
    EXPECT_EQ(refs[2].attribute(QStringLiteral("URI")),
              QStringLiteral("#") + signedProperties.attribute(QStringLiteral("Id")));
    const QString signingTime = first(signedProperties, kEtsi, QStringLiteral("SigningTime")).text();
    // A trailing Z marks the time as UTC.
    EXPECT_TRUE(signingTime.endsWith(QLatin1Char('Z'))) << signingTime.toStdString();
    const QDateTime signedAt = QDateTime::fromString(signingTime, Qt::ISODate);
    EXPECT_GE(signedAt, before);
    EXPECT_LE(signedAt, QDateTime::currentDateTimeUtc().addSecs(1));

    const QDomElement certDigest = first(signedProperties, kEtsi, QStringLiteral("CertDigest"));
    // CertDigest must hold the base64 SHA-1 of the DER certificate.
    EXPECT_EQ(first(certDigest, kDs, QStringLiteral("DigestValue")).text().toLatin1(),
              QCryptographicHash::hash(certificates().certDer, QCryptographicHash::Sha1).toBase64());
    // The certificate is self-signed, so the issuer equals the subject; this checks that the
    // ampersand and accents survive into the XML.
    EXPECT_TRUE(first(signedProperties, kDs, QStringLiteral("X509IssuerName")).text().contains(QStringLiteral("Muñoz & Ibáñez")));

    EXPECT_EQ(first(signedProperties, kEtsi, QStringLiteral("Identifier")).text(),
              QStringLiteral("http://www.facturae.es/politica_de_firma_formato_facturae/politica_de_firma_formato_facturae_v3_1.pdf"));
    EXPECT_FALSE(first(signedProperties, kEtsi, QStringLiteral("Identifier")).hasAttribute(QStringLiteral("Qualifier")));
    EXPECT_EQ(first(first(signedProperties, kEtsi, QStringLiteral("SigPolicyId")), kEtsi, QStringLiteral("Description")).text(),
              QStringLiteral("Política de Firma FacturaE v3.1"));
    const QDomElement policyHash = first(signedProperties, kEtsi, QStringLiteral("SigPolicyHash"));
    EXPECT_EQ(first(policyHash, kDs, QStringLiteral("DigestValue")).text(), QStringLiteral("Ohixl6upD6av8N7pEvDABhEL6hM="));
    EXPECT_EQ(first(signedProperties, kEtsi, QStringLiteral("ClaimedRole")).text(), QStringLiteral("emisor"));
    const QDomElement format = first(signedProperties, kEtsi, QStringLiteral("DataObjectFormat"));
    EXPECT_EQ(format.attribute(QStringLiteral("ObjectReference")), QStringLiteral("#Ref1"));
    EXPECT_EQ(first(format, kEtsi, QStringLiteral("Description")).text(), QStringLiteral("Factura electrónica"));
    EXPECT_EQ(first(format, kEtsi, QStringLiteral("MimeType")).text(), QStringLiteral("text/xml"));
    // Only signed qualifying properties are expected.
    EXPECT_TRUE(elements(signature, kEtsi, QStringLiteral("UnsignedProperties")).isEmpty());

    const ToolRun verify = xmlsecVerify(out);
    EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
    // The summary line shows that xmlsec1 checked all three references, not only the signature
    // value.
    EXPECT_TRUE(verify.output.contains(QStringLiteral("SignedInfo References (ok/all): 3/3"))) << verify.output.toStdString();

    expectSignaturesValidateAgainstXades(out);
    // Facturae validation of the whole file needs its own presence check, because the skip inside
    // the helper does not cover this caller.
    if (!schemaFolder().isEmpty()) {
        const ToolRun facturae = xmllintSchema(schemaFolder() + QStringLiteral("/Facturaev3_2_2.xsd"), out);
        EXPECT_EQ(facturae.exitCode, 0) << facturae.output.toStdString();
    }
}

// The generator names the cases Modern and LegacyRc2 instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Containers, XmlSignatureByCertificate, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LegacyRc2" : "Modern"; });

// A verifier that accepted anything would pass the test above: a changed amount must fail.
TEST_F(XmlSignatureTest, ChangedInvoiceNoLongerVerifies)
{
    const QString out = path(QStringLiteral("signed.xml"));
    ASSERT_TRUE(XMLSignature(invoiceFixture(), out, environment(certificates().modern)).ok());
    QByteArray content = readFile(out);
    ASSERT_TRUE(content.contains("<InvoiceTotal>121.00</InvoiceTotal>"));
    // The amount changes from 121.00 to 12.10 and the file stays well-formed, so only the digest
    // over the document can reject it.
    content.replace("<InvoiceTotal>121.00</InvoiceTotal>", "<InvoiceTotal>12.10</InvoiceTotal>");
    const QString tampered = path(QStringLiteral("tampered.xml"));
    writeFile(tampered, content);
    EXPECT_NE(xmlsecVerify(tampered).exitCode, 0);
}

TEST_F(XmlSignatureTest, SigningInPlaceReadsTheScratchCopyAndReplacesTheFile)
{
    const QString file = path(QStringLiteral("invoice.xml"));
    const QByteArray original = readFile(invoiceFixture());
    writeFile(file, original);
    const QString dataFolder = scratchFolder(QStringLiteral("xml_data_folder"));
    SigningEnvironment env = environment(certificates().modern);
    // scratchDir is where XMLSignature keeps its working copy of the input; the test expects that
    // copy as temp.xml.t.
    env.scratchDir = dataFolder;

    const Result<SigningOutcome> result = XMLSignature(file, file, env);
    ASSERT_TRUE(result.ok()) << result.error().message().toStdString();
    // The copy holds the unsigned bytes, so signing read from it while the file itself was
    // replaced.
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("/temp.xml.t")), original);
    EXPECT_EQ(xmlsecVerify(file).exitCode, 0);
    // Exactly one Signature in the result: signing in place did not stack signatures.
    EXPECT_EQ(elements(parse(file), kDs, QStringLiteral("Signature")).size(), 1);
    // Nothing but the file and the scratch copy is left behind.
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files).size(), 1);
}

TEST_F(XmlSignatureTest, SigningASignedFileAddsASecondSignatureAfterTheFirst)
{
    writeFile(path(QStringLiteral("doc.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc xmlns=\"urn:x\">\n  <a>uno &amp; dos</a>\n</doc>\n");
    const SigningEnvironment env = environment(certificates().modern);
    ASSERT_TRUE(XMLSignature(path(QStringLiteral("doc.xml")), path(QStringLiteral("once.xml")), env).ok());
    ASSERT_TRUE(XMLSignature(path(QStringLiteral("once.xml")), path(QStringLiteral("twice.xml")), env).ok());

    const QDomDocument doc = parse(path(QStringLiteral("twice.xml")));
    const QList<QDomElement> signatures = elements(doc, kDs, QStringLiteral("Signature"));
    ASSERT_EQ(signatures.size(), 2);
    // The second signature is appended after the first, as the last child element of the root.
    EXPECT_EQ(doc.documentElement().lastChildElement(), signatures[1]);
    // Ids stay unique in the document: the second signature takes the next number.
    EXPECT_EQ(first(signatures[1], kDs, QStringLiteral("KeyInfo")).attribute(QStringLiteral("Id")), QStringLiteral("Certificate2"));
    EXPECT_EQ(first(signatures[1], kDs, QStringLiteral("Reference")).attribute(QStringLiteral("Id")), QStringLiteral("Ref2"));
    // The second signature is verified by its own Id.
    const ToolRun verify = xmlsecVerify(path(QStringLiteral("twice.xml")), signatures[1].attribute(QStringLiteral("Id")));
    EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
    // Both signatures are schema-checked, each in a file of its own.
    expectSignaturesValidateAgainstXades(path(QStringLiteral("twice.xml")));
}

struct XmlFailureCase {
    const char* name;
    QString certificate;
    QString password;
    QByteArray input; // empty: the input file does not exist
    // A substring that error().detail must contain; the full message is checked separately for the
    // input path.
    const char* expected;
};

class XmlSignatureFailure : public XmlSignatureTest, public ::testing::WithParamInterface<int> {};

static QList<XmlFailureCase> failureCases()
{
    // Because the instantiation's range bound and name generator call this, certificates() runs
    // while the parameterised tests are registered.
    const Certificates& c = certificates();
    // A small well-formed document is the input in every case where the certificate or settings
    // are at fault.
    const QByteArray xml = "<?xml version=\"1.0\"?><a>1</a>";
    // NotAContainer passes the PEM certificate, and MissingInput leaves the input empty so no
    // input file is written.
    return {
        {"WrongPassword", c.modern, QStringLiteral("wrong"), xml, "Incorrect password"},
        {"MissingCertificate", c.dir + QStringLiteral("/missing.p12"), kPassword, xml, "Certificate file not found"},
        {"EmptySettings", QString(), QString(), xml, "No certificate file"},
        {"CertificateWithoutKey", c.noKey, kPassword, xml, "No private key"},
        {"DamagedCertificate", c.damaged, kPassword, xml, "not a valid PKCS#12"},
        {"NotAContainer", c.pem, kPassword, xml, "Unknown certificate format"},
        {"InputNotXml", c.modern, kPassword, "%PDF-1.4 this is no XML", "not well-formed XML"},
        {"TruncatedXml", c.modern, kPassword, "<?xml version=\"1.0\"?><a><b>1</b>", "not well-formed XML"},
        {"MissingInput", c.modern, kPassword, QByteArray(), "Input file not found"},
    };
}

TEST_P(XmlSignatureFailure, GivesAClearReasonAndWritesNothing)
{
    // The parameter is an index into the table, so a case's data and its test name come from the
    // same entry.
    const XmlFailureCase c = failureCases().at(GetParam());
    const QString in = path(QStringLiteral("in.xml"));
    // With empty input, in.xml is never created, which makes the missing-input case.
    if (!c.input.isEmpty())
        writeFile(in, c.input);
    const QString out = path(QStringLiteral("out.xml"));
    const Result<SigningOutcome> result = XMLSignature(in, out, environment(c.certificate, c.password));
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_TRUE(result.error().detail.contains(QString::fromUtf8(c.expected)))
        << c.name << ": " << result.error().message().toStdString();
    // Every failure message must name the input path.
    EXPECT_TRUE(result.error().message().contains(in)) << result.error().message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // Only in.xml may remain in the test folder, with no output and no temporary file; when there
    // was no input the folder must be empty.
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files).size(), c.input.isEmpty() ? 0 : 1) << "no temporary file left";
}

// The range size and the name lambda both read failureCases(), so a new table entry becomes a new
// named test.
INSTANTIATE_TEST_SUITE_P(Cases, XmlSignatureFailure, ::testing::Range(0, int(failureCases().size())),
                         [](const auto& info) { return std::string(failureCases().at(info.param).name); });

// A missing library, or a file of that name without the export, ends silently.
TEST_F(XmlSignatureTest, MissingLibraryOrExportSignsNothingAndReportsNothing)
{
    writeFile(path(QStringLiteral("in.xml")), "<a/>");
    const QString noLibrary = scratchFolder(QStringLiteral("xml_no_library"));
    const QString wrongLibrary = scratchFolder(QStringLiteral("xml_wrong_library"));
    // libqPDF under qXades' name: it loads, but has no QSignXML.
    ASSERT_TRUE(QFile::copy(signingLibraryDir() + QStringLiteral("/libqPDF.so"), wrongLibrary + QStringLiteral("/libqXades.so")));
    for (const QString& dir : {noLibrary, wrongLibrary}) {
        SigningEnvironment env = environment(certificates().modern);
        env.libraryDirs = {dir};
        const Result<SigningOutcome> result = XMLSignature(path(QStringLiteral("in.xml")), path(QStringLiteral("out.xml")), env);
        // LibraryMissing arrives as an ok result rather than an error, and no output file appears
        // in either folder.
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, SigningOutcome::LibraryMissing);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.xml"))));
    }
}

TEST_F(XmlSignatureTest, ScriptFunctionReturnsAnEmptyTextOrTheError)
{
    writeFile(path(QStringLiteral("in.xml")), "<a/>");
    const Result<QString> ok = qSignXMLFile(path(QStringLiteral("in.xml")), path(QStringLiteral("out.xml")),
                                            environment(certificates().modern));
    ASSERT_TRUE(ok.ok());
    // Success is an ok result holding an empty string.
    EXPECT_EQ(*ok, QString());
    EXPECT_EQ(xmlsecVerify(path(QStringLiteral("out.xml"))).exitCode, 0);
    const Result<QString> failed = qSignXMLFile(path(QStringLiteral("in.xml")), path(QStringLiteral("out2.xml")),
                                                environment(certificates().modern, QStringLiteral("wrong")));
    // Only ok() is checked for the failing call.
    EXPECT_FALSE(failed.ok());
}

// Calls on several threads at once: one-time initialisation, and each thread
// reads its own error text.
TEST_F(XmlSignatureTest, ConcurrentCallsSignIndependently)
{
    writeFile(path(QStringLiteral("in.xml")), "<?xml version=\"1.0\"?><a>concurrente</a>");
    constexpr int kThreads = 6;
    QList<Result<SigningOutcome>> results;
    for (int i = 0; i < kThreads; ++i)
        results << Result<SigningOutcome>(SigningOutcome::LibraryMissing);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // i % 3 == 2 picks threads 2 and 5 for a wrong password, so four of the six sign and
            // two fail.
            const bool wrong = i % 3 == 2;
            // All threads read the same input but write separate outputs, out0.xml to out5.xml.
            results[i] = XMLSignature(path(QStringLiteral("in.xml")), path(QStringLiteral("out%1.xml").arg(i)),
                                      environment(certificates().modern, wrong ? QStringLiteral("x") : kPassword));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        const QString out = path(QStringLiteral("out%1.xml").arg(i));
        if (i % 3 == 2) {
            ASSERT_FALSE(results[i].ok());
            // Each failing thread must get its own "Incorrect password" detail, while the threads
            // that sign at the same time must still succeed.
            EXPECT_TRUE(results[i].error().detail.startsWith(QStringLiteral("Incorrect password")))
                << results[i].error().detail.toStdString();
            // A failed call must leave no output behind.
            EXPECT_FALSE(QFileInfo::exists(out));
        } else {
            ASSERT_TRUE(results[i].ok()) << results[i].error().message().toStdString();
            // Every successful output must verify on its own.
            EXPECT_EQ(xmlsecVerify(out).exitCode, 0);
        }
    }
}
