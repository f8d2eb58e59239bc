#pragma once
// The four kinds of commercial document and what the program knows of each: header
// table and key, line and instalment tables, party table, the letter that starts the
// numbers of its series, noun, report, ribbon action and list caption. The document
// windows and velmora-cli take these instead of spelling table names themselves.

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora::documents {

enum class DocumentKind { Sale, Purchase, Quote, Scheduled };

struct DocumentDescriptor {
    DocumentKind kind;
    QString table;         // INGRESOS
    QString key;           // ID_INGRESOS
    QString partyTable;    // CLIENTES
    QString partyKey;      // ID_CLIENTES
    QString seriesLetter;  // "F"; empty for scheduled templates (their series alone)
    QString noun;          // "factura de venta", before translation
    QString reportFile;    // "2.fr3"; empty when the kind prints nothing
    QString action;        // "ActionListIngresos"
    QString caption;       // "Facturas de venta", before translation
    QString firstId;       // the generic list's first key ("0001" for templates)
    bool hasInstalments = false;  // its instalments are kept (sales invoices)

    QString lineTable() const { return table + QStringLiteral("_DATOS"); }
    QString lineKey() const { return key + QStringLiteral("_DATOS"); }
    QString instalmentTable() const { return table + QStringLiteral("_PLAZOS"); }
    QString instalmentKey() const { return key + QStringLiteral("_PLAZOS"); }
    // "SELECT * FROM <line table> WHERE <key> = :<key> ORDER BY Posicion", with the
    // line key after the position so that lines of equal position keep their order.
    QString linesSql() const;
    QString instalmentsSql() const;
    // The condition of "Buscar en el contenido...": the documents with a line whose
    // product code, batch or description holds the text the search window puts in
    // place of forms::kSearchTextPlaceholder (quote-doubled).
    QString linesSearchCondition(const QString& placeholder) const;
};

const DocumentDescriptor& descriptorOf(DocumentKind kind);

// The agenda entry the reminder command of a document list asks for: the table and
// the document's number, the party's name as the place, "<noun> <number>" as the
// subject ("factura de venta 24F00001"), the document's date, and the party linked
// ("C" + customer, "P" + supplier; none without one).
struct DocumentReminder {
    QString table, key, location, subject, field;
    QDateTime date;
};
DocumentReminder documentReminder(const DocumentDescriptor& d, const QString& localizedNoun, const QString& key,
                                  const QString& name, const QDateTime& date, const QString& party);
// By header table ("INGRESOS"), ignoring case; nullopt for any other table.
std::optional<DocumentKind> kindOfTable(const QString& table);
// By the command line's word: "sale", "purchase", "quote", "scheduled".
std::optional<DocumentKind> kindFromName(const QString& name);

// Letter of the numbers of corrective sales invoices.
inline const QString kCorrectiveLetter = QStringLiteral("R");

} // namespace velmora::documents
