#pragma once
// The company's single configuration row (table configuracion), kept in memory for the
// whole run as the program's open configuration record. Reads are by column name,
// ignoring case; writes are posted at once with the changed columns only.

#include "data/database.h"
#include "data/result.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace velmora {

class Configuration {
public:
    // Reads "SELECT * FROM configuracion"; a table without rows is an error (the
    // program cannot work without its configuration).
    Status open(Database& db);
    void close();
    bool isOpen() const { return m_open; }

    bool has(const QString& column) const;
    QVariant value(const QString& column) const;
    QString text(const QString& column) const { return value(column).toString(); }
    int integer(const QString& column, int fallback = 0) const;
    double number(const QString& column, double fallback = 0) const;
    bool flag(const QString& column) const { return value(column).toBool(); }
    QDate date(const QString& column) const;
    QStringList columns() const { return m_columns; }

    // Writes the given columns to the row and to memory, in one statement.
    Status post(const QVariantMap& changes);
    // Changes the value in memory only: the row keeps its stored value (a run that
    // needs a setting for its duration, then puts the old value back).
    void setInMemory(const QString& column, const QVariant& value);

private:
    Database* m_db = nullptr;
    bool m_open = false;
    QStringList m_columns;                       // exact spelling, table order
    QHash<QString, QVariant> m_values;           // folded name -> value
};

} // namespace velmora
