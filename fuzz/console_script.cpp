// Script files are loaded into the console from anywhere: any bytes must decode, cutting the text
// into batches must keep every line that is not a GO line or a runner comment, and the pieces a
// long line is shown in must join to the text again.

#include "core/script_text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        orv::console::decodeScriptFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList lines = text.split(u'\n');
    qsizetype batchedLength = 0;
    for (const auto& batch : orv::console::cutIntoBatches(lines)) {
        batchedLength += batch.text.size();
        if (batch.nul
            && (batch.nul->line < 1 || batch.nul->line > lines.size()
                || lines[batch.nul->line - 1].indexOf(QChar(0)) != batch.nul->column - 1))
            std::abort();
    }
    if (batchedLength > text.size() + lines.size())
        std::abort();
    bool cut = false;
    const QString shown = orv::console::cutLongLines(text, &cut);
    if (cut ? orv::console::joinLongLines(shown) != text : shown != text)
        std::abort();
    return 0;
}
