#pragma once
// Address lists as the program holds them: one text, entries separated by ";". An
// entry is a bare address ("ana@ejemplo.es") or a name with its address in angle
// brackets ("Ana Pérez <ana@ejemplo.es>"). Blanks around entries and empty entries
// (a trailing ";") are not recipients.

#include "data/result.h"

#include <QList>
#include <QString>

namespace velmora::mail {

struct Mailbox {
    QString name;    // may be empty
    QString address; // the address the server delivers to
};

// Every entry of `list` as a mailbox. An entry that holds no valid address ("Email",
// "ana@", "a b@c.es", a line break) is an Error naming it: a message is never sent
// to part of its recipients.
Result<QList<Mailbox>> parseAddressList(const QString& list);

// One address: one "@" with text on both sides, no blanks, controls, quotes, angle
// brackets, commas or semicolons.
bool isValidAddress(const QString& address);

// The list without the names the address book adds: every " (...)" part is removed,
// so "ana@ejemplo.es (Ana Pérez)" leaves "ana@ejemplo.es".
QString stripAddressBookNames(const QString& list);

} // namespace velmora::mail
