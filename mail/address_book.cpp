/*
 * Runs an address-book query and formats each row with addressBookEntry, finding the name and
 * address columns by their labels N and E.
 */
#include "mail/address_book.h"

#include "data/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::mail {

QString addressBookEntry(const QString& name, const QString& address)
{
    const QString n = name.trimmed();
    return n.isEmpty() ? address.trimmed() : address.trimmed() + QStringLiteral(" (") + n + QLatin1Char(')');
}

Result<QStringList> loadAddressBook(Database& db, const QString& sql)
{
    Result<QSqlQuery> rows = db.select(sql);
    // A failed select returns its error instead of an empty list.
    if (!rows)
        return rows.error();
    // A missing column gives -1, and its value then reads as empty. Without an E column no row is
    // kept.
    const int n = rows->record().indexOf(QStringLiteral("N"));
    const int e = rows->record().indexOf(QStringLiteral("E"));
    QStringList entries;
    while (rows->next()) {
        const QString address = e >= 0 ? rows->value(e).toString() : QString();
        if (!address.trimmed().isEmpty())
            entries << addressBookEntry(n >= 0 ? rows->value(n).toString() : QString(), address);
    }
    return entries;
}

} // namespace velmora::mail
