// Writes what GetOSEditionString says into the file named by its argument. A program of its
// own, so that each run can be told by Wine to be a different Windows version.

#include "export_library.h"

#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const orv::setup::ExportLibrary library;
    const auto edition = library.byOrdinal<decltype(GetOSEditionString)>(6);
    std::ofstream(argv[1], std::ios::binary) << edition();
    return 0;
}
