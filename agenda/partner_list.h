#pragma once
// The "Para:" list of the appointment editor: customers ("C" + key) and suppliers
// ("P" + key) by name. The typed text narrows it to the names that contain it; the
// text reaches the database as a bound value.

#include "data/result.h"

#include <QList>
#include <QString>

namespace velmora {
class Database;
}

namespace velmora::agenda {

struct Partner {
    QString clave;   // "C" + ID_CLIENTES or "P" + ID_PROVEEDORES
    QString nombre;
    bool operator==(const Partner&) const = default;
};

// Every partner when `text` is empty.
Result<QList<Partner>> partnerList(Database& db, const QString& text = {});

} // namespace velmora::agenda
