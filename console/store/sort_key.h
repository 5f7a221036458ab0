#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace orv::console {

// What a value sorts by in a list: NULL first, then numbers by value, then texts without regard
// to case, as the database orders them. Texts are folded once here rather than at every
// comparison.
struct SortKey {
    int rank = 0; // 0 NULL, 1 number, 2 text
    double number = 0;
    // Of a text of figures sorted as numbers ("2 * 2400 Mhz"): the figures after the first, which
    // decide between texts whose first figures are alike.
    std::vector<double> further;
    QString text; // case-folded

    // Where numeric, every value that is not NULL sorts as a number: a text by the figures it
    // holds, in turn, and one without any as 0.
    static SortKey of(const QVariant& value, bool numeric);

    int compare(const SortKey& other) const
    {
        if (rank != other.rank)
            return rank < other.rank ? -1 : 1;
        if (rank == 1) {
            if (number != other.number)
                return number < other.number ? -1 : 1;
            for (std::size_t i = 0; i < further.size() && i < other.further.size(); ++i) {
                if (further[i] != other.further[i])
                    return further[i] < other.further[i] ? -1 : 1;
            }
            return further.size() == other.further.size() ? 0 : (further.size() < other.further.size() ? -1 : 1);
        }
        return text.compare(other.text);
    }
};

} // namespace orv::console
