/*
 * Keeps a list of disabled controls: each name is followed by a second entry recording whether
 * that control was enabled before.
 */
#include "forms/set_enable_list.h"

namespace velmora::forms {

void rememberDisabled(QStringList& list, const QString& name, bool wasEnabled)
{
    list << name << name + (wasEnabled ? QStringLiteral("=1") : QStringLiteral("=0"));
}

bool enabledBefore(const QStringList& list, const QString& name)
{
    // A name recorded with "=0", or never recorded, gives false.
    return list.contains(name + QStringLiteral("=1"));
}

bool isListed(const QStringList& list, const QString& name) { return list.contains(name); }

} // namespace velmora::forms
