#pragma once
// The demo company's documents written as a user writes them: through the document
// session and the document script, so their stored amounts are the script's.

#include "data/result.h"

#include <QDate>

#include <memory>

namespace velmora {
class DataModuleMain;
namespace script {
class Environment;
}
} // namespace velmora

namespace velmora::documents {

// insertDemoData of data/schema/demo_data.h with every document made by a
// DocumentSession. `dm` is connected with its configuration open and registered in
// `env` (the program's global script environment by default); the company's f.fs is
// put in place when it has none.
Status insertDemoData(DataModuleMain& dm, const QDate& today = QDate::currentDate(),
                      const std::shared_ptr<script::Environment>& env = {});

} // namespace velmora::documents
