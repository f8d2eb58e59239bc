/*
 * Converts the SEPA page's enums to and from their texts and builds the save dialog's filters.
 * Each FromCode and FromName function tries every enum value against its forward function, so each
 * text is written in one place only. The filter entries come from splitting the single filter
 * string.
 */
#include "banking/sepa_request.h"

namespace velmora::banking {

QString sequenceTypeCode(SepaSequenceType type)
{
    switch (type) {
    case SepaSequenceType::OOFF: return QStringLiteral("OOFF");
    case SepaSequenceType::FRST: return QStringLiteral("FRST");
    case SepaSequenceType::RCUR: return QStringLiteral("RCUR");
    case SepaSequenceType::FNAL: return QStringLiteral("FNAL");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<SepaSequenceType> sequenceTypeFromCode(const QString& code)
{
    for (SepaSequenceType t : {SepaSequenceType::OOFF, SepaSequenceType::FRST, SepaSequenceType::RCUR,
                               SepaSequenceType::FNAL})
        if (sequenceTypeCode(t) == code)
            return t;
    return std::nullopt;
}

QString schemeName(SepaScheme scheme)
{
    switch (scheme) {
    case SepaScheme::CORE: return QStringLiteral("CORE");
    case SepaScheme::COR1: return QStringLiteral("COR1");
    case SepaScheme::B2B: return QStringLiteral("B2B");
    case SepaScheme::Norma58: return QStringLiteral("Norma 58");
    }
    return {};
}

std::optional<SepaScheme> schemeFromName(const QString& name)
{
    // The spelling without a space is accepted before the loop; the loop matches "Norma 58".
    // Matching is case-sensitive, so "core" gives nullopt.
    if (name == QStringLiteral("Norma58"))
        return SepaScheme::Norma58;
    for (SepaScheme s : {SepaScheme::CORE, SepaScheme::COR1, SepaScheme::B2B, SepaScheme::Norma58})
        if (schemeName(s) == name)
            return s;
    return std::nullopt;
}

SepaFilterEntry filterEntryFor(SepaScheme scheme)
{
    switch (scheme) {
    case SepaScheme::CORE: return SepaFilterEntry::Core;
    case SepaScheme::COR1: return SepaFilterEntry::Cor1;
    case SepaScheme::B2B: return SepaFilterEntry::B2B;
    case SepaScheme::Norma58: return SepaFilterEntry::Norma58;
    }
    // Reached only for a value outside the enum.
    return SepaFilterEntry::Core;
}

QString sepaSaveDialogFilter()
{
    return QStringLiteral("SEPA CORE xml|*.xml|SEPA COR1 xml|*.xml|SEPA B2B xml|*.xml|Norma 58|*.xml");
}

QStringList sepaSaveDialogNameFilters()
{
    // "caption|pattern|caption|pattern..."
    const QStringList parts = sepaSaveDialogFilter().split(QLatin1Char('|'));
    QStringList filters;
    // Pieces are read two at a time, so "SEPA CORE xml|*.xml" becomes "SEPA CORE xml (*.xml)". A
    // trailing piece with no pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters;
}

QString proposedSepaFileName(SepaScheme scheme)
{
    return scheme == SepaScheme::Norma58 ? QStringLiteral("AEB58.xml") : QStringLiteral("SEPA19.xml");
}

} // namespace velmora::banking
