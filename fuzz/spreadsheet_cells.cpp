// What the clipboard holds is outside input: any program may have put it there.

#include "grid/clipboard.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QStringList> cells = orv::console::spreadsheetCells(text);
    // Whatever was read is copied back as the same cells.
    if (orv::console::spreadsheetCells(orv::console::spreadsheetText(cells)) != cells)
        std::abort();
    return 0;
}
