#include "store/flat_rows.h"

#include "store/sort_key.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>

namespace orv::console {
namespace {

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

// A character of a text in UTF-16 or in Latin-1, as a UTF-16 code unit.
char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

// Ranks from 1 up for the distinct texts in the order of their case-folded forms (SortKey's),
// kept in one arena: an ASCII text folds without a string of its own. Lists often arrive sorted
// already, by the query's ORDER BY, and are then ranked without sorting.
std::vector<std::uint32_t> rankTexts(const TextStore& texts)
{
    const std::uint32_t count = texts.size();
    std::size_t characters = 0;
    for (std::uint32_t code = 0; code < count; ++code)
        characters += texts.visit(code, [](auto text) { return std::size_t(text.size()); });
    std::u16string folded;
    folded.reserve(characters);
    std::vector<std::uint32_t> starts{0};
    starts.reserve(count + 1);
    for (std::uint32_t code = 0; code < count; ++code) {
        texts.visit(code, [&](auto text) {
            if (std::all_of(text.begin(), text.end(), [](auto c) { return unit(c) < 0x80; })) {
                for (const auto c : text) {
                    const char16_t ascii = unit(c);
                    folded.push_back(ascii >= u'A' && ascii <= u'Z' ? char16_t(ascii + 32) : ascii);
                }
            } else {
                const QString caseFolded = text.toString().toCaseFolded();
                folded.append(reinterpret_cast<const char16_t*>(caseFolded.utf16()), std::size_t(caseFolded.size()));
            }
        });
        starts.push_back(std::uint32_t(folded.size()));
    }
    const auto key = [&](std::uint32_t code) {
        return QStringView(folded.data() + starts[code], qsizetype(starts[code + 1] - starts[code]));
    };
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    const auto before = [&](std::uint32_t left, std::uint32_t right) { return key(left).compare(key(right)) < 0; };
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::sort(order.begin(), order.end(), before);
    std::vector<std::uint32_t> ranks(count);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || key(order[i - 1]).compare(key(order[i])) != 0)
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

} // namespace

// One column while it is filled. It takes the form of its first value that is not NULL, and
// turns into plain values when a later value does not fit that form.
struct FlatRows::Builder::Column {
    std::variant<std::size_t, Texts, Integers, Values> cells{std::size_t(0)}; // at first: NULLs so far
    // The distinct texts by hash, for a column of texts: open addressing over their codes.
    static constexpr std::size_t kSample = 4096; // texts after which a column of distinct ones stops looking up
    bool deduplicating = true;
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
            while (slots[slot] != kNull)
                slot = (slot + 1) & mask;
            slots[slot] = code;
        }
    }
};

FlatRows::Builder::Builder(int columnCount) : m_columns(std::size_t(columnCount))
{}

FlatRows::Builder::~Builder() = default;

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
    const Column& cells = m_columns[std::size_t(column)];
    if (const auto* texts = std::get_if<Texts>(&cells)) {
        const std::uint32_t code = texts->codes[std::size_t(row)];
        return code == kNull ? nullText() : QVariant(texts->distinct.toString(code));
    }
    if (const auto* numbers = std::get_if<Integers>(&cells))
        return numbers->nulls[std::size_t(row)] ? QVariant(QMetaType(numbers->type))
                                                : integerOf(numbers->values[std::size_t(row)], numbers->type);
    return std::get<Values>(cells)[std::size_t(row)];
}

const FlatRows::Texts* FlatRows::texts(int column) const
{
    return std::get_if<Texts>(&m_columns[std::size_t(column)]);
}

std::vector<std::uint32_t> FlatRows::ranks(int column, bool numeric) const
{
    const Column& cells = m_columns[std::size_t(column)];
    std::vector<std::uint32_t> ranks(std::size_t(m_rowCount), 0);
    if (const auto* texts = std::get_if<Texts>(&cells)) {
        std::vector<std::uint32_t> byCode;
        if (numeric) {
            std::vector<SortKey> keys;
            keys.reserve(texts->distinctCount());
            for (std::uint32_t code = 0; code < texts->distinctCount(); ++code)
                keys.push_back(SortKey::of(texts->distinct.toString(code), true));
            byCode = rankKeys(keys);
        } else {
            byCode = rankTexts(texts->distinct);
        }
        for (std::size_t row = 0; row < ranks.size(); ++row) {
            const std::uint32_t code = texts->codes[row];
            ranks[row] = code == kNull ? 0 : byCode[code];
        }
        return ranks;
    }
    if (const auto* numbers = std::get_if<Integers>(&cells)) {
        std::vector<SortKey> keys;
        keys.reserve(numbers->values.size());
        for (const qint64 value : numbers->values)
            keys.push_back(SortKey::of(qlonglong(value), numeric));
        const std::vector<std::uint32_t> byRow = rankKeys(keys);
        for (std::size_t row = 0; row < ranks.size(); ++row)
            ranks[row] = numbers->nulls[row] ? 0 : byRow[row];
        return ranks;
    }
    return {};
}

} // namespace orv::console
