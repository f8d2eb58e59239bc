/*
 * Turns the SEPA page's values and the marked invoice numbers into a direct-debit file.
 * writeRemittance first refuses an empty selection and a Spanish presenter NIF that qValidateNIF
 * rejects. It then loads the invoices and refuses any whose account matches the company's own once
 * both are normalised by comparableAccount. Only then does it call writeSepaDirectDebitFile. Any
 * error from the writer goes through remittanceError, which rewords the writer's value refusals
 * into messages for the user. Refusals about an invoice carry the number, the element and the
 * value in args; refusals about the request carry the element and the value.
 */
#include "banking/sepa_remittance.h"

#include "banking/sepa_invoices.h"
#include "data/banking/bank_text.h"
#include "data/banking/iban.h"
#include "data/banking/tax_id.h"
#include "data/localization/shown_text.h"

namespace velmora::banking {
namespace {

// The account an IBAN text names, for comparing: separators gone, upper case, and a
// Spanish account (CCC) in its IBAN form.
QString comparableAccount(const QString& account, const QString& country)
{
    // "es12 3456-78" becomes "ES12345678". An account left empty by this gives an empty result,
    // which never matches.
    const QString cleaned = RemoveEspecialChars(account).toUpper();
    if (cleaned.isEmpty())
        return {};
    // When qSEPAIBAN cannot convert the text, the cleaned text itself is compared, so an
    // unconvertible account never stops the check.
    Result<QString> iban = qSEPAIBAN(cleaned, country);
    return iban ? *iban : cleaned;
}

} // namespace

Error remittanceError(const Error& e)
{
    // Of the invoice messages, only the IBAN one keeps e.detail. An element not listed here
    // returns the writer's error unchanged.
    if (isRefusedInvoiceValue(e)) {
        const QString& number = e.args[0];
        const QString& element = e.args[1];
        const QString& value = e.args[2];
        if (element == QLatin1String("IBAN"))
            return Error(VTEXT("La factura %1 no tiene una cuenta IBAN válida del cliente: '%2'."), {number, value},
                         e.detail);
        if (element == QLatin1String("BIC"))
            return Error(VTEXT("La factura %1 no tiene un BIC válido del banco del cliente: '%2'."), {number, value});
        if (element == QLatin1String("Nm"))
            return Error(VTEXT("La factura %1 no tiene el nombre del cliente."), {number});
        if (element == QLatin1String("InstdAmt"))
            return Error(VTEXT("El importe de la factura %1 (%2) no se puede cobrar por adeudo."), {number, value});
        if (element == QLatin1String("ReqdColltnDt"))
            return Error(VTEXT("La factura %1 no tiene fecha."), {number});
        if (element == QLatin1String("MndtId"))
            return Error(VTEXT("La factura %1 no tiene referencia del mandato."), {number});
        if (element == QLatin1String("EndToEndId"))
            return Error(VTEXT("Una de las facturas marcadas no tiene número."));
        return e;
    }
    // Of the request messages, only NIF and IBAN keep e.detail.
    if (isRefusedRequestValue(e)) {
        const QString& element = e.args[0];
        const QString& value = e.args[1];
        if (element == QLatin1String("Nm"))
            return Error(VTEXT("Falta el nombre del presentador."));
        if (element == QLatin1String("NIF"))
            return Error(VTEXT("El NIF del presentador no es válido: '%1'."), {value}, e.detail);
        if (element == QLatin1String("IBAN"))
            return Error(VTEXT("La cuenta IBAN del acreedor no es válida: '%1'."), {value}, e.detail);
        if (element == QLatin1String("BIC"))
            return Error(VTEXT("El BIC del banco del acreedor no es válido: '%1'. Indíquelo en la configuración."),
                         {value});
        if (element == QLatin1String("Pais"))
            return Error(VTEXT("El país de la empresa no está en la lista de países. Indíquelo en la configuración."));
        if (element == QLatin1String("CreDtTm"))
            return Error(VTEXT("Falta la fecha de presentación."));
        return e;
    }
    return e;
}

Result<SepaFileSummary> writeRemittance(Database& db, SepaRequest request, const QStringList& numbers,
                                        const QString& path)
{
    // Checked before any database access.
    if (numbers.isEmpty())
        return Error(VTEXT("No hay ninguna factura seleccionada; no se ha creado el archivo SEPA."));
    // The creditor identifier is made from the NIF with no check of its own.
    if (request.companyCountry == QLatin1String("ES") && !RemoveEspecialChars(request.presenterNIF).isEmpty()
        && !qValidateNIF(request.presenterNIF))
        return Error(VTEXT("El NIF del presentador no es válido: '%1'."), {request.presenterNIF});

    Result<QList<SepaInvoice>> invoices = loadSepaInvoices(db, numbers);
    if (!invoices)
        return invoices.error();
    // When the company has no account, own is empty and no invoice is compared.
    const QString own = comparableAccount(request.iban, request.companyCountry);
    for (const SepaInvoice& inv : *invoices) {
        // A customer whose country has no code takes the company's country, so a Spanish CCC and
        // the company's IBAN for the same account compare equal.
        const QString country = inv.countryCode.isEmpty() ? request.companyCountry : inv.countryCode;
        if (!own.isEmpty() && comparableAccount(inv.account, country) == own)
            return Error(VTEXT("La factura %1 lleva la cuenta de la propia empresa (%2) y no se puede cobrar por "
                               "adeudo."),
                         {inv.number, inv.account});
    }
    // Whatever invoices the caller's request held are replaced by the loaded ones, already sorted
    // by date and number.
    request.invoices = *invoices;
    Result<SepaFileSummary> written = writeSepaDirectDebitFile(request, path);
    if (!written)
        return remittanceError(written.error());
    return written;
}

} // namespace velmora::banking
