/*
 * Provides an in-memory SchemaInfo for the translator tests. The constructor registers a fixed set
 * of tables, each with ordered columns and their kinds, and the three overrides answer lookups
 * from that data. Table names keep the spelling given to add, and tableName maps any casing back
 * to that spelling by scanning the insertion order. columns expects the stored spelling, because
 * its hash lookup is case-sensitive. Several tables share column names such as Nombre, NIF and
 * ID_GRUPOS, and the join and alias cases depend on that.
 */
#pragma once
// A small schema for translation tests: a few tables with the kinds that matter
// (text, memo, numbers, dates, Yes/No, counter) and two tables that share column
// names, as a document and its customer do.

#include "data/sql/schema_info.h"

#include <QHash>

namespace velmora::testing {

class FakeSchema : public sql::SchemaInfo {
public:
    FakeSchema()
    {
        using K = sql::ColumnKind;
        add(QStringLiteral("CLIENTES"), {{"ID_CLIENTES", K::Text}, {"Nombre", K::Text}, {"NombreComercial", K::Text},
                                          {"Email", K::Text}, {"NIF", K::Text}, {"Pais", K::Text}, {"Activo", K::Boolean}});
        add(QStringLiteral("PROVEEDORES"), {{"ID_PROVEEDORES", K::Text}, {"Nombre", K::Text}, {"Email", K::Text}});
        add(QStringLiteral("INGRESOS"), {{"ID_INGRESOS", K::Text}, {"Fecha", K::DateTime}, {"ID_CLIENTES", K::Text},
                                          {"Nombre", K::Text}, {"Rectificativa", K::Boolean}, {"Pagado", K::Boolean},
                                          {"TOTAL", K::Currency}, {"Observaciones", K::Memo}});
        add(QStringLiteral("INGRESOS_DATOS"), {{"ID_INGRESOS_DATOS", K::Counter}, {"ID_INGRESOS", K::Text},
                                                {"Posicion", K::Integer}, {"Cantidad", K::Float},
                                                {"Descripcion", K::Memo}});
        add(QStringLiteral("PRODUCTOS"), {{"ID_PRODUCTOS", K::Text}, {"Precio", K::Float}, {"Descuento", K::Float},
                                           {"IVA", K::Float}, {"TOTAL", K::Float}});
        add(QStringLiteral("PRESUPUESTOS"), {{"ID_PRESUPUESTOS", K::Text}, {"Traspasado", K::Boolean}});
        add(QStringLiteral("USUARIOS"), {{"ID_USUARIOS", K::Text}, {"NIF", K::Text}, {"Clave", K::Text},
                                          {"ID_GRUPOS", K::Text}});
        add(QStringLiteral("GRUPOS_DATOS"), {{"ID_GRUPOS", K::Text}, {"Objeto", K::Text}, {"SinSolapar", K::Boolean}});
        add(QStringLiteral("FORMAS_PAGO"), {{"ID_FORMAS_PAGO", K::Text}, {"Nombre", K::Text}});
        add(QStringLiteral("configuracion"), {{"Nombre", K::Text}, {"DBVersion", K::Integer}});
    }

    QString tableName(const QString& anyCase) const override
    {
        // A linear scan over the ten tables in constructor order. The first case-insensitive match
        // wins, and an unknown name falls through to a null QString.
        for (const QString& t : m_order) {
            if (t.compare(anyCase, Qt::CaseInsensitive) == 0)
                return t;
        }
        return {};
    }
    // This lookup is case-sensitive, so callers pass the spelling returned by tableName. A miss
    // gives an empty list, because QHash::value default-constructs the value.
    QList<sql::ColumnInfo> columns(const QString& table) const override { return m_tables.value(table); }
    QStringList tables() const override { return m_order; }

private:
    struct Col {
        const char* name;
        sql::ColumnKind kind;
    };
    // Keeps the columns in the order listed and appends the table to m_order. Adding the same
    // table name twice would replace its columns in the hash but list the name twice in m_order.
    void add(const QString& table, std::initializer_list<Col> cols)
    {
        QList<sql::ColumnInfo> list;
        for (const Col& c : cols) {
            sql::ColumnInfo ci;
            // Column names come from Latin-1 literals. Only name and kind are set; every other
            // ColumnInfo field keeps its default.
            ci.name = QString::fromLatin1(c.name);
            ci.kind = c.kind;
            list << ci;
        }
        m_tables.insert(table, list);
        m_order << table;
    }
    QHash<QString, QList<sql::ColumnInfo>> m_tables;
    // Records insertion order, which QHash does not keep, so tables() and tableName follow the
    // order of the constructor.
    QStringList m_order;
};

} // namespace velmora::testing
