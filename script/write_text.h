#pragma once
// Text of Write, WriteLn and Str, laid out as Pascal's own Write does (no locale):
// integers as they are, reals as " d.dddE+xxx" or, with decimals, fixed; Currency
// from its exact value; Booleans as TRUE/FALSE; right-justified to the width.

#include "script/value.h"

#include <QString>

namespace velmora::script {

// width, decimals < 0: not given.
QString writeText(const Value& v, int width, int decimals);

} // namespace velmora::script
