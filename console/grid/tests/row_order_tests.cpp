// The order of a grid's rows on its own, by the rows' numbers: filters, sorts and new rows.

#include "grid/row_order.h"

#include <gtest/gtest.h>

namespace orv::console {
namespace {

std::vector<int> rowsOf(const RowOrder& order)
{
    std::vector<int> rows;
    for (int place = 0; place < order.size(); ++place)
        rows.push_back(order.at(place));
    return rows;
}

RowOrder allOf(int count)
{
    RowOrder order;
    order.filter(count, {});
    return order;
}

TEST(RowOrder, KeepsTheRowsThatPassEveryFilterLessTheOneLeftOut)
{
    const auto even = [](int row) { return row % 2 == 0; };
    const auto belowSeven = [](int row) { return row < 7; };
    RowOrder order;
    // Row 4 passes both filters, but the last argument leaves it out.
    order.filter(10, {even, belowSeven}, 4);
    EXPECT_EQ(rowsOf(order), (std::vector<int>{0, 2, 6}));
    // The inverse of the order: indexed by row, it gives the row's place, or -1 for a row not
    // shown. Row 6 stands at place 2.
    EXPECT_EQ(order.places(10), (std::vector<int>{0, -1, 1, -1, -1, -1, 2, -1, -1, -1}));
    // Filtering again replaces the earlier rows instead of adding to them.
    order.filter(0, {even});
    EXPECT_EQ(order.size(), 0);
}

TEST(RowOrder, SortsByRanksEitherWayKeepingTheOrderOfEqualRanks)
{
    // Rows 0 to 5 ranked 2, 0, 2, 1, 0, 2; row 3 filtered out.
    const std::vector<std::uint32_t> ranks{2, 0, 2, 1, 0, 2};
    RowOrder order;
    order.filter(6, {[](int row) { return row != 3; }});
    order.sortByRanks(ranks, true);
    EXPECT_EQ(rowsOf(order), (std::vector<int>{1, 4, 0, 2, 5}));
    order.sortByRanks(ranks, false);
    // Descending turns the ranks round but not the rows within a rank: 0, 2, 5 (rank 2) still come
    // in that order, then 1, 4 (rank 0).
    EXPECT_EQ(rowsOf(order), (std::vector<int>{0, 2, 5, 1, 4}));

    RowOrder empty;
    empty.sortByRanks({}, true);
    EXPECT_EQ(empty.size(), 0);
}

TEST(RowOrder, SortsByAComparisonStablyAndPlacesARowAmongTheOthers)
{
    const std::vector<int> values{30, 10, 20, 10, 40};
    const auto before = [&](int left, int right) { return values[left] < values[right]; };
    RowOrder order = allOf(5);
    order.sort(before);
    EXPECT_EQ(rowsOf(order), (std::vector<int>{1, 3, 2, 0, 4}));

    // A value equal to others goes after them; the row itself is not counted.
    EXPECT_EQ(order.sortedPlace(2, [&](int, int other) { return 10 < values[other]; }), 2);
    // The value compared is the captured one, so the callback ignores its first argument. 5 is
    // below every other value, which gives place 0.
    EXPECT_EQ(order.sortedPlace(0, [&](int, int other) { return 5 < values[other]; }), 0);
    // Without row 4 itself four rows remain, so the end is place 4.
    EXPECT_EQ(order.sortedPlace(4, [&](int, int other) { return 99 < values[other]; }), 4);
}

TEST(RowOrder, PlacesNewRowsOnTopOrInTheOrderTheyWerePasted)
{
    RowOrder order = allOf(2);
    // Asking for a place inserts nothing, so the second call gives 0 again.
    EXPECT_EQ(order.newRowPlace(), 0);
    EXPECT_EQ(order.newRowPlace(), 0);

    order.keepNewRowsInOrder(true);
    for (const int row : {2, 3, 4})
        order.insert(order.newRowPlace(), row);
    // Each new row went below the one before, at places 0, 1 and 2; placed on top each time they
    // would read 4, 3, 2.
    EXPECT_EQ(rowsOf(order), (std::vector<int>{2, 3, 4, 0, 1}));
    order.keepNewRowsInOrder(false);
    EXPECT_EQ(order.newRowPlace(), 0);
}

TEST(RowOrder, ARowTheListLosesLeavesAndTheRowsAfterItAreNumberedOneLess)
{
    RowOrder order;
    order.filter(6, {[](int row) { return row != 2; }});
    order.move(4, 0); // 5, 0, 1, 3, 4
    // Row 2 is not shown, hence -1, yet the higher numbers still drop by one: 5, 3, 4 become 4, 2,
    // 3.
    EXPECT_EQ(order.remove(2), -1);
    EXPECT_EQ(rowsOf(order), (std::vector<int>{4, 0, 1, 2, 3}));
    // The result is the place the row had: row 0 stood second, at place 1.
    EXPECT_EQ(order.remove(0), 1);
    EXPECT_EQ(rowsOf(order), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(order.placeOf(2), 3);
    EXPECT_EQ(order.placeOf(7), -1);

    // A row leaving the grid only keeps the others' numbers.
    order.erase(0);
    // erase takes a place, not a row: place 0 held row 3.
    EXPECT_EQ(rowsOf(order), (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace orv::console
