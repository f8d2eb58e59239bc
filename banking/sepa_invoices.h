#pragma once
// Where a direct-debit file's data comes from: the selected sales invoices joined with
// their customers, the countries of PAISES, and the SEPA page's starting values taken
// from the configuration record.

#include "banking/sepa_request.h"
#include "data/database.h"
#include "data/result.h"
#include "data/services/configuration.h"

#include <QDate>
#include <QStringList>

namespace velmora::banking {

// The code (ID_PAISES) of the country whose PAISES.Nombre is `name`; empty when there
// is none.
Result<QString> countryCode(Database& db, const QString& name);

// The invoices `numbers` (ID_INGRESOS) with what the file needs of each customer, in
// the order of the receipts list (Fecha, then ID_INGRESOS), each number once. An
// invoice without a BIC takes the one BANCOS gives for its account (qGetSWIFT), as the
// invoice editor would have filled it. A number that is not in INGRESOS is an Error.
Result<QList<SepaInvoice>> loadSepaInvoices(Database& db, const QStringList& numbers);

// The SEPA page as its "SEPA" button fills it: presenter name (upper case), NIF and
// suffix ("000" when configuracion.Sufijo is empty), creditor account (upper case), the
// company's country and BIC (from BANCOS when the configuration has none), `today` as
// the presentation date, "OOFF", "COR1" and its dialog entry. No invoices.
Result<SepaRequest> sepaRequestFromConfiguration(Database& db, const Configuration& configuration,
                                                 const QDate& today);

} // namespace velmora::banking
