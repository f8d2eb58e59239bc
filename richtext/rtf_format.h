#pragma once
// Properties of rich text that QTextFormat has no slot for.

#include <QTextFormat>

namespace velmora::richtext {

// Character property: the text is protected (\protect); the rich edit's "Pretegido"
// button shows it.
constexpr int kProtectedProperty = QTextFormat::UserProperty + 0x5201;

} // namespace velmora::richtext
