#pragma once
// Shared fixtures of the signing tests: certificates made with openssl at test
// time (no key is ever committed), external verifiers run as processes, small
// hand-written PDF files.

#include "signing/binding/signature_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora::signing::test {

struct ToolRun {
    int exitCode = -1;
    QString output; // standard output and standard error together
};

// Runs `program` with `args`; exitCode is -1 when it could not be started.
ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 60000);

struct Certificates {
    QString dir;
    QString certPem;      // the signer's certificate, for verifiers to trust
    QString modern;       // PKCS#12, AES-256 (OpenSSL 3 default), password kPassword
    QString legacy;       // PKCS#12, RC2-40 / 3DES as Windows exports it, password kPassword
    QString noKey;        // PKCS#12 holding only the certificate
    QString damaged;      // the first half of `modern`
    QString pem;          // the certificate in PEM text: not a container
    QByteArray certDer;   // the signer's certificate, DER
};
inline const QString kPassword = QStringLiteral("s3cret-ñ");

// Made once per test program.
const Certificates& certificates();

// The build's library folder, where libqXades and libqPDF are.
QString signingLibraryDir();

// A folder deleted at the end of the test program.
QString scratchFolder(const QString& name);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& data);

// A one-page PDF. `extraFields` are field dictionaries (without "obj"); each
// becomes an AcroForm field whose widget is on the page.
QByteArray minimalPdf(const QList<QByteArray>& extraFields = {});

// Reference material (schemas, the signature policy); empty when absent.
QString standardsDir();

SigningEnvironment environment(const QString& certificateFile, const QString& password = kPassword);

} // namespace velmora::signing::test
