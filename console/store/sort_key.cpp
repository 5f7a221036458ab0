/*
 * Builds the rank, number and folded text by which SortKey::compare() orders two values.
 */
#include "store/sort_key.h"

namespace orv::console {
namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

} // namespace

SortKey SortKey::of(const QVariant& value, bool numeric)
{
    if (value.isNull())
        return {0, 0, {}};
    // Where numeric, the text "12" gives 12, and a text that does not parse gives 0.
    if (numeric || isNumber(value))
        return {1, value.toDouble(), {}};
    return {2, 0, value.toString().toCaseFolded()};
}

} // namespace orv::console
