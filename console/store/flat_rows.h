#pragma once

#include "store/text_store.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orv::console {

// The rows of a read-only snapshot, kept column by column without a QVariant per cell: whole
// numbers as numbers, and texts once per distinct text with a code per cell, since a list repeats
// its operating systems, domains and processors row after row (a column whose texts are nearly
// all distinct, such as names, keeps them as they come). Values of any other type, and columns
// whose values differ in type, are kept as values. A cell reads back as the value the driver
// handed over: a text as QString, a whole number as qlonglong, NULL as a null value.
class FlatRows {
public:
    static constexpr std::uint32_t kNull = UINT32_MAX; // the code of a NULL text

    // A column of texts: each cell's code into the texts kept, in order of first appearance.
    struct Texts {
        std::vector<std::uint32_t> codes;
        TextStore distinct; // by code

        std::uint32_t distinctCount() const { return distinct.size(); }
    };

    // Filled cell by cell, row by row: each row gives one value for each column, in order.
    class Builder {
    public:
        explicit Builder(int columnCount);
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;
        ~Builder();

        void appendNull();
        void appendInteger(qint64 value);
        // A whole number that reads back as the given type (QMetaType::Int, UInt, LongLong...).
        void appendInteger(qint64 value, QMetaType::Type type);
        // UTF-8, as SQLite hands it over.
        void appendUtf8(const char* text, int bytes);
        // UTF-16, as ODBC hands it over.
        void appendUtf16(const char16_t* text, qsizetype units);
        void append(const QVariant& value);
        FlatRows finish();

        // The rows filled whole so far, and their values as FlatRows gives them once finished.
        int rowCount() const;
        QVariant value(int row, int column) const;

    private:
        struct Column;
        Column& next();

        std::vector<Column> m_columns;
        std::size_t m_next = 0;
        std::string m_utf8; // a UTF-16 text being appended, converted
    };

    int rowCount() const { return m_rowCount; }
    QVariant value(int row, int column) const;
    // The column's texts, when it holds texts and NULLs only; nullptr otherwise.
    const Texts* texts(int column) const;

    // A rank for each row by the column's values, in the order the database sorts them: NULL
    // first, then numbers by value (texts too where numeric, read as numbers), then texts without
    // regard to case. Equal values rank equal. Empty for a column of values of other types.
    std::vector<std::uint32_t> ranks(int column, bool numeric) const;

private:
    struct Integers {
        std::vector<qint64> values;
        std::vector<bool> nulls;
        QMetaType::Type type = QMetaType::LongLong; // what a value reads back as
    };
    using Values = std::vector<QVariant>;
    using Column = std::variant<Texts, Integers, Values>;
    // A cell's value, alike in a column being filled and in a finished one.
    static QVariant cellOf(const Texts& texts, int row);
    static QVariant cellOf(const Integers& numbers, int row);
    static QVariant cellOf(const Values& values, int row);

    std::vector<Column> m_columns;
    int m_rowCount = 0;
};

} // namespace orv::console
