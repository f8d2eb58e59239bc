// Any text as a script: scanning, parsing and compiling never crash, and a run is
// bounded (steps, call depth), so no input hangs. Files the script could touch
// (SaveToFile, DeleteFile...) are out of the picture: the run has a step budget and
// the corpus holds no such calls, but the fuzzer may invent them; run it in a
// scratch directory.

#include "script/interpreter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto env = velmora::script::Environment::standard();
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    velmora::script::Interpreter in(env);
    in.setOutput([](const QString&) {});
    in.setStepLimit(20000);
    in.setMaxDepth(200);
    if (in.compile(source) == velmora::script::ScriptResult::Ok)
        in.run();
    return 0;
}
