#pragma once
// Where the program finds what it ships (Version.mdb, idioma.mdb, report models,
// f.fs...): $VELMORA_RESOURCES, then share/velmora beside the installed program,
// then the build tree's resources folder, then the configured install prefix.

#include <QString>

namespace velmora {

QString resourceDir();
QString resourcePath(const QString& name); // empty when the file is not found anywhere

} // namespace velmora
