#pragma once

#include <QIcon>
#include <QStringView>

namespace orv::console {

// The small picture on a tab of the main window, top-level or inner sheet, drawn here like the
// grids' state pictures; a null icon for a name it does not know.
QIcon tabPicture(QStringView tabName);

} // namespace orv::console
