#pragma once

#include "grid/declaration.h"
#include "store/catalogue.h"

#include <QIcon>
#include <QVariant>

namespace orv::console {

// What a kind of column is, for every part of a grid alike: the model (the text shown, its
// alignment, how it sorts and filters), the grid (its width), the filter bar (the filter
// editor). Which editor a cell opens, if any, the editors' own table says (cell_editors.cpp).
struct ColumnKind {
    // Text columns share what the others leave; numbers and check boxes take what their
    // caption needs; a picture takes its declared width and stays where it was declared.
    enum class Width { Shared, Caption, Declared };
    // The value as text; an exact amount as the locale writes it; a lookup's title; a check box,
    // whose text is "True" or "False"; a picture, without text.
    enum class Shows { Text, Amount, Title, CheckBox, Picture };
    // By the text shown containing the filter's, without regard to case; by "True" or "False";
    // not at all.
    enum class Filter { Contains, TrueOrFalse, None };

    Qt::Alignment alignment;
    Width width;
    Shows shows;
    Filter filter;
    bool numeric;  // sorts by value, and an edit is compared with the value as an amount
    bool byButton; // opened by its ellipsis button, also where its text takes no typing

    bool sortable() const { return shows != Shows::Picture; }
};

const ColumnKind& columnKind(ColumnEditor::Kind kind);

// The pictures of a state-picture column, for a cell's value and over the column: drawn by the
// widgets, which alone draw them in every mode a style shows.
struct StatePictures {
    QIcon (*cell)(const QVariant& value);
    QIcon (*header)();
};

// The editor of a column that declares none, by the type the catalogue gives its field.
ColumnEditor::Kind automaticKind(ColumnType type);

// An exact amount of money with every decimal, grouped as the locale groups thousands or not;
// a value that is no amount as it is.
QString amountText(const QVariant& value, bool grouped);

} // namespace orv::console
