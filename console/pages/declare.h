#pragma once

#include "grid/declaration.h"

namespace orv::console::pages {

// Shorthands for the sheets' grid declarations.

inline GridColumn column(const char* field, const char* caption = "", ColumnEditor editor = {})
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromLatin1(caption), .editor = std::move(editor)};
}

// A column as wide as given, in pixels, however wide its kind would make it.
inline GridColumn sized(const char* field, const char* caption, int width, ColumnEditor editor = {})
{
    GridColumn shown = column(field, caption, std::move(editor));
    shown.width = width;
    return shown;
}

// An editable list: a new-item row on top, every navigator button.
inline GridDeclaration editableList(QList<GridColumn> columns)
{
    GridDeclaration grid;
    grid.columns = std::move(columns);
    grid.newItemRow = true;
    return grid;
}

} // namespace orv::console::pages
