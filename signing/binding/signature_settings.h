#pragma once
// What the program hands to the signing bindings: the signing columns of the
// configuration record and the folders involved.

#include <QString>
#include <QStringList>

namespace velmora::signing {

// Columns of `configuracion` used for signing.
struct SignatureSettings {
    QString certificateFile; // FirmaCertificado
    QString password;        // FirmaCertificadoPassword
    QString fieldName;       // FirmaCampo
    QString reason;          // FirmaRazon
    QString location;        // FirmaLocalizacion
    QString contactInfo;     // FirmaContacto
};

// Folders the program's own libraries are looked up in: the executable's folder
// and its ../lib. Never the data folder: a data folder shared by several users
// would let anyone who can write there run code in every user's program.
QStringList programLibraryDirs();

struct SigningEnvironment {
    SignatureSettings settings;
    // Where the scratch copies "temp.xml.t" and "temp.pdf.t" of an in-place
    // signature go (the data folder); when empty, the output file's folder.
    QString scratchDir;
    QStringList libraryDirs = programLibraryDirs();
};

// Callers sign a PDF only when a certificate and its password are configured.
inline bool pdfSigningConfigured(const SignatureSettings& settings)
{
    return !settings.certificateFile.isEmpty() && !settings.password.isEmpty();
}

} // namespace velmora::signing
