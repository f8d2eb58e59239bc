#pragma once
// What the SEPA page hands to the direct-debit writer: the presenter and creditor
// data, the presentation date, the sequence type and scheme, the entry chosen in the
// save dialog, and the selected invoices in the order of the receipts list.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::banking {

// "Adeudo:": one-off, first, recurring or final collection of a mandate.
enum class SepaSequenceType { OOFF, FRST, RCUR, FNAL };

// "Esquema:" as the page offers it.
enum class SepaScheme { CORE, COR1, B2B, Norma58 };

// The entry of the save dialog's filter, numbered as the dialog numbers them. The
// entry, not the scheme field, decides whether the Norma 58 variant is written.
enum class SepaFilterEntry { Core = 1, Cor1 = 2, B2B = 3, Norma58 = 4 };

// "OOFF", "FRST", "RCUR", "FNAL".
QString sequenceTypeCode(SepaSequenceType type);
std::optional<SepaSequenceType> sequenceTypeFromCode(const QString& code);

// "CORE", "COR1", "B2B", "Norma 58" (the page's texts); fromName also takes "Norma58".
QString schemeName(SepaScheme scheme);
std::optional<SepaScheme> schemeFromName(const QString& name);

// The dialog entry preselected for a scheme (CORE 1, COR1 2, B2B 3, Norma 58 4).
SepaFilterEntry filterEntryFor(SepaScheme scheme);

// The save dialog of "Continuar": its filter text and the name it proposes
// ("SEPA19.xml", "AEB58.xml" for Norma 58).
QString sepaSaveDialogFilter();
QString proposedSepaFileName(SepaScheme scheme);
// The filter's entries as a file dialog takes them ("SEPA CORE xml (*.xml)"), in the
// order of SepaFilterEntry.
QStringList sepaSaveDialogNameFilters();

// One selected invoice, as its receipt dataset holds it (INGRESOS joined with CLIENTES).
struct SepaInvoice {
    QString number;      // INGRESOS.ID_INGRESOS
    QDate date;          // INGRESOS.Fecha
    QString customerId;  // INGRESOS.ID_CLIENTES, as stored in the invoice
    QString name;        // INGRESOS.Nombre
    QString account;     // INGRESOS.NumeroCuenta: the debtor's account (IBAN or CCC)
    QString bic;         // INGRESOS.BIC
    double total = 0;    // INGRESOS.TOTAL
    // Country code of CLIENTES.Pais; empty when the customer's country is not in
    // PAISES, and then the company's country applies.
    QString countryCode;
    QString mandateId;   // CLIENTES.SEPAMndId (may be empty)
    QDate mandateDate;   // CLIENTES.SEPAMndDate (may be null)
};

struct SepaRequest {
    QString presenterName;    // "Presentador:"
    QString presenterNIF;     // "NIF/Sufijo:"
    QString presenterSuffix;  // creditor business code, "000" when the company has none
    QString iban;             // "IBAN:", the creditor account
    QDate date;               // "Fecha Pres.:"
    SepaSequenceType sequenceType = SepaSequenceType::OOFF;
    SepaScheme scheme = SepaScheme::COR1;
    SepaFilterEntry filterEntry = SepaFilterEntry::Cor1;
    QString companyCountry;   // code of configuracion.Pais in PAISES
    QString creditorBIC;      // configuracion.BIC
    QList<SepaInvoice> invoices;
    // The local clock reading the message and payment identifiers and the generated
    // mandate references are made from; an invalid value means "now".
    QDateTime now;
};

} // namespace velmora::banking
