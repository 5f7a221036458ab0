#include "store/flat_rows.h"

#include "store/sort_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orv::console {
namespace {

// Carries a type although it is null, so that a NULL read from a text column is still a string
// variant.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant integerOf(qint64 value, QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Int: return int(value);
    case QMetaType::UInt: return uint(value);
    default: return qlonglong(value);
    }
}

// Ranks from 1 up for the distinct keys in their order, equal keys alike.
std::vector<std::uint32_t> rankKeys(const std::vector<SortKey>& keys)
{
    // Sorts positions and not the keys, so each rank can be put back at its key's own index. Keys
    // b, a, b are visited as a, b, b and get the ranks 2, 1, 2. The order of equal keys does not
    // matter, since the rank grows only where a key differs from the one before it.
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t left, std::uint32_t right) { return keys[left].compare(keys[right]) < 0; });
    std::vector<std::uint32_t> ranks(keys.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

// An item being sorted: a key as an unsigned number that orders as what it stands for, and the
// index of what it stands for.
struct Keyed {
    std::uint64_t key;
    std::uint32_t index;
};

// Sorts the items by key, equal keys in the order given (a radix sort): a pass per byte of the
// keys, except bytes that are the same in every key. spare holds as many items.
void sortByKey(Keyed* items, std::size_t count, Keyed* spare)
{
    // Texts alike far into them give many keys all alike: they need no counting.
    if (std::all_of(items, items + count, [&](const Keyed& item) { return item.key == items[0].key; }))
        return;
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (std::size_t i = 0; i < count; ++i) {
        for (int byte = 0; byte < 8; ++byte)
            ++counts[byte][(items[i].key >> (8 * byte)) & 0xFF];
    }
    Keyed* from = items;
    Keyed* to = spare;
    for (int byte = 0; byte < 8; ++byte) {
        std::array<std::uint32_t, 256>& places = counts[byte];
        if (places[(from[0].key >> (8 * byte)) & 0xFF] == count)
            continue;
        std::uint32_t place = 0;
        for (std::uint32_t& counted : places)
            place += std::exchange(counted, place);
        for (std::size_t i = 0; i < count; ++i)
            to[places[(from[i].key >> (8 * byte)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::copy(from, from + count, items);
}

// Ranks from 1 up for the items in the order of their keys, equal keys alike: by index.
std::vector<std::uint32_t> rankByKey(std::vector<Keyed> items)
{
    std::vector<Keyed> spare(items.size());
    sortByKey(items.data(), items.size(), spare.data());
    std::vector<std::uint32_t> ranks(items.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == 0 || items[i - 1].key != items[i].key)
            ++rank;
        ranks[items[i].index] = rank;
    }
    return ranks;
}

// A whole number as a key: the sign bit flipped, so that negative numbers come first.
std::uint64_t keyOf(qint64 value)
{
    return std::uint64_t(value) ^ (std::uint64_t(1) << 63);
}

// A number as a key: negative ones with every bit flipped, the others with the sign bit; zero and
// minus zero alike, as they compare.
std::uint64_t keyOf(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    return bits & (std::uint64_t(1) << 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// A character of a text in UTF-16 or in Latin-1, as a UTF-16 code unit.
char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

// The distinct texts of a column in their case-folded forms (SortKey's), kept in one arena: an
// ASCII text folds without a string of its own.
class FoldedTexts {
public:
    explicit FoldedTexts(const TextStore& texts)
    {
        const std::uint32_t count = texts.size();
        std::size_t characters = 0;
        for (std::uint32_t code = 0; code < count; ++code)
            characters += texts.visit(code, [](auto text) { return std::size_t(text.size()); });
        m_folded.reserve(characters);
        m_starts.reserve(count + 1);
        m_starts.push_back(0);
        for (std::uint32_t code = 0; code < count; ++code) {
            texts.visit(code, [&](auto text) {
                if (std::all_of(text.begin(), text.end(), [](auto c) { return unit(c) < 0x80; })) {
                    const std::size_t start = m_folded.size();
                    m_folded.resize(start + std::size_t(text.size()));
                    std::transform(text.begin(), text.end(), m_folded.begin() + std::ptrdiff_t(start), [](auto c) {
                        const char16_t ascii = unit(c);
                        return ascii >= u'A' && ascii <= u'Z' ? char16_t(ascii + 32) : ascii;
                    });
                } else {
                    const QString caseFolded = text.toString().toCaseFolded();
                    const auto* units = reinterpret_cast<const char16_t*>(caseFolded.utf16());
                    m_narrow =
                        m_narrow && std::all_of(units, units + caseFolded.size(), [](char16_t c) { return c < 0x100; });
                    m_folded.append(units, std::size_t(caseFolded.size()));
                }
            });
            m_starts.push_back(std::uint32_t(m_folded.size()));
        }
    }

    std::uint32_t size() const { return std::uint32_t(m_starts.size() - 1); }
    QStringView text(std::uint32_t code) const
    {
        return QStringView(m_folded.data() + m_starts[code], qsizetype(m_starts[code + 1] - m_starts[code]));
    }
    bool before(std::uint32_t left, std::uint32_t right) const { return text(left).compare(text(right)) < 0; }

    // Ranks from 1 up for the texts in their order, equal texts alike.
    std::vector<std::uint32_t> ranks() const
    {
        Ranking ranking{std::vector<std::uint32_t>(size())};
        std::uint32_t code = 1;
        while (code < size() && !before(code, code - 1))
            ++code;
        if (code >= size()) { // in order already
            for (code = 0; code < size(); ++code)
                ranking.place(code, code == 0 || text(code - 1) != text(code));
            return std::move(ranking.ranks);
        }
        std::vector<Keyed> items(size());
        for (code = 0; code < size(); ++code)
            items[code] = {0, code};
        std::vector<Keyed> spare(items.size());
        sort(items.data(), items.size(), 0, spare.data(), ranking);
        return std::move(ranking.ranks);
    }

private:
    // Below this many, texts are compared whole rather than sorted piece by piece.
    static constexpr std::size_t kCompared = 256;

    // The ranks given so far, to the texts in their order.
    struct Ranking {
        std::vector<std::uint32_t> ranks;
        std::uint32_t rank = 0;

        void place(std::uint32_t code, bool differs) { ranks[code] = differs ? ++rank : rank; }
    };

    // Characters per piece: a byte each where every folded character fits one, else two bytes.
    std::size_t pieceLength() const { return m_narrow ? 8 : 4; }

    // The characters from the piece's first on, as a number that orders as they do; missing
    // characters at the end as zeros.
    std::uint64_t piece(std::uint32_t code, std::size_t number) const
    {
        const std::size_t length = pieceLength();
        const std::size_t first = m_starts[code] + number * length;
        const std::size_t end = m_starts[code + 1];
        const int bits = m_narrow ? 8 : 16;
        std::uint64_t key = 0;
        for (std::size_t at = first; at < first + length; ++at)
            key = (key << bits) | (at < end ? m_folded[at] : 0);
        return key;
    }

    // Ranks texts that are equal in their pieces before piece number, after those ranked before:
    // sorted by that piece first, then each run of texts alike in it by the next piece, as long as
    // one of them goes on. Few texts are compared whole instead; the order of equal ones does not
    // matter.
    void sort(Keyed* items, std::size_t count, std::size_t number, Keyed* spare, Ranking& ranking) const
    {
        if (count <= kCompared) {
            std::sort(items, items + count,
                      [&](const Keyed& left, const Keyed& right) { return before(left.index, right.index); });
            for (std::size_t i = 0; i < count; ++i)
                ranking.place(items[i].index, i == 0 || text(items[i - 1].index) != text(items[i].index));
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            items[i].key = piece(items[i].index, number);
        sortByKey(items, count, spare);
        const std::size_t next = (number + 1) * pieceLength();
        for (std::size_t first = 0, end = 0; first < count; first = end) {
            bool goesOn = false;
            for (end = first; end < count && items[end].key == items[first].key; ++end)
                goesOn = goesOn || length(items[end].index) > next;
            if (goesOn) {
                sort(items + first, end - first, number + 1, spare, ranking);
                continue;
            }
            // Alike but for the zeros that end some of them: the shorter first.
            const auto shorter = [&](const Keyed& left, const Keyed& right) {
                return length(left.index) < length(right.index);
            };
            std::sort(items + first, items + end, shorter);
            for (std::size_t i = first; i < end; ++i)
                ranking.place(items[i].index, i == first || shorter(items[i - 1], items[i]));
        }
    }

    std::size_t length(std::uint32_t code) const { return m_starts[code + 1] - m_starts[code]; }

    std::u16string m_folded;
    std::vector<std::uint32_t> m_starts;
    bool m_narrow = true; // every folded character below U+0100
};

// Keys for texts of one pattern, as the database writes dates and times: all of one length,
// each place a digit in every text or one same character in every text. Such texts order as the
// numbers their digits make. Empty where the texts do not fit one pattern, or where their digits
// make numbers too long for a key.
std::vector<Keyed> patternKeys(const TextStore& texts)
{
    if (texts.size() == 0)
        return {};
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const QString pattern = texts.toString(0);
    if (std::count_if(pattern.begin(), pattern.end(), [&](QChar c) { return isDigit(c.unicode()); }) > 19)
        return {};
    std::vector<Keyed> keys(texts.size());
    for (std::uint32_t code = 0; code < texts.size(); ++code) {
        const bool fits = texts.visit(code, [&](auto text) {
            if (text.size() != pattern.size())
                return false;
            std::uint64_t number = 0;
            for (qsizetype at = 0; at < text.size(); ++at) {
                const char16_t c = unit(text[at]);
                if (!isDigit(pattern[at].unicode()) ? c != pattern[at].unicode() : !isDigit(c))
                    return false;
                if (isDigit(c))
                    number = number * 10 + (c - u'0');
            }
            keys[code] = {number, code};
            return true;
        });
        if (!fits)
            return {};
    }
    return keys;
}

// Ranks from 1 up for the distinct texts in the order of their case-folded forms, equal forms
// alike. Dates and times rank by the numbers their digits make. Lists often arrive sorted
// already, by the query's ORDER BY, and are then ranked without sorting; the others are sorted
// piece by piece of their texts rather than by comparing them whole.
std::vector<std::uint32_t> rankTexts(const TextStore& texts)
{
    if (std::vector<Keyed> keys = patternKeys(texts); !keys.empty())
        return rankByKey(std::move(keys));
    return FoldedTexts(texts).ranks();
}

// Ranks for the distinct texts of a numeric column: by number where SortKey reads every one as
// a single number, as keys otherwise (texts of several figures, "2 * 2400 Mhz", go by all of them).
std::vector<std::uint32_t> rankNumericTexts(const TextStore& texts)
{
    std::vector<SortKey> keys;
    keys.reserve(texts.size());
    for (std::uint32_t code = 0; code < texts.size(); ++code)
        keys.push_back(SortKey::of(texts.toString(code), true));
    if (!std::all_of(keys.begin(), keys.end(), [](const SortKey& key) { return key.rank == 1 && key.further.empty(); }))
        return rankKeys(keys);
    std::vector<Keyed> items(keys.size());
    for (std::uint32_t code = 0; code < keys.size(); ++code)
        items[code] = {keyOf(keys[code].number), code};
    return rankByKey(std::move(items));
}

} // namespace

// One column while it is filled. It takes the form of its first value that is not NULL, and
// turns into plain values when a later value does not fit that form.
struct FlatRows::Builder::Column {
    std::variant<std::size_t, Texts, Integers, Values> cells{std::size_t(0)}; // at first: NULLs so far
    // The distinct texts by hash, for a column of texts: open addressing over their codes.
    static constexpr std::size_t kSample = 4096; // texts after which a column of distinct ones stops looking up
    bool deduplicating = true;
    // Each slot holds a code, or kNull when free. The size starts at 1024 and only doubles, which
    // keeps it a power of two as the masking in addUtf8 and rehash requires.
    std::vector<std::uint32_t> slots;
    std::string keys;                        // the distinct texts in UTF-8, one after another
    std::vector<std::uint32_t> keyStarts{0}; // where each begins, and where the last ends

    Texts& texts()
    {
        if (auto* nulls = std::get_if<std::size_t>(&cells)) {
            Texts column;
            column.codes.assign(*nulls, kNull);
            cells = std::move(column);
            slots.assign(1024, kNull);
        }
        return std::get<Texts>(cells);
    }

    Integers& integers()
    {
        if (auto* nulls = std::get_if<std::size_t>(&cells)) {
            Integers column;
            // NULL cells hold 0 here as a placeholder, so a value means something only together
            // with its flag in nulls. Both lists must grow together.
            column.values.assign(*nulls, 0);
            column.nulls.assign(*nulls, true);
            cells = std::move(column);
        }
        return std::get<Integers>(cells);
    }

    Values& values()
    {
        if (auto* nulls = std::get_if<std::size_t>(&cells)) {
            cells = Values(*nulls, QVariant());
        } else if (auto* column = std::get_if<Texts>(&cells)) {
            Values converted;
            converted.reserve(column->codes.size());
            for (const std::uint32_t code : column->codes)
                converted.push_back(code == kNull ? nullText() : QVariant(column->distinct.toString(code)));
            cells = std::move(converted);
            slots = {};
            keys = {};
            keyStarts = {};
        } else if (auto* numbers = std::get_if<Integers>(&cells)) {
            Values converted;
            converted.reserve(numbers->values.size());
            for (std::size_t i = 0; i < numbers->values.size(); ++i)
                converted.push_back(numbers->nulls[i] ? QVariant(QMetaType(numbers->type))
                                                      : integerOf(numbers->values[i], numbers->type));
            cells = std::move(converted);
        }
        return std::get<Values>(cells);
    }

    // Every form grows by exactly one cell, which keeps the columns at equal length. In a text
    // column a NULL takes a code but adds no distinct text.
    void addNull()
    {
        if (auto* nulls = std::get_if<std::size_t>(&cells))
            ++*nulls;
        else if (auto* column = std::get_if<Texts>(&cells))
            column->codes.push_back(kNull);
        else if (auto* numbers = std::get_if<Integers>(&cells))
            numbers->values.push_back(0), numbers->nulls.push_back(true);
        else
            std::get<Values>(cells).push_back(QVariant());
    }

    void addInteger(qint64 value, QMetaType::Type type)
    {
        if (std::holds_alternative<std::size_t>(cells)) {
            integers().type = type;
        } else if (auto* numbers = std::get_if<Integers>(&cells); numbers && numbers->type != type) {
            values();
        }
        if (auto* numbers = std::get_if<Integers>(&cells)) {
            numbers->values.push_back(value);
            numbers->nulls.push_back(false);
        } else {
            values().push_back(integerOf(value, type));
        }
    }

    // Texts are told apart by their UTF-8 bytes, as SQLite hands them over: a text seen before
    // costs a hash and a byte comparison, and only a new one is converted for keeping. A column
    // whose first texts are nearly all distinct (names, times) keeps every text as it comes
    // instead of looking each up.
    void addUtf8(std::string_view text)
    {
        if (!std::holds_alternative<std::size_t>(cells) && !std::holds_alternative<Texts>(cells)) {
            values().push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
            return;
        }
        Texts& column = texts();
        if (deduplicating && column.codes.size() == kSample && 10 * column.distinctCount() > 9 * kSample) {
            deduplicating = false;
            slots = {};
            keys = {};
            keyStarts = {};
        }
        if (!deduplicating) {
            column.codes.push_back(column.distinct.append(text));
            return;
        }
        const std::size_t hash = std::hash<std::string_view>()(text);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t code = slots[slot];
            if (code == kNull) {
                slots[slot] = column.distinct.append(text);
                column.codes.push_back(slots[slot]);
                keys.append(text);
                keyStarts.push_back(std::uint32_t(keys.size()));
                if (2 * column.distinctCount() > slots.size())
                    rehash(column);
                return;
            }
            if (keyOf(code) == text) {
                column.codes.push_back(code);
                return;
            }
        }
    }

    // Usable only while deduplicating, as the key buffers are emptied afterwards.
    std::string_view keyOf(std::uint32_t code) const
    {
        return std::string_view(keys).substr(keyStarts[code], keyStarts[code + 1] - keyStarts[code]);
    }

    void rehash(const Texts& column)
    {
        slots.assign(slots.size() * 2, kNull);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t code = 0; code < column.distinctCount(); ++code) {
            std::size_t slot = std::hash<std::string_view>()(keyOf(code)) & mask;
            // The codes stand for different texts, so a free slot is all that is looked for and no
            // texts are compared.
            while (slots[slot] != kNull)
                slot = (slot + 1) & mask;
            slots[slot] = code;
        }
    }
};

FlatRows::Builder::Builder(int columnCount) : m_columns(std::size_t(columnCount))
{}

// Defined here because Column, which the vector has to destroy, is a complete type only in this
// file.
FlatRows::Builder::~Builder() = default;

// A cell carries no position of its own. With three columns the seventh append starts the third
// row, so a single skipped or doubled append shifts all later cells into wrong columns. NULLs must
// be appended too.
FlatRows::Builder::Column& FlatRows::Builder::next()
{
    Column& column = m_columns[m_next];
    m_next = (m_next + 1) % m_columns.size();
    return column;
}

void FlatRows::Builder::appendNull()
{
    next().addNull();
}

void FlatRows::Builder::appendInteger(qint64 value)
{
    next().addInteger(value, QMetaType::LongLong);
}

void FlatRows::Builder::appendInteger(qint64 value, QMetaType::Type type)
{
    next().addInteger(value, type);
}

void FlatRows::Builder::appendUtf8(const char* text, int bytes)
{
    next().addUtf8(std::string_view(text, std::size_t(bytes)));
}

// Texts are told apart by their UTF-8 bytes; most are ASCII, which converts byte for byte.
void FlatRows::Builder::appendUtf16(const char16_t* text, qsizetype units)
{
    m_utf8.clear();
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            m_utf8.push_back(char(unit));
            continue;
        }
        m_utf8.append(QStringView(text + i, units - i).toUtf8().toStdString());
        break;
    }
    next().addUtf8(m_utf8);
}

void FlatRows::Builder::append(const QVariant& value)
{
    Column& column = next();
    if (value.isNull())
        column.addNull();
    else if (value.typeId() == QMetaType::QString)
        column.addUtf8(value.toString().toUtf8().toStdString());
    else if (value.typeId() == QMetaType::LongLong)
        column.addInteger(value.toLongLong(), QMetaType::LongLong);
    else
        column.values().push_back(value);
}

int FlatRows::Builder::rowCount() const
{
    if (m_columns.empty())
        return 0;
    return int(std::visit(
        [](const auto& cells) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(cells)>, std::size_t>)
                return cells;
            else if constexpr (std::is_same_v<std::decay_t<decltype(cells)>, Texts>)
                return cells.codes.size();
            else if constexpr (std::is_same_v<std::decay_t<decltype(cells)>, Integers>)
                return cells.values.size();
            else
                return cells.size();
        },
        m_columns.back().cells));
}

QVariant FlatRows::Builder::value(int row, int column) const
{
    return std::visit(
        [row](const auto& cells) {
            if constexpr (std::is_same_v<std::decay_t<decltype(cells)>, std::size_t>)
                return nullText(); // NULLs only so far
            else
                return cellOf(cells, row);
        },
        m_columns[std::size_t(column)].cells);
}

FlatRows FlatRows::Builder::finish()
{
    FlatRows rows;
    for (Column& column : m_columns) {
        if (const auto* nulls = std::get_if<std::size_t>(&column.cells)) {
            rows.m_rowCount = int(*nulls);
            rows.m_columns.emplace_back(Texts{std::vector<std::uint32_t>(*nulls, kNull), {}});
        } else if (auto* texts = std::get_if<Texts>(&column.cells)) {
            rows.m_rowCount = int(texts->codes.size());
            texts->distinct.shrinkToFit();
            texts->codes.shrink_to_fit();
            rows.m_columns.emplace_back(std::move(*texts));
        } else if (auto* numbers = std::get_if<Integers>(&column.cells)) {
            rows.m_rowCount = int(numbers->values.size());
            numbers->values.shrink_to_fit();
            rows.m_columns.emplace_back(std::move(*numbers));
        } else {
            auto& values = std::get<Values>(column.cells);
            rows.m_rowCount = int(values.size());
            values.shrink_to_fit();
            rows.m_columns.emplace_back(std::move(values));
        }
    }
    m_columns.clear();
    return rows;
}

QVariant FlatRows::value(int row, int column) const
{
    return std::visit([row](const auto& cells) { return cellOf(cells, row); }, m_columns[std::size_t(column)]);
}

QVariant FlatRows::cellOf(const Texts& texts, int row)
{
    const std::uint32_t code = texts.codes[std::size_t(row)];
    return code == kNull ? nullText() : QVariant(texts.distinct.toString(code));
}

QVariant FlatRows::cellOf(const Integers& numbers, int row)
{
    return numbers.nulls[std::size_t(row)] ? QVariant(QMetaType(numbers.type))
                                           : integerOf(numbers.values[std::size_t(row)], numbers.type);
}

QVariant FlatRows::cellOf(const Values& values, int row)
{
    return values[std::size_t(row)];
}

// The pointer reaches into this object and is valid no longer than it. The same text may stand
// under several codes if the column stopped deduplicating.
const FlatRows::Texts* FlatRows::texts(int column) const
{
    return std::get_if<Texts>(&m_columns[std::size_t(column)]);
}

std::vector<std::uint32_t> FlatRows::ranks(int column, bool numeric) const
{
    const Column& cells = m_columns[std::size_t(column)];
    std::vector<std::uint32_t> ranks(std::size_t(m_rowCount), 0);
    if (const auto* texts = std::get_if<Texts>(&cells)) {
        const std::vector<std::uint32_t> byCode =
            numeric ? rankNumericTexts(texts->distinct) : rankTexts(texts->distinct);
        for (std::size_t row = 0; row < ranks.size(); ++row) {
            const std::uint32_t code = texts->codes[row];
            ranks[row] = code == kNull ? 0 : byCode[code];
        }
        return ranks;
    }
    if (const auto* numbers = std::get_if<Integers>(&cells)) {
        std::vector<Keyed> items(numbers->values.size());
        for (std::uint32_t row = 0; row < items.size(); ++row)
            items[row] = {keyOf(numbers->values[row]), row};
        const std::vector<std::uint32_t> byRow = rankByKey(std::move(items));
        for (std::size_t row = 0; row < ranks.size(); ++row)
            ranks[row] = numbers->nulls[row] ? 0 : byRow[row];
        return ranks;
    }
    return {};
}

} // namespace orv::console
