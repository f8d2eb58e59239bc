#pragma once
// The list qSetEnable keeps while an editor is shown read-only for the delete
// confirmation: each disabled control's name followed by "name=1" when it was enabled
// before, "name=0" when it was not, so that re-enabling restores every control exactly.

#include <QString>
#include <QStringList>

namespace velmora::forms {

void rememberDisabled(QStringList& list, const QString& name, bool wasEnabled);
// Whether a listed control is to be enabled again; false for names not listed.
bool enabledBefore(const QStringList& list, const QString& name);
bool isListed(const QStringList& list, const QString& name);

} // namespace velmora::forms
