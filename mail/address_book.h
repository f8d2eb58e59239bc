#pragma once
// The compose window's address book: the rows of the data module's address-book query
// (columns N, the name, and E, the address) as the entries the To, CC and BCC fields
// offer, "address (name)". Picked entries lose the name again before sending
// (stripAddressBookNames).

#include "data/result.h"

#include <QString>
#include <QStringList>

namespace velmora {
class Database;
}

namespace velmora::mail {

// One entry: the address, " (", the name and ")"; the bare address when there is no name.
QString addressBookEntry(const QString& name, const QString& address);

// The entries of `sql`, in its order; rows without an address offer nothing to pick.
Result<QStringList> loadAddressBook(Database& db, const QString& sql);

} // namespace velmora::mail
