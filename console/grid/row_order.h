#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv::console {

// The rows of a list that a grid shows, known by their numbers in the list, in the order shown:
// those that pass every filter, sorted by ranks or by a comparison of two rows, and where a new
// row goes among them. Knows nothing of the values: its caller decides what passes and what
// sorts before what.
class RowOrder {
public:
    using Passes = std::function<bool(int row)>;

    int size() const { return int(m_rows.size()); }
    int at(int place) const { return m_rows[std::size_t(place)]; }
    // The row's place, -1 where it is not shown.
    int placeOf(int row) const;
    // The place of each of the rows 0 to count - 1 at once, -1 where it is not shown: for many
    // rows, where placeOf looks through the order for each.
    std::vector<int> places(int count) const;

    // The rows 0 to count - 1 that pass every filter, in their own order, less the one left out
    // (the row in the new-item row, which has a row of its own).
    void filter(int count, const std::vector<Passes>& filters, int leftOut = -1);
    // Sorted by small numbers, one a row, ascending or descending; rows of equal rank keep their order.
    void sortByRanks(const std::vector<std::uint32_t>& ranks, bool ascending);
    // Sorted by before(left, right); rows that neither sorts before the other keep their order.
    template <typename Before>
    void sort(Before before)
    {
        std::stable_sort(m_rows.begin(), m_rows.end(), before);
    }
    // Where the row goes among the others by before, as a place among them without it.
    template <typename Before>
    int sortedPlace(int row, Before before) const;

    // Where the next row written from the new-item row goes, where no sort places it: on top,
    // the last written first; while rows are pasted together, each under the one pasted before.
    int newRowPlace();
    void keepNewRowsInOrder(bool inOrder) { m_newRowsInOrder = inOrder ? 0 : -1; }

    void insert(int place, int row);
    void move(int from, int to);
    // The row at the place leaves the order; the list keeps it (the row in the new-item row).
    void erase(int place);
    // The list lost the row: it leaves the order, and the rows after it in the list are numbered
    // one less. Its place, -1 where it was not shown.
    int remove(int row);

private:
    std::vector<int> m_rows;
    int m_newRowsInOrder = -1; // the place of the next row pasted; -1 while rows are not pasted
};

template <typename Before>
int RowOrder::sortedPlace(int row, Before before) const
{
    int place = 0;
    for (const int other : m_rows) {
        if (other == row)
            continue;
        if (before(row, other))
            break;
        ++place;
    }
    return place;
}

} // namespace orv::console
