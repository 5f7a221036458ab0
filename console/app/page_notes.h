#pragma once

#include <QStringView>

class QWidget;

namespace orv::console {

// The texts a sheet shows above its grid, explaining what to enter; nullptr for a sheet without.
QWidget* makePageNotes(QStringView sheetName);

} // namespace orv::console
