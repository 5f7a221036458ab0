#pragma once

#include <QString>

namespace orv::console {

// The running program's version as four numbers joined by points: major, minor, release, build.
// On Windows it is read from the executable's version resource (empty without one); elsewhere
// it is the version the program was built as.
QString FileVersionText();

} // namespace orv::console
