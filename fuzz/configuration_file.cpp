// A configuration file comes from wherever the administrator kept it. Whatever it holds, reading
// it either refuses it or gives tables that, written out again, read back the same.

#include "store/configuration_file.h"
#include "store/failure.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using orv::console::Configuration;
using orv::console::Failure;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Configuration read;
    try {
        read = orv::console::parseConfiguration(text);
    } catch (const Failure& failure) {
        if (!failure.message().contains(u"Nothing was changed."))
            std::abort();
        return 0;
    }
    if (orv::console::parseConfiguration(orv::console::configurationText(read)).size() != read.size())
        std::abort();
    const Configuration again = orv::console::parseConfiguration(orv::console::configurationText(read));
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (again[i].name != read[i].name || again[i].columns != read[i].columns || again[i].rows != read[i].rows)
            std::abort();
    }
    return 0;
}
