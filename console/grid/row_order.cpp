/*
 * Keeps the shown rows as one vector of list row numbers. Filtering rebuilds it in list order, so
 * a sort has to be run again afterwards; the other changes rearrange it or touch single entries,
 * using the places given unchecked.
 */
#include "grid/row_order.h"

#include <numeric>

namespace orv::console {

int RowOrder::placeOf(int row) const
{
    const auto found = std::find(m_rows.cbegin(), m_rows.cend(), row);
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

std::vector<int> RowOrder::places(int count) const
{
    std::vector<int> places(std::size_t(count), -1);
    for (std::size_t place = 0; place < m_rows.size(); ++place)
        places[std::size_t(m_rows[place])] = int(place);
    return places;
}

void RowOrder::filter(int count, const std::vector<Passes>& filters, int leftOut)
{
    m_rows.clear();
    m_rows.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        if (row != leftOut
            && std::all_of(filters.cbegin(), filters.cend(), [row](const Passes& passes) { return passes(row); }))
            m_rows.push_back(row);
    }
}

// Ranks are small numbers: the rows are placed by counting them, in one pass rather than by
// comparing.
void RowOrder::sortByRanks(const std::vector<std::uint32_t>& ranks, bool ascending)
{
    if (m_rows.empty())
        return;
    const std::uint32_t top = *std::max_element(ranks.begin(), ranks.end());
    const auto place = [&](int row) { return ascending ? ranks[std::size_t(row)] : top - ranks[std::size_t(row)]; };
    // Slot p + 1 counts the rows at p, so the running sum leaves in slot p where they begin. Ranks
    // 2, 0, 2 ascending give 0, 1, 1, 3 and the rows 1, 0, 2.
    std::vector<std::uint32_t> starts(std::size_t(top) + 2, 0);
    for (const int row : m_rows)
        ++starts[place(row) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> sorted(m_rows.size());
    for (const int row : m_rows)
        sorted[starts[place(row)]++] = row;
    m_rows = std::move(sorted);
}

int RowOrder::newRowPlace()
{
    if (m_newRowsInOrder < 0)
        return 0;
    // Each call advances the count, so ask once per row written.
    return std::min(m_newRowsInOrder++, size());
}

void RowOrder::insert(int place, int row)
{
    m_rows.insert(m_rows.begin() + place, row);
}

void RowOrder::move(int from, int to)
{
    const int row = m_rows[std::size_t(from)];
    m_rows.erase(m_rows.begin() + from);
    // Here to counts without the moved row: 0 to 2 turns 5, 6, 7 into 6, 7, 5.
    m_rows.insert(m_rows.begin() + to, row);
}

void RowOrder::erase(int place)
{
    m_rows.erase(m_rows.begin() + place);
}

int RowOrder::remove(int row)
{
    const int place = placeOf(row);
    if (place >= 0)
        m_rows.erase(m_rows.begin() + place);
    // Needed even when the row was hidden, as later rows are renumbered all the same.
    for (int& other : m_rows) {
        if (other > row)
            --other;
    }
    return place;
}

} // namespace orv::console
