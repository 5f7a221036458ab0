#pragma once

#include "grid/declaration.h"

#include <QKeySequence>
#include <QList>
#include <QVariant>

#include <optional>

class QLineEdit;
class QModelIndex;
class QWidget;

namespace orv::console {

class GridDelegate;

// How a kind of column is edited in its cell: the editor it opens and how the cell's value goes
// into it and comes back out. Each kind that opens one has its editor in cell_editors::of; the
// delegate only asks it.
class CellEditor {
public:
    virtual ~CellEditor() = default;

    virtual QWidget* create(QWidget* parent, const QModelIndex& index, GridDelegate& delegate) const = 0;
    virtual void show(QWidget* editor, const QModelIndex& index) const = 0;
    // What the editor holds for the cell; nothing where the cell stays as it was, as it does
    // where nobody changed what the editor showed.
    virtual std::optional<QVariant> value(QWidget* editor, const QModelIndex& index, GridDelegate& delegate) const = 0;
};

// The line of a cell's editor that typing and pasting go into; nullptr where it has none that
// takes typing (a fixed list, a text set by its button only).
QLineEdit* typedLine(QWidget* editor);

namespace cell_editors {
// The editor a cell of the kind opens; nullptr for none (a check box ticks in place).
const CellEditor* of(ColumnEditor::Kind kind);

// The keys that press an ellipsis cell's button, from the cell or from its editor.
QList<QKeySequence> ellipsisKeys();
} // namespace cell_editors

} // namespace orv::console
