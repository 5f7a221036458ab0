#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace orv::console {

class Dataset;

// The navigator's buttons, numbered as the pages' button handlers receive them.
enum class NavigatorButton {
    First = 0,
    PriorPage = 1,
    Prior = 2,
    Next = 3,
    NextPage = 4,
    Last = 5,
    Insert = 6,
    Delete = 8,
    Refresh = 12,
    Filter = 15,
};

// How a cell is edited. Automatic picks by the column's catalogue type: check box for Boolean,
// whole number for Number and Integer, currency for Money, else text limited to the column's size.
// StatePicture is never edited: a narrow column that shows a picture for the values 0 and 1 under
// a header picture, and that is not sorted, filtered, moved, sized or made current. Figures is
// never edited either: a text of figures and their units ("2 * 2400 Mhz"), sorted by its figures.
struct ColumnEditor {
    enum class Kind {
        Automatic,
        Text,
        WholeNumber,
        Spin,
        Currency,
        CheckBox,
        FixedList,
        Lookup,
        Ellipsis,
        StatePicture,
        Figures
    };

    Kind kind = Kind::Automatic;
    int minimum = 0; // Spin: the range the value is kept in
    int maximum = 0;
    QStringList items = {}; // FixedList: the only values the cell accepts, in the order offered
    // Lookup: the cell stores lookupKey of a row of lookupSource and shows its lookupTitle;
    // titles are matched without regard to case, as the database matches them.
    Dataset* lookupSource = nullptr;
    QString lookupKey = {};
    QString lookupTitle = {};

    static ColumnEditor spin(int minimum, int maximum)
    {
        return {.kind = Kind::Spin, .minimum = minimum, .maximum = maximum};
    }
    static ColumnEditor fixedList(QStringList items) { return {.kind = Kind::FixedList, .items = std::move(items)}; }
    static ColumnEditor lookup(Dataset& source, QString key, QString title)
    {
        return {.kind = Kind::Lookup,
                .lookupSource = &source,
                .lookupKey = std::move(key),
                .lookupTitle = std::move(title)};
    }
    // A text with a button that raises DataGrid::ellipsisButtonClick.
    static ColumnEditor ellipsis() { return {.kind = Kind::Ellipsis}; }
};

// One shown column of a grid, left to right.
struct GridColumn {
    QString field = {};   // the dataset's field, matched without regard to case
    QString caption = {}; // empty: the field's name
    ColumnEditor editor = {};
    bool readOnly = false; // shown but never edited, whatever the dataset allows
    int width = 0;         // in pixels, scaled so that such columns share what the others leave; 0: by kind
    // A computed column has no field: its value is worked out for each dataset row, shown and
    // never stored. It follows the row's changes and every read or change of computedFrom, the
    // other list it draws on, if any.
    std::function<QVariant(int row)> compute = {};
    Dataset* computedFrom = nullptr;
};

// What a sheet makes of the grid. The defaults are an editable list: every button but the ones
// a read-only data source or a table with fixed rows cannot use, sorting, moving columns.
struct GridDeclaration {
    // Empty: every field of the dataset in its order, less those the catalogue hides.
    QList<GridColumn> columns;
    bool newItemRow = false; // a row at the top that starts a new row when edited
    QList<NavigatorButton> hiddenButtons;
    bool multiSelect = false; // whole rows, several at a time
    bool sortable = true;     // by a click on a column header
    bool columnsMovable = true;
    std::optional<std::pair<QString, Qt::SortOrder>> initialSort; // field and order when the grid opens
    bool postOnFieldChange = false; // each changed cell is written at once, not when the row is left
};

} // namespace orv::console
