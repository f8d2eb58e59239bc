/*
 * Validates and splits ";"-separated address lists. parseAddressList turns each non-empty entry,
 * bare or "name <address>", into a Mailbox checked with isValidAddress, and the first bad entry
 * fails the whole list. stripAddressBookNames removes the " (name)" parts the address book adds.
 */
#include "mail/address_list.h"

#include "data/banking/bank_text.h"
#include "data/localization/shown_text.h"

namespace velmora::mail {

bool isValidAddress(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // at <= 0 rejects a missing "@" or one in first place. A different lastIndexOf means a second
    // "@", and the last check rejects "ana@".
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
        if (QStringView(u"<>,;\"()[]\\").contains(c))
            return false;
    }
    return true;
}

Result<QList<Mailbox>> parseAddressList(const QString& list)
{
    QList<Mailbox> out;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        Mailbox box;
        const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && entry.endsWith(QLatin1Char('>'))) {
            box.address = entry.mid(open + 1, entry.size() - open - 2).trimmed();
            box.name = entry.left(open).trimmed();
            if (box.name.size() >= 2 && box.name.startsWith(QLatin1Char('"')) && box.name.endsWith(QLatin1Char('"')))
                box.name = box.name.mid(1, box.name.size() - 2);
        } else {
            box.address = entry;
        }
        const bool nameOk = std::none_of(box.name.cbegin(), box.name.cend(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        });
        if (!isValidAddress(box.address) || !nameOk)
            return Error(VTEXT("La dirección de correo «%1» no es válida."), {entry});
        out << box;
    }
    return out;
}

QString stripAddressBookNames(const QString& list)
{
    // The pattern is fixed and valid, so RemoveTag cannot fail here.
    return RemoveTag(list, QStringLiteral(" \\((.*?)\\)"), QString()).valueOr(list);
}

} // namespace velmora::mail
