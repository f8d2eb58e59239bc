#pragma once
// Small record sets shared by the record set tests.

#include "data/recordset/record_set.h"
#include "data/recordset/value_conversion.h"

#include <gtest/gtest.h>

namespace velmora::recordset::testing {

template <class R>
::testing::AssertionResult isOk(const R& r)
{
    if (r.ok())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << qPrintable(r.error().message());
}

// An expression (usable in a for header): records a failure and goes on.
template <class R>
bool step(const R& r)
{
    EXPECT_TRUE(isOk(r));
    return r.ok();
}

#define ASSERT_OK(expr) ASSERT_TRUE(::velmora::recordset::testing::isOk(expr))

inline void useSpanishFormats()
{
    setFormatSettings(FormatSettings{});
}

// A document with lines: ID_DOC (key), Nombre, Total; lines QueryDetalles with
// ID_LINEA counter, ID_DOC link, Posicion, Descripcion.
inline FieldDefs documentDefs()
{
    FieldDefs lines{FieldDef::make(QStringLiteral("ID_LINEA"), FieldKind::AutoInc),
                    FieldDef::make(QStringLiteral("ID_DOC"), FieldKind::String, 12),
                    FieldDef::make(QStringLiteral("Posicion"), FieldKind::Integer),
                    FieldDef::make(QStringLiteral("Descripcion"), FieldKind::String, 40)};
    return {FieldDef::make(QStringLiteral("ID_DOC"), FieldKind::String, 12, true),
            FieldDef::make(QStringLiteral("Nombre"), FieldKind::String, 50),
            FieldDef::make(QStringLiteral("Total"), FieldKind::Float),
            FieldDef::nestedField(QStringLiteral("QueryDetalles"), lines, {QStringLiteral("ID_DOC")})};
}

inline Field* F(RecordSet& rs, const char* name)
{
    Field* f = rs.findField(QString::fromUtf8(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

} // namespace velmora::recordset::testing
