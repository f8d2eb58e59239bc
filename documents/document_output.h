#pragma once
// Printing and mailing one document, without windows: what the document lists'
// "Imprimir" and "Enviar" (and the sales invoices' "Copia", "Duplicado" and
// "Original") do. The document is printed with the report of its kind (a corrective
// invoice with its own), from the settings record, its header joined with the party
// and the payment method (the copy kind as Tipo) and its lines.
//
// Mailing goes to the party's address through the program's SendEmail with the PDF
// attached; subject and body come from the settings of the kind with their
// "[column]" markers filled from the document. A sales invoice's PDF is signed first
// when the settings hold a certificate and its password.
//
// Keys and values reach SQL as bound parameters, never spliced into it.

#include "data/result.h"
#include "documents/document_kind.h"

#include <QString>
#include <QStringList>

namespace velmora {
class DataModuleMain;
}

namespace velmora::documents {

// The copy kinds of the sales invoices' print and mail drop-downs ("Original" is the
// empty one). The report shows them through the column Tipo.
inline const QString kCopia = QStringLiteral("Copia");
inline const QString kDuplicado = QStringLiteral("Duplicado");

// The report file of a document: the kind's, or "3.fr3" for a corrective invoice; in
// the company's INFORMES folder. Empty for a kind that prints nothing.
Result<QString> documentReportFile(DataModuleMain& dm, DocumentKind kind, const QString& key);

struct PrintRequest {
    QString reportFile;   // full path
    QString table;        // header table; its lines are <table>_DATOS
    QString key;
    QString copyKind;     // "" (original), "Copia", "Duplicado"
    QString filter;       // "PDF" writes exportFile without any window
    QString exportFile;
    bool preview = true;  // shown in the preview window; printed directly otherwise
};

// ImprimirDocumento: the three datasets of the document through qPreview.
Status ImprimirDocumento(DataModuleMain& dm, const PrintRequest& request);

// "Imprimir": the document through its report, previewed unless the settings say
// NoVistaPrevia (or `noPreview`, the batch printing's own flag).
Status printDocument(DataModuleMain& dm, DocumentKind kind, const QString& key, const QString& copyKind = {},
                     bool noPreview = false);

struct DocumentMail {
    QString to;
    QString subject;
    QString body;
    QString pdf;         // <data folder>/<number>.pdf
    QString reportFile;
    QString reportKind;  // "2", "3", "1", "10"
};

// What "Enviar" sends: "<party> no dispone de dirección de correo electrónico." when
// the party has no address; nothing is written then.
Result<DocumentMail> prepareDocumentMail(DataModuleMain& dm, DocumentKind kind, const QString& key);

// The e-mail address of the document's party, trimmed; empty when the party has none
// or the document is not stored.
Result<QString> documentPartyEmail(DataModuleMain& dm, DocumentKind kind, const QString& key);

struct SendOutcome {
    // The signing library's report of a refused signature ("SignFile result = 7 ..."),
    // for the user to read; the unsigned PDF was mailed all the same.
    QString signatureNotice;
};

// "Enviar": the PDF written, signed (sales invoices, with a certificate), and mailed.
// `signingLibraryDirs` empty means the program's own folders.
Result<SendOutcome> sendDocument(DataModuleMain& dm, DocumentKind kind, const QString& key, const QString& copyKind = {},
                    const QStringList& signingLibraryDirs = {});

} // namespace velmora::documents
