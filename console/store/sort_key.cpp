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

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The figures of a text in turn: runs of digits, with a fraction after a point, the first with the
// sign the text starts with. A text that is a number as a whole is that number.
SortKey figures(const QString& text)
{
    bool whole = false;
    const double value = text.toDouble(&whole);
    if (whole)
        return {1, value, {}, {}};
    std::vector<double> found;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i == 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : i;
        if (start >= text.size() || !isAsciiDigit(text[start])) {
            ++i;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && isAsciiDigit(text[end]))
            ++end;
        if (end + 1 < text.size() && text[end] == u'.' && isAsciiDigit(text[end + 1])) {
            for (end += 1; end < text.size() && isAsciiDigit(text[end]);)
                ++end;
        }
        found.push_back(QStringView(text).sliced(i, end - i).toDouble());
        i = end;
    }
    if (found.empty())
        return {1, 0, {}, {}};
    return {1, found.front(), std::vector<double>(found.begin() + 1, found.end()), {}};
}

} // namespace

SortKey SortKey::of(const QVariant& value, bool numeric)
{
    if (value.isNull())
        return {0, 0, {}, {}};
    if (isNumber(value))
        return {1, value.toDouble(), {}, {}};
    if (numeric)
        return figures(value.toString());
    return {2, 0, {}, value.toString().toCaseFolded()};
}

} // namespace orv::console
