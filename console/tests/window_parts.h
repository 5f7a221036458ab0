#pragma once

#include "base/sheet.h"
#include "grid/datagrid.h"

#include <QStringView>

namespace orv::console::testing {

// A part of the main window by the name it carries: the names a person and a test refer to it by.
template <typename Part>
Part* partNamed(const QWidget& window, QStringView name)
{
    for (auto* part : window.findChildren<Part*>()) {
        if (part->objectName() == name)
            return part;
    }
    return nullptr;
}

inline Sheet* sheetNamed(const QWidget& window, QStringView name)
{
    return partNamed<Sheet>(window, name);
}

inline DataGrid* gridNamed(const QWidget& window, QStringView name)
{
    return partNamed<DataGrid>(window, name);
}

} // namespace orv::console::testing
