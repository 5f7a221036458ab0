#pragma once

#include <QIcon>
#include <QStringView>

namespace orv::console {

// The small picture on a top-level tab of the main window, drawn here like the grids' state
// pictures; a null icon for a tab without one.
QIcon tabPicture(QStringView tabName);

} // namespace orv::console
