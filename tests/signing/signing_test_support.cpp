/*
 * Builds the shared fixtures for the signing tests. External tools run through QProcess with their
 * output merged, and named scratch folders sit under one temporary root that lives as long as the
 * program. It also provides file read and write helpers, a set of PKCS#12 containers made once by
 * openssl, and a hand-built one-page PDF with an exact cross-reference table. certificates() is
 * the way in to the containers: it creates them on first call inside the scratch root. Failures of
 * openssl or of a file write are recorded as gtest fatal failures, and these return only from the
 * helper that hit them.
 */
#include "signing_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::signing::test {

// If the process never starts, the default ToolRun is returned, with exitCode -1 and empty output.
// Otherwise the output comes from one readAll of the merged channel, and a crash is mapped to -1,
// so only a normal exit gives the program's own code.
ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    // With standard error merged into standard output, one read collects every diagnostic for the
    // failure messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ToolRun run;
    if (!process.waitForStarted(timeoutMs))
        return run;
    process.waitForFinished(timeoutMs);
    run.output = QString::fromUtf8(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

static QTemporaryDir& temporaryRoot()
{
    // A function-local static: the directory is created on first use and removed, with all its
    // contents, when statics are destroyed at program exit.
    static QTemporaryDir dir;
    return dir;
}

QString scratchFolder(const QString& name)
{
    // mkpath also succeeds when the folder exists, so two calls with one name return the same
    // folder and keep its contents.
    const QString path = QDir(temporaryRoot().path()).filePath(name);
    QDir().mkpath(path);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which cannot be told apart from an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper returns from writeFile only; the caller goes on with the test
    // already marked failed. Truncate keeps no trailing bytes from older, longer content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
}

static void openssl(const QStringList& args)
{
    // Any nonzero exit fails the test and prints the full command line with the tool's output.
    const ToolRun run = runTool(QStringLiteral("openssl"), args);
    ASSERT_EQ(run.exitCode, 0) << "openssl " << args.join(QLatin1Char(' ')).toStdString() << "\n"
                               << run.output.toStdString();
}

static Certificates makeCertificates()
{
    Certificates c;
    // Every generated file lives in the "certificates" scratch folder. One self-signed RSA key and
    // certificate yield every container below.
    c.dir = scratchFolder(QStringLiteral("certificates"));
    const QDir d(c.dir);
    const QString key = d.filePath(QStringLiteral("key.pem"));
    c.certPem = d.filePath(QStringLiteral("cert.pem"));
    c.modern = d.filePath(QStringLiteral("modern.p12"));
    c.legacy = d.filePath(QStringLiteral("legacy.p12"));
    c.noKey = d.filePath(QStringLiteral("nokey.p12"));
    c.damaged = d.filePath(QStringLiteral("damaged.p12"));
    // pem is the same PEM file as certPem; tests use it as an input that is not a PKCS#12
    // container.
    c.pem = c.certPem;
    // openssl's -passout takes a source prefix; "pass:" gives the password inline.
    const QString pass = QStringLiteral("pass:") + kPassword;
    // A name with an ampersand and accents, and the random 20-byte serial openssl
    // gives (longer than the 24 digits libxml2 accepts as an xsd:integer).
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), c.certPem,
             QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-utf8"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Íñigo Prueba/O=Muñoz & Ibáñez S.L./C=ES")});
    openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
             QStringLiteral("-in"), c.certPem, QStringLiteral("-out"), c.modern, QStringLiteral("-passout"), pass});
    // The -legacy export uses the older encryption that the RC2 check in the XML tests looks for.
    openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-legacy"), QStringLiteral("-inkey"),
             key, QStringLiteral("-in"), c.certPem, QStringLiteral("-out"), c.legacy, QStringLiteral("-passout"),
             pass});
    // -nokeys stores only the certificate, for the case of a container without a private key.
    openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"), QStringLiteral("-in"),
             c.certPem, QStringLiteral("-out"), c.noKey, QStringLiteral("-passout"), pass});
    // The DER form is written beside the PEM so its bytes can be loaded into certDer for exact
    // comparison.
    openssl({QStringLiteral("x509"), QStringLiteral("-in"), c.certPem, QStringLiteral("-outform"), QStringLiteral("DER"),
             QStringLiteral("-out"), d.filePath(QStringLiteral("cert.der"))});
    c.certDer = readFile(d.filePath(QStringLiteral("cert.der")));
    const QByteArray modern = readFile(c.modern);
    // Keeping the first half of the modern container's bytes gives a file that begins like PKCS#12
    // but is cut short; a 2600-byte container gives a 1300-byte damaged one.
    writeFile(c.damaged, modern.left(modern.size() / 2));
    // The key must not stay around longer than needed.
    QFile::remove(key);
    return c;
}

const Certificates& certificates()
{
    // Built once per program under C++ static-initialisation rules; every later call returns the
    // same object.
    static const Certificates c = makeCertificates();
    return c;
}

// The compile-time folder is returned without checking that it exists.
QString signingLibraryDir() { return QStringLiteral(VELMORA_SIGNING_LIB_DIR); }

QString standardsDir()
{
    const QString dir = QStringLiteral(VELMORA_STANDARDS_DIR);
    // Unlike signingLibraryDir, an absent folder gives an empty string, which callers take as a
    // reason to skip.
    return QFileInfo(dir).isDir() ? dir : QString();
}

SigningEnvironment environment(const QString& certificateFile, const QString& password)
{
    SigningEnvironment env;
    env.settings.certificateFile = certificateFile;
    env.settings.password = password;
    // Only the build's library folder is searched; tests that need another folder overwrite
    // libraryDirs.
    env.libraryDirs = {signingLibraryDir()};
    return env;
}

QByteArray minimalPdf(const QList<QByteArray>& extraFields)
{
    // Objects: 1 catalog, 2 pages, 3 page, 4 contents, 5 font, 6.. fields.
    QList<QByteArray> objects;
    QByteArray fieldRefs;
    // Fields are numbered from 6, after the five fixed objects. With two fields fieldRefs is "6 0
    // R 7 0 R ", and both the AcroForm Fields array and the page's Annots use it, so each field is
    // also a widget on page 3.
    for (int i = 0; i < extraFields.size(); ++i)
        fieldRefs += QByteArray::number(6 + i) + " 0 R ";
    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R";
    // With no fields, neither AcroForm nor Annots is written, giving a plain page.
    if (!extraFields.isEmpty())
        catalog += " /AcroForm << /Fields [" + fieldRefs + "] >>";
    catalog += " >>";
    objects << catalog << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
                      " /Resources << /Font << /F1 5 0 R >> >>";
    if (!extraFields.isEmpty())
        page += " /Annots [" + fieldRefs + "]";
    page += " >>";
    objects << page;
    const QByteArray stream = "BT /F1 18 Tf 72 760 Td (Factura 24F00001) Tj ET";
    // Length is the exact byte count of the content between the stream keywords, without the
    // surrounding newlines.
    objects << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (const QByteArray& field : extraFields)
        objects << field;

    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it is the byte position of "N 0
        // obj".
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The subsection starts at object 0, the free-list head, so it has objects.size()+1 entries;
    // with no fields that is 6.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Size repeats the xref entry count, and startxref gives the byte offset of the "xref"
    // keyword recorded before it was written.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace velmora::signing::test
