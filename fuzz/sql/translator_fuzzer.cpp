// Any text, translated for both backends with and without a schema, with and
// without parameters, must come back without a crash, a hang or a sanitizer report;
// the same bytes also go through Format, the date parser and Val.

#include "data/sql/access_functions.h"
#include "data/sql/access_translator.h"

#include <cstddef>
#include <cstdint>

namespace {

class Schema : public velmora::sql::SchemaInfo {
public:
    QString tableName(const QString& anyCase) const override
    {
        for (const QString& t : tables()) {
            if (t.compare(anyCase, Qt::CaseInsensitive) == 0)
                return t;
        }
        return {};
    }
    QList<velmora::sql::ColumnInfo> columns(const QString& table) const override
    {
        using K = velmora::sql::ColumnKind;
        QList<velmora::sql::ColumnInfo> out;
        const K kinds[] = {K::Text, K::Memo, K::Integer, K::Float, K::DateTime, K::Boolean, K::Counter};
        int i = 0;
        for (const char* name : {"ID", "Nombre", "Posicion", "Precio", "Fecha", "Pagado", "N"}) {
            velmora::sql::ColumnInfo c;
            c.name = QString::fromLatin1(name);
            c.kind = kinds[i++];
            out << c;
        }
        Q_UNUSED(table);
        return out;
    }
    QStringList tables() const override { return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("T")}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmora::sql;
    static const Schema schema;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
        TranslateOptions options;
        (void)translateAccessSql(text, b, &schema, options);
        options.parseParameters = false;
        (void)translateAccessSql(text, b, nullptr, options);
    }
    const qsizetype cut = text.indexOf(QLatin1Char('|'));
    const QString pattern = cut < 0 ? text : text.mid(cut + 1);
    (void)access::format(QVariant(1234.5), pattern);
    (void)access::format(QVariant(text.left(cut < 0 ? 0 : cut)), pattern);
    (void)access::parseDate(text);
    (void)access::val(text);
    return 0;
}
