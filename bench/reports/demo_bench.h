#pragma once
// What the report benchmarks share: the demo company they work on, and their main()
// (demo_bench.cpp), which runs them in a GUI-kind application, since reports paint
// text; no display is used.

#include <QString>

namespace velmora {
class DataModuleMain;
}

namespace velmora::bench {

// Makes a demo company in `folder` with velmora-cli init --demo and opens it in `dm`,
// its settings included. Null when it is ready, otherwise what failed.
const char* openDemoCompany(DataModuleMain& dm, const QString& folder);

} // namespace velmora::bench
