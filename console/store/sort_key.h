#pragma once

#include <QString>
#include <QVariant>

namespace orv::console {

// What a value sorts by in a list: NULL first, then numbers by value, then texts without regard
// to case, as the database orders them. Texts are folded once here rather than at every
// comparison.
struct SortKey {
    int rank = 0; // 0 NULL, 1 number, 2 text
    double number = 0;
    QString text; // case-folded

    // Where numeric, every value that is not NULL sorts as a number.
    static SortKey of(const QVariant& value, bool numeric);

    int compare(const SortKey& other) const
    {
        if (rank != other.rank)
            return rank < other.rank ? -1 : 1;
        if (rank == 1)
            return number < other.number ? -1 : (other.number < number ? 1 : 0);
        return text.compare(other.text);
    }
};

} // namespace orv::console
