/*
 * Converts band types to and from their names through one fixed table, and finds a template's band
 * by name. All name comparisons ignore case.
 */
#include "reports/report_template.h"

#include <array>
#include <utility>

namespace velmora::reports {
namespace {

// One entry per BandType; both lookups walk the table in order.
const std::array<std::pair<BandType, const char*>, 10> kBandNames{{
    {BandType::ReportTitle, "ReportTitle"},
    {BandType::PageHeader, "PageHeader"},
    {BandType::Header, "Header"},
    {BandType::GroupHeader, "GroupHeader"},
    {BandType::MasterData, "MasterData"},
    {BandType::DetailData, "DetailData"},
    {BandType::GroupFooter, "GroupFooter"},
    {BandType::Footer, "Footer"},
    {BandType::Summary, "Summary"},
    {BandType::PageFooter, "PageFooter"},
}};

} // namespace

QString bandTypeName(BandType type)
{
    for (const auto& [t, n] : kBandNames)
        if (t == type)
            return QString::fromLatin1(n);
    // A value missing from the table yields an empty name.
    return {};
}

// *type is written only on a match; on false it keeps its previous value.
bool bandTypeFromName(const QString& name, BandType* type)
{
    for (const auto& [t, n] : kBandNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *type = t;
            return true;
        }
    return false;
}

// With duplicate names, the first band in template order is returned.
const Band* ReportTemplate::band(const QString& bandName) const
{
    for (const Band& b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

Band* ReportTemplate::band(const QString& bandName)
{
    // The non-const lookup reuses the const one, so both always agree.
    return const_cast<Band*>(std::as_const(*this).band(bandName));
}

} // namespace velmora::reports
