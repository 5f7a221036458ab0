// The texts of a list come from the database as its drivers hand them over: UTF-8 bytes from
// SQLite, which need not be valid, or values from ODBC. Kept as flat rows, every cell must read
// back as the value handed over, and the ranks must order the rows as their sort keys do.

#include "store/flat_rows.h"
#include "store/sort_key.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using orv::console::FlatRows;
using orv::console::SortKey;
using orv::console::TextStore;

namespace {

// Each cell of the input: a kind byte, a length byte and that many bytes.
enum Kind : std::uint8_t { Null, Integer, Utf8, Text, Double, LongUtf8, KindCount };

struct Cell {
    Kind kind;
    std::string bytes;
};

QVariant expectedValue(const Cell& cell)
{
    switch (cell.kind) {
    case Null: return {};
    case Integer: {
        qint64 value = 0;
        std::memcpy(&value, cell.bytes.data(), std::min(cell.bytes.size(), sizeof value));
        return qlonglong(value);
    }
    case Double: {
        double value = 0;
        std::memcpy(&value, cell.bytes.data(), std::min(cell.bytes.size(), sizeof value));
        return value;
    }
    default: return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size()));
    }
}

void append(FlatRows::Builder& builder, const Cell& cell, const QVariant& value)
{
    switch (cell.kind) {
    case Null: builder.appendNull(); break;
    case Integer: builder.appendInteger(value.toLongLong()); break;
    case Utf8:
    case LongUtf8: builder.appendUtf8(cell.bytes.data(), int(cell.bytes.size())); break;
    default: builder.append(value);
    }
}

bool sameValue(const QVariant& kept, const QVariant& expected)
{
    if (expected.isNull())
        return kept.isNull();
    if (kept.isNull() || kept.typeId() != expected.typeId())
        return false;
    if (expected.typeId() == QMetaType::Double) // NaN is not equal to itself
        return std::memcmp(expected.constData(), kept.constData(), sizeof(double)) == 0
               || kept.toDouble() == expected.toDouble();
    return kept == expected;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Rows in the order of their ranks agree with their sort keys, equal ranks with equal keys.
void checkRanks(const FlatRows& rows, int column, const std::vector<QVariant>& values, bool numeric)
{
    const std::vector<std::uint32_t> ranks = rows.ranks(column, numeric);
    if (ranks.empty())
        return;
    if (ranks.size() != values.size())
        std::abort();
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t left, std::size_t right) { return ranks[left] < ranks[right]; });
    std::vector<SortKey> keys;
    keys.reserve(values.size());
    for (const QVariant& value : values)
        keys.push_back(SortKey::of(value, numeric));
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int byKeys = sign(keys[order[i - 1]].compare(keys[order[i]]));
        const int byRanks = ranks[order[i - 1]] == ranks[order[i]] ? 0 : -1;
        if (byKeys != byRanks)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte gives the columns; the second whether the rows are repeated to some 4,200,
    // each copy's texts told apart by its number, so that a list outgrows the sample after which
    // a column of distinct texts stops looking them up.
    const int columns = 1 + data[0] % 4;
    const bool repeated = data[1] == 0xFF;
    std::vector<Cell> cells;
    int longTexts = 0;
    for (std::size_t at = 2; at + 2 <= size;) {
        auto kind = Kind(data[at] % KindCount);
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        std::string bytes(reinterpret_cast<const char*>(data + at + 2), length);
        // A few texts longer than the text store's chunks, whose characters its chunks must not
        // split; more would only slow the run down.
        if (kind == LongUtf8 && (repeated || ++longTexts > 2))
            kind = Utf8;
        if (kind == LongUtf8) {
            const std::string part = bytes + '|';
            while (bytes.size() <= TextStore::kChunkCharacters)
                bytes += part;
        }
        cells.push_back({kind, std::move(bytes)});
        at += 2 + length;
    }
    const std::size_t rowCells = cells.size() - cells.size() % std::size_t(columns);
    if (rowCells == 0)
        return 0;
    // Past the sample in every column, but not much further.
    const int copies = repeated ? 1 + int(4200 * std::size_t(columns) / rowCells) : 1;

    std::vector<std::vector<QVariant>> expected(static_cast<std::size_t>(columns));
    FlatRows::Builder builder(columns);
    for (int copy = 0; copy < copies; ++copy) {
        for (std::size_t i = 0; i < rowCells; ++i) {
            Cell cell = cells[i];
            if (copy > 0 && (cell.kind == Utf8 || cell.kind == Text))
                cell.bytes += std::to_string(copy);
            const QVariant value = expectedValue(cell);
            append(builder, cell, value);
            expected[i % std::size_t(columns)].push_back(value);
        }
    }
    const FlatRows rows = builder.finish();

    const std::size_t rowCount = expected[0].size();
    if (std::size_t(rows.rowCount()) != rowCount)
        std::abort();
    for (int column = 0; column < columns; ++column) {
        const std::vector<QVariant>& values = expected[std::size_t(column)];
        const FlatRows::Texts* texts = rows.texts(column);
        for (std::size_t row = 0; row < rowCount; ++row) {
            if (!sameValue(rows.value(int(row), column), values[row]))
                std::abort();
            if (texts) {
                const std::uint32_t code = texts->codes[row];
                if (values[row].isNull()
                        ? code != FlatRows::kNull
                        : code >= texts->distinctCount() || texts->distinct.toString(code) != values[row].toString())
                    std::abort();
            }
        }
        for (const bool numeric : {false, true})
            checkRanks(rows, column, values, numeric);
    }
    return 0;
}
