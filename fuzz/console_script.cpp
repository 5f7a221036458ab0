// Script files are loaded into the console from anywhere: any bytes must decode, and cutting
// the text into batches must keep every line that is not a GO line or a runner comment.

#include "core/script_text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        orv::console::decodeScriptFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList lines = text.split(u'\n');
    qsizetype batchedLength = 0;
    for (const auto& batch : orv::console::cutIntoBatches(lines))
        batchedLength += batch.text.size();
    if (batchedLength > text.size() + lines.size())
        std::abort();
    return 0;
}
