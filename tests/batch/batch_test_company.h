#pragma once
// A demo company with its templates installed, mailing through a local SMTP server
// (plain, no login), and a run of invoices of its own in 2030 to mail or print.

#include "list_company.h"
#include "smtp_server.h"

#include <QStringList>

namespace velmora::test {

struct BatchCompany {
    BatchCompany();

    // `count` sales invoices dated from 2030-01-01, one a day, keys 30FB00001...; the
    // customers cycle through `customers`. Returns the keys.
    QStringList addInvoices(int count, const QStringList& customers = {QStringLiteral("001")});
    // A customer with this address.
    void addCustomer(const QString& id, const QString& email);

    ListCompany company{false, true};
    SmtpServer server;
    DataModuleMain& dm = company.dm;
};

} // namespace velmora::test
