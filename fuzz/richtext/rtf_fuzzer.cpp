// Any bytes as an RTF value: reading never crashes or hangs, and whatever was read
// can be written and read again without an error (the writer's output is always
// well formed). Text documents need a QGuiApplication; the offscreen platform
// keeps the fuzzer headless.

#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    (void)velmora::richtext::readRtf(input, doc);
    const QByteArray written = velmora::richtext::writeRtf(doc);
    QTextDocument again;
    if (!velmora::richtext::readRtf(written, again).ok())
        std::abort();
    return 0;
}
